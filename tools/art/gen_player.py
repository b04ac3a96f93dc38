"""The room's player character: resources/Skeletons/Player.json, parts in
resources/Art/Characters/Player/.

A kid about 2.2 units tall, turned a little to the right (the room flips the horizontal scale to
face left). Vehicles live in slots that only the vehicle animations fill, so "idle" and "walk"
show none.
"""
import math

import parts as P
from parts import Look
from rigkit import Rig, put, svg, st, shade, mirror, OUTLINE

ART = "Art/Characters/Player"
THIGH, SHIN = 0.34, 0.36
HIP_Y = THIGH + SHIN + 0.10


def build():
    rig = Rig("Player", ART)
    b = rig.bone
    b("root", None)
    b("shadow", "root")
    b("vehicle", "root")
    b("wheelA", "vehicle")
    b("wheelB", "vehicle")
    b("body", "root")
    b("hip", "body", 0, HIP_Y)
    b("legL_up", "hip", -0.09, 0)
    b("legL_low", "legL_up", 0, -THIGH)
    b("footL", "legL_low", 0, -SHIN)
    b("legR_up", "hip", 0.09, 0)
    b("legR_low", "legR_up", 0, -THIGH)
    b("footR", "legR_low", 0, -SHIN)
    b("torso", "hip", 0, 0.04)
    b("armL_up", "torso", -0.22, 0.48, -6)
    b("armL_low", "armL_up", 0, -0.25)
    b("handL", "armL_low", 0, -0.23)
    b("armR_up", "torso", 0.22, 0.48, 6)
    b("armR_low", "armR_up", 0, -0.25)
    b("handR", "armR_low", 0, -0.23)
    b("itemR", "handR")
    b("neck", "torso", 0, 0.52)
    b("head", "neck", 0, 0.02)
    b("face", "head", 0.07, 0.33)
    b("hat", "head", 0, 0.66)
    b("fx", "root", 0, 0)
    b("fx2", "root", 0, 0)
    b("fx3", "root", 0, 0)

    for name, bone in [("shadow", "shadow"), ("vehicle_back", "vehicle"), ("hair_back", "head"),
                       ("armL_up", "armL_up"), ("armL_low", "armL_low"), ("handL", "handL"),
                       ("legL_up", "legL_up"), ("legL_low", "legL_low"), ("footL", "footL"),
                       ("legR_up", "legR_up"), ("legR_low", "legR_low"), ("footR", "footR"),
                       ("torso", "torso"), ("head", "head"), ("eyes", "face"), ("mouth", "face"),
                       ("hair", "head"), ("hat", "hat"),
                       ("prop_front", "body"), ("vehicle_front", "vehicle"),
                       ("wheelA", "wheelA"), ("wheelB", "wheelB"),
                       ("armR_up", "armR_up"), ("armR_low", "armR_low"), ("itemR", "itemR"), ("handR", "handR"),
                       ("fx", "fx"), ("fx2", "fx2"), ("fx3", "fx3")]:
        default = name if name not in ("vehicle_back", "vehicle_front", "wheelA", "wheelB", "prop_front",
                                       "itemR", "hat", "fx", "fx2", "fx3") else None
        rig.slot(name, bone, default)
    return rig


# ---- art ------------------------------------------------------------------------------------

