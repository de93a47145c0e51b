"""The backdrop (sky, hills, ground) and the wall of shield-bearers in all its states."""

import math
import random

from svglib import (OUT, PAL, C, Doc, E, P, PG, R, el, f, g, merged, smooth_path, sprite,
                    sticker, to_d)

# ---------------------------------------------------------------- sky and ground


def cloud(x, y, s):
    """A soft flat cloud: a few puffs over a flat base, lit from above."""
    puffs = [(-28, 2, 14), (-10, -8, 19), (12, -4, 16), (28, 4, 11), (0, 6, 14)]
    items = [el(E(x + 2 * s, y + 14 * s, 42 * s, 7 * s), fill="#9cc6e6", fop=0.35)]
    items += merged([C(x + dx * s, y + dy * s + 3 * s, r * s) for dx, dy, r in puffs],
                    fill="#d3e9f8")
    items += merged([C(x + dx * s, y + dy * s, r * s) for dx, dy, r in puffs], fill="#ffffff",
                    fop=0.95)
    return items


def hill_path(points, base):
    top = smooth_path(points, closed=False)
    return top + f" L{f(points[-1][0])},{base} L{f(points[0][0])},{base} Z"


@sprite("bg_sky")
def _():
    d = Doc(1000, 600)
    horizon = 460
    sky = d.lin([(0, "#8fd3ff"), (100, "#dff4ff")], 0, 0, 0, horizon, user=True)
    d.add(el(R(0, 0, 1000, 600), fill=sky))
    # a pale sun glow high on the right, behind everything
    d.add(el(C(800, 110, 120), fill=d.rad([(0, "#ffffff", 0.7), (100, "#ffffff", 0)])))
    d.add(el(C(800, 110, 34), fill="#fff7d6", fop=0.9))
    d.add(cloud(180, 110, 1.2), cloud(560, 70, 0.9), cloud(900, 200, 0.75),
          cloud(380, 230, 0.6))
    # hills: their feet sink below the ground line so no sky shows between hill and ground
    base = 470
    far = [(-20, 400), (90, 352), (210, 378), (330, 338), (470, 372), (600, 330), (730, 366),
           (860, 334), (1020, 372)]
    near = [(-20, 418), (70, 392), (170, 410), (280, 384), (420, 414), (540, 396), (660, 418),
            (780, 388), (900, 410), (1020, 396)]
    far_fill = d.lin([(0, "#98cbcc"), (100, "#b8dfdf")], 0, 330, 0, base, user=True)
    near_fill = d.lin([(0, "#74b294"), (100, "#97c9b0")], 0, 384, 0, base, user=True)
    d.add(el(P(hill_path(far, base)), fill=far_fill))
    d.add(el(P(smooth_path(far, closed=False)), stroke="#ffffff", sw=3, sop=0.35))
    d.add(el(P(hill_path(near, base)), fill=near_fill))
    d.add(el(P(smooth_path(near, closed=False)), stroke="#ffffff", sw=3, sop=0.3))
    # a few far trees on the near hills
    trees = [(120, 404, 1.0), (140, 408, 0.8), (600, 404, 1.1), (830, 398, 0.9)]
    d.add(merged([E(x, y - 12 * s, 8 * s, 13 * s) for x, y, s in trees], fill="#5f9c80"))
    d.add(merged([E(x - 2 * s, y - 16 * s, 4 * s, 6 * s) for x, y, s in trees], fill="#86bea2"))
    return d


