"""The characters: the player's gunner, the helper, the crosshair and every enemy kind."""

import math

from svglib import (OUT, PAL, YELLOW, C, Doc, E, L, P, PG, R, el, f, flash, g, merged, sprite,
                    star_pts, sticker, stroke_sticker)

# =====================================================================================
# Gunners (face right). Bodies and arms are separate so the game can turn the arm.
# =====================================================================================


def gunner_body_parts(d, suit="blue", legs="navy", hat="helm", pack="wood", cap=False):
    eye = el(E(37.5, 20, 1.7, 2.3), fill=OUT)
    parts = [
        (R(20, 49, 8, 21, 3), d.tone(legs)),  # back leg
        (P("M19,72 Q19,67 24,67 L29,67 Q32,67 32,71 L32,76 L19,76 Z"), d.tone("gun")),
        (R(9, 33, 11, 18, 3), d.tone(pack)),  # pack
        (P("M17,36 Q17,29 25,29 L35,29 Q43,29 43,37 L43,54 L17,54 Z"), d.tone(suit)),
        (R(30, 49, 8, 21, 3), d.tone(legs)),  # front leg
        (P("M29,72 Q29,67 34,67 L38,67 Q44,67 44,72 L44,76 L29,76 Z"), d.tone("gun")),
        (R(17, 48, 26, 5, 1), d.tone("wood", "v")),
        (R(31, 48.5, 5, 4, 1), d.tone("gold"), "no_outline"),
        (R(27, 35, 10, 8, 2), "#ffffff", "no_outline line"),  # chest pocket / badge
        (R(27, 25, 8, 7), d.tone("skin")),
        (P("M22,19 A10,10 0 0 1 41.5,16.5 Q44.5,20 41.8,22.5 A10,10 0 0 1 22,19 Z"),
         d.tone("skin")),
    ]
    pocket = parts[8]
    parts[8] = (pocket[0], PAL[suit][2], "no_outline line")
    if cap:
        parts.append((P("M21,15.5 Q21,6 32,6 Q42,6 42,13 L50,14 Q51,16.5 47,16.5 L21,16.5 Z"),
                      d.tone(hat)))
    else:
        parts.append((P("M20.5,17 Q20.5,5 32,5 Q43,5 43.5,13 L48,14.5 L48,17 L20.5,17 Z"),
                      d.tone(hat)))
    items = sticker(parts)
    items.append(eye)
    items.append(el(P("M36,25.5 Q38.5,26.5 40,25"), stroke=OUT, sw=1.2, cap="round"))
    items.append(el(P("M26,19.5 Q24.5,22 26.5,24"), stroke=PAL["skin"][2], sw=1.6, cap="round"))
    # strap and a highlight on the helmet dome
    if not cap:
        items.append(el(P("M23,17 L26.5,27"), stroke=OUT, sw=1.4, cap="round"))
        items.append(el(E(28, 11, 5, 2.5, t="rotate(-20 28 11)"), fill="#ffffff", fop=0.35))
    else:
        items.append(el(E(28, 11, 4.5, 2, t="rotate(-15 28 11)"), fill="#ffffff", fop=0.35))
    return items


@sprite("gunner_body")
def _():
    d = Doc(60, 80)
    d.add(gunner_body_parts(d))
    return d


def rifle_arm_parts(d, suit, length=1.0, flash_at=None):
    """A rifle held by one arm pointing +x, shoulder at the left-centre (0, 11)."""
    k = length
    parts = [
        (P(f"M{12*k},8 L{25*k},8 L{25*k},15 L{15*k},17.5 Q{11*k},17.5 {11*k},14 Z"),
         d.tone("wood")),
        (R(28 * k, 3.5, 9 * k, 3.5, 1), d.tone("gun")),
        (P(f"M{31*k},14 L{37*k},14 L{36*k},20 L{32*k},20 Z"), d.tone("gun")),
        (R(22 * k, 6.5, 24 * k, 8, 2), d.tone("gun")),
        (R(44 * k, 8.5, 14 * k, 4, 1), d.tone("gun")),
        (R(53 * k, 5.5, 2.5, 3.5), PAL["gun"][1]),
        (P(f"M4,11 Q4,5 10,5 L{23*k},6 L{23*k},16 L10,17 Q4,17 4,11 Z"), d.tone(suit)),
        (C(25 * k, 13, 4.6), d.tone("skin")),
    ]
    items = sticker(parts, ow=3.5)
    items.append(el(P(f"M{24*k},9 L{46*k},9"), stroke="#ffffff", sw=1.2, sop=0.35))
    if flash_at:
        items += flash(flash_at[0], flash_at[1], 6.2, d)
    return items