def dress(rig):
    look = Look(P.SKIN_TONES[1], "#4dabf7", "#ffb627", "#ff5d5d", "#c0622b", accent="#ffd23f")
    shin = Look(look.skin, look.top, look.skin, look.shoes, look.hair)  # shorts: bare shins
    A = rig.att
    part = rig.part
    A("default", "shadow", "shadow", part("shadow", svg(100, 24, '<ellipse cx="50" cy="12" rx="48" ry="10" fill="#2b1f3a" opacity="0.18"/>')), 0.9, 0.22)
    A("default", "head", "head", part("head", P.head(look)), 0.80, 0.76, (0.5, 0.08))
    for kind, name in [("open", "eyes"), ("closed", "eyes-closed"), ("sad", "eyes-sad")]:
        A("default", "eyes", name, part("eyes_" + kind, P.eyes(kind)), 0.42, 0.18, (0.5, 0.5), 0, 0.04)
    for kind, name in [("smile", "mouth"), ("open", "mouth-open"), ("line", "mouth-line")]:
        A("default", "mouth", name, part("mouth_" + kind, P.mouth(kind)), 0.22, 0.13, (0.5, 0.5), 0, -0.14)
    A("default", "hair", "hair", part("hair", P.hair_front("curly", look)), 0.88, 0.57, (0.5, 0.5), 0, 0.56)
    # The ponytail trails behind: on the left while facing right.
    tail = P.hair_back("ponytail", look).split(">", 1)[1].rsplit("</svg>", 1)[0]
    A("default", "hair_back", "hair_back", part("hair_back", svg(140, 130, mirror(140, tail))), 1.33, 1.24, (0.5, 0.5), 0.02, 0.38)
    A("default", "torso", "torso", part("torso", star_tee(look)), 0.64, 0.66, (0.5, 0.12))
    for side in "LR":
        A("default", f"arm{side}_up", f"arm{side}_up", part("arm_up", P.arm_upper(look, None, 20, 32)), 0.20, 0.32, (0.5, 0.9))
        A("default", f"arm{side}_low", f"arm{side}_low", part("arm_low", P.arm_lower(look, None, 17, 30)), 0.17, 0.30, (0.5, 0.92))
        A("default", f"hand{side}", f"hand{side}", part("hand", P.hand(look, 20, 20)), 0.20, 0.20)
        A("default", f"leg{side}_up", f"leg{side}_up", part("leg_up", P.leg_upper(look, 24, 40)), 0.24, 0.40, (0.5, 0.92))
        A("default", f"leg{side}_low", f"leg{side}_low", part("leg_low", P.leg_lower(shin, False, 20, 38)), 0.20, 0.38, (0.5, 0.94))
        A("default", f"foot{side}", f"foot{side}", part("shoe_" + side, P.shoe(look, False)), 0.36, 0.22, (0.5, 0.5), 0.06, -0.02)
    # Vehicles (hidden until a vehicle animation shows them).
    A("default", "vehicle_back", "skateboard", part("skateboard", skateboard_svg()), 1.0, 0.16, (0.5, 0.5), 0, 0.10)
    A("default", "vehicle_back", "scooter-deck", part("scooter_deck", scooter_deck_svg()), 0.96, 0.16, (0.5, 0.5), 0, 0.12)
    A("default", "vehicle_front", "scooter-stem", part("scooter_stem", scooter_stem_svg()), 0.30, 0.92, (0.5, 0.0), 0.36, 0.14)
    A("default", "vehicle_back", "car-seat", part("car_seat", car_seat_svg()), 0.50, 0.70, (0.5, 0.0), -0.28, 0.30)
    A("default", "vehicle_front", "car-body", part("car_body", car_body_svg()), 1.50, 0.76, (0.5, 0.0), 0.05, 0.10)
    for w in ("wheelA", "wheelB"):
        A("default", w, "wheel-small", part("wheel_small", wheel_svg(12, "#ff5d8f")), 0.12, 0.12)
        A("default", w, "wheel-mid", part("wheel_mid", wheel_svg(14, "#4dd6ff")), 0.14, 0.14)
        A("default", w, "wheel-big", part("wheel_big", wheel_svg(30, "#ffd23f")), 0.30, 0.30)
    # Props and effects.
    # The book is held upright in front of the chest by the reading pose (hand turned 146°).
    A("default", "itemR", "book", part("book", book_svg(False)), 0.62, 0.46, (0.42, 0.35), 0, 0, -146)
    A("default", "itemR", "book-flip", part("book_flip", book_svg(True)), 0.62, 0.46, (0.42, 0.35), 0, 0, -146)
    A("default", "itemR", "remote", part("remote", remote_svg()), 0.13, 0.28, (0.5, 0.3), 0, 0, 100)
    A("default", "itemR", "sponge", part("sponge", sponge_svg()), 0.22, 0.16, (0.5, 0.5))
    A("default", "hat", "foam", part("foam", foam_svg()), 0.96, 0.44, (0.5, 0.5), 0, -0.06)
    A("default", "prop_front", "blanket", part("blanket", blanket_svg()), 1.40, 0.50, (0.5, 0.5), -0.12, 0.75, -90)
    A("default", "prop_front", "bath-foam", part("bath_foam", bath_foam_svg()), 1.60, 0.75, (0.5, 0.0), 0.1, 0.45)
    A("default", "prop_front", "bubbles", part("bubbles_big", bubbles_svg()), 1.2, 0.6, (0.5, 0.0), 0, 0.1)
    for fx in ("fx", "fx2", "fx3"):
        A("default", fx, "z", part("z", z_svg()), 0.26, 0.26)
        A("default", fx, "heart", part("heart", heart_svg()), 0.26, 0.24)
        A("default", fx, "drop", part("drop", drop_svg()), 0.10, 0.16)
        A("default", fx, "bubble", part("bubble", bubble_svg()), 0.16, 0.16)


