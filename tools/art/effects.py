"""Projectiles, pickups, hit sparks, explosions and the enemies' health bar."""

import math
import random

from svglib import (OUT, PAL, C, Doc, E, P, PG, R, blob_pts, el, f, smooth_path, sprite, star_pts,
                    sticker)

# ---------------------------------------------------------------- projectiles (point +x)


def tracer(d, w, h, core, mid, tail):
    """A glowing streak: a fading tail and a bright rounded head at the right."""
    cy = h / 2
    tail_fill = d.lin([(0, tail, 0), (70, mid, 0.8), (100, mid, 1)], 0, 0, 100, 0)
    items = [
        el(P(f"M1,{f(cy)} L{f(w * 0.55)},{f(cy - h * 0.3)} L{f(w * 0.7)},{f(cy + h * 0.3)} Z"),
           fill=tail_fill),
        el(P(f"M{f(w * 0.4)},{f(cy - h * 0.36)} L{f(w - h * 0.42)},{f(cy - h * 0.42)} "
             f"A{f(h * 0.42)},{f(h * 0.42)} 0 0 1 {f(w - h * 0.42)},{f(cy + h * 0.42)} "
             f"L{f(w * 0.4)},{f(cy + h * 0.36)} Z"),
           fill=d.lin([(0, mid, 0), (55, mid), (100, core)], 0, 0, 100, 0)),
        el(E(w - h * 0.55, cy, h * 0.5, h * 0.22), fill="#ffffff"),
    ]
    # a thin darker rim on the head keeps the streak visible against the pale sky
    items.insert(2, el(P(f"M{f(w * 0.55)},{f(cy - h * 0.4)} L{f(w - h * 0.42)},{f(cy - h * 0.42)} "
                         f"A{f(h * 0.42)},{f(h * 0.42)} 0 0 1 {f(w - h * 0.42)},{f(cy + h * 0.42)} "
                         f"L{f(w * 0.55)},{f(cy + h * 0.4)}"), stroke=tail, sw=0.9, sop=0.9))
    return items


@sprite("bullet_human")
def _():
    d = Doc(22, 8)
    d.add(tracer(d, 22, 8, "#fffbe0", "#ffc93c", "#ff9a2e"))
    return d


@sprite("bullet_enemy")
def _():
    d = Doc(20, 8)
    d.add(tracer(d, 20, 8, "#ffe0c0", "#ff5a3c", "#d9483b"))
    return d


def flame(d, x_tip, x_base, cy, h):
    """A rocket's exhaust, pointing -x from x_base to x_tip."""
    outer = (f"M{f(x_base)},{f(cy - h / 2)} Q{f((x_base + x_tip) / 2)},{f(cy - h * 0.45)} "
             f"{f(x_tip)},{f(cy)} Q{f((x_base + x_tip) / 2)},{f(cy + h * 0.45)} "
             f"{f(x_base)},{f(cy + h / 2)} Z")
    inner_tip = x_base - (x_base - x_tip) * 0.55
    inner = (f"M{f(x_base)},{f(cy - h * 0.27)} Q{f((x_base + inner_tip) / 2)},{f(cy - h * 0.2)} "
             f"{f(inner_tip)},{f(cy)} Q{f((x_base + inner_tip) / 2)},{f(cy + h * 0.2)} "
             f"{f(x_base)},{f(cy + h * 0.27)} Z")
    return [el(P(outer), fill=d.lin([(0, "#ff7a1a", 0.5), (50, "#ff9a2e"), (100, "#ffd23f")],
                                     0, 0, 100, 0)),
            el(P(inner), fill=d.lin([(0, "#ffe07a"), (100, "#ffffff")], 0, 0, 100, 0))]


@sprite("rocket_enemy")
def _():
    d = Doc(36, 12)
    cy = 6
    items = flame(d, 0.5, 11, cy, 7)
    parts = [
        (P("M9,0.8 L13,0.8 L19,4 L19,8 L13,11.2 L9,11.2 L11.5,6 Z"), d.tone("dpurple")),  # fins
        (P(f"M11,3 L27,3 Q33.5,3 34.5,{cy} Q33.5,9 27,9 L11,9 Z"), d.tone("red", "v")),
        (R(14.5, 3, 2.2, 6), PAL["gun"][1], "no_outline"),
    ]
    items += sticker(parts, ow=1.6, inner=0.9)
    items.append(el(P("M13,4.4 L28,4.4"), stroke="#ffffff", sw=1, sop=0.5))
    d.add(items)
    return d