@sprite("gunner_arm")
def _():
    d = Doc(70, 22)
    d.add(rifle_arm_parts(d, "blue"))
    return d


@sprite("gunner_arm_fire")
def _():
    d = Doc(70, 22)
    d.add(rifle_arm_parts(d, "blue", flash_at=(63.5, 10.5)))
    return d


@sprite("helper_body")
def _():
    d = Doc(55, 75)
    d.add(g(gunner_body_parts(d, suit="teal", legs="sand", hat="teal", pack="olive", cap=True),
            t="scale(0.9167 0.9375)"))
    return d


def carbine_arm_parts(d, flash_at=None):
    """The helper's shorter carbine, shoulder at the left-centre (0, 10)."""
    parts = [
        (P("M12,7.5 L22,7.5 L22,13.5 L14,15.5 Q10.5,15.5 10.5,12.5 Z"), d.tone("wood")),
        (P("M28,12.5 L33,12.5 L32,18 L29,18 Z"), d.tone("gun")),
        (R(20, 6, 20, 7.5, 2), d.tone("gun")),
        (R(38, 7.8, 11, 3.6, 1), d.tone("gun")),
        (P("M4,10 Q4,4.5 9.5,4.5 L21,5.5 L21,14.5 L9.5,15.5 Q4,15.5 4,10 Z"), d.tone("teal")),
        (C(22.5, 12, 4.2), d.tone("skin")),
    ]
    items = sticker(parts, ow=3.3)
    items.append(el(P("M22,8.2 L40,8.2"), stroke="#ffffff", sw=1.1, sop=0.35))
    if flash_at:
        items += flash(flash_at[0], flash_at[1], 5.6, d)
    return items


@sprite("helper_arm")
def _():
    d = Doc(60, 20)
    d.add(carbine_arm_parts(d))
    return d


@sprite("helper_arm_fire")
def _():
    d = Doc(60, 20)
    d.add(carbine_arm_parts(d, flash_at=(54, 9.6)))
    return d


@sprite("crosshair")
def _():
    d = Doc(50, 50)
    ring = C(25, 25, 15)
    ticks = [P("M25,2.5 L25,13"), P("M25,37 L25,47.5"), P("M2.5,25 L13,25"), P("M37,25 L47.5,25")]
    d.add(el(ring, stroke=OUT, sw=7.5))
    d.add([el(t, stroke=OUT, sw=7, cap="round") for t in ticks])
    d.add(el(ring, stroke="#ffffff", sw=3.5))
    d.add([el(t, stroke="#ffc93c", sw=3, cap="round") for t in ticks])
    d.add(el(C(25, 25, 3.4), fill="#ffc93c", stroke=OUT, sw=2))
    return d


# =====================================================================================
# Enemies (face left). Their arms point -x from a shoulder at the right-centre.
# =====================================================================================

VISOR = "#2b1b2f"


def eyes(points, r=2.3):
    return (merged([E(x, y, r * 0.85, r) for x, y in points], fill=YELLOW)
            + merged([E(x - r * 0.25, y - r * 0.35, r * 0.3, r * 0.35) for x, y in points],
                     fill="#fffbe0"))


@sprite("enemy_rifleman")
def _():
    d = Doc(55, 80)
    parts = [
        (R(29, 53, 8, 18, 3), d.tone("dark")),
        (P("M27,73 Q27,68 32,68 L37,68 Q40,68 40,72 L40,77 L27,77 Z"), d.tone("dark")),
        (P("M14,38 Q14,31 22,31 L32,31 Q40,31 40,39 L40,57 L14,57 Z"), d.tone("red")),
        (R(18, 53, 8, 18, 3), d.tone("dark")),
        (P("M13,72 Q13,68 17,68 L24,68 Q28,68 28,72 L28,77 L13,77 Z"), d.tone("dark")),
        (R(14, 51, 26, 5, 1), d.tone("gun", "v")),
        (P("M17,38 L29,38 L28,48 L18,48 Z"), PAL["red"][2], "no_outline line"),
        (L(34, 9, 38, 3), "none"),
        (C(38.5, 3.5, 2.2), YELLOW),
        (C(27, 19, 12.5), d.tone("red")),
        (R(12, 13.5, 20, 10, 5), VISOR),
    ]
    items = sticker(parts)
    items.insert(0, el(L(34, 10, 38.5, 3.5), stroke=OUT, sw=6, cap="round"))
    items.append(el(L(34, 10, 38.5, 3.5), stroke=PAL["gun"][0], sw=2, cap="round"))
    items += eyes([(17, 18.5), (24.5, 18.5)])
    items.append(el(E(31, 12, 4, 2.2, t="rotate(20 31 12)"), fill="#ffffff", fop=0.3))
    d.add(items)
    return d