def star_tee(look):
    base = P.torso(look, "tee")
    star_pts = []
    for i in range(10):
        rr = 11 if i % 2 == 0 else 5
        a = -math.pi / 2 + i * math.pi / 5
        star_pts.append(f"{38 + rr*math.cos(a):.1f},{32 + rr*math.sin(a):.1f}")
    return base.replace("</svg>", f'<polygon points="{" ".join(star_pts)}" {st("#ffd23f", OUTLINE, 2.5)}/></svg>')


def wheel_svg(d, hub):
    d = max(d, 10)
    return svg(d + 4, d + 4, f'<circle cx="{d/2+2}" cy="{d/2+2}" r="{d/2}" {st("#3a3348", OUTLINE, 2.5)}/>'
                             f'<circle cx="{d/2+2}" cy="{d/2+2}" r="{d/4}" fill="{hub}"/>'
                             f'<rect x="{d/2+1}" y="3" width="2" height="{d/3}" fill="{hub}"/>')


def skateboard_svg():
    return svg(100, 16, f'<path d="M6 4 L94 4 Q100 4 98 10 Q96 13 90 13 L10 13 Q4 13 2 10 Q0 4 6 4Z" {st("#ff7a1a", OUTLINE, 3.5)}/>'
                        f'<path d="M24 8 L76 8" stroke="#ffd23f" stroke-width="3" stroke-linecap="round"/>')


def scooter_deck_svg():
    return svg(96, 16, f'<rect x="3" y="3" width="90" height="10" rx="5" {st("#7b5cff", OUTLINE, 3.5)}/>')


def scooter_stem_svg():
    return svg(34, 110, f'<path d="M17 108 L17 10" stroke="{OUTLINE}" stroke-width="9" stroke-linecap="round"/>'
                        f'<path d="M17 108 L17 10" stroke="#c9c4d6" stroke-width="4" stroke-linecap="round"/>'
                        f'<rect x="2" y="3" width="30" height="9" rx="4.5" {st("#7b5cff", OUTLINE, 3)}/>')


def car_seat_svg():
    return svg(50, 70, f'<rect x="4" y="4" width="40" height="62" rx="14" {st("#ff5d5d", OUTLINE, 4)}/>')


def car_body_svg():
    return svg(150, 76, f'<path d="M6 60 Q4 30 22 26 L58 22 Q70 4 96 6 Q124 8 132 30 Q146 34 146 52 Q146 64 136 66 L16 68 Q6 68 6 60Z" '
                        f'{st("#ff5d5d", OUTLINE, 4.5)}/>'
                        f'<path d="M70 26 Q80 12 96 12 Q116 14 122 30Z" fill="#bde9ff" stroke="{OUTLINE}" stroke-width="3"/>'
                        f'<circle cx="140" cy="46" r="5" fill="#ffd23f" stroke="{OUTLINE}" stroke-width="2"/>'
                        f'<path d="M24 46 L120 46" stroke="{shade("#ff5d5d", -0.25)}" stroke-width="3" stroke-linecap="round"/>'
                        f'<circle cx="60" cy="36" r="9" fill="none" stroke="{OUTLINE}" stroke-width="4"/>')


def book_svg(flip):
    b = (f'<path d="M4 8 Q24 2 46 8 L46 38 Q24 32 4 38Z" {st("#ff5d8f", OUTLINE, 3)}/>'
         f'<path d="M46 8 Q68 2 88 8 L88 38 Q68 32 46 38Z" {st("#ff5d8f", OUTLINE, 3)}/>'
         f'<path d="M8 10 Q24 6 44 11 L44 34 Q24 29 8 34Z" fill="#fffaf0"/>'
         f'<path d="M48 11 Q68 6 84 10 L84 34 Q68 29 48 34Z" fill="#fffaf0"/>')
    b += "".join(f'<path d="M{x0} {y} L{x0+26} {y-1}" stroke="#c9bda8" stroke-width="2"/>' for x0 in (13, 53) for y in (16, 22, 28))
    if flip:
        b += f'<path d="M46 10 Q60 0 74 6 L72 30 Q58 26 46 34Z" fill="#ffffff" stroke="{OUTLINE}" stroke-width="2"/>'
    return svg(92, 68, f'<g transform="translate(0,14)">{b}</g>')


