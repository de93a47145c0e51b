"""Small helpers for writing the game's flat-cartoon SVG sprites by hand.

Every sprite is built from plain shapes. Figures are drawn "sticker" style: one pass paints
each part's silhouette in the outline colour with a wide stroke, a second pass paints the
parts' fills with a hairline between them, so the outer outline stays even and the inside
stays light. Fills are soft two-tone gradients in percentages (the game's rasteriser ignores
bare fractions).
"""

import math
import re

OUT = "#1b1b2f"

# name -> (light, base, dark)
PAL = {
    "blue": ("#5b8fd6", "#3b6fb6", "#2a528a"),
    "helm": ("#6b93c9", "#3f68a3", "#2b4b7c"),
    "navy": ("#3d5a8c", "#2b4470", "#1e3052"),
    "sand": ("#f7dca6", "#e8c07a", "#c99a52"),
    "skin": ("#f7dca6", "#e8c07a", "#cf9f5a"),
    "red": ("#ef6e5f", "#d9483b", "#a8322a"),
    "purple": ("#ab66c9", "#8e44ad", "#6c3085"),
    "dpurple": ("#7a4590", "#5b2c6f", "#421e52"),
    "gold": ("#ffe07a", "#ffc93c", "#e0a020"),
    "silver": ("#f2f5fa", "#c9d0db", "#98a2b3"),
    "bronze": ("#f0b27a", "#cd7f43", "#9a5a2a"),
    "teal": ("#4fc1b2", "#2a9d8f", "#1d7268"),
    "steel": ("#b4bccb", "#8a94a6", "#5d6677"),
    "gun": ("#5e6373", "#3c404c", "#262933"),
    "wood": ("#c08a55", "#9a673b", "#6e4626"),
    "dark": ("#4a3f5c", "#2f2740", "#1f1a2c"),
    "bomb": ("#5a5a70", "#34344a", "#1e1e2c"),
    "green": ("#7fcf5a", "#5aa83c", "#3e7d27"),
    "olive": ("#8fae4a", "#6b8f34", "#4d6a22"),
    "grey": ("#c8ccd4", "#9aa0ab", "#6c727e"),
    "white": ("#ffffff", "#eef3f8", "#c9d3df"),
    "navyui": ("#2c3a5c", "#1f2a44", "#151d31"),
}

YELLOW = "#ffd23f"

# every sprite function, by file name (without .svg), in the order they were declared
SPRITES = {}


def sprite(name):
    def wrap(fn):
        if name in SPRITES:
            raise ValueError(f"sprite {name} declared twice")
        SPRITES[name] = fn
        return fn

    return wrap


def f(v):
    """Numbers written short: 12.0 -> 12, 3.14159 -> 3.14."""
    if isinstance(v, str):
        return v
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def _attrs(**kw):
    parts = []
    for k, v in kw.items():
        if v is None:
            continue
        parts.append(f'{k.rstrip("_").replace("_", "-")}="{f(v)}"')
    return " ".join(parts)


# ---- geometry: a tag plus its shape attributes, styled later ----


def C(cx, cy, r, t=None):
    return f'circle {_attrs(cx=cx, cy=cy, r=r, transform=t)}'


def E(cx, cy, rx, ry, t=None):
    return f'ellipse {_attrs(cx=cx, cy=cy, rx=rx, ry=ry, transform=t)}'


def R(x, y, w, h, rx=0, t=None):
    return f'rect {_attrs(x=x, y=y, width=w, height=h, rx=rx or None, ry=rx or None, transform=t)}'


def P(d, t=None):
    return f'path {_attrs(d=d, transform=t)}'


def PG(pts, t=None):
    return f'polygon {_attrs(points=" ".join(f"{f(x)},{f(y)}" for x, y in pts), transform=t)}'


def PL(pts, t=None):
    return f'polyline {_attrs(points=" ".join(f"{f(x)},{f(y)}" for x, y in pts), transform=t)}'


def L(x1, y1, x2, y2, t=None):
    return f'line {_attrs(x1=x1, y1=y1, x2=x2, y2=y2, transform=t)}'


_ATTR = re.compile(r'([a-z0-9-]+)="([^"]*)"')