@sprite("bg_ground")
def _():
    d = Doc(1000, 140)
    rnd = random.Random(7)
    soil = d.lin([(0, "#4e8f34"), (100, "#3b6e27")], 0, 20, 0, 140, user=True)
    d.add(el(R(0, 0, 1000, 140), fill=soil))
    # grass band with a soft wavy lower edge
    wave = [(x, 26 + 5 * math.sin(x / 37.0) + 3 * math.sin(x / 13.0 + 1)) for x in
            range(0, 1001, 25)]
    band = "M0,0 L1000,0 " + " ".join(f"L{f(x)},{f(y)}" for x, y in reversed(wave)) + " Z"
    d.add(el(P(band), fill=d.lin([(0, "#8ad163"), (30, "#6fbf4a"), (100, "#5fae3e")], 0, 0, 0, 34,
                                  user=True)))
    d.add(el(P("M0,3 L1000,3"), stroke="#a6e07c", sw=4))
    d.add(el(P(" ".join(f"{'M' if i == 0 else 'L'}{f(x)},{f(y + 3)}" for i, (x, y) in
                        enumerate(wave))), stroke="#3f7a2a", sw=3, sop=0.6))
    # stones in the soil
    stones = []
    for _ in range(11):
        x = rnd.uniform(20, 980)
        y = rnd.uniform(60, 125)
        rx = rnd.uniform(7, 15)
        stones.append((x, y, rx, rx * rnd.uniform(0.5, 0.7)))
    d.add(merged([E(x, y + 2, rx, ry) for x, y, rx, ry in stones], fill="#2f5a20", fop=0.6))
    d.add(merged([E(x, y, rx, ry) for x, y, rx, ry in stones], fill="#8d9486", stroke="#3d4a36",
                 sw=2))
    d.add(merged([E(x - rx * 0.3, y - ry * 0.35, rx * 0.45, ry * 0.3) for x, y, rx, ry in stones],
                 fill="#b7bdb0"))
    # darker soil flecks
    d.add(merged([E(rnd.uniform(0, 1000), rnd.uniform(45, 135), rnd.uniform(2, 5),
                    rnd.uniform(1.2, 2.5)) for _ in range(26)], fill="#2f5a20", fop=0.5))
    # grass tufts along the top
    tufts = []
    for _ in range(18):
        x = rnd.uniform(10, 990)
        y = rnd.uniform(20, 30)
        pts = []
        for bx, by in [(x - 6, y - 14), (x, y - 19), (x + 6, y - 13)]:
            pts += [(bx - 3, y), (bx, by), (bx + 3, y)]
        tufts.append(PG(pts))
    d.add(merged(tufts, fill="#4f9a35", stroke="#3a7326", sw=1.2, join="round"))
    return d


# ---------------------------------------------------------------- the wall

WALL_W, WALL_H = 100, 260

SHIELD_STYLES = {
    # face tone, colour of the rim and the chevron
    "blue": ("blue", PAL["sand"][1]),
    "sand": ("sand", PAL["blue"][2]),
}


def bearer(d, cx, top, w, h, style, dents=(), crack=False, no_hands=False):
    """One shield-bearer seen from the front: helmet and eyes over a tall shield.

    top is the shield's top edge; the head peeks over it."""
    face, rim = SHIELD_STYLES[style]
    x0 = cx - w / 2
    parts = [
        (R(x0 - 3, top - 4, w + 6, h * 0.7, 8), d.tone("blue")),  # shoulders behind the shield
        (C(cx, top - 7, 10.5), d.tone("skin")),
        (P(f"M{f(cx - 12)},{f(top - 8)} Q{f(cx - 12)},{f(top - 21)} {f(cx)},{f(top - 21)} "
           f"Q{f(cx + 12)},{f(top - 21)} {f(cx + 12)},{f(top - 8)} Z"), d.tone("helm")),
        (R(x0, top, w, h, 7), d.tone(face, "h")),
    ]
    items = sticker(parts)
    items += merged([E(cx - 4, top - 6, 1.6, 2.1), E(cx + 4, top - 6, 1.6, 2.1)], fill=OUT)
    items.append(el(E(cx - 4, top - 17, 4, 1.8), fill="#ffffff", fop=0.35))
    # rim and emblem in one stroke, then the boss
    rim_d = to_d(R(x0 + 4, top + 4, w - 8, h - 8, 4))
    items.append(el(P(rim_d + f" M{f(cx - w * 0.28)},{f(top + h * 0.42)} L{f(cx)},"
                      f"{f(top + h * 0.26)} L{f(cx + w * 0.28)},{f(top + h * 0.42)}"), stroke=rim,
                    sw=3.4, cap="round", join="round"))
    items.append(el(C(cx, top + h * 0.62, w * 0.13), fill=PAL["steel"][1], stroke=OUT, sw=1.6))
    if not no_hands:
        # hands gripping the rim's top corners
        items += sticker([(E(cx - w * 0.42, top + 3, 3.2, 3.8), PAL["skin"][1]),
                          (E(cx + w * 0.42, top + 3, 3.2, 3.8), PAL["skin"][1])], ow=2.4)
    if dents:
        spots = [(cx + dx * w, top + dy * h) for dx, dy in dents]
        items += merged([E(x, y, 4.5, 3.4) for x, y in spots], fill=PAL[face][2], stroke=OUT,
                        sw=1.2, sop=0.6)
        items += merged([P(f"M{f(x - 3)},{f(y + 2)} Q{f(x)},{f(y + 4)} {f(x + 3)},{f(y + 2)}")
                         for x, y in spots], stroke="#ffffff", sw=1.2, sop=0.5)
    if crack:
        items.append(el(P(f"M{f(cx + w * 0.1)},{f(top)} L{f(cx - w * 0.05)},{f(top + h * 0.25)} "
                          f"L{f(cx + w * 0.12)},{f(top + h * 0.45)} "
                          f"L{f(cx - w * 0.02)},{f(top + h * 0.7)}"), stroke=OUT, sw=2.2,
                        join="round", cap="round"))
    return items


