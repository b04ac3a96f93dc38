"""The beat dancer: one rig (resources/Skeletons/Dancer.json), its part SVGs
(resources/Art/Characters/Dancer/) and one small variant file per beat
(resources/Skeletons/Beats/L<level>_B<nn>.json) that starts on the beat's skin and names its
family dance "dance".

Beats 1-3 of a level are drums, 4-6 bass, 7-9 melody, 10-12 voice. Dances are written for
120 BPM (a beat every 0.5 s) and loop in 2 s or 4 s, so a dancer set to a music track's time
is on the beat.
"""
import json
import math

import parts as P
from parts import Look
import beat_dances
from rigkit import Rig, put, svg, st, shade, cycle, OUTLINE

ART = "Art/Characters/Dancer"
FAMILIES = ["drums", "bass", "melody", "voice"]
BEAT = 0.5

# Leg segment lengths (units); the hip sits at their sum above the ankle.
THIGH, SHIN = 0.40, 0.42


def knee_angle(drop):
    """Thigh angle (degrees) that lowers the hip by `drop` with both feet kept on the ground."""
    c = max(-1.0, min(1.0, (THIGH + SHIN - drop) / (THIGH + SHIN)))
    return math.degrees(math.acos(c))


def build_rig():
    rig = Rig("Dancer", ART)
    b = rig.bone
    b("root", None)
    b("shadow", "root")
    b("aura", "root", 0, 1.2)
    b("prop", "root", 0.72, 0)
    b("hip", "root", 0, THIGH + SHIN + 0.14)
    b("legL_up", "hip", -0.14, 0)
    b("legL_low", "legL_up", 0, -THIGH)
    b("footL", "legL_low", 0, -SHIN)
    b("legR_up", "hip", 0.14, 0)
    b("legR_low", "legR_up", 0, -THIGH)
    b("footR", "legR_low", 0, -SHIN)
    b("torso", "hip", 0, 0.04)
    b("instrument", "torso", 0, 0.28)
    b("armL_up", "torso", -0.29, 0.56, -7)
    b("armL_low", "armL_up", 0, -0.30)
    b("handL", "armL_low", 0, -0.28)
    b("itemL", "handL", 0, 0)
    b("armR_up", "torso", 0.29, 0.56, 7)
    b("armR_low", "armR_up", 0, -0.30)
    b("handR", "armR_low", 0, -0.28)
    b("itemR", "handR", 0, 0)
    b("neck", "torso", 0, 0.62)
    b("head", "neck", 0, 0.02)
    b("face", "head", 0, 0.36)
    b("hat", "head", 0, 0.72)

    for name, bone, att in [
        ("shadow", "shadow", "shadow"), ("aura", "aura", "aura"), ("prop", "prop", "prop"),
        ("hair_back", "head", "hair_back"),
        ("legL_up", "legL_up", "legL_up"), ("legL_low", "legL_low", "legL_low"), ("footL", "footL", "footL"),
        ("legR_up", "legR_up", "legR_up"), ("legR_low", "legR_low", "legR_low"), ("footR", "footR", "footR"),
        ("torso", "torso", "torso"), ("chain", "torso", "chain"), ("badge", "torso", "badge"),
        ("armL_up", "armL_up", "armL_up"), ("armL_low", "armL_low", "armL_low"),
        ("itemL", "itemL", "itemL"), ("handL", "handL", "handL"),
        ("instrument", "instrument", "instrument"),
        ("head", "head", "head"), ("eyes", "face", "eyes"), ("mouth", "face", "mouth"),
        ("hair", "head", "hair"), ("glasses", "face", "glasses"), ("headphones", "head", "headphones"),
        ("hat", "hat", "hat"),
        ("armR_up", "armR_up", "armR_up"), ("armR_low", "armR_low", "armR_low"),
        ("itemR", "itemR", "itemR"), ("handR", "handR", "handR"),
    ]:
        rig.slot(name, bone, att)
    rig.events["beat"] = {"int": 0}
    return rig


def dress(rig, skin, look, *, top="tee", trim="#ffffff", hair_f="short", hair_b="none", hat=None,
          hat_colour="#e8483f", hat_accent="#ffffff", glasses=None, glass_colour="#4dd6ff", phones=None,
          chain=False, aura=None, flare=False, platform=False, family=None, item_variant=0, long_sleeve=False,
          eye_kind="open"):
    """Adds every attachment of one skin. Parts are shared between skins by file name."""
    tag = lambda *xs: "_".join(str(x).lstrip("#") for x in xs)
    A = rig.att

    def part(name, text):
        return rig.part(name, text) if text else None

    A(skin, "shadow", "shadow", part("shadow", svg(100, 24, '<ellipse cx="50" cy="12" rx="48" ry="10" fill="#2b1f3a" opacity="0.18"/>')), 1.0, 0.24)
    A(skin, "head", "head", part(tag("head", look.skin, look.ol), P.head(look)), 0.84, 0.80, (0.5, 0.08))
    for kind, name in [("open", "eyes"), ("closed", "eyes-closed"), ("sad", "eyes-sad"), ("dots", "eyes-dots")]:
        if name == "eyes" and eye_kind != "open":
            A(skin, "eyes", "eyes", part(tag("eyes", eye_kind, look.ol), P.eyes(eye_kind, shade(look.skin, 0.55) if eye_kind == "dots" else P.EYE)), 0.46, 0.20, (0.5, 0.5), 0, 0.04)
            continue
        A(skin, "eyes", name, part(tag("eyes", kind), P.eyes(kind)), 0.46, 0.20, (0.5, 0.5), 0, 0.04)
    for kind, name in [("smile", "mouth"), ("open", "mouth-open"), ("sad", "mouth-sad")]:
        A(skin, "mouth", name, part(tag("mouth", kind), P.mouth(kind)), 0.24, 0.14, (0.5, 0.5), 0, -0.15)
    hf = P.hair_front(hair_f, look)
    if hf:
        A(skin, "hair", "hair", part(tag("hair", hair_f, look.hair, look.ol), hf), 0.92, 0.60, (0.5, 0.5), 0, 0.58)
    hb = P.hair_back(hair_b, look)
    if hb:
        key = look.top if hair_b == "hood" else look.hair
        A(skin, "hair_back", "hair_back", part(tag("hairback", hair_b, key, look.ol, look.accent if hair_b == "ponytail" else ""), hb), 1.40, 1.30, (0.5, 0.5), 0, 0.40)
    if hat:
        A(skin, "hat", "hat", part(tag("hat", hat, hat_colour, hat_accent, look.ol), P.hat(hat, look, hat_colour, hat_accent)), 1.0, 0.60, (0.5, 0.5), 0, -0.10)
    if glasses:
        A(skin, "glasses", "glasses", part(tag("glasses", glasses, glass_colour, look.ol), P.glasses(glasses, look, glass_colour)), 0.64, 0.24, (0.5, 0.5), 0, 0.05)
    if phones:
        A(skin, "headphones", "headphones", part(tag("phones", phones[0], phones[1], look.ol), P.headphones(look, *phones)), 1.12, 0.84, (0.5, 0.5), 0, 0.36)
    A(skin, "torso", "torso", part(tag("torso", top, look.top, trim, look.pants, look.skin, look.ol), P.torso(look, top, trim)), 0.76, 0.78, (0.5, 0.12))
    sleeve = look.top
    lower = look.top if long_sleeve else look.skin
    for side in "LR":
        A(skin, f"arm{side}_up", f"arm{side}_up", part(tag("armup", sleeve, look.ol), P.arm_upper(look, sleeve)), 0.22, 0.38, (0.5, 0.9))
        A(skin, f"arm{side}_low", f"arm{side}_low", part(tag("armlow", lower, look.ol), P.arm_lower(look, lower)), 0.19, 0.36, (0.5, 0.92))
        A(skin, f"hand{side}", f"hand{side}", part(tag("hand", look.skin, look.ol), P.hand(look)), 0.22, 0.22)
        A(skin, f"leg{side}_up", f"leg{side}_up", part(tag("legup", look.pants, look.ol), P.leg_upper(look)), 0.26, 0.46, (0.5, 0.92))
        low = P.leg_lower(look, flare)
        A(skin, f"leg{side}_low", f"leg{side}_low", part(tag("leglow", "flare" if flare else "straight", look.pants, look.ol), low), 0.36 if flare else 0.24, 0.46, (0.5, 0.94))
        A(skin, f"foot{side}", f"foot{side}",
          part(tag("shoe", side, "platform" if platform else "flat", look.shoes, look.sole, look.ol), P.shoe(look, side == "L", platform)),
          0.40, 0.24, (0.5, 0.5), (-0.05 if side == "L" else 0.05), -0.14 + 0.12)
    if chain:
        A(skin, "chain", "chain", part("chain_gold", chain_svg()), 0.46, 0.32, (0.5, 0.8), 0, 0.60)
    if aura:
        A(skin, "aura", "aura", part(tag("aura", aura), aura_svg(aura)), 2.4, 2.9)
    if family:
        A(skin, "badge", "badge", part(tag("badge", family), badge_svg(family)), 0.30, 0.30, (0.5, 0.5), 0.19, 0.22)
        add_family_items(rig, skin, family, item_variant, look)