def enemy_rifle_parts(d, flash_at=None):
    """Rifleman's arm, 45 x 14, shoulder at (45, 7), muzzle at the left."""
    parts = [
        (R(9, 5.2, 7, 3.2, 1), d.tone("gun")),
        (R(14, 3, 18, 7, 2), d.tone("gun")),
        (P("M21,9 L26,9 L25.5,13 L22,13 Z"), d.tone("gun")),
        (P("M41,7 Q41,2.5 36.5,2.5 L27,3.5 L27,10.5 L36.5,11.5 Q41,11.5 41,7 Z"), d.tone("red")),
        (C(26, 8.2, 3.8), d.tone("dark")),
    ]
    items = sticker(parts, ow=2.6)
    if flash_at:
        items += flash(flash_at[0], flash_at[1], 4.6, d, pointing=-1)
    return items


@sprite("enemy_rifleman_arm")
def _():
    d = Doc(45, 14)
    d.add(enemy_rifle_parts(d))
    return d


@sprite("enemy_rifleman_arm_fire")
def _():
    d = Doc(45, 14)
    d.add(enemy_rifle_parts(d, flash_at=(4.8, 6.8)))
    return d


@sprite("enemy_gunner")
def _():
    d = Doc(85, 120)
    parts = [
        (R(46, 80, 15, 28, 5), d.tone("dark")),
        (P("M44,110 Q44,103 51,103 L60,103 Q66,103 66,109 L66,116 L44,116 Z"), d.tone("dark")),
        (P("M54,36 Q72,34 75,48 Q76,58 64,58 L54,56 Z"), d.tone("purple")),  # back pad
        (P("M14,50 Q14,38 28,38 L58,38 Q70,38 70,50 L68,86 L16,86 Z"), d.tone("purple")),
        (P("M20,52 L46,52 L44,74 L24,74 Z"), PAL["purple"][0], "no_outline line"),
        (R(24, 80, 15, 28, 5), d.tone("dark")),
        (P("M16,110 Q16,103 23,103 L34,103 Q40,103 40,109 L40,116 L16,116 Z"), d.tone("dark")),
        (R(16, 78, 52, 8, 2), d.tone("gun", "v")),
        (R(38, 79.5, 8, 5, 1), YELLOW, "no_outline"),
        (P("M24,14 Q24,8 32,8 L52,8 Q60,8 60,16 L60,38 Q60,44 52,44 L32,44 Q24,44 24,38 Z"),
         d.tone("purple")),
        (R(34, 4, 14, 6, 2), d.tone("dpurple")),  # crest
        (R(19, 20, 30, 12, 5), VISOR),
        (P("M26,36 L48,36 L46,44 L30,44 Z"), PAL["purple"][2], "no_outline line"),
    ]
    items = sticker(parts)
    items += eyes([(25.5, 26), (35, 26)], r=2.9)
    items.append(el(E(54, 18, 3, 6), fill="#ffffff", fop=0.25))
    items.append(el(E(28, 46, 6, 3, t="rotate(-15 28 46)"), fill="#ffffff", fop=0.25))
    for x, y in [(21, 60), (21, 70), (64, 60), (63, 70)]:
        items.append(el(C(x, y, 1.4), fill=PAL["purple"][2]))
    d.add(items)
    return d