def _rot(px, py, ang, x, y):
    a = math.radians(ang)
    dx, dy = x - px, y - py
    return px + dx * math.cos(a) - dy * math.sin(a), py + dx * math.sin(a) + dy * math.cos(a)


def fit_shift(corners, margin=3):
    """How far to move a turned piece so that it stays inside the wall's box."""
    xs = [x for x, _ in corners]
    ys = [y for _, y in corners]
    sx = sy = 0.0
    if min(xs) < margin:
        sx = margin - min(xs)
    elif max(xs) > WALL_W - margin:
        sx = WALL_W - margin - max(xs)
    if min(ys) < margin:
        sy = margin - min(ys)
    elif max(ys) > WALL_H - margin:
        sy = WALL_H - margin - max(ys)
    return sx, sy


def loose_shield(d, cx, cy, w, h, angle, style):
    """A shield lying or falling on its own, turned about its centre, kept inside the box."""
    face, rim = SHIELD_STYLES[style]
    hw, hh = w / 2 + 4, h / 2 + 4
    corners = [_rot(0, 0, angle, x, y) for x, y in [(-hw, -hh), (hw, -hh), (hw, hh), (-hw, hh)]]
    sx, sy = fit_shift([(cx + x, cy + y) for x, y in corners], margin=0)
    cx, cy = cx + sx, cy + sy
    items = sticker([(R(-w / 2, -h / 2, w, h, 7), d.tone(face, "h"))])
    items.append(el(R(-w / 2 + 4, -h / 2 + 4, w - 8, h - 8, 4), stroke=rim, sw=3))
    items.append(el(C(0, h * 0.12, w * 0.13), fill=PAL["steel"][1], stroke=OUT, sw=1.6))
    return g(items, t=f"translate({f(cx)} {f(cy)}) rotate({f(angle)})")


def kneeling_feet(d, cx, y):
    """Boots and a knee showing under a kneeling bearer's big shield."""
    return sticker([(E(cx - 15, y, 9, 5), d.tone("gun")), (E(cx + 14, y, 9, 5), d.tone("gun"))],
                   ow=3)


# rows from the top: (centre y of the shield's top edge, shield w, shield h)
ROWS = [(23, 45, 60), (104, 46, 62), (184, 50, 68)]
COLS = [27, 73]


def row_style(r, c):
    return "blue" if (r + c) % 2 == 0 else "sand"


TILT = {(0, 0): -2.0, (0, 1): 1.5, (1, 0): 1.0, (1, 1): -1.5, (2, 0): -1.0, (2, 1): 1.0}


def person(d, r, c, **kw):
    top, w, h = ROWS[r]
    items = bearer(d, COLS[c], top, w, h, row_style(r, c), **kw)
    return g(items, t=f"rotate({f(TILT[(r, c)])} {f(COLS[c])} {f(top + h)})")


def dark_gap(d, r, c):
    """Where a bearer is missing the gap shows the shadowed bodies behind."""
    top, w, h = ROWS[r]
    x0 = COLS[c] - w / 2
    return el(R(x0 + 2, top - 10, w - 4, h + 6, 8), fill="#1e2a40", fop=0.75)


@sprite("wall_intact")
def _():
    d = Doc(WALL_W, WALL_H)
    for r in range(3):
        for c in range(2):
            d.add(person(d, r, c))
    d.add(kneeling_feet(d, 27, 254), kneeling_feet(d, 73, 254))
    return d


@sprite("wall_damaged1")
def _():
    d = Doc(WALL_W, WALL_H)
    d.add(dark_gap(d, 1, 1))
    d.add(person(d, 0, 0, dents=[(0.25, 0.7)]))
    d.add(person(d, 0, 1, dents=[(-0.2, 0.3)]))
    d.add(person(d, 1, 0, dents=[(0.22, 0.75), (-0.2, 0.2)]))
    d.add(person(d, 2, 0))
    d.add(person(d, 2, 1, dents=[(0.2, 0.3)], crack=True))
    d.add(kneeling_feet(d, 27, 254), kneeling_feet(d, 73, 254))
    d.add(loose_shield(d, 80, 244, 46, 62, 78, "sand"))
    return d