# ---- props --------------------------------------------------------------------------------

def chain_svg():
    links = "".join(f'<circle cx="{22 + 18*math.sin(a):.1f}" cy="{2 + 16*math.cos(a) - 0:.1f}" r="3.2" '
                    f'fill="#ffd23f" stroke="#b8860b" stroke-width="1.5"/>'
                    for a in [math.radians(x) for x in range(-80, 81, 20)])
    return svg(44, 32, links + '<circle cx="22" cy="22" r="7" fill="#ffd23f" stroke="#b8860b" stroke-width="2"/>'
               '<text x="22" y="25.5" font-size="9" text-anchor="middle" font-family="sans-serif" '
               'font-weight="bold" fill="#b8860b">$</text>')


def aura_svg(colour):
    gid = "g" + colour.lstrip("#")
    return svg(240, 290, f'<defs><radialGradient id="{gid}"><stop offset="0" stop-color="{colour}" stop-opacity="0.55"/>'
                         f'<stop offset="0.6" stop-color="{colour}" stop-opacity="0.22"/>'
                         f'<stop offset="1" stop-color="{colour}" stop-opacity="0"/></radialGradient></defs>'
                         f'<ellipse cx="120" cy="145" rx="118" ry="143" fill="url(#{gid})"/>')


BADGE_COLOURS = {"drums": "#ff5d5d", "bass": "#7b5cff", "melody": "#2ec4b6", "voice": "#ffb627"}


def badge_svg(family):
    c = BADGE_COLOURS[family]
    ol = OUTLINE
    if family == "drums":
        icon = (f'<ellipse cx="13" cy="11" rx="7" ry="3" fill="#fff" stroke="{ol}" stroke-width="1.5"/>'
                f'<path d="M6 11 L6 17 Q13 21 20 17 L20 11" fill="#fff" stroke="{ol}" stroke-width="1.5"/>'
                f'<path d="M8 4 L12 9 M18 4 L14 9" stroke="{ol}" stroke-width="1.8" stroke-linecap="round"/>')
    elif family == "bass":
        icon = (f'<rect x="6" y="5" width="14" height="17" rx="2" fill="#fff" stroke="{ol}" stroke-width="1.5"/>'
                f'<circle cx="13" cy="16" r="4" fill="{ol}"/><circle cx="13" cy="9" r="2" fill="{ol}"/>')
    elif family == "melody":
        icon = (f'<path d="M10 18 L10 6 L19 4 L19 16" fill="none" stroke="#fff" stroke-width="2.2"/>'
                f'<ellipse cx="8" cy="18" rx="3.4" ry="2.6" fill="#fff"/><ellipse cx="17" cy="16" rx="3.4" ry="2.6" fill="#fff"/>')
    else:
        icon = (f'<rect x="9" y="4" width="8" height="11" rx="4" fill="#fff" stroke="{ol}" stroke-width="1.5"/>'
                f'<path d="M6 12 Q13 20 20 12 M13 17 L13 22" fill="none" stroke="#fff" stroke-width="2"/>')
    # Drawn 0.30 units wide, as the 100 pixels a unit of the other parts.
    return svg(26, 26, f'<circle cx="13" cy="13" r="11.5" {st(c, "#ffffff", 2.5)}/><circle cx="13" cy="13" r="12.6" fill="none" stroke="{ol}" stroke-width="1.4"/>' + icon,
               size=(30, 30))


def drumstick_svg():
    return svg(12, 52, f'<rect x="3.5" y="8" width="5" height="42" rx="2.5" {st("#e3b778", OUTLINE, 2.5)}/>'
                       f'<circle cx="6" cy="7" r="4.5" {st("#f4d9a6", OUTLINE, 2.5)}/>')


def mic_svg(colour):
    return svg(22, 50, f'<rect x="7" y="18" width="8" height="30" rx="3" {st("#3a3348", OUTLINE, 2.5)}/>'
                       f'<rect x="5" y="17" width="12" height="5" rx="2" {st(colour, OUTLINE, 2)}/>'
                       f'<circle cx="11" cy="11" r="9" {st("#c9c4d6", OUTLINE, 2.5)}/>'
                       f'<path d="M5 9 L17 9 M4 13 L18 13 M9 3 L9 19 M13 3 L13 19" stroke="#8f88a3" stroke-width="1.2"/>')