def remote_svg():
    return svg(14, 30, f'<rect x="2" y="2" width="10" height="26" rx="4" {st("#3a3348", OUTLINE, 2)}/>'
                       f'<circle cx="7" cy="8" r="2" fill="#ff5d5d"/><rect x="5" y="13" width="4" height="2" fill="#c9c4d6"/>')


def sponge_svg():
    return svg(22, 16, f'<rect x="2" y="2" width="18" height="12" rx="4" {st("#ffd23f", OUTLINE, 2.5)}/>'
                       f'<circle cx="8" cy="7" r="1.5" fill="#e0b020"/><circle cx="14" cy="10" r="1.5" fill="#e0b020"/>')


def foam_svg():
    b = "".join(f'<circle cx="{x}" cy="{y}" r="{rr}" fill="#ffffff" stroke="#bcd6f0" stroke-width="2.5"/>'
                for x, y, rr in [(20, 28, 14), (40, 18, 16), (62, 16, 17), (80, 26, 13), (50, 30, 12), (30, 34, 9), (72, 34, 9)])
    return svg(96, 44, b)


def blanket_svg():
    return svg(140, 50, f'<path d="M6 44 Q2 10 20 8 L128 6 Q138 8 136 26 L134 44Z" {st("#b8a4ff", OUTLINE, 4)}/>'
                        + "".join(f'<circle cx="{x}" cy="{y}" r="4" fill="#ffffff" opacity="0.8"/>'
                                  for x, y in [(30, 22), (58, 30), (86, 20), (112, 30), (44, 38), (100, 40)]))


def bath_foam_svg():
    bubbles = "".join(f'<circle cx="{x}" cy="{y}" r="{rr}" fill="#ffffff" stroke="#bcd6f0" stroke-width="2.5"/>'
                      for x, y, rr in [(16, 34, 14), (36, 24, 16), (60, 30, 15), (84, 22, 17), (108, 30, 15), (130, 34, 13),
                                       (50, 40, 12), (96, 40, 12)])
    duck = (f'<ellipse cx="122" cy="18" rx="12" ry="9" {st("#ffd23f", OUTLINE, 2.5)}/>'
            f'<circle cx="130" cy="8" r="7" {st("#ffd23f", OUTLINE, 2.5)}/>'
            f'<path d="M136 8 L143 10 L136 12Z" fill="#ff7a1a"/><circle cx="131" cy="6" r="1.5" fill="{OUTLINE}"/>')
    return svg(150, 70, bubbles + f'<rect x="4" y="36" width="142" height="30" rx="12" {st("#ffffff", OUTLINE, 4)}/>'
                        f'<path d="M12 46 L138 46" stroke="#bde9ff" stroke-width="4" stroke-linecap="round"/>' + duck)


def bubbles_svg():
    return svg(120, 60, "".join(f'<circle cx="{x}" cy="{y}" r="{rr}" fill="#ffffff" fill-opacity="0.9" stroke="#bcd6f0" stroke-width="2.5"/>'
                                for x, y, rr in [(14, 46, 12), (34, 40, 15), (58, 44, 14), (82, 40, 15), (104, 46, 12)]))


def z_svg():
    return svg(26, 26, f'<path d="M5 5 L21 5 L5 21 L21 21" fill="none" stroke="{OUTLINE}" stroke-width="7" stroke-linejoin="round" stroke-linecap="round"/>'
                       f'<path d="M5 5 L21 5 L5 21 L21 21" fill="none" stroke="#8fd3ff" stroke-width="3.5" stroke-linejoin="round" stroke-linecap="round"/>')


def heart_svg():
    return svg(26, 24, f'<path d="M13 22 Q2 14 3 8 Q4 2 9 2 Q12 2 13 6 Q14 2 17 2 Q22 2 23 8 Q24 14 13 22Z" {st("#ff5d8f", OUTLINE, 2.5)}/>'
                       f'<circle cx="8.5" cy="7" r="2" fill="#ffffff" opacity="0.8"/>')


def drop_svg():
    return svg(10, 16, f'<path d="M5 1 Q9 8 9 11 Q9 15 5 15 Q1 15 1 11 Q1 8 5 1Z" fill="#8fd3ff" stroke="#4a9fd8" stroke-width="1.5"/>')