@sprite("wall_damaged2")
def _():
    d = Doc(WALL_W, WALL_H)
    d.add(dark_gap(d, 0, 0), dark_gap(d, 1, 1))
    d.add(g(person(d, 0, 1, dents=[(-0.2, 0.3), (0.2, 0.7)], crack=True),
            t="rotate(8 73 80)"))
    d.add(g(person(d, 1, 0, dents=[(0.22, 0.75), (-0.2, 0.2)], crack=True),
            t="rotate(-5 27 166)"))
    d.add(person(d, 2, 0, dents=[(-0.2, 0.25)]))
    d.add(g(person(d, 2, 1, dents=[(0.2, 0.3), (-0.15, 0.75)], crack=True),
            t="rotate(6 73 252)"))
    d.add(kneeling_feet(d, 27, 254), kneeling_feet(d, 73, 254))
    d.add(loose_shield(d, 30, 246, 46, 60, -84, "blue"))
    d.add(loose_shield(d, 76, 248, 46, 62, 95, "sand"))
    return d


def falling(d, offsets, front_first=False):
    """All six bearers, each moved and turned: (dx, dy, angle) per (row, col)."""
    out = []
    order = [(0, 0), (0, 1), (1, 0), (1, 1), (2, 0), (2, 1)]
    if front_first:
        # once the top rows tumble they land in front of the kneeling row
        order = [(2, 0), (2, 1), (1, 0), (1, 1), (0, 0), (0, 1)]
    for (r, c) in order:
        if (r, c) not in offsets:
            continue
        dx, dy, ang = offsets[(r, c)]
        top, w, h = ROWS[r]
        px, py = COLS[c], top + h
        x0, x1 = px - w / 2 - 7, px + w / 2 + 7
        box = [(x0, top - 24), (x1, top - 24), (x1, top + h + 4), (x0, top + h + 4)]
        sx, sy = fit_shift([(x + dx, y + dy) for x, y in
                            (_rot(px, py, ang, bx, by) for bx, by in box)], margin=0)
        dx, dy = dx + sx, dy + sy
        out.append(g(person(d, r, c, crack=(r + c) % 2 == 1),
                     t=f"translate({f(dx)} {f(dy)}) rotate({f(ang)} {f(px)} {f(py)})"))
    return out


@sprite("wall_break_1")
def _():
    d = Doc(WALL_W, WALL_H)
    d.add(falling(d, {(0, 0): (-3, 6, -10), (0, 1): (4, 8, 12), (1, 0): (-2, 3, -5),
                      (1, 1): (3, 4, 7), (2, 0): (0, 0, -2), (2, 1): (0, 0, 3)}))
    d.add(kneeling_feet(d, 27, 254), kneeling_feet(d, 73, 254))
    return d


@sprite("wall_break_2")
def _():
    d = Doc(WALL_W, WALL_H)
    d.add(falling(d, {(0, 0): (-6, 34, -24), (0, 1): (8, 40, 28), (1, 0): (-4, 12, -11),
                      (1, 1): (5, 14, 13), (2, 0): (0, 2, -5), (2, 1): (0, 2, 6)}))
    d.add(kneeling_feet(d, 27, 254), kneeling_feet(d, 73, 254))
    return d


@sprite("wall_break_3")
def _():
    d = Doc(WALL_W, WALL_H)
    d.add(falling(d, {(2, 0): (-2, 10, -14), (2, 1): (3, 12, 18), (1, 0): (-10, 70, -42),
                      (1, 1): (12, 76, 48), (0, 0): (-6, 150, -66), (0, 1): (8, 160, 74)},
                  front_first=True))
    d.add(loose_shield(d, 50, 250, 42, 56, 90, "sand"))
    return d


@sprite("wall_break_4")
def _():
    d = Doc(WALL_W, WALL_H)
    # a heap: shields and helmets piled on the ground
    heap = []
    heap.append(loose_shield(d, 50, 250, 46, 62, 90, "blue"))
    heap.append(loose_shield(d, 24, 240, 44, 58, -75, "sand"))
    heap.append(loose_shield(d, 78, 238, 44, 58, 70, "sand"))
    heap.append(loose_shield(d, 48, 222, 44, 58, 100, "blue"))
    for x, y, a in [(20, 212, -30), (66, 205, 25), (86, 220, 60)]:
        heap.append(g(sticker([(P("M-12,4 Q-12,-10 0,-10 Q12,-10 12,4 Z"), d.tone("helm"))],
                              ow=3.5) + [el(E(-4, -4, 4, 1.8), fill="#ffffff", fop=0.35)],
                      t=f"translate({x} {y}) rotate({a})"))
    heap.append(loose_shield(d, 42, 200, 40, 52, 60, "sand"))
    # dust settling over the heap
    for x, y, r in [(14, 196, 12), (80, 190, 14), (50, 182, 10)]:
        heap.append(el(C(x, y, r), fill="#d8cfc0", fop=0.35))
    d.add(heap)
    return d