@sprite("rocket_human")
def _():
    d = Doc(45, 15)
    cy = 7.5
    items = flame(d, 0.5, 13, cy, 9)
    parts = [
        (P("M11,0.8 L16,0.8 L23,5 L23,10 L16,14.2 L11,14.2 L14,7.5 Z"), d.tone("blue")),  # fins
        (P(f"M13,4 L33,4 Q42,4 43.5,{cy} Q42,11 33,11 L13,11 Z"), d.tone("white", "v")),
        (P(f"M35,4.3 Q42,4.3 43.5,{cy} Q42,10.7 35,10.7 Z"), d.tone("blue", "v"),
         "no_outline line"),
        (R(21, 4.2, 3, 6.6), PAL["blue"][1], "no_outline"),
    ]
    items += sticker(parts, ow=1.8, inner=0.9)
    items.append(el(P("M15,5.6 L34,5.6"), stroke="#ffffff", sw=1.1, sop=0.8))
    d.add(items)
    return d


@sprite("grenade")
def _():
    d = Doc(24, 24)
    parts = [
        (R(9, 3.5, 6.5, 4.5, 1), d.tone("steel")),
        (P("M14,4.5 Q20,3 19.5,9.5 L17.5,10 Q17.5,6 14,6.5 Z"), d.tone("steel")),  # lever
        (E(12, 14.5, 7.5, 8), d.tone("olive")),
    ]
    items = sticker(parts, ow=1.8, inner=0.9)
    items.append(el(C(7.2, 5, 2.6), stroke=OUT, sw=2.6))
    items.append(el(C(7.2, 5, 2.6), stroke=PAL["gold"][1], sw=1.2))
    for y in (12, 16.5):
        items.append(el(P(f"M5.2,{y} Q12,{y + 1.6} 18.8,{y}"), stroke=OUT, sw=0.9, sop=0.5))
    items.append(el(P("M12,7 L12,22"), stroke=OUT, sw=0.9, sop=0.45))
    items.append(el(E(9, 11, 2.2, 1.5, t="rotate(-30 9 11)"), fill="#ffffff", fop=0.4))
    d.add(items)
    return d


# ---------------------------------------------------------------- coins


def coin_items(d, cx, cy, r, squeeze=1.0, ow=2.0):
    """A gold coin with a raised star; squeeze < 1 turns it edge-on for the spin."""
    rx = r * squeeze
    gold_face = d.lin([(0, "#fff0b0"), (40, "#ffc93c"), (100, "#e09a18")], 0, 0, 60, 100)
    items = []
    edge = max(1.0, r * 0.22 * (1 - squeeze) + 0.5)
    if squeeze < 0.99:
        items.append(el(E(cx + edge, cy, rx, r), fill="#c58d12", stroke="#b8860b", sw=ow))
    items.append(el(E(cx, cy, rx, r), fill=gold_face, stroke="#b8860b", sw=ow))
    items.append(el(E(cx, cy, rx * 0.72, r * 0.72), stroke="#e0a020", sw=ow * 0.6))
    if squeeze > 0.3:
        pts = [(cx + (x - cx) * squeeze, y) for x, y in star_pts(cx, cy + r * 0.03, r * 0.52,
                                                                r * 0.22)]
        items.append(el(PG(pts), fill="#ffe07a", stroke="#c99212", sw=ow * 0.5, join="round"))
    items.append(el(E(cx - rx * 0.35, cy - r * 0.45, rx * 0.28, r * 0.14,
                      t=f"rotate(-30 {f(cx - rx * 0.35)} {f(cy - r * 0.45)})"),
                    fill="#ffffff", fop=0.6))
    return items


@sprite("coin")
def _():
    d = Doc(26, 26)
    d.add(coin_items(d, 13, 13, 11.3))
    return d


@sprite("coin_2")
def _():
    d = Doc(26, 26)
    d.add(coin_items(d, 12.5, 13, 11.3, squeeze=0.62))
    return d