def launcher_parts(d, flash_at=None):
    """Gunner's rocket tube, 65 x 22, shoulder at (65, 11), muzzle at the left."""
    parts = [
        (R(48, 4, 9, 14, 2), d.tone("gun")),  # rear flare
        (R(12, 4.5, 40, 13, 4), d.tone("purple", "v")),
        (R(9.5, 3, 7, 16, 2), d.tone("gun")),  # muzzle ring
        (R(30, 3.5, 3, 15), PAL["purple"][2], "no_outline"),
        (R(40, 3.5, 3, 15), PAL["purple"][2], "no_outline"),
        (R(22, 0.5, 7, 4, 1), d.tone("gun")),  # sight
        (P("M61,11 Q61,5 55,5 L44,6.5 L44,16 L55,17 Q61,17 61,11 Z"), d.tone("purple")),
        (C(43, 14, 4.6), d.tone("dark")),
    ]
    items = sticker(parts, ow=3.2)
    items.append(el(E(12.8, 11, 1.6, 5), fill="#140d18"))
    items.append(el(P("M16,7.2 L50,7.2"), stroke="#ffffff", sw=1.4, sop=0.3))
    if flash_at:
        items += flash(flash_at[0], flash_at[1], 6.2, d, pointing=-1)
    return items


@sprite("enemy_gunner_arm")
def _():
    d = Doc(65, 22)
    d.add(launcher_parts(d))
    return d


@sprite("enemy_gunner_arm_fire")
def _():
    d = Doc(65, 22)
    d.add(launcher_parts(d, flash_at=(6.2, 11)))
    return d


@sprite("enemy_brute")
def _():
    d = Doc(85, 120)
    bone = "#f3e6c4"
    parts = [
        (R(50, 90, 14, 20, 5), d.tone("dark")),
        (P("M46,112 Q46,106 53,106 L62,106 Q68,106 68,111 L68,116 L46,116 Z"), d.tone("dark")),
        (P("M68,56 Q80,62 78,82 Q76,96 70,98 Q63,98 64,88 L64,66 Z"), d.tone("dpurple")),  # arm
        (C(69, 96, 8), d.tone("dpurple")),  # back fist
        (P("M14,96 C8,74 12,48 34,38 C52,30 74,36 76,60 C78,82 72,98 56,100 Z"),
         d.tone("dpurple")),
        (E(36, 76, 17, 16), PAL["dpurple"][0], "no_outline line"),
        (R(23, 90, 14, 20, 5), d.tone("dark")),
        (P("M17,112 Q17,106 24,106 L33,106 Q39,106 39,111 L39,116 L17,116 Z"), d.tone("dark")),
        (P("M14,90 L62,92 L60,100 L16,98 Z"), d.tone("wood", "v")),  # belt
        (P("M28,33 L22,16 L34,29 Z"), bone),  # horns
        (P("M14,38 L6,24 L18,33 Z"), bone),
        (C(23, 45, 14), d.tone("dpurple")),
        (P("M10,50 Q22,60 34,50 L33,56 Q22,64 11,56 Z"), PAL["dpurple"][2], "no_outline line"),
    ]
    items = sticker(parts)
    items += eyes([(15.5, 43), (24, 43)], r=2.6)
    items.append(el(P("M11,37 L20,40"), stroke=OUT, sw=2.6, cap="round"))
    items.append(el(P("M22,40 L29,37"), stroke=OUT, sw=2.6, cap="round"))
    items.append(el(PG([(13, 52), (16, 52), (14.5, 47)]), fill=bone, stroke=OUT, sw=1))
    items.append(el(PG([(23, 53), (26, 53), (24.5, 48)]), fill=bone, stroke=OUT, sw=1))
    items.append(el(E(56, 44, 9, 4, t="rotate(20 56 44)"), fill="#ffffff", fop=0.18))
    for x in (24, 38, 52):
        items.append(el(C(x, 95, 1.8), fill=PAL["steel"][0], stroke=OUT, sw=0.8))
    d.add(items)
    return d