def keytar_svg(colour):
    keys = "".join(f'<rect x="{34 + i*7}" y="17" width="6" height="14" rx="1" fill="#fff" stroke="{OUTLINE}" stroke-width="1.2"/>'
                   for i in range(9))
    blacks = "".join(f'<rect x="{38 + i*7}" y="17" width="3.5" height="8" fill="{OUTLINE}"/>' for i in (0, 1, 3, 4, 5, 7))
    return svg(124, 48, f'<path d="M4 20 L34 14 L34 30 L4 28 Q0 24 4 20Z" {st(shade(colour, -0.2), OUTLINE, 3)}/>'
                        f'<path d="M30 10 L112 8 Q122 10 120 24 L116 38 Q110 44 100 40 L30 36Z" {st(colour, OUTLINE, 3.5)}/>'
                        + keys + blacks +
                        f'<circle cx="106" cy="18" r="3" fill="#ffd23f"/><circle cx="106" cy="28" r="3" fill="#4dd6ff"/>')


def bass_svg(colour):
    return svg(60, 136, f'<rect x="25" y="4" width="10" height="80" rx="3" {st("#9c6b3f", OUTLINE, 3)}/>'
                        + "".join(f'<path d="M25 {y} L35 {y}" stroke="#e8d8b8" stroke-width="1.5"/>' for y in range(14, 80, 10)) +
                        f'<rect x="22" y="0" width="16" height="14" rx="4" {st("#5a3b22", OUTLINE, 3)}/>'
                        f'<path d="M30 70 Q50 66 54 88 Q60 104 52 118 Q42 134 30 132 Q18 134 8 118 Q0 104 6 88 Q10 66 30 70Z" {st(colour, OUTLINE, 3.5)}/>'
                        f'<rect x="20" y="102" width="20" height="7" rx="2" {st("#2e2440", None)}/>'
                        f'<path d="M27 10 L27 104 M33 10 L33 104" stroke="#f5f0ff" stroke-width="1.1"/>')


def subwoofer_svg(colour):
    return svg(70, 84, f'<rect x="3" y="3" width="64" height="78" rx="10" {st(colour, OUTLINE, 4)}/>'
                       f'<circle cx="35" cy="50" r="22" {st("#2e2440", OUTLINE, 3)}/><circle cx="35" cy="50" r="11" fill="{shade(colour, 0.3)}"/>'
                       f'<circle cx="35" cy="50" r="4" fill="#2e2440"/>'
                       f'<circle cx="35" cy="16" r="8" {st("#2e2440", OUTLINE, 3)}/><circle cx="35" cy="16" r="3" fill="{shade(colour, 0.3)}"/>')


def add_family_items(rig, skin, family, variant, look):
    A = rig.att
    if family == "drums":
        stick = rig.part("drumstick", drumstick_svg())
        # Held near the tail, pointing in and down towards an imagined drum at a hit.
        A(skin, "itemL", "itemL", stick, 0.12, 0.52, (0.5, 0.16), 0, 0, -100)
        A(skin, "itemR", "itemR", stick, 0.12, 0.52, (0.5, 0.16), 0, 0, 100)
    elif family == "bass":
        if variant == 1:
            A(skin, "prop", "prop", rig.part("subwoofer_" + look.accent.lstrip("#"), subwoofer_svg(look.accent)), 0.70, 0.84, (0.5, 0.0))
        else:
            A(skin, "instrument", "instrument", rig.part("bass_" + look.accent.lstrip("#"), bass_svg(look.accent)), 0.60, 1.36, (0.5, 0.28), 0.10, -0.10, 48)
    elif family == "melody":
        A(skin, "instrument", "instrument", rig.part("keytar_" + look.accent.lstrip("#"), keytar_svg(look.accent)), 1.24, 0.48, (0.55, 0.5), 0.02, -0.02, 18)
    elif family == "voice":
        A(skin, "itemR", "itemR", rig.part("mic_" + look.accent.lstrip("#"), mic_svg(look.accent)), 0.22, 0.50, (0.5, 0.4), 0, 0, 160)


# ---- the 96 beat characters ----------------------------------------------------------------

T = P.SKIN_TONES