def bubble_svg():
    return svg(16, 16, '<circle cx="8" cy="8" r="6.5" fill="#ffffff" fill-opacity="0.6" stroke="#8fc9f0" stroke-width="1.8"/>'
                       '<circle cx="5.5" cy="5.5" r="1.6" fill="#ffffff"/>')


# ---- animations -----------------------------------------------------------------------------

def blink(a, times, shut="eyes-closed"):
    keys = [(0, "eyes")]
    for t in times:
        keys += [(t, shut), (t + 0.12, "eyes")]
    a.attach("eyes", keys)


def breathe(a, dur, amount=0.025):
    a.sc("torso", [(0, 1, 1), (dur / 2, 1 + amount / 2, 1 + amount), (dur, 1, 1)])
    a.rot("head", [(0, 0), (dur / 2, 2), (dur, 0)])


def walk_cycle(a, dur, swing, knee=28, bob=0.03, arms=18):
    """Two steps per loop: thighs swing forward (+x) and back, shins bend on the back swing."""
    h = dur / 2
    q = dur / 4
    a.rot("legR_up", [(0, swing), (h, -swing), (dur, swing)])
    a.rot("legL_up", [(0, -swing), (h, swing), (dur, -swing)])
    a.rot("legR_low", [(0, 0), (q, -knee), (h, -knee * 0.3), (h + q, -knee * 0.2), (dur, 0)])
    a.rot("legL_low", [(0, -knee * 0.3), (q, -knee * 0.2), (h, 0), (h + q, -knee), (dur, -knee * 0.3)])
    a.rot("footR", [(0, -swing * 0.5), (h, swing * 0.6), (dur, -swing * 0.5)])
    a.rot("footL", [(0, swing * 0.6), (h, -swing * 0.5), (dur, swing * 0.6)])
    a.tr("body", [(0, 0, 0), (q, 0, bob), (h, 0, 0), (h + q, 0, bob), (dur, 0, 0)])
    a.rot("armR_up", [(0, -arms), (h, arms), (dur, -arms)])
    a.rot("armL_up", [(0, arms), (h, -arms), (dur, arms)])
    a.rot("armR_low", [(0, 10), (h, 20), (dur, 10)])
    a.rot("armL_low", [(0, 20), (h, 10), (dur, 20)])
    a.rot("torso", [(0, -2), (q, -3), (h, -2), (h + q, -3), (dur, -2)])


def sit_legs(a, dur, seat=0.52):
    """Hip on a seat `seat` units high, thighs forward, shins down."""
    a.tr("body", [(0, 0, seat - HIP_Y), (dur, 0, seat - HIP_Y)])
    for side, dx in (("L", -4), ("R", 4)):
        a.rot(f"leg{side}_up", [(0, 86 + dx), (dur, 86 + dx)])
        a.rot(f"leg{side}_low", [(0, -86 - dx), (dur, -86 - dx)])