def club_arm(d, arm_angle, club_angle):
    """Brute's club arm in a 60 x 60 box, shoulder at the right-centre (51, 30).

    arm_angle: degrees the forearm turns from pointing left (positive = up);
    club_angle: the club's extra turn relative to the arm."""
    sx, sy = 51, 30
    reach = 12
    a = math.radians(arm_angle)
    ux, uy = -math.cos(a), -math.sin(a)
    hx, hy = sx + reach * ux, sy + reach * uy
    nx, ny = -uy, ux
    # a tapered forearm, wide at the shoulder
    arm = PG([(sx + nx * 8, sy + ny * 8), (hx + nx * 5.5, hy + ny * 5.5),
              (hx - nx * 5.5, hy - ny * 5.5), (sx - nx * 8, sy - ny * 8)])
    club = [
        (P("M3,-3 L-8,-4 Q-17,-7.5 -22,-7 Q-26,-6 -26,0 Q-26,6 -22,7 Q-17,7.5 -8,4 L3,3 Z"),
         d.tone("wood", "v")),
        (R(-9, -5, 3.2, 10, 1), d.tone("steel", "v")),
    ]
    ct = f"translate({f(hx)} {f(hy)}) rotate({f(arm_angle + club_angle)})"
    studs = [el(C(x, y, 1.4), fill=PAL["steel"][0], stroke=OUT, sw=0.8)
             for x, y in [(-14, -3.6), (-19, 0), (-14, 3.6), (-22.5, 4), (-22.5, -4)]]
    out = sticker([(C(sx, sy, 8.5), d.tone("dpurple")), (arm, d.tone("dpurple"))], ow=3.5)
    out.append(g(sticker(club, ow=3.3) + studs, t=ct))
    out += sticker([(C(hx, hy, 6.2), d.tone("dpurple"))], ow=3.2)
    out.append(el(P(f"M{f(hx + nx * 3 + ux * 3)},{f(hy + ny * 3 + uy * 3)} "
                    f"L{f(hx - nx * 3 + ux * 3)},{f(hy - ny * 3 + uy * 3)}"),
                  stroke=OUT, sw=1.2, sop=0.6, cap="round"))
    return out


@sprite("enemy_brute_club_1")
def _():
    d = Doc(60, 60)
    d.add(club_arm(d, 36, 6))
    return d


@sprite("enemy_brute_club_2")
def _():
    d = Doc(60, 60)
    d.add(club_arm(d, 0, 6))
    return d


@sprite("enemy_brute_club_3")
def _():
    d = Doc(60, 60)
    d.add(club_arm(d, -36, -6))
    return d


def bomber(d, step):
    cx, cy, r = 30, 43, 21
    legs = [((21, 60), (16, 70)), ((38, 60), (41, 70))]
    if step:
        legs = [((21, 60), (24, 70)), ((38, 60), (34, 70))]
    items = []
    for (x1, y1), (x2, y2) in reversed(legs):
        items += stroke_sticker(P(f"M{x1},{y1} L{x2},{y2}"), PAL["dark"][1], 4, ow=2.5)
    for _, (x2, y2) in reversed(legs):
        items += sticker([(E(x2 - 2, y2 + 1.5, 6, 3.4), d.tone("red"))], ow=2.8)
    # fuse cap and fuse
    items += sticker([(R(26, 17, 11, 8, 2, t="rotate(20 31 21)"), d.tone("steel"))], ow=3)
    fuse = P("M35,17 Q38,8 46,7")
    items += stroke_sticker(fuse, "#c8a26a", 2.4, ow=2)
    # body
    dy1, dy2 = 37, 50
    x1 = math.sqrt(r * r - (dy1 - cy) ** 2)
    x2 = math.sqrt(r * r - (dy2 - cy) ** 2)
    band = (f"M{f(cx - x1)},{dy1} Q{cx},{dy1 + 4} {f(cx + x1)},{dy1} "
            f"A{r},{r} 0 0 1 {f(cx + x2)},{dy2} Q{cx},{dy2 + 4} {f(cx - x2)},{dy2} "
            f"A{r},{r} 0 0 1 {f(cx - x1)},{dy1} Z")
    items += sticker([(C(cx, cy, r), d.tone("bomb"))])
    items.append(el(P(band), fill=d.tone("red", "v"), stroke=OUT, sw=1.4, sop=0.6))
    items += eyes([(16.5, 43.5), (25, 44)], r=2.6)
    items.append(el(P("M12.5,39 L19,40.5"), stroke=OUT, sw=2, cap="round"))
    items.append(el(P("M22,40.5 L28,39.5"), stroke=OUT, sw=2, cap="round"))
    items.append(el(E(21, 30, 6, 3.2, t="rotate(-30 21 30)"), fill="#ffffff", fop=0.3))
    # spark at the end of the fuse
    if step:
        spk = star_pts(47, 6.5, 5.6, 2.2, n=6, rot=-75)
        dots = [(54, 3.5, 1.2), (53, 11.5, 1.0), (41, 2.5, 0.9)]
    else:
        spk = star_pts(47, 6.5, 4.4, 2.0, n=5, rot=-90)
        dots = [(52.5, 10, 1.0), (43, 1.8, 0.9)]
    items.append(el(PG(spk), fill=YELLOW, stroke="#ff7a1a", sw=1.2, join="round"))
    items.append(el(C(47, 6.5, 1.8), fill="#ffffff"))
    items += [el(C(x, y, rr), fill="#ffe07a") for x, y, rr in dots]
    return items