@sprite("coin_3")
def _():
    d = Doc(26, 26)
    d.add(coin_items(d, 12, 13, 11.3, squeeze=0.22))
    return d


# ---------------------------------------------------------------- sparks and hits


def spark(d, frame, core, mid, edge):
    cx = cy = 20
    rnd = random.Random(3)
    items = []
    if frame == 1:
        items.append(el(C(cx, cy, 10), fill=d.rad([(0, mid, 0.7), (100, edge, 0)])))
        items.append(el(PG(star_pts(cx, cy, 9, 3.5, n=4, rot=-90)), fill=mid))
        items.append(el(C(cx, cy, 4), fill=core))
    elif frame == 2:
        items.append(el(C(cx, cy, 16), fill=d.rad([(0, mid, 0.6), (100, edge, 0)])))
        items.append(el(PG(star_pts(cx, cy, 16, 4, n=6, rot=-75)), fill=mid, stroke=edge, sw=1,
                        join="round"))
        items.append(el(PG(star_pts(cx, cy, 9, 3.5, n=4, rot=-45)), fill=core))
        items.append(el(C(cx, cy, 4), fill="#ffffff"))
    elif frame == 3:
        for i in range(8):
            a = math.radians(i * 45 + 22)
            r0, r1 = 9, 17 + rnd.uniform(-1.5, 1.5)
            items.append(el(P(f"M{f(cx + r0 * math.cos(a))},{f(cy + r0 * math.sin(a))} "
                              f"L{f(cx + r1 * math.cos(a))},{f(cy + r1 * math.sin(a))}"),
                            stroke=mid, sw=2.4, cap="round"))
        items.append(el(C(cx, cy, 7), fill=mid, fop=0.8))
        items.append(el(C(cx, cy, 3.5), fill=core))
    else:
        for i in range(8):
            a = math.radians(i * 45 + 10)
            r = 16 + rnd.uniform(-1, 2)
            items.append(el(C(cx + r * math.cos(a), cy + r * math.sin(a), 1.6), fill=mid,
                            fop=0.55))
        items.append(el(C(cx, cy, 5), fill=mid, fop=0.25))
    return items


for _i in range(1, 5):
    def _mk(i=_i):
        @sprite(f"fx_spark_{i}")
        def _s():
            d = Doc(40, 40)
            d.add(spark(d, i, "#ffffff", "#ffe07a", "#ffc93c"))
            return d

        @sprite(f"fx_hit_{i}")
        def _h():
            d = Doc(40, 40)
            d.add(spark(d, i, "#ffe6c8", "#ff7a3c", "#d9483b"))
            return d

    _mk()

# ---------------------------------------------------------------- explosion


def puff(d, cx, cy, r, col_light, col_dark, op=1.0, phase=0.0):
    pts = blob_pts(cx, cy, r, wob=0.08, lobes=5, phase=phase, n=20)
    fill = d.rad([(0, col_light), (100, col_dark)], cx=40, cy=35, r=70)
    return el(P(smooth_path(pts)), fill=fill, op=op)


def fireball(d, cx, cy, r, phase, heat):
    """A bumpy ball of fire, hotter (whiter) in the middle."""
    items = []
    outer = blob_pts(cx, cy, r, wob=0.12, lobes=7, phase=phase, n=28)
    mid = blob_pts(cx, cy - r * 0.05, r * 0.72, wob=0.1, lobes=6, phase=phase + 1, n=24)
    core = blob_pts(cx - r * 0.05, cy - r * 0.1, r * 0.42, wob=0.08, lobes=5, phase=phase + 2,
                    n=20)
    items.append(el(P(smooth_path(outer)), fill="#e8542a", stroke="#8a2a1a", sw=3, sop=0.6 * heat))
    items.append(el(P(smooth_path(mid)), fill="#ff9a2e"))
    items.append(el(P(smooth_path(core)), fill="#ffe07a" if heat > 0.5 else "#ffc24a"))
    if heat > 0.7:
        items.append(el(C(cx - r * 0.1, cy - r * 0.15, r * 0.22), fill="#fffbe0"))
    return items


SMOKE = ("#b9b6b4", "#7f7a7a")