def add_animations(rig):
    a = rig.anim("idle", 3.0)
    breathe(a, 3.0)
    a.rot("armL_up", [(0, -2), (1.5, -5), (3, -2)]).rot("armR_up", [(0, 2), (1.5, 5), (3, 2)])
    blink(a, [1.2, 2.6])

    a = rig.anim("walk", 0.8)
    walk_cycle(a, 0.8, 20)

    # Skateboard: stand sideways on the board; moving pushes with the back foot once a second.
    def on_board(a, dur, lift):
        a.attach("vehicle_back", [(0, "skateboard")])
        a.attach("wheelA", [(0, "wheel-small")]).attach("wheelB", [(0, "wheel-small")])
        a.tr("wheelA", [(0, -0.32, 0.06), (dur, -0.32, 0.06)])
        a.tr("wheelB", [(0, 0.32, 0.06), (dur, 0.32, 0.06)])

    a = rig.anim("skate-idle", 2.0)
    on_board(a, 2.0, 0.15)
    a.tr("body", [(0, 0, 0.14), (1, 0, 0.12), (2, 0, 0.14)])
    a.rot("legL_up", [(0, -14), (2, -14)]).rot("legR_up", [(0, 14), (2, 14)])
    a.rot("legL_low", [(0, 6), (1, 10), (2, 6)]).rot("legR_low", [(0, -6), (1, -10), (2, -6)])
    a.rot("armL_up", [(0, -35), (1, -40), (2, -35)]).rot("armR_up", [(0, 35), (1, 40), (2, 35)])
    a.rot("torso", [(0, 0), (1, 3), (2, 0)])
    blink(a, [1.4])

    a = rig.anim("skate-move", 1.0)
    on_board(a, 1.0, 0.15)
    a.rot("wheelA", [(0, 0, "linear"), (1.0, -720)]).rot("wheelB", [(0, 0, "linear"), (1.0, -720)])
    a.tr("body", [(0, 0, 0.13), (0.5, 0, 0.11), (1, 0, 0.13)])
    a.rot("legR_up", [(0, 10), (1, 10)]).rot("legR_low", [(0, -8), (0.5, -14), (1, -8)])
    # Back foot pushes off the floor and returns.
    a.rot("legL_up", [(0, -10), (0.35, -38), (0.6, -30), (1, -10)])
    a.rot("legL_low", [(0, 0), (0.35, 10), (0.6, 30), (1, 0)])
    a.rot("armL_up", [(0, 30), (0.35, 40), (1, 30)]).rot("armR_up", [(0, -20), (0.35, -30), (1, -20)])
    a.rot("torso", [(0, -6), (0.35, -10), (1, -6)])

    # Scooter: one foot on the deck, hands on the bar.
    def on_scooter(a, dur):
        a.attach("vehicle_back", [(0, "scooter-deck")]).attach("vehicle_front", [(0, "scooter-stem")])
        a.attach("wheelA", [(0, "wheel-mid")]).attach("wheelB", [(0, "wheel-mid")])
        a.tr("wheelA", [(0, -0.40, 0.07), (dur, -0.40, 0.07)])
        a.tr("wheelB", [(0, 0.40, 0.07), (dur, 0.40, 0.07)])
        a.rot("armR_up", [(0, 48), (dur, 48)]).rot("armR_low", [(0, 40), (dur, 40)])
        a.rot("armL_up", [(0, 40), (dur, 40)]).rot("armL_low", [(0, 48), (dur, 48)])
        a.rot("torso", [(0, -6), (dur, -6)])

    a = rig.anim("scooter-idle", 2.0)
    on_scooter(a, 2.0)
    a.tr("body", [(0, 0, 0.16), (1, 0, 0.145), (2, 0, 0.16)])
    a.rot("legL_up", [(0, -4), (2, -4)]).rot("legR_up", [(0, 6), (2, 6)])
    a.rot("head", [(0, 0), (1, 3), (2, 0)])
    blink(a, [0.9])

    a = rig.anim("scooter-move", 1.0)
    on_scooter(a, 1.0)
    a.rot("wheelA", [(0, 0, "linear"), (1.0, -540)]).rot("wheelB", [(0, 0, "linear"), (1.0, -540)])
    a.tr("body", [(0, 0, 0.16), (0.5, 0, 0.14), (1, 0, 0.16)])
    a.rot("legR_up", [(0, 6), (1, 6)])
    a.rot("legL_up", [(0, -6), (0.4, -40), (0.7, -28), (1, -6)])
    a.rot("legL_low", [(0, 0), (0.4, 14), (0.7, 34), (1, 0)])

    # Car: a little pedal car; the kid sits inside, wheels turn.
    def in_car(a, dur):
        a.attach("vehicle_back", [(0, "car-seat")]).attach("vehicle_front", [(0, "car-body")])
        a.attach("wheelA", [(0, "wheel-big")]).attach("wheelB", [(0, "wheel-big")])
        a.tr("wheelA", [(0, -0.44, 0.15), (dur, -0.44, 0.15)])
        a.tr("wheelB", [(0, 0.50, 0.15), (dur, 0.50, 0.15)])
        sit_legs(a, dur, 0.50)
        a.rot("armR_up", [(0, 50), (dur, 50)]).rot("armR_low", [(0, 30), (dur, 30)])
        a.rot("armL_up", [(0, 40), (dur, 40)]).rot("armL_low", [(0, 30), (dur, 30)])

    a = rig.anim("car-idle", 2.0)
    in_car(a, 2.0)
    a.tr("vehicle", [(0, 0, 0), (1, 0, -0.01), (2, 0, 0)])
    a.rot("head", [(0, 0), (1, 4), (2, 0)])
    blink(a, [1.3])

    a = rig.anim("car-move", 1.0)
    in_car(a, 1.0)
    a.rot("wheelA", [(0, 0, "linear"), (1.0, -360)]).rot("wheelB", [(0, 0, "linear"), (1.0, -360)])
    a.tr("vehicle", [(0, 0, 0), (0.25, 0, 0.025), (0.5, 0, 0), (0.75, 0, 0.025), (1, 0, 0)])
    a.tr("body", [(0, 0, 0.50 - HIP_Y), (0.25, 0, 0.53 - HIP_Y), (0.5, 0, 0.50 - HIP_Y), (0.75, 0, 0.53 - HIP_Y), (1, 0, 0.50 - HIP_Y)])
    a.rot("head", [(0, -2), (0.5, 3), (1, -2)])

    # Sleep: lying on the back, blanket to the chest, breathing, Zzz rising.
    a = rig.anim("sleep", 3.0)
    a.rot("body", [(0, 90), (3, 90)])
    a.tr("body", [(0, 1.0, 0.34), (3, 1.0, 0.34)])
    a.sc("torso", [(0, 1, 1), (1.5, 1.06, 1), (3, 1, 1)])
    a.rot("head", [(0, -6), (1.5, -3), (3, -6)])
    a.rot("armR_up", [(0, 20), (3, 20)]).rot("armL_up", [(0, -20), (3, -20)])
    a.attach("eyes", [(0, "eyes-closed")]).attach("mouth", [(0, "mouth-line")])
    a.attach("prop_front", [(0, "blanket")])
    a.attach("vehicle_back", [(0, None)])
    zz(a, 3.0, "z", start=(-0.55, 0.95), rise=0.8, drift=0.25)
    a.attach("shadow", [(0, None)])

    # Sit on a sofa.
    a = rig.anim("sit", 3.0)
    sit_legs(a, 3.0)
    breathe(a, 3.0)
    a.rot("armR_up", [(0, 20), (3, 20)]).rot("armR_low", [(0, 40), (3, 40)])
    a.rot("armL_up", [(0, 10), (3, 10)]).rot("armL_low", [(0, 40), (3, 40)])
    a.rot("legR_low", [(0, -90), (1.5, -75), (3, -90)]).rot("legL_low", [(0, -82), (1.5, -95), (3, -82)])
    blink(a, [0.8, 2.3])
    a.attach("shadow", [(0, None)])

    # Watch TV: seated, remote in hand, laughing now and then.
    a = rig.anim("watch-tv", 4.0)
    sit_legs(a, 4.0)
    a.attach("itemR", [(0, "remote")])
    a.rot("armR_up", [(0, 40), (4, 40)]).rot("armR_low", [(0, 50), (2.0, 50), (2.1, 60), (2.3, 50), (4, 50)])
    a.rot("armL_up", [(0, 10), (4, 10)]).rot("armL_low", [(0, 40), (4, 40)])
    a.rot("torso", [(0, 0), (1.0, 0), (1.2, -4), (1.4, 2), (1.6, -4), (1.8, 0), (4, 0)])
    a.rot("head", [(0, 2), (1.2, 8), (1.8, 2), (4, 2)])
    a.attach("mouth", [(0, "mouth"), (1.1, "mouth-open"), (1.9, "mouth")])
    a.attach("eyes", [(0, "eyes"), (1.1, "eyes-closed"), (1.9, "eyes"), (3.2, "eyes-closed"), (3.32, "eyes")])
    a.attach("shadow", [(0, None)])

    # Bath: sunk in foam up to the chest, scrubbing with a sponge, bubbles rising.
    a = rig.anim("bath", 2.0)
    # Sunk to the hip with knees up inside the tub; the foam stays on the floor line.
    a.tr("body", [(0, 0, -0.45), (2, 0, -0.45)])
    a.rot("legL_up", [(0, 82), (2, 82)]).rot("legL_low", [(0, -82), (2, -82)])
    a.rot("legR_up", [(0, 90), (2, 90)]).rot("legR_low", [(0, -90), (2, -90)])
    a.attach("prop_front", [(0, "bath-foam")]).attach("itemR", [(0, "sponge")])
    for hidden in ("legL_low", "legR_low", "footL", "footR"):
        a.attach(hidden, [(0, None)])
    a.rot("armR_up", [(0, 150), (0.5, 160), (1.0, 150), (1.5, 160), (2, 150)])
    a.rot("armR_low", [(0, 40), (0.5, 70), (1.0, 40), (1.5, 70), (2, 40)])
    a.rot("armL_up", [(0, -120), (1, -130), (2, -120)]).rot("armL_low", [(0, -30), (1, -50), (2, -30)])
    a.rot("head", [(0, -3), (1, 4), (2, -3)])
    a.attach("eyes", [(0, "eyes-closed")]).attach("mouth", [(0, "mouth-open")])
    zz(a, 2.0, "bubble", start=(-0.3, 0.75), rise=0.9, drift=-0.2)
    a.attach("shadow", [(0, None)])

    # Shower: standing, hands washing foamy hair, drops falling.
    a = rig.anim("shower", 1.0)
    a.attach("hat", [(0, "foam")])
    a.rot("armR_up", [(0, 150), (0.5, 160), (1, 150)]).rot("armR_low", [(0, 60), (0.5, 80), (1, 60)])
    a.rot("armL_up", [(0, -160), (0.5, -150), (1, -160)]).rot("armL_low", [(0, -80), (0.5, -60), (1, -80)])
    a.rot("head", [(0, -3), (0.5, 3), (1, -3)])
    a.attach("eyes", [(0, "eyes-closed")]).attach("mouth", [(0, "mouth-open")])
    zz(a, 1.0, "drop", start=(-0.25, 2.7), rise=-1.5, drift=0.5)

    # Read: seated at a table with an open book, a page turns every 2 s.
    a = rig.anim("read", 4.0)
    sit_legs(a, 4.0)
    a.attach("itemR", [(0, "book"), (1.8, "book-flip"), (2.0, "book"), (3.8, "book-flip")])
    a.rot("armR_up", [(0, 40), (4, 40)]).rot("armR_low", [(0, 100), (4, 100)])
    a.rot("armL_up", [(0, 46), (4, 46)]).rot("armL_low", [(0, 90), (4, 90)])
    a.rot("head", [(0, -8), (2, -6), (4, -8)])
    a.tr("face", [(0, 0.03, -0.04), (4, 0.03, -0.04)])
    blink(a, [1.0, 3.0])
    a.attach("shadow", [(0, None)])

    # Love a pet: kneeling, stroking forwards, hearts.
    a = rig.anim("love-pet", 1.5)
    a.tr("body", [(0, 0, -0.34), (1.5, 0, -0.34)])
    a.rot("legL_up", [(0, 0), (1.5, 0)]).rot("legL_low", [(0, -88), (1.5, -88)])
    a.rot("legR_up", [(0, 80), (1.5, 80)]).rot("legR_low", [(0, -80), (1.5, -80)])
    a.rot("torso", [(0, -12), (0.75, -16), (1.5, -12)])
    a.rot("armR_up", [(0, 60), (0.75, 80), (1.5, 60)]).rot("armR_low", [(0, 20), (0.75, 10), (1.5, 20)])
    a.rot("armL_up", [(0, 10), (1.5, 10)])
    a.rot("head", [(0, -6), (0.75, 2), (1.5, -6)])
    a.attach("eyes", [(0, "eyes-closed")]).attach("mouth", [(0, "mouth")])
    zz(a, 1.5, "heart", start=(0.2, 1.5), rise=0.7, drift=0.2)