@sprite("enemy_bomber_1")
def _():
    d = Doc(60, 75)
    d.add(bomber(d, 0))
    return d


@sprite("enemy_bomber_2")
def _():
    d = Doc(60, 75)
    d.add(bomber(d, 1))
    return d


def rotor(cx, cy, rx, ry):
    return [el(E(cx, cy, rx, ry), fill="#dfe6ee", fop=0.55, stroke=OUT, sw=1.2, sop=0.4),
            el(E(cx, cy, rx * 0.7, ry * 0.5), fill="#ffffff", fop=0.35)]


@sprite("enemy_drone")
def _():
    d = Doc(70, 40)
    parts = [
        (R(32.5, 6, 5, 10, 1), d.tone("gun")),
        (P("M50,22 L63,17 L66,20 L56,30 Z"), d.tone("red")),  # tail
        (R(33, 30, 8, 6, 2), d.tone("gun")),  # gun mount
        (E(34, 24, 20, 10.5), d.tone("red")),
        (P("M22,31 Q34,36 48,31 Q40,34 34,34 Q27,34 22,31 Z"), PAL["red"][2], "no_outline"),
        (C(20, 23, 6), VISOR),
    ]
    items = sticker(parts, ow=3.2)
    items += eyes([(19, 23)], r=3.2)
    items.append(el(E(36, 18, 7, 2.5), fill="#ffffff", fop=0.3))
    items.append(el(C(60, 19, 1.4), fill=YELLOW))
    items += rotor(35, 6, 32, 3.6)
    items.append(el(C(35, 6, 2.4), fill=PAL["gun"][1], stroke=OUT, sw=1.4))
    d.add(items)
    return d


def small_gun(d, w, h, body_col, flash_at=None, twin=False):
    """A mounted gun pointing -x, pivot at the right-centre."""
    cy = h / 2
    parts = []
    if twin:
        parts += [(R(h * 0.55, cy - h * 0.32, w * 0.5, h * 0.2, 0.8), d.tone("gun")),
                  (R(h * 0.55, cy + h * 0.12, w * 0.5, h * 0.2, 0.8), d.tone("gun"))]
    else:
        parts += [(R(h * 0.55, cy - h * 0.14, w * 0.5, h * 0.28, 0.8), d.tone("gun"))]
    parts += [
        (R(w * 0.45, cy - h * 0.34, w * 0.4, h * 0.68, h * 0.2), d.tone("gun", "v")),
        (C(w - h * 0.42, cy, h * 0.32), d.tone(body_col)),
    ]
    items = sticker(parts, ow=max(1.6, h * 0.14))
    if flash_at:
        items += flash(flash_at[0], flash_at[1], h * 0.36, d, pointing=-1)
    return items


@sprite("enemy_drone_gun")
def _():
    d = Doc(35, 12)
    d.add(small_gun(d, 35, 12, "red"))
    return d


@sprite("enemy_drone_gun_fire")
def _():
    d = Doc(35, 12)
    d.add(small_gun(d, 35, 12, "red", flash_at=(4.2, 6)))
    return d