def to_d(geom):
    """Path data for one of the geometry strings above, or None if it carries a transform."""
    tag, _, rest = geom.partition(" ")
    a = dict(_ATTR.findall(rest))
    if "transform" in a:
        return None
    n = lambda k: float(a.get(k, 0))  # noqa: E731
    if tag == "path":
        return a["d"]
    if tag == "circle" or tag == "ellipse":
        cx, cy = n("cx"), n("cy")
        rx = n("r") if tag == "circle" else n("rx")
        ry = n("r") if tag == "circle" else n("ry")
        return (f"M{f(cx - rx)},{f(cy)} A{f(rx)},{f(ry)} 0 1 0 {f(cx + rx)},{f(cy)} "
                f"A{f(rx)},{f(ry)} 0 1 0 {f(cx - rx)},{f(cy)} Z")
    if tag == "rect":
        x, y, w, h = n("x"), n("y"), n("width"), n("height")
        r = min(n("rx"), w / 2, h / 2)
        if r <= 0:
            return f"M{f(x)},{f(y)} H{f(x + w)} V{f(y + h)} H{f(x)} Z"
        return (f"M{f(x + r)},{f(y)} H{f(x + w - r)} A{f(r)},{f(r)} 0 0 1 {f(x + w)},{f(y + r)} "
                f"V{f(y + h - r)} A{f(r)},{f(r)} 0 0 1 {f(x + w - r)},{f(y + h)} H{f(x + r)} "
                f"A{f(r)},{f(r)} 0 0 1 {f(x)},{f(y + h - r)} V{f(y + r)} "
                f"A{f(r)},{f(r)} 0 0 1 {f(x + r)},{f(y)} Z")
    if tag in ("polygon", "polyline"):
        pts = a["points"].split()
        return "M" + " L".join(pts) + (" Z" if tag == "polygon" else "")
    if tag == "line":
        return f"M{a['x1']},{a['y1']} L{a['x2']},{a['y2']}"
    return None


def merged(geoms, **style):
    """Many shapes of one style as a single path element (fewer, smaller shapes per file)."""
    ds, rest = [], []
    for gm in geoms:
        d = to_d(gm)
        if d is None:
            rest.append(el(gm, **style))
        else:
            ds.append(d)
    out = [el(P(" ".join(ds)), **style)] if ds else []
    return out + rest


def el(geom, fill="none", stroke=None, sw=None, op=None, fop=None, sop=None, cap=None, join=None,
       dash=None):
    st = _attrs(fill=fill, stroke=stroke, stroke_width=sw, opacity=op, fill_opacity=fop,
                stroke_opacity=sop, stroke_linecap=cap, stroke_linejoin=join,
                stroke_dasharray=dash)
    return f"<{geom} {st}/>"


def g(items, t=None, op=None):
    if isinstance(items, str):
        items = [items]
    a = _attrs(transform=t, opacity=op)
    return f"<g {a}>" + "".join(items) + "</g>" if a else "<g>" + "".join(items) + "</g>"