def zz(a, dur, name, start, rise, drift):
    """Three copies of an effect rising and fading, a third of the loop apart."""
    for i, fx in enumerate(("fx", "fx2", "fx3")):
        phase = i / 3
        a.attach(fx, [(0, name)])
        x0, y0 = start

        def pos(p):
            return x0 + drift * p + 0.06 * math.sin(p * 6.28), y0 + rise * p
        # p is the copy's progress 0..1; it wraps once per loop.
        keys, ckeys = [], []
        wrap = (1 - phase) * dur
        for t, p in [(0, phase), (wrap - 0.001 if phase > 0 else None, 1.0), (wrap if phase > 0 else None, 0.0), (dur, phase if phase > 0 else 1.0)]:
            if t is None:
                continue
            x, y = pos(p)
            keys.append((t, x, y, "linear"))
            alpha = int(255 * max(0.0, min(1.0, 4 * p if p < 0.25 else (1 - p) / 0.75)))
            ckeys.append((t, f"ffffff{alpha:02x}"))
        a.tr(fx, keys)
        a.color(fx, ckeys)
        a.sc(fx, [(0, 0.8 + 0.4 * phase, 0.8 + 0.4 * phase), (dur, 0.8 + 0.4 * phase, 0.8 + 0.4 * phase)])


def generate():
    rig = build()
    dress(rig)
    add_animations(rig)
    put("Skeletons/Player.json", rig.to_json())