@sprite("enemy_gunship")
def _():
    d = Doc(110, 60)
    parts = [
        (R(53, 8, 7, 12, 1), d.tone("gun")),
        (P("M80,26 L100,10 L106,12 L100,32 Z"), d.tone("purple")),  # fin
        (P("M70,26 L104,26 Q107,30 104,33 L70,38 Z"), d.tone("purple")),  # boom
        (R(36, 44, 14, 8, 2), d.tone("gun")),  # gun mount
        (P("M6,36 Q6,24 24,20 L66,16 Q84,16 84,32 Q84,46 66,48 L24,48 Q6,48 6,36 Z"),
         d.tone("purple")),
        (P("M50,38 L80,38 Q80,47 66,48 L50,48 Z"), PAL["purple"][2], "no_outline"),
        (P("M8,34 Q9,26 22,23 L34,22 L32,34 Z"), VISOR),  # canopy
        (R(56, 36, 24, 10, 4), d.tone("dpurple")),  # engine pod
    ]
    items = sticker(parts, ow=3.6)
    items += eyes([(16, 29), (25, 28.5)], r=2.9)
    items.append(el(E(52, 22, 10, 2.4), fill="#ffffff", fop=0.28))
    items.append(el(E(79, 41, 2.5, 3.5), fill="#ff9a2e"))
    items.append(el(E(79, 41, 1.2, 2), fill="#fff3b0"))
    for x in (40, 46):
        items.append(el(C(x, 28, 1.6), fill=PAL["purple"][2]))
    items += rotor(56, 7, 50, 4.5)
    items.append(el(C(56, 7, 3), fill=PAL["gun"][1], stroke=OUT, sw=1.6))
    d.add(items)
    return d


@sprite("enemy_gunship_gun")
def _():
    d = Doc(50, 16)
    d.add(small_gun(d, 50, 16, "purple", twin=True))
    return d


@sprite("enemy_gunship_gun_fire")
def _():
    d = Doc(50, 16)
    d.add(small_gun(d, 50, 16, "purple", flash_at=(5.8, 8), twin=True))
    return d


HATCH = (75, 68, 50, 18)


@sprite("enemy_carrier")
def _():
    d = Doc(200, 90)
    hx, hy, hw, hh = HATCH
    parts = [
        (R(62, 5, 64, 18, 7), d.tone("purple")),  # bridge
        (P("M170,30 L192,14 L197,16 L192,40 Z"), d.tone("purple")),  # fin
        (R(160, 52, 36, 18, 7), d.tone("dpurple")),  # engine pod
        (P("M8,52 C8,32 36,20 76,19 L152,19 C182,19 194,34 194,50 C194,70 176,85 150,86 "
           "L56,86 C26,86 8,72 8,52 Z"), d.tone("purple")),
        (P("M12,60 L192,58 C188,74 174,85 150,86 L56,86 C30,86 14,76 12,60 Z"),
         d.tone("dpurple", "v"), "no_outline line"),
        (P("M12,46 Q14,32 34,27 L52,25 L50,46 Z"), VISOR),
        (R(hx, hy, hw, hh, 4), "#2a1533", "no_outline line"),
    ]
    items = sticker(parts)
    items += eyes([(24, 37), (36, 35)], r=3.4)
    items.append(el(R(hx + 3, hy + 3, hw - 6, hh - 6, 3), stroke=PAL["dpurple"][0], sw=1.4))
    items.append(el(L(hx + hw / 2, hy + 3, hx + hw / 2, hy + hh - 3), stroke=PAL["dpurple"][0],
                    sw=1.4))
    for x in (hx + 6, hx + hw - 6):
        for y in (hy + 4.5, hy + hh - 4.5):
            items.append(el(C(x, y, 1.1), fill=PAL["steel"][0]))
    for x in (72, 88, 104):
        items.append(el(R(x, 10, 11, 6, 2), fill=YELLOW, stroke=OUT, sw=1.2))
    items.append(el(E(118, 26, 26, 2.8), fill="#ffffff", fop=0.25))
    for x in range(64, 150, 14):
        items.append(el(C(x, 52, 1.7), fill=PAL["purple"][2]))
    items.append(el(E(194, 61, 3, 6), fill="#ff9a2e"))
    items.append(el(E(194.5, 61, 1.4, 3.6), fill="#fff3b0"))
    d.add(items)
    return d


@sprite("enemy_carrier_gate")
def _():
    d = Doc(50, 20)
    glow = d.rad([(0, "#fffbe0"), (45, YELLOW), (100, "#f39c12")], cx=50, cy=30, r=60)
    d.add(el(R(1.5, 1.5, 47, 17, 4), fill=OUT))
    d.add(el(R(4, 3.5, 42, 13, 3), fill=glow))
    d.add(el(P("M4,3.5 L12,3.5 L8,16.5 L4,16.5 Z"), fill=PAL["dpurple"][2]))
    d.add(el(P("M46,3.5 L38,3.5 L42,16.5 L46,16.5 Z"), fill=PAL["dpurple"][2]))
    d.add(el(E(25, 7, 11, 2), fill="#ffffff", fop=0.55))
    return d