def star_pts(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def blob_pts(cx, cy, r, wob=0.1, lobes=7, phase=0.0, n=72, sx=1.0, sy=1.0):
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n
        rr = r * (1 + wob * math.sin(lobes * a + phase))
        pts.append((cx + rr * math.cos(a) * sx, cy + rr * math.sin(a) * sy))
    return pts


def smooth_path(pts, closed=True):
    """Catmull-Rom through the points, as cubic Beziers: smooth blobs without many nodes."""
    n = len(pts)
    if n < 3:
        return "M" + " L".join(f"{f(x)},{f(y)}" for x, y in pts)
    d = [f"M{f(pts[0][0])},{f(pts[0][1])}"]
    rng = range(n) if closed else range(n - 1)
    for i in rng:
        p0 = pts[(i - 1) % n] if closed or i > 0 else pts[0]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if closed or i + 2 < n else pts[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d.append(f"C{f(c1[0])},{f(c1[1])} {f(c2[0])},{f(c2[1])} {f(p2[0])},{f(p2[1])}")
    if closed:
        d.append("Z")
    return " ".join(d)


class Doc:
    """One SVG file: its size, its gradients and its shapes, in drawing order."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self._grads = {}

    def _grad_id(self, key, make):
        if key not in self._grads:
            gid = f"g{len(self._grads)}"
            self._grads[key] = gid
            self.defs.append(make(gid))
        return f"url(#{self._grads[key]})"

    @staticmethod
    def _stops(stops):
        out = []
        for s in stops:
            off, col = s[0], s[1]
            op = s[2] if len(s) > 2 else None
            out.append(f'<stop offset="{f(off)}%" stop-color="{col}"'
                       + (f' stop-opacity="{f(op)}"' if op is not None else "") + "/>")
        return "".join(out)

    def tone(self, name, way="d"):
        """Soft two-tone fill of a palette colour, lit from the top left (or mirrored)."""
        light, base, dark = PAL[name]
        x1, y1, x2, y2 = {"d": (0, 0, 50, 100), "v": (0, 0, 0, 100), "h": (0, 0, 100, 0),
                          "m": (100, 0, 50, 100), "hr": (100, 0, 0, 0)}[way]
        stops = [(0, light), (42, base), (62, dark), (100, dark)]
        return self.lin(stops, x1, y1, x2, y2, key=("tone", name, way))

    def lin(self, stops, x1, y1, x2, y2, user=False, key=None):
        key = key or ("lin", tuple(map(tuple, stops)), x1, y1, x2, y2, user)
        pct = "" if user else "%"

        def make(gid):
            units = ' gradientUnits="userSpaceOnUse"' if user else ""
            return (f'<linearGradient id="{gid}" x1="{f(x1)}{pct}" y1="{f(y1)}{pct}" '
                    f'x2="{f(x2)}{pct}" y2="{f(y2)}{pct}"{units}>' + self._stops(stops)
                    + "</linearGradient>")

        return self._grad_id(key, make)

    def rad(self, stops, cx=50, cy=50, r=50, fx=None, fy=None, user=False):
        key = ("rad", tuple(map(tuple, stops)), cx, cy, r, fx, fy, user)
        pct = "" if user else "%"

        def make(gid):
            units = ' gradientUnits="userSpaceOnUse"' if user else ""
            foc = ""
            if fx is not None:
                foc = f' fx="{f(fx)}{pct}" fy="{f(fy)}{pct}"'
            return (f'<radialGradient id="{gid}" cx="{f(cx)}{pct}" cy="{f(cy)}{pct}" '
                    f'r="{f(r)}{pct}"{foc}{units}>' + self._stops(stops) + "</radialGradient>")

        return self._grad_id(key, make)

    def embed(self, other, t=None, op=None):
        """Draws another sprite's document inside this one, its gradients renamed apart."""
        self._embeds = getattr(self, "_embeds", 0) + 1
        pre = f"e{self._embeds}_"
        # every id of the embedded document gets this embed's prefix, nested embeds included
        for dfn in other.defs:
            self.defs.append(dfn.replace('id="', f'id="{pre}'))
        body = [b.replace("url(#", f"url(#{pre}") for b in other.body]
        self.body.append(g(body, t=t, op=op))

    def add(self, *items):
        for it in items:
            if isinstance(it, (list, tuple)):
                self.add(*it)
            elif it:
                self.body.append(it)

    def svg(self):
        head = (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {f(self.w)} {f(self.h)}" '
                f'width="{f(self.w)}" height="{f(self.h)}">')
        defs = "<defs>" + "".join(self.defs) + "</defs>" if self.defs else ""
        return head + "\n" + defs + ("\n" if defs else "") + "\n".join(self.body) + "\n</svg>\n"


def sticker(parts, ow=4.0, inner=1.6, out=OUT):
    """Parts drawn with one shared outer outline and hairlines between them.

    parts: (geometry, fill) or (geometry, fill, flags) where flags may hold
    "no_outline" (detail inside the figure) or "no_inner" (no hairline).
    """
    back, front = [], []
    for p in parts:
        geom, fill = p[0], p[1]
        flags = p[2] if len(p) > 2 else ""
        if "no_outline" not in flags:
            back.append(geom)
        if "no_inner" in flags or "no_outline" in flags and "line" not in flags:
            front.append(el(geom, fill=fill))
        else:
            front.append(el(geom, fill=fill, stroke=out, sw=inner, join="round", sop=0.55))
    # the outline pass is one path: overlaps inside it do not matter, the fills cover them
    return merged(back, fill=out, stroke=out, sw=2 * ow, join="round", cap="round") + front


def stroke_sticker(geom, colour, w, ow=4.0, out=OUT, cap="round", op=None):
    """A stroked line (fuse, rope, strap) with its own outline."""
    return [el(geom, stroke=out, sw=w + 2 * ow, cap=cap, join="round", op=op),
            el(geom, stroke=colour, sw=w, cap=cap, join="round", op=op)]


def flash(cx, cy, r, d, pointing=1, core="#ffffff", mid="#ffe07a", edge="#ff9a2e"):
    """A muzzle flash: a spiky star stretched along the shot, gold with a white heart."""
    pts = []
    n = 7
    for i in range(2 * n):
        a = 2 * math.pi * i / (2 * n)
        rr = r if i % 2 == 0 else r * 0.45
        x = math.cos(a) * rr
        y = math.sin(a) * rr * 0.75
        if x * pointing > 0:
            x *= 1.35
        pts.append((cx + x, cy + y))
    return [el(PG(pts), fill=d.rad([(0, core), (35, mid), (100, edge)]), stroke=edge, sw=0.8,
               join="round"),
            el(E(cx, cy, r * 0.4, r * 0.32), fill=core)]