def level_beats():
    """(skin name, family, dress keyword arguments) for every beat of the four levels."""
    out = []
    # Level 1, boom-bap: street wear, caps, gold chains.
    L1 = [
        dict(look=Look(T[2], "#e8483f", "#3e5f9a", "#ffffff", "#2b2030", sole="#e8483f", accent="#ffd23f"), top="jersey", trim="#ffffff", hair_f="buzz", hat="cap", hat_colour="#2b4c8c", hat_accent="#ffd23f", chain=True),
        dict(look=Look(T[0], "#f2a93b", "#2d2d3a", "#e8483f", "#6b3a1f", accent="#e8483f"), top="tee", hair_f="short", hat="cap-back", hat_colour="#e8483f", hat_accent="#ffffff", chain=True),
        dict(look=Look(T[4], "#2f7d5b", "#b99b6b", "#2d2d3a", "#1c1424", accent="#ffd23f"), top="hoodie", trim="#ffd23f", hair_f="none", hat="bucket", hat_colour="#f2a93b", hat_accent="#2f7d5b", long_sleeve=True),
        dict(look=Look(T[3], "#2b4c8c", "#2d2d3a", "#ffffff", "#1c1424", accent="#e8483f"), top="jersey", trim="#f2a93b", hair_f="short", hat="cap", hat_colour="#e8483f", hat_accent="#ffffff", chain=True),
        dict(look=Look(T[1], "#7b4bb7", "#3e5f9a", "#f2a93b", "#2b2030", accent="#f2a93b"), top="tee", hair_f="fringe", hat="cap-back", hat_colour="#2f7d5b", hat_accent="#ffd23f", chain=True, phones=("#2d2d3a", "#ffd23f")),
        dict(look=Look(T[2], "#d9d9d9", "#2b4c8c", "#e8483f", "#3b2416", accent="#7b4bb7"), top="hoodie", trim="#e8483f", hair_f="curly", hat="bucket", hat_colour="#2d2d3a", hat_accent="#e8483f", long_sleeve=True),
        dict(look=Look(T[0], "#2f7d5b", "#2d2d3a", "#ffffff", "#c0622b", accent="#ffd23f"), top="jersey", trim="#ffd23f", hair_f="spiky", hat=None, chain=True),
        dict(look=Look(T[3], "#f2a93b", "#3e5f9a", "#2d2d3a", "#1c1424", accent="#e8483f"), top="tee", hair_f="none", hair_b="puffs", hat=None, glasses="round", glass_colour="#f2a93b", chain=True),
        dict(look=Look(T[1], "#e8483f", "#b99b6b", "#ffffff", "#2b2030", accent="#2b4c8c"), top="hoodie", trim="#ffffff", hair_f="short", hat="cap", hat_colour="#ffd23f", hat_accent="#e8483f", long_sleeve=True),
        dict(look=Look(T[4], "#ffd23f", "#2d2d3a", "#e8483f", "#1c1424", accent="#e8483f"), top="jersey", trim="#e8483f", hair_f="buzz", hat="cap-back", hat_colour="#2b4c8c", hat_accent="#ffffff", chain=True, glasses="shades", glass_colour="#ffffff"),
        dict(look=Look(T[2], "#2b4c8c", "#3e5f9a", "#ffffff", "#3b2416", accent="#ffd23f"), top="tee", hair_f="curly", hair_b="ponytail", hat=None, chain=True, phones=("#e8483f", "#ffffff")),
        dict(look=Look(T[0], "#2d2d3a", "#b99b6b", "#ffd23f", "#e0b34a", accent="#ffd23f"), top="hoodie", trim="#ffd23f", hair_f="none", hat="crown", hat_colour="#ffd23f", hat_accent="#e8483f", chain=True, long_sleeve=True),
    ]
    # Level 2, funk: afros, flares, sunglasses, loud colours.
    L2 = [
        dict(look=Look(T[3], "#ff7a1a", "#7b2d8e", "#ffd23f", "#1c1424", accent="#ffd23f"), top="collar", trim="#ffd23f", hair_f="curly", hair_b="afro", glasses="star", glass_colour="#ffd23f", flare=True, platform=True),
        dict(look=Look(T[1], "#c42d8e", "#ff7a1a", "#ffffff", "#7a3b1a", accent="#4dd6ff"), top="collar", trim="#ffffff", hair_f="curly", hair_b="afro", hat="afro-pick", hat_colour="#ff5d8f", glasses="round", glass_colour="#ff7a1a", flare=True),
        dict(look=Look(T[4], "#ffd23f", "#2e8a8a", "#c42d8e", "#2b1f1a", accent="#c42d8e"), top="collar", trim="#c42d8e", hair_f="buzz", hat="headband", hat_colour="#c42d8e", glasses="shades", glass_colour="#ffd23f", flare=True, platform=True),
        dict(look=Look(T[2], "#2e8a8a", "#ffd23f", "#7b2d8e", "#1c1424", accent="#ff7a1a"), top="collar", trim="#ff7a1a", hair_f="curly", hair_b="afro", glasses="shades", glass_colour="#ff7a1a", flare=True),
        dict(look=Look(T[0], "#7b2d8e", "#ff5d8f", "#ffd23f", "#d8782f", accent="#ff7a1a"), top="collar", trim="#ffd23f", hair_f="bob", hat="headband", hat_colour="#ffd23f", glasses="star", glass_colour="#ff5d8f", flare=True, platform=True),
        dict(look=Look(T[3], "#ff5d8f", "#7b2d8e", "#ffffff", "#2b1f1a", accent="#2e8a8a"), top="collar", trim="#ffffff", hair_f="curly", hair_b="puffs", glasses="round", glass_colour="#4dd6ff", flare=True),
        dict(look=Look(T[1], "#ffd23f", "#c42d8e", "#2e8a8a", "#3b2416", accent="#c42d8e"), top="collar", trim="#c42d8e", hair_f="curly", hair_b="afro", glasses="shades", glass_colour="#c42d8e", flare=True, platform=True),
        dict(look=Look(T[4], "#ff7a1a", "#2e8a8a", "#ffd23f", "#1c1424", accent="#7b2d8e"), top="collar", trim="#2e8a8a", hair_f="spiky", hat="headband", hat_colour="#2e8a8a", glasses="star", glass_colour="#ff7a1a", flare=True),
        dict(look=Look(T[2], "#c42d8e", "#ffd23f", "#7b2d8e", "#2b1f1a", accent="#ffd23f"), top="collar", trim="#ffd23f", hair_f="curly", hair_b="afro", hat="crown", hat_colour="#ffd23f", hat_accent="#c42d8e", glasses="round", glass_colour="#ffd23f", flare=True),
        dict(look=Look(T[0], "#2e8a8a", "#ff7a1a", "#ffffff", "#b5502a", accent="#ff5d8f"), top="collar", trim="#ffffff", hair_f="bob", hair_b="long", glasses="shades", glass_colour="#ff5d8f", flare=True, platform=True),
        dict(look=Look(T[3], "#7b2d8e", "#ffd23f", "#ff7a1a", "#1c1424", accent="#ffd23f"), top="collar", trim="#ff7a1a", hair_f="curly", hair_b="afro", glasses="star", glass_colour="#ffd23f", flare=True),
        dict(look=Look(T[1], "#ff5d8f", "#2e8a8a", "#ffd23f", "#4a2a18", accent="#2e8a8a"), top="collar", trim="#ffd23f", hair_f="short", hat="bow", hat_colour="#ffd23f", glasses="round", glass_colour="#2e8a8a", flare=True, platform=True),
    ]
    # Level 3, house: dark wear with neon trim, visors, a glow.
    N = ["#39ff88", "#ff3df2", "#3dd8ff", "#fff23d", "#ff8a3d", "#a63dff"]
    L3 = []
    for i in range(12):
        neon = N[i % len(N)]
        dark = ["#1f1b3a", "#23234a", "#2a1838"][i % 3]
        style = dict(look=Look(T[(i * 2 + 1) % 5], dark, ["#2d2d4a", "#181828"][i % 2], neon, ["#1c1424", "#3dd8ff", "#ff3df2", "#f5f0ff"][i % 4], sole=neon, accent=neon),
                     top=["vest", "jersey", "vest"][i % 3], trim=neon, aura=neon,
                     hair_f=["spiky", "short", "mohawk", "bob", "buzz", "fringe"][i % 6],
                     hat=["visor", None, None, "visor"][i % 4], hat_colour=dark, hat_accent=neon,
                     glasses=["visor-led", "shades", "visor-led", None][i % 4], glass_colour=neon,
                     phones=((neon, "#ffffff") if i % 3 == 1 else None))
        L3.append(style)
    # Level 4, lo-fi: pastel hoodies, beanies, headphones.
    PASTEL = ["#b8a4ff", "#9fe3c5", "#ffc2a8", "#a8d8ff", "#ffb3d1", "#fff0a8"]
    L4 = []
    for i in range(12):
        c = PASTEL[i % len(PASTEL)]
        c2 = PASTEL[(i + 3) % len(PASTEL)]
        style = dict(look=Look(T[(i * 3) % 5], c, shade(c2, -0.35), "#f5f0ff", ["#5b4a6b", "#a86b4a", "#2b2030", "#e0b3a0"][i % 4], sole=shade(c2, -0.1), accent=shade(c2, -0.15)),
                     top="hoodie", trim=shade(c, -0.3), long_sleeve=True,
                     hair_f=["fringe", "bob", "short", "curly"][i % 4],
                     hair_b=["hood", "none", "none", "bun", "none", "hood"][i % 6],
                     hat=[None, "beanie", "beanie-pom", None, "beanie", "bow"][i % 6], hat_colour=shade(c2, -0.05), hat_accent=shade(c, -0.1),
                     glasses=["round", None, None, "round"][i % 4], glass_colour="#ffffff",
                     phones=((shade(c2, -0.2), "#ffffff") if i % 2 == 0 else None))
        if style["hair_b"] == "hood":
            style["hat"] = None
        L4.append(style)
    # Level 5, reggae: red, gold and green, knitted tams, locks, easy tees.
    RGG = ["#e8483f", "#ffd23f", "#3bb86a"]
    L5 = []
    for i in range(12):
        a, b_, c = RGG[i % 3], RGG[(i + 1) % 3], RGG[(i + 2) % 3]
        style = dict(look=Look(T[(i * 2 + 3) % 5], [a, "#f5f0e6", "#2d2d3a", b_][i % 4], ["#3e5f9a", "#b99b6b", "#2d2d3a"][i % 3],
                               ["#f5f0e6", "#2d2d3a", "#b07a4a"][i % 3], ["#2b2030", "#3b2416", "#1c1424"][i % 3], sole=c, accent=b_),
                     top=["tee", "collar", "tee", "vest"][i % 4], trim=c,
                     hair_f=["none", "short", "curly", "buzz", "fringe", "none"][i % 6],
                     hair_b=["long", "none", "puffs", "long", "none", "bun"][i % 6],
                     hat=["beanie", None, None, "beanie-pom", "bucket", None][i % 6], hat_colour=a, hat_accent=b_,
                     glasses=[None, "round", None, "shades"][i % 4], glass_colour=c,
                     chain=(i % 4 == 1))
        L5.append(style)
    # Level 6, trap: dark hoodies with purple, chains and shades, puffer colours at night.
    NIGHT = ["#c45dff", "#3dd8ff", "#ff3df2", "#ffd36b"]
    L6 = []
    for i in range(12):
        neon = NIGHT[i % 4]
        dark = ["#1c1424", "#2a1a4a", "#23234a"][i % 3]
        style = dict(look=Look(T[(i * 3 + 1) % 5], dark, ["#2d2d3a", "#181828", "#3a2a5e"][i % 3], ["#ffffff", neon, "#2d2d3a"][i % 3],
                               ["#1c1424", "#f5f0ff", "#c45dff", "#2b2030"][i % 4], sole=neon, accent=neon),
                     top=["hoodie", "jersey", "hoodie", "tee"][i % 4], trim=neon, long_sleeve=(i % 2 == 0),
                     hair_f=["buzz", "spiky", "short", "curly", "none", "fringe"][i % 6],
                     hair_b=["none", "none", "puffs", "none", "ponytail", "none"][i % 6],
                     hat=["cap-back", None, "beanie", None, "bucket", "cap"][i % 6], hat_colour=dark, hat_accent=neon,
                     glasses=["shades", "star", None, "shades"][i % 4], glass_colour=neon,
                     chain=(i % 3 != 2), phones=((neon, "#2d2d3a") if i % 5 == 3 else None))
        L6.append(style)
    # Level 7, bossa nova: beach shirts in coral and teal, straw hats, round glasses, bows.
    BEACH = ["#ff8a73", "#4cb8c4", "#ffd23f", "#f5f0e6", "#ff5da8", "#9fe3c5"]
    L7 = []
    for i in range(12):
        c = BEACH[i % 6]
        c2 = BEACH[(i + 2) % 6]
        style = dict(look=Look(T[(i * 2) % 5], c, ["#f5f0e6", "#2a7f9e", "#b99b6b", "#3e5f9a"][i % 4], ["#b07a4a", "#ffffff", "#e8483f"][i % 3],
                               ["#3b2416", "#2b2030", "#a86b4a", "#e0b34a"][i % 4], sole=shade(c2, -0.2), accent=shade(c2, -0.1)),
                     top=["collar", "tee", "collar", "vest"][i % 4], trim=c2,
                     hair_f=["short", "bob", "curly", "fringe", "none", "short"][i % 6],
                     hair_b=["none", "long", "none", "bun", "none", "ponytail"][i % 6],
                     hat=["bucket", None, "bow", None, "bucket", None][i % 6], hat_colour="#e8c98a", hat_accent=shade(c2, -0.2),
                     glasses=["round", None, None, "round", "shades", None][i % 6], glass_colour=shade(c2, -0.3))
        L7.append(style)
    # Level 8, synthwave: chrome jackets, neon visors, mohawks, a glow like level 3's but hotter.
    RETRO = ["#ff3df2", "#3dd8ff", "#ffe14d", "#ff4f9a", "#a63dff", "#39ff88"]
    L8 = []
    for i in range(12):
        neon = RETRO[i % 6]
        style = dict(look=Look(T[(i * 3 + 2) % 5], ["#5a1a78", "#1a0a3a", "#d9d9e8", "#2a0a4a"][i % 4], ["#1a0a3a", "#2d2d4a"][i % 2],
                               ["#ffffff", neon][i % 2], [neon, "#1c1424", "#f5f0ff", "#ffe14d"][i % 4], sole=neon, accent=neon),
                     top=["jersey", "vest", "jersey", "collar"][i % 4], trim=neon, aura=(neon if i % 3 == 0 else None),
                     hair_f=["mohawk", "spiky", "bob", "short", "mohawk", "fringe"][i % 6],
                     hair_b=["none", "none", "long", "none", "none", "puffs"][i % 6],
                     hat=[None, "headband", None, "visor", None, None][i % 6], hat_colour=neon, hat_accent="#ffffff",
                     glasses=["visor-led", "shades", "visor-led", None, "star", "visor-led"][i % 6], glass_colour=neon,
                     phones=((neon, "#ffffff") if i % 4 == 2 else None))
        L8.append(style)
    for level, beats in enumerate([L1, L2, L3, L4, L5, L6, L7, L8], start=1):
        for i, kw in enumerate(beats):
            fam = FAMILIES[i // 3]
            out.append((f"L{level}_B{i+1:02d}", fam, i % 3, kw))
    return out


def neutral(rig):
    """The empty slot's figure: one soft grey-blue, no clothes or props."""
    g = "#93a7c6"
    look = Look(g, g, shade(g, -0.08), shade(g, -0.12), g, ol="#6a7fa1", sole=shade(g, -0.12))
    dress(rig, "default", look, top="plain", hair_f="none", eye_kind="dots")
    for k in ("eyes-closed", "eyes-sad"):
        rig.skins["default"]["eyes"][k] = rig.skins["default"]["eyes"]["eyes"]
    rig.skins["default"]["mouth"] = {"mouth": None, "mouth-open": None, "mouth-sad": None}


# ---- animations ----------------------------------------------------------------------------

def legs_follow(a, times, drops, curve="ease-in-out"):
    """Bends the knees so the feet stay on the ground while the hip drops."""
    kL, kR, sL, sR = [], [], [], []
    for t, d in zip(times, drops):
        th = knee_angle(d)
        kL.append((t, -th, curve)); sL.append((t, 2 * th, curve))
        kR.append((t, th, curve)); sR.append((t, -2 * th, curve))
    a.rot("legL_up", kL).rot("legL_low", sL).rot("legR_up", kR).rot("legR_low", sR)
    a.rot("footL", [(t, -knee_angle(d), curve) for t, d in zip(times, drops)])
    a.rot("footR", [(t, knee_angle(d), curve) for t, d in zip(times, drops)])


def bounce(a, duration, deep, shallow=None, step=BEAT, accent_every=1):
    """Hip down on every beat (harder on accented beats), up between them; legs follow."""
    times, drops = [], []
    n = int(round(duration / step))
    for i in range(n):
        t = i * step
        times += [t, t + step / 2]
        drops += [deep if (i % accent_every == 0 or shallow is None) else shallow, 0.0]
    times.append(duration)
    drops.append(drops[0])
    a.tr("hip", [(t, 0, -d, "ease-out" if d > 0 else "ease-in") for t, d in zip(times, drops)])
    legs_follow(a, times, drops)


def beat_events(a, duration):
    for i in range(int(round(duration / BEAT))):
        a.event(i * BEAT, "beat", int=i)


def blink(a, times, slot="eyes", open_name="eyes", shut="eyes-closed"):
    keys = [(0, open_name)]
    for t in times:
        keys += [(t, shut), (t + 0.12, open_name)]
    a.attach(slot, keys)


def add_animations(rig):
    # Calm idles for the empty slot and for a placed beat before it is heard.
    a = rig.anim("idle-1", 4.0)
    a.sc("torso", [(0, 1, 1), (2, 1, 1.03), (4, 1, 1)])
    a.rot("head", [(0, 0), (1, 2.5), (3, -2.5), (4, 0)])
    a.rot("armL_up", [(0, -3), (2, -6), (4, -3)]).rot("armR_up", [(0, 3), (2, 6), (4, 3)])
    a.rot("armL_low", [(0, 0), (2, 4), (4, 0)]).rot("armR_low", [(0, 0), (2, -4), (4, 0)])
    a.tr("hip", [(0, 0, 0), (2, 0, -0.012), (4, 0, 0)])
    legs_follow(a, [0, 2, 4], [0, 0.012, 0])
    blink(a, [1.6, 3.5])

    a = rig.anim("idle-2", 4.0)
    a.rot("torso", [(0, 0), (1, 3), (3, -3), (4, 0)])
    a.rot("head", [(0, 0), (1, -4), (2, -4), (2.6, 4), (3.5, 4), (4, 0)])
    a.tr("face", [(0, 0, 0), (1, -0.04, 0.01), (2, -0.04, 0.01), (2.6, 0.04, 0.01), (3.5, 0.04, 0.01), (4, 0, 0)])
    a.rot("armL_up", [(0, -4), (1, -8), (3, -2), (4, -4)]).rot("armR_up", [(0, 4), (1, 2), (3, 8), (4, 4)])
    a.rot("armR_low", [(0, 0), (1.5, 10), (2.5, 0), (4, 0)])
    a.sc("torso", [(0, 1, 1), (1, 1, 1.02), (2, 1, 1), (3, 1, 1.02), (4, 1, 1)])
    blink(a, [2.2])

    # Drums: sticks strike alternately on every beat, head nods, hip bounces.
    a = rig.anim("dance-drums", 2.0)
    bounce(a, 2.0, 0.07, 0.04, accent_every=2)
    hitR, upR = (18, 40), (48, 118)
    hitL, upL = (-18, -40), (-48, -118)
    keysRu, keysRl, keysLu, keysLl = [], [], [], []
    for i in range(4):
        t = i * BEAT
        right = i % 2 == 0
        r_pose, l_pose = (hitR, upL) if right else (upR, hitL)
        keysRu.append((t, r_pose[0], "ease-out" if right else "ease-in"))
        keysRl.append((t, r_pose[1], "ease-out" if right else "ease-in"))
        keysLu.append((t, l_pose[0], "ease-in" if right else "ease-out"))
        keysLl.append((t, l_pose[1], "ease-in" if right else "ease-out"))
    keysRu.append((2.0,) + keysRu[0][1:]); keysRl.append((2.0,) + keysRl[0][1:])
    keysLu.append((2.0,) + keysLu[0][1:]); keysLl.append((2.0,) + keysLl[0][1:])
    a.rot("armR_up", keysRu).rot("armR_low", keysRl).rot("armL_up", keysLu).rot("armL_low", keysLl)
    a.rot("head", cycle(2.0, 0.25, [-7, 2]))
    a.tr("head", cycle(2.0, 0.25, [(0, -0.03), (0, 0.0)]))
    a.rot("torso", [(0, 0), (0.5, 3), (1.0, 0), (1.5, -3), (2.0, 0)])
    a.attach("mouth", [(0, "mouth"), (1.5, "mouth-open"), (1.75, "mouth")])
    a.attach("eyes", [(0, "eyes"), (1.5, "eyes-closed"), (1.75, "eyes")])
    beat_events(a, 2.0)

    # Bass: heavy knee bounce on 1 and 3, lean side to side, plucking hand, pumping speaker.
    a = rig.anim("dance-bass", 2.0)
    bounce(a, 2.0, 0.11, 0.045, accent_every=2)
    a.rot("torso", [(0, 5), (1.0, -5), (2.0, 5)])
    a.rot("head", cycle(2.0, 0.25, [-10, 3]))
    a.tr("head", cycle(2.0, 0.25, [(0, -0.035), (0, 0.0)]))
    a.rot("armL_up", [(0, -38), (1, -44), (2, -38)]).rot("armL_low", [(0, -78), (1, -70), (2, -78)])
    a.rot("armR_up", [(0, 12), (2, 12)]).rot("armR_low", cycle(2.0, 0.25, [-52, -34]))
    a.sc("prop", [(i * 0.25, 1.1 if i % 2 == 0 else 1.0, 0.92 if i % 2 == 0 else 1.0, "ease-out") for i in range(8)] + [(2.0, 1.1, 0.92)])
    a.rot("instrument", [(0, -2), (0.5, 2), (1.0, -2), (1.5, 2), (2.0, -2)])
    a.attach("eyes", [(0, "eyes-closed"), (0.25, "eyes"), (1.0, "eyes-closed"), (1.25, "eyes")])
    beat_events(a, 2.0)

    # Melody: sway over the bar, fingers on the keytar, a head toss on the last beat.
    a = rig.anim("dance-melody", 4.0)
    bounce(a, 4.0, 0.045)
    a.rot("torso", [(0, 6), (1, -6), (2, 6), (3, -6), (4, 6)])
    a.rot("head", [(0, -7), (1, 7), (2, -7), (3, 7), (3.5, -14), (3.75, -4), (4, -7)])
    a.rot("instrument", [(0, -4), (1, 4), (2, -4), (3, 4), (3.5, 10), (4, -4)])
    a.rot("armL_up", [(0, -30), (1, -24), (2, -30), (3, -24), (3.5, -60), (4, -30)])
    a.rot("armL_low", [(0, 70), (1, 64), (2, 70), (3, 64), (3.5, 30), (4, 70)])
    a.rot("armR_up", [(0, 24), (2, 24), (3.5, 24), (4, 24)])
    a.rot("armR_low", [(i * 0.25, -62 if i % 2 == 0 else -74) for i in range(16)] + [(4.0, -62)])
    a.attach("eyes", [(0, "eyes"), (3.5, "eyes-closed"), (3.9, "eyes")])
    a.attach("mouth", [(0, "mouth"), (3.5, "mouth-open"), (3.9, "mouth")])
    beat_events(a, 4.0)

    # Voice: mic to the mouth, free arm waving on the beat, singing mouth.
    a = rig.anim("dance-voice", 4.0)
    bounce(a, 4.0, 0.055)
    a.rot("armR_up", [(0, 38), (1.5, 42), (2, 38), (4, 38)])
    a.rot("armR_low", [(0, 158), (1, 150), (2, 158), (3, 150), (4, 158)])
    keys_u, keys_l = [], []
    for i in range(4):
        t = i * BEAT
        keys_u.append((t, -150 if i % 2 == 0 else -122, "ease-out"))
        keys_l.append((t, -25 if i % 2 == 0 else 25, "ease-out"))
    for i in range(4, 8):
        t = i * BEAT
        keys_u.append((t, -95 if i % 2 == 0 else -70, "ease-out"))
        keys_l.append((t, 0 if i % 2 == 0 else -30, "ease-out"))
    keys_u.append((4.0, -150)); keys_l.append((4.0, -25))
    a.rot("armL_up", keys_u).rot("armL_low", keys_l)
    a.rot("head", [(0, 4), (0.5, -3), (1, 4), (1.5, 10), (2, 4), (2.5, -3), (3, 4), (3.5, -3), (4, 4)])
    a.rot("torso", [(0, -3), (1, 3), (2, -3), (3, 3), (4, -3)])
    mouth_keys = []
    for i in range(8):
        mouth_keys += [(i * BEAT, "mouth-open"), (i * BEAT + 0.3, "mouth")]
    a.attach("mouth", mouth_keys)
    a.attach("eyes", [(0, "eyes"), (1.5, "eyes-closed"), (2.0, "eyes")])
    beat_events(a, 4.0)

    # Special: the move every dancer breaks into when a bonus combo is found. Jumps on beats 1 and 3,
    # both arms thrown up and waving, a shimmy between, one bar of it twice over 4 s.
    a = rig.anim("special", 4.0)
    bounce(a, 4.0, 0.09, 0.05, accent_every=2)
    a.tr("root", [(0, 0, 0), (0.25, 0, 0.12, "ease-out"), (0.5, 0, 0, "ease-in"), (1.0, 0, 0), (1.25, 0, 0.12, "ease-out"),
                  (1.5, 0, 0, "ease-in"), (2.0, 0, 0), (2.25, 0, 0.12, "ease-out"), (2.5, 0, 0, "ease-in"), (3.0, 0, 0),
                  (3.25, 0, 0.16, "ease-out"), (3.5, 0, 0, "ease-in"), (4.0, 0, 0)])
    a.rot("armL_up", cycle(4.0, 0.5, [-150, -125])).rot("armR_up", cycle(4.0, 0.5, [150, 125]))
    a.rot("armL_low", cycle(4.0, 0.5, [-20, 15])).rot("armR_low", cycle(4.0, 0.5, [20, -15]))
    a.rot("torso", [(0, 0), (0.5, 8), (1.0, -8), (1.5, 8), (2.0, -8), (2.5, 8), (3.0, -8), (3.5, 8), (4.0, 0)])
    a.rot("head", [(0, 0), (0.5, -8), (1.0, 8), (1.5, -8), (2.0, 8), (2.5, -8), (3.0, 8), (3.5, -8), (4.0, 0)])
    a.rot("instrument", [(0, 0), (1, 14), (2, -14), (3, 14), (4, 0)])
    a.attach("mouth", [(0, "mouth-open")])
    a.attach("eyes", [(0, "eyes"), (1.9, "eyes-closed"), (2.1, "eyes"), (3.9, "eyes-closed")])
    beat_events(a, 4.0)

    # The other moves a combo's look can name, danced at 120 beats a minute (the bonus speeds or slows
    # them to its level's tempo), eight beats each.
    # Spin: a twirl over two beats, arms flung out, then two beats of a bounce with a point to the sky.
    a = rig.anim("special-spin", 4.0)
    bounce(a, 4.0, 0.08, 0.04, accent_every=2)
    twirl = []
    for bar in (0.0, 2.0):
        twirl += [(bar, 1, 1), (bar + 0.25, 0.05, 1.04), (bar + 0.5, -1, 1), (bar + 0.75, 0.05, 1.04),
                  (bar + 1.0, 1, 1), (bar + 2.0 - 0.01, 1, 1)]
    a.sc("root", twirl + [(4.0, 1, 1)])
    a.tr("root", [(0, 0, 0), (0.5, 0, 0.08, "ease-out"), (1.0, 0, 0, "ease-in"), (2.0, 0, 0), (2.5, 0, 0.08, "ease-out"),
                  (3.0, 0, 0, "ease-in"), (4.0, 0, 0)])
    arm_u, arm_l, arm_ru, arm_rl = [], [], [], []
    for bar in (0.0, 2.0):
        arm_u += [(bar, -95), (bar + 1.0, -95), (bar + 1.25, -40), (bar + 1.75, -40)]
        arm_l += [(bar, -10), (bar + 1.0, -10), (bar + 1.25, -70), (bar + 1.75, -70)]
        arm_ru += [(bar, 95), (bar + 1.0, 95), (bar + 1.25, 165, "ease-out"), (bar + 1.75, 160)]
        arm_rl += [(bar, 10), (bar + 1.0, 10), (bar + 1.25, 5), (bar + 1.75, 5)]
    a.rot("armL_up", arm_u + [(4.0, -95)]).rot("armL_low", arm_l + [(4.0, -10)])
    a.rot("armR_up", arm_ru + [(4.0, 95)]).rot("armR_low", arm_rl + [(4.0, 10)])
    a.rot("torso", [(0, 0), (1.0, 0), (1.25, -8), (1.75, -8), (2.0, 0), (3.0, 0), (3.25, -8), (3.75, -8), (4.0, 0)])
    a.rot("head", [(0, 0), (1.0, 0), (1.25, 10), (1.75, 10), (2.0, 0), (3.0, 0), (3.25, 10), (3.75, 10), (4.0, 0)])
    a.attach("mouth", [(0, "mouth-open")])
    a.attach("eyes", [(0, "eyes-closed"), (1.0, "eyes"), (2.0, "eyes-closed"), (3.0, "eyes")])
    beat_events(a, 4.0)

    # Wave: both arms up and swaying over the head together, the weight shifting from foot to foot.
    a = rig.anim("special-wave", 4.0)
    hip, kL, sL, kR, sR = [], [], [], [], []
    for i in range(8):
        t = i * BEAT
        side = 1 if i % 2 == 0 else -1
        hip += [(t, 0.09 * side, -0.06, "ease-out"), (t + BEAT / 2, 0.05 * side, -0.02, "ease-in")]
        # The leg the hip leans over stays straight; the other bends at the knee.
        bend = 26
        kL.append((t, -bend if side > 0 else -4)); sL.append((t, 2 * bend if side > 0 else 8))
        kR.append((t, bend if side < 0 else 4)); sR.append((t, -2 * bend if side < 0 else -8))
    a.tr("hip", hip + [(4.0, 0.09, -0.06)])
    a.rot("legL_up", kL + [(4.0, kL[0][1])]).rot("legL_low", sL + [(4.0, sL[0][1])])
    a.rot("legR_up", kR + [(4.0, kR[0][1])]).rot("legR_low", sR + [(4.0, sR[0][1])])
    a.rot("footL", [(k[0], -k[1] * 0.5) for k in kL] + [(4.0, -kL[0][1] * 0.5)])
    a.rot("footR", [(k[0], -k[1] * 0.5) for k in kR] + [(4.0, -kR[0][1] * 0.5)])
    a.rot("torso", cycle(4.0, BEAT, [-9, 9]))
    a.rot("armL_up", cycle(4.0, BEAT, [-165, -130])).rot("armR_up", cycle(4.0, BEAT, [130, 165]))
    a.rot("armL_low", cycle(4.0, BEAT, [10, -25])).rot("armR_low", cycle(4.0, BEAT, [25, -10]))
    a.rot("head", cycle(4.0, BEAT, [8, -8]))
    a.rot("instrument", cycle(4.0, BEAT, [-10, 10]))
    a.attach("mouth", [(0, "mouth-open")])
    a.attach("eyes", [(0, "eyes"), (1.9, "eyes-closed"), (2.1, "eyes")])
    beat_events(a, 4.0)

    # Stomp: a knee high on each beat, left then right, stamped down with a fist pumped at the floor.
    a = rig.anim("special-stomp", 4.0)
    hip, kL, sL, kR, sR, fL, fR = [], [], [], [], [], [], []
    ru, rl, lu, ll, torso = [], [], [], [], []
    th = knee_angle(0.07)
    for i in range(8):
        t, up = i * BEAT, i * BEAT + BEAT * 0.5
        left = i % 2 == 0
        hip += [(t, 0, -0.07, "ease-in"), (up, 0, 0.03, "ease-out")]
        # Down: both knees bent on the stamp. Up: one knee lifted high to the side.
        kL.append((t, -th, "ease-in")); sL.append((t, 2 * th, "ease-in")); fL.append((t, -th))
        kR.append((t, th, "ease-in")); sR.append((t, -2 * th, "ease-in")); fR.append((t, th))
        kL.append((up, -62 if left else -3, "ease-out")); sL.append((up, 95 if left else 6, "ease-out"))
        kR.append((up, 62 if not left else 3, "ease-out")); sR.append((up, -95 if not left else -6, "ease-out"))
        fL.append((up, -30 if left else 0)); fR.append((up, 30 if not left else 0))
        # The fist on the stamping side punches down on the stamp and comes back up with the knee.
        ru += [(t, 40 if not left else 70, "ease-in"), (up, 120 if not left else 75, "ease-out")]
        rl += [(t, 20 if not left else 95, "ease-in"), (up, 110 if not left else 95, "ease-out")]
        lu += [(t, -40 if left else -70, "ease-in"), (up, -120 if left else -75, "ease-out")]
        ll += [(t, -20 if left else -95, "ease-in"), (up, -110 if left else -95, "ease-out")]
        torso += [(t, 7 if left else -7, "ease-in"), (up, 3 if left else -3)]
    close = lambda keys: keys + [(4.0,) + tuple(keys[0][1:])]
    a.tr("hip", close(hip))
    a.rot("legL_up", close(kL)).rot("legL_low", close(sL)).rot("footL", close(fL))
    a.rot("legR_up", close(kR)).rot("legR_low", close(sR)).rot("footR", close(fR))
    a.rot("armR_up", close(ru)).rot("armR_low", close(rl)).rot("armL_up", close(lu)).rot("armL_low", close(ll))
    a.rot("torso", close(torso))
    a.rot("head", cycle(4.0, BEAT, [-10, 4]))
    a.rot("instrument", cycle(4.0, BEAT, [6, -6]))
    a.attach("mouth", [(0, "mouth-open")])
    a.attach("eyes", [(0, "eyes"), (3.4, "eyes-closed"), (3.6, "eyes")])
    beat_events(a, 4.0)

    # Muted: head hung, shoulders low, slow breath.
    a = rig.anim("muted", 4.0)
    a.rot("head", [(0, -9), (2, -11), (4, -9)])
    a.tr("head", [(0, 0, -0.04), (4, 0, -0.04)])
    a.tr("face", [(0, 0, -0.03), (4, 0, -0.03)])
    a.sc("torso", [(0, 1, 0.96), (2, 1, 0.975), (4, 1, 0.96)])
    a.rot("torso", [(0, -2), (4, -2)])
    a.rot("armL_up", [(0, 5), (2, 6), (4, 5)]).rot("armR_up", [(0, -5), (2, -6), (4, -5)])
    a.rot("armL_low", [(0, 4), (4, 4)]).rot("armR_low", [(0, -4), (4, -4)])
    a.tr("hip", [(0, 0, -0.02), (4, 0, -0.02)])
    legs_follow(a, [0, 4], [0.02, 0.02])
    a.rot("instrument", [(0, -6), (4, -6)])
    a.attach("eyes", [(0, "eyes-sad")])
    a.attach("mouth", [(0, "mouth-sad")])


def generate():
    rig = build_rig()
    neutral(rig)
    beats = level_beats()
    for skin, fam, variant, kw in beats:
        kw = dict(kw)
        look = kw.pop("look")
        dress(rig, skin, look, family=fam, item_variant=variant, **kw)
    add_animations(rig)
    put("Skeletons/Dancer.json", rig.to_json())
    for skin, fam, _, _ in beats:
        # Each beat dances its own part, read from its recipe (beat_dances); the family dance stays
        # in the rig for a beat without one.
        level, number = int(skin[1:skin.index("_")]), int(skin[skin.index("B") + 1:])
        own = beat_dances.dance_for(level, number, fam)
        variant = {"base": "../Dancer.json", "name": skin, "skin": skin}
        if own:
            variant["animations"] = {"dance-own": own}
            variant["aliases"] = {"dance": "dance-own"}
        else:
            variant["aliases"] = {"dance": "dance-" + fam}
        put(f"Skeletons/Beats/{skin}.json", json.dumps(variant, separators=(",", ":")) + "\n")
    return [(s, f) for s, f, _, _ in beats]