@sprite("enemy_para")
def _():
    d = Doc(40, 55)
    items = []
    for x1, x2 in ((14, 16.5), (26, 23.5)):
        items += stroke_sticker(L(x1, 26, x2, 2), PAL["gun"][0], 1.4, ow=1.2)
    parts = [
        (R(21, 38, 6, 12, 2.5), d.tone("dark")),
        (E(25, 51, 4.5, 2.8), d.tone("dark")),
        (P("M11,29 Q11,23 17,23 L23,23 Q29,23 29,29 L29,41 L11,41 Z"), d.tone("red")),
        (R(13, 38, 6, 12, 2.5), d.tone("dark")),
        (E(14, 51, 4.5, 2.8), d.tone("dark")),
        (R(11, 37, 18, 3.6, 1), d.tone("gun", "v")),
        (C(20, 15, 9.5), d.tone("red")),
        (R(9, 11, 15, 8, 4), VISOR),
    ]
    items += sticker(parts, ow=3)
    items += eyes([(12.7, 14.8), (18.7, 14.8)], r=1.9)
    items.append(el(E(23, 9, 3, 1.6, t="rotate(25 23 9)"), fill="#ffffff", fop=0.3))
    d.add(items)
    return d


def para_arm(d, flash_at=None):
    parts = [
        (R(5.5, 3.6, 6, 2.4, 0.6), d.tone("gun")),
        (R(9, 2, 12, 5.5, 1.5), d.tone("gun")),
        (P("M29.5,5 Q29.5,1.8 26.5,1.8 L20,2.4 L20,7.6 L26.5,8.2 Q29.5,8.2 29.5,5 Z"),
         d.tone("red")),
        (C(19.5, 5.8, 2.8), d.tone("dark")),
    ]
    items = sticker(parts, ow=1.8, inner=1.0)
    if flash_at:
        items += flash(flash_at[0], flash_at[1], 3.3, d, pointing=-1)
    return items


@sprite("enemy_para_arm")
def _():
    d = Doc(32, 10)
    d.add(para_arm(d))
    return d


@sprite("enemy_para_arm_fire")
def _():
    d = Doc(32, 10)
    d.add(para_arm(d, flash_at=(3.4, 4.8)))
    return d


@sprite("enemy_para_chute")
def _():
    d = Doc(60, 45)
    cx, top, rx, base = 30, 3, 27, 22
    n = 6
    # the canopy's lower edge is a row of shallow scallops; the lines meet below the centre
    edge = [cx - rx + 2 * rx * i / n for i in range(n + 1)]

    def dome_y(x):
        t = (x - cx) / rx
        return base - (base - top) * math.sqrt(max(0.0, 1 - t * t))

    def arc(x0, x1, k):
        return " ".join(f"L{f(x0 + (x1 - x0) * j / k)},{f(dome_y(x0 + (x1 - x0) * j / k))}"
                        for j in range(k + 1))

    items = merged([L(x, base + 1, cx, 43) for x in edge], stroke=OUT, sw=1.0, sop=0.85)
    scallops = " ".join(f"Q{f((edge[i] + edge[i - 1]) / 2)},{base + 4} {f(edge[i - 1])},{base}"
                        for i in range(n, 0, -1))
    silhouette = f"M{f(edge[0])},{base} " + arc(edge[0], edge[-1], 40) + " " + scallops + " Z"
    items.append(el(P(silhouette), fill=OUT, stroke=OUT, sw=6, join="round"))
    for i in range(n):
        x0, x1 = edge[i], edge[i + 1]
        gore = (f"M{f(x0)},{base} " + arc(x0, x1, 10)
                + f" L{f(x1)},{base} Q{f((x0 + x1) / 2)},{base + 4} {f(x0)},{base} Z")
        col = "red" if i % 2 == 0 else "white"
        items.append(el(P(gore), fill=d.tone(col, "v"), stroke=OUT, sw=1.0, sop=0.5))
    items.append(el(E(22, 9, 7, 2.4, t="rotate(-20 22 9)"), fill="#ffffff", fop=0.35))
    d.add(items)
    return d