def explosion(d, frame):
    c = 60
    items = []
    rnd = random.Random(11)
    if frame == 1:
        items.append(el(C(c, c, 24), fill=d.rad([(0, "#ffffff", 0.9), (100, "#ffe07a", 0)])))
        items.append(el(PG(star_pts(c, c, 20, 9, n=8, rot=-90)), fill="#ffe07a"))
        items.append(el(C(c, c, 10), fill="#ffffff"))
    elif frame == 2:
        items.append(el(C(c, c, 40), fill=d.rad([(0, "#ffe07a", 0.6), (100, "#ff9a2e", 0)])))
        items += fireball(d, c, c, 28, 0.0, 1.0)
    elif frame == 3:
        items.append(el(C(c, c, 52), fill=d.rad([(0, "#ffb04a", 0.45), (100, "#ff9a2e", 0)])))
        for dx, dy, r in [(-26, 10, 13), (24, 14, 12), (0, -28, 12)]:
            items.append(puff(d, c + dx, c + dy, r, *SMOKE, op=0.8))
        items += fireball(d, c, c, 38, 0.7, 1.0)
    elif frame == 4:
        for dx, dy, r in [(-30, 6, 17), (28, 10, 16), (-8, -34, 16), (16, -26, 14),
                          (-20, 28, 14)]:
            items.append(puff(d, c + dx, c + dy, r, *SMOKE, op=0.9, phase=dx))
        items += fireball(d, c, c + 2, 40, 1.4, 0.8)
    elif frame == 5:
        for dx, dy, r in [(-30, 4, 20), (30, 8, 19), (-6, -32, 20), (18, -24, 17),
                          (-18, 28, 17), (16, 26, 16), (0, 0, 26)]:
            items.append(puff(d, c + dx, c + dy, r, *SMOKE, op=0.9, phase=dy))
        items += fireball(d, c + 2, c + 4, 24, 2.1, 0.45)
    elif frame == 6:
        for dx, dy, r in [(-32, 0, 21), (32, 4, 20), (-8, -34, 22), (20, -26, 19),
                          (-20, 26, 19), (18, 24, 18), (0, -2, 26)]:
            items.append(puff(d, c + dx, c + dy, r, "#aaa6a4", "#6f6a6a", op=0.8, phase=dx))
        for _ in range(6):
            a = rnd.uniform(0, 2 * math.pi)
            rr = rnd.uniform(8, 26)
            items.append(el(C(c + rr * math.cos(a), c + rr * math.sin(a) + 4, rnd.uniform(2, 4)),
                            fill="#ff9a2e", fop=0.9))
    elif frame == 7:
        for dx, dy, r in [(-34, -6, 22), (34, -2, 21), (-8, -40, 22), (22, -34, 20),
                          (-22, 20, 20), (20, 18, 19), (0, -10, 25)]:
            items.append(puff(d, c + dx, c + dy, r, "#c2bfbd", "#8a8585", op=0.5, phase=dy))
    else:
        for dx, dy, r in [(-38, -14, 18), (38, -10, 17), (-10, -46, 16), (24, -42, 16),
                          (-26, 12, 15), (24, 10, 15), (0, -20, 18)]:
            items.append(puff(d, c + dx, c + dy, r, "#d2cfcd", "#9a9595", op=0.28, phase=dx))
    return items


for _i in range(1, 9):
    def _mk(i=_i):
        @sprite(f"fx_explosion_{i}")
        def _e():
            d = Doc(120, 120)
            d.add(explosion(d, i))
            return d

    _mk()

# ---------------------------------------------------------------- health bar


@sprite("hpbar_frame")
def _():
    d = Doc(62, 9)
    d.add(el(R(0.8, 0.8, 60.4, 7.4, 2.4), fill="#23233a", stroke="#0e0e1a", sw=1.6))
    d.add(el(R(2.2, 2.2, 57.6, 4.6, 1.2), fill="#11111e"))
    d.add(el(P("M3,1.6 L59,1.6"), stroke="#ffffff", sw=0.6, sop=0.25))
    return d


@sprite("hpbar_fill")
def _():
    # square ends: the game scales this from its left edge
    d = Doc(58, 5)
    d.add(el(R(0, 0, 58, 5), fill="#4cd964"))
    d.add(el(R(0, 3.4, 58, 1.6), fill="#2fb14a"))
    d.add(el(R(0, 0.5, 58, 1.3), fill="#a6f2b4"))
    return d
