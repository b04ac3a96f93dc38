"""Character part drawings shared by the dancer and the player: heads, faces, hair, hats, clothes.

Every function returns SVG text in px (100 px = 1 world unit). Coordinates inside a part are
the SVG's own (y down); rigs place parts by pivot.
"""
from rigkit import OUTLINE, STROKE, svg, st, mirror, shade

SKIN_TONES = ["#ffd9b8", "#f2b98f", "#d9925e", "#a8683f", "#7a4a2b"]
MOUTH = "#8a2f45"
EYE = "#2e2440"


class Look:
    """Colours of one character; `ol` is the outline colour."""

    def __init__(self, skin, top, pants, shoes, hair="#3b2d4f", ol=OUTLINE, sole="#ffffff", accent="#ffd23f"):
        self.skin, self.top, self.pants, self.shoes, self.hair = skin, top, pants, shoes, hair
        self.ol, self.sole, self.accent = ol, sole, accent


def s(look, fill, sw=STROKE, extra=""):
    return st(fill, look.ol, sw, extra)


# ---- head and face -------------------------------------------------------------------------

def head(look, w=84, h=80, blush=True):
    cx = w / 2
    body = (f'<ellipse cx="9" cy="{h*0.56:g}" rx="8" ry="10" {s(look, look.skin)}/>'
            f'<ellipse cx="{w-9:g}" cy="{h*0.56:g}" rx="8" ry="10" {s(look, look.skin)}/>'
            f'<rect x="6" y="3" width="{w-12:g}" height="{h-6:g}" rx="{(w-12)/2:g}" ry="{(h-6)/2:g}" {s(look, look.skin)}/>')
    if blush:
        body += (f'<ellipse cx="{cx-22:g}" cy="{h*0.66:g}" rx="7" ry="4" fill="#ff7a9a" opacity="0.45"/>'
                 f'<ellipse cx="{cx+22:g}" cy="{h*0.66:g}" rx="7" ry="4" fill="#ff7a9a" opacity="0.45"/>')
    return svg(w, h, body)


def eyes(kind, colour=EYE, w=46, h=20):
    if kind == "open":
        b = ""
        for x in (11, w - 11):
            b += (f'<ellipse cx="{x}" cy="10" rx="5.5" ry="7.5" fill="{colour}"/>'
                  f'<circle cx="{x+2}" cy="7" r="2.2" fill="#ffffff"/>')
        return svg(w, h, b)
    if kind == "closed":
        b = "".join(f'<path d="M{x-6} 12 Q{x} 3 {x+6} 12" fill="none" stroke="{colour}" stroke-width="3.5" '
                    f'stroke-linecap="round"/>' for x in (11, w - 11))
        return svg(w, h, b)
    if kind == "sad":
        b = ""
        for i, x in enumerate((11, w - 11)):
            tilt = 3 if i == 0 else -3
            b += (f'<path d="M{x-6} {5+tilt} L{x+6} {5-tilt}" stroke="{colour}" stroke-width="3" stroke-linecap="round"/>'
                  f'<ellipse cx="{x}" cy="13" rx="4.5" ry="4" fill="{colour}"/>')
        return svg(w, h, b)
    if kind == "dots":  # the neutral figure
        b = "".join(f'<ellipse cx="{x}" cy="10" rx="5" ry="6.5" fill="{colour}"/>' for x in (11, w - 11))
        return svg(w, h, b)
    raise ValueError(kind)


def mouth(kind, w=24, h=14):
    if kind == "smile":
        return svg(w, h, f'<path d="M4 3 Q12 4 20 3 Q19 13 12 13 Q5 13 4 3 Z" fill="{MOUTH}" '
                         f'stroke="{MOUTH}" stroke-width="1.5" stroke-linejoin="round"/>'
                         f'<path d="M8 10 Q12 8 16 10 Q12 13 8 10Z" fill="#ff8fa3"/>')
    if kind == "open":
        return svg(w, h, f'<ellipse cx="12" cy="7" rx="7" ry="6" fill="{MOUTH}"/>'
                         f'<ellipse cx="12" cy="10" rx="4" ry="2.5" fill="#ff8fa3"/>')
    if kind == "sad":
        return svg(w, h, f'<path d="M5 11 Q12 3 19 11" fill="none" stroke="{MOUTH}" stroke-width="3.2" '
                         f'stroke-linecap="round"/>')
    if kind == "line":
        return svg(w, h, f'<path d="M7 8 Q12 10 17 8" fill="none" stroke="{MOUTH}" stroke-width="3" stroke-linecap="round"/>')
    raise ValueError(kind)


# ---- hair (front layer over the head top, back layer behind the head) ---------------------
# Front canvas 92 x 60: the head's top edge sits at y = 12, its centre at x = 46.

def hair_front(style, look):
    c = look.hair
    S = s(look, c)
    if style == "short":
        d = "M9 40 Q8 10 46 9 Q84 10 83 40 Q76 27 62 25 Q56 32 44 27 Q30 31 24 25 Q14 28 9 40Z"
    elif style == "spiky":
        d = ("M9 40 Q8 20 18 14 L16 2 L30 10 L36 0 L46 9 L56 0 L62 10 L76 2 L74 14 Q84 20 83 40 "
             "Q72 26 46 26 Q20 26 9 40Z")
    elif style == "curly":
        d = ("M8 42 Q2 30 10 22 Q8 10 22 10 Q28 2 40 6 Q48 0 58 6 Q70 2 74 12 Q88 14 84 28 Q90 36 84 42 "
             "Q78 30 68 32 Q62 26 54 30 Q46 24 38 30 Q30 26 24 32 Q14 30 8 42Z")
    elif style == "bob":
        d = "M7 58 Q2 12 46 9 Q90 12 85 58 Q80 58 78 40 Q72 26 46 24 Q20 26 14 40 Q12 58 7 58Z"
    elif style == "buzz":
        d = "M11 34 Q12 11 46 10 Q80 11 81 34 Q72 22 46 21 Q20 22 11 34Z"
    elif style == "fringe":
        d = "M8 44 Q6 10 46 9 Q86 10 84 44 Q82 30 76 26 L70 34 L64 25 L56 33 L50 24 L42 33 L36 24 L28 33 L22 25 Q12 30 8 44Z"
    elif style == "mohawk":
        d = "M34 30 Q32 4 46 -2 Q60 4 58 30 Q46 26 34 30Z"
    elif style == "none":
        return None
    else:
        raise ValueError(style)
    shine = f'<path d="M30 16 Q40 12 50 13" fill="none" stroke="{shade(c, 0.35)}" stroke-width="3" stroke-linecap="round"/>'
    return svg(92, 60, f'<path d="{d}" {S}/>' + (shine if style not in ("mohawk", "buzz") else ""))


# Back canvas 140 x 130: head centre at (70, 62), head radius about 38.
def hair_back(style, look):
    c = look.hair
    S = s(look, c)
    if style == "afro":
        b = "".join(f'<circle cx="{x}" cy="{y}" r="{rr}" {S}/>' for x, y, rr in
                    [(70, 50, 56), (30, 70, 28), (110, 70, 28), (40, 28, 26), (100, 28, 26), (70, 14, 28)])
        b += f'<circle cx="70" cy="50" r="52" fill="{c}"/>'
        b += f'<circle cx="56" cy="22" r="7" fill="{shade(c, 0.3)}"/>'
        return svg(140, 130, b)
    if style == "puffs":
        return svg(140, 130, f'<circle cx="32" cy="40" r="21" {S}/><circle cx="108" cy="40" r="21" {S}/>')
    if style == "long":
        return svg(140, 130, f'<path d="M28 60 Q26 18 70 16 Q114 18 112 60 L118 122 Q96 128 70 126 Q44 128 22 122Z" {S}/>')
    if style == "ponytail":
        return svg(140, 130, f'<path d="M96 40 Q134 40 128 84 Q124 110 112 118 Q118 88 100 64Z" {S}/>'
                             f'<circle cx="98" cy="44" r="8" fill="{look.accent}" stroke="{look.ol}" stroke-width="3"/>')
    if style == "bun":
        return svg(140, 130, f'<circle cx="70" cy="18" r="18" {S}/>')
    if style == "hood":
        hc = look.top
        return svg(140, 130, f'<path d="M20 70 Q18 14 70 12 Q122 14 120 70 Q122 112 100 124 L40 124 Q18 112 20 70Z" '
                             f'{s(look, hc)}/><path d="M32 72 Q32 30 70 28 Q108 30 108 72" fill="none" '
                             f'stroke="{shade(hc, -0.25)}" stroke-width="5"/>')
    if style == "none":
        return None
    raise ValueError(style)


# ---- hats (canvas 100 x 60; the head's top edge at y = 34, centre x = 50) -----------------

def hat(kind, look, colour, accent):
    S = s(look, colour)
    if kind == "cap":
        b = (f'<path d="M14 44 Q12 8 50 6 Q88 8 86 44 Z" {S}/>'
             f'<path d="M10 44 Q50 34 90 44 Q90 54 50 52 Q10 54 10 44Z" {s(look, shade(colour, -0.15))}/>'
             f'<circle cx="50" cy="7" r="4" fill="{accent}" stroke="{look.ol}" stroke-width="2.5"/>'
             f'<path d="M34 30 Q50 18 66 30" fill="none" stroke="{accent}" stroke-width="5" stroke-linecap="round"/>')
    elif kind == "cap-back":
        b = (f'<path d="M14 44 Q12 8 50 6 Q88 8 86 44 Z" {S}/>'
             f'<path d="M70 14 Q96 12 98 26 Q90 32 78 26Z" {s(look, shade(colour, -0.15))}/>'
             f'<rect x="36" y="34" width="28" height="8" rx="4" fill="{accent}" stroke="{look.ol}" stroke-width="2.5"/>')
    elif kind == "bucket":
        b = (f'<path d="M20 42 Q22 8 50 8 Q78 8 80 42Z" {S}/>'
             f'<path d="M4 46 Q50 30 96 46 Q96 56 50 54 Q4 56 4 46Z" {S}/>'
             f'<path d="M22 36 L78 36" stroke="{accent}" stroke-width="5"/>')
    elif kind == "beanie":
        b = (f'<path d="M14 46 Q10 6 50 4 Q90 6 86 46Z" {S}/>'
             f'<rect x="10" y="36" width="80" height="16" rx="8" {s(look, shade(colour, -0.12))}/>'
             + "".join(f'<path d="M{x} 39 L{x} 49" stroke="{shade(colour, -0.3)}" stroke-width="2.5"/>' for x in range(20, 84, 8)))
    elif kind == "beanie-pom":
        b = (f'<circle cx="50" cy="8" r="9" {s(look, accent)}/>' + hat("beanie", look, colour, accent).split(">", 1)[1].rsplit("</svg>", 1)[0])
        return svg(100, 60, b)
    elif kind == "visor":
        b = (f'<path d="M12 42 Q50 30 88 42 L88 48 Q50 38 12 48Z" {S}/>'
             f'<path d="M14 46 Q50 40 86 46 Q96 56 50 58 Q4 56 14 46Z" fill="{accent}" opacity="0.85" stroke="{look.ol}" stroke-width="3"/>')
    elif kind == "headband":
        b = (f'<path d="M12 44 Q50 26 88 44 L86 52 Q50 36 14 52Z" {S}/>'
             f'<path d="M84 46 Q98 52 94 60 M86 48 Q100 44 98 36" fill="none" stroke="{colour}" stroke-width="5" stroke-linecap="round"/>')
    elif kind == "crown":
        b = (f'<path d="M24 46 L20 14 L36 28 L50 8 L64 28 L80 14 L76 46Z" {s(look, "#ffd23f")}/>'
             f'<circle cx="50" cy="36" r="5" fill="{accent}" stroke="{look.ol}" stroke-width="2.5"/>'
             f'<circle cx="34" cy="38" r="3.5" fill="#ff5d8f"/><circle cx="66" cy="38" r="3.5" fill="#4dd6ff"/>')
    elif kind == "bow":
        b = (f'<path d="M50 32 L28 18 Q18 30 28 44Z" {S}/><path d="M50 32 L72 18 Q82 30 72 44Z" {S}/>'
             f'<circle cx="50" cy="32" r="7" {s(look, shade(colour, -0.15))}/>')
        return svg(100, 60, f'<g transform="translate(22,-8)">{b}</g>')
    elif kind == "afro-pick":
        b = (f'<rect x="70" y="0" width="16" height="24" rx="3" {s(look, colour)}/>'
             f'<path d="M72 24 L72 36 M78 24 L78 38 M84 24 L84 36" stroke="{look.ol}" stroke-width="3"/>')
    else:
        raise ValueError(kind)
    return svg(100, 60, b)


# ---- glasses (canvas 64 x 24, centred on the eyes) ---------------------------------------

def glasses(kind, look, colour):
    if kind == "shades":
        b = (f'<rect x="3" y="4" width="24" height="15" rx="6" {s(look, "#2a2238", 3)}/>'
             f'<rect x="37" y="4" width="24" height="15" rx="6" {s(look, "#2a2238", 3)}/>'
             f'<path d="M27 9 L37 9" stroke="{look.ol}" stroke-width="3"/>'
             f'<path d="M8 8 L14 8" stroke="{colour}" stroke-width="3" stroke-linecap="round"/>'
             f'<path d="M42 8 L48 8" stroke="{colour}" stroke-width="3" stroke-linecap="round"/>')
    elif kind == "round":
        b = (f'<circle cx="15" cy="12" r="10" fill="{colour}" fill-opacity="0.75" stroke="{look.ol}" stroke-width="3"/>'
             f'<circle cx="49" cy="12" r="10" fill="{colour}" fill-opacity="0.75" stroke="{look.ol}" stroke-width="3"/>'
             f'<path d="M25 11 Q32 7 39 11" fill="none" stroke="{look.ol}" stroke-width="3"/>')
    elif kind == "star":
        def star(cx):
            import math
            pts = []
            for i in range(10):
                rr = 12 if i % 2 == 0 else 5.5
                a = -math.pi / 2 + i * math.pi / 5
                pts.append(f"{cx + rr*math.cos(a):.1f},{12 + rr*math.sin(a):.1f}")
            return f'<polygon points="{" ".join(pts)}" {s(look, colour, 2.5)}/>'
        b = star(15) + star(49) + f'<path d="M26 11 L38 11" stroke="{look.ol}" stroke-width="3"/>'
    elif kind == "visor-led":
        b = (f'<rect x="2" y="3" width="60" height="17" rx="8.5" fill="#1d1630" stroke="{look.ol}" stroke-width="3"/>'
             + "".join(f'<rect x="{x}" y="9" width="5" height="5" rx="1.5" fill="{colour}"/>' for x in range(9, 56, 8)))
    else:
        raise ValueError(kind)
    return svg(64, 24, b)


def headphones(look, colour, accent):
    # canvas 112 x 84: band over the head top, cups at the ears (head centre at (56, 50)).
    b = (f'<path d="M12 52 Q10 4 56 4 Q102 4 100 52" fill="none" stroke="{look.ol}" stroke-width="13" stroke-linecap="round"/>'
         f'<path d="M12 52 Q10 4 56 4 Q102 4 100 52" fill="none" stroke="{colour}" stroke-width="7" stroke-linecap="round"/>'
         f'<rect x="0" y="38" width="22" height="34" rx="10" {s(look, colour)}/>'
         f'<rect x="90" y="38" width="22" height="34" rx="10" {s(look, colour)}/>'
         f'<circle cx="11" cy="55" r="5" fill="{accent}"/><circle cx="101" cy="55" r="5" fill="{accent}"/>')
    return svg(112, 84, b)


# ---- body ---------------------------------------------------------------------------------

def torso(look, kind, trim=None, w=76, h=78):
    pants = f'<rect x="9" y="52" width="{w-18}" height="{h-54}" rx="8" {s(look, look.pants)}/>'
    shirt = f"M15 7 Q{w/2} 1 {w-15} 7 L{w-5} 16 Q{w-2} 40 {w-7} 60 Q{w/2} 66 7 60 Q2 40 5 16 Z"
    neck = f'<path d="M{w/2-10} 5 Q{w/2} 15 {w/2+10} 5" {s(look, look.skin, 3)}/>'
    b = pants + f'<path d="{shirt}" {s(look, look.top)}/>'
    top2 = shade(look.top, -0.18)
    if kind == "tee":
        b += f'<path d="M14 54 Q{w/2} 60 {w-14} 54" fill="none" stroke="{top2}" stroke-width="3"/>' + neck
    elif kind == "jersey":
        b += (f'<path d="M6 24 L{w-6} 24 M5 34 L{w-5} 34" stroke="{trim}" stroke-width="5"/>'
              f'<path d="M{w/2-12} 4 L{w/2} 18 L{w/2+12} 4" {s(look, trim, 3)}/>')
    elif kind == "collar":
        b += (f'<path d="M{w/2} 14 L{w/2-22} 4 L{w/2-26} 24 Z" {s(look, trim, 3)}/>'
              f'<path d="M{w/2} 14 L{w/2+22} 4 L{w/2+26} 24 Z" {s(look, trim, 3)}/>'
              + "".join(f'<circle cx="{w/2}" cy="{y}" r="2.5" fill="{look.ol}"/>' for y in (26, 38, 50)) + neck)
    elif kind == "vest":
        b += (f'<path d="M{w/2-14} 6 L{w/2} 40 L{w/2+14} 6" fill="none" stroke="{trim}" stroke-width="4" stroke-linecap="round"/>'
              f'<path d="M8 50 Q{w/2} 58 {w-8} 50" fill="none" stroke="{trim}" stroke-width="4"/>'
              f'<circle cx="{w/2}" cy="46" r="4" fill="{trim}"/>' + neck)
    elif kind == "hoodie":
        b += (f'<rect x="{w/2-17}" y="36" width="34" height="16" rx="7" {s(look, top2, 3)}/>'
              f'<path d="M{w/2-8} 8 L{w/2-9} 26 M{w/2+8} 8 L{w/2+9} 26" stroke="{trim}" stroke-width="3" stroke-linecap="round"/>'
              f'<circle cx="{w/2-9}" cy="27" r="2.5" fill="{trim}"/><circle cx="{w/2+9}" cy="27" r="2.5" fill="{trim}"/>')
    elif kind == "plain":
        pass
    else:
        raise ValueError(kind)
    return svg(w, h, b)


def arm_upper(look, colour=None, w=22, h=38):
    return svg(w, h, f'<rect x="2.5" y="2.5" width="{w-5}" height="{h-5}" rx="{(w-5)/2:g}" {s(look, colour or look.top)}/>')


def arm_lower(look, colour=None, w=19, h=36):
    return svg(w, h, f'<rect x="2.5" y="2.5" width="{w-5}" height="{h-5}" rx="{(w-5)/2:g}" {s(look, colour or look.skin)}/>')


def hand(look, w=22, h=22):
    return svg(w, h, f'<circle cx="{w/2}" cy="{h/2}" r="{w/2-2.5}" {s(look, look.skin)}/>')


def leg_upper(look, w=26, h=46):
    return svg(w, h, f'<rect x="2.5" y="2.5" width="{w-5}" height="{h-5}" rx="10" {s(look, look.pants)}/>')


def leg_lower(look, flare=False, w=24, h=46):
    if flare:
        w = 36
        return svg(w, h, f'<path d="M8 3 L28 3 Q30 3 30 8 L34 40 Q34 44 30 44 L6 44 Q2 44 2 40 L6 8 Q6 3 8 3Z" {s(look, look.pants)}/>')
    return svg(w, h, f'<rect x="2.5" y="2.5" width="{w-5}" height="{h-5}" rx="9" {s(look, look.pants)}/>')


def shoe(look, left, platform=False, w=40, h=24):
    sole_h = 10 if platform else 6
    b = (f'<path d="M4 {h-3-sole_h} Q4 3 18 3 Q30 3 36 {h-3-sole_h-4} Q38 {h-3-sole_h} 36 {h-3-sole_h}Z" {s(look, look.shoes)}/>'
         f'<rect x="2.5" y="{h-3-sole_h}" width="{w-5}" height="{sole_h}" rx="3" {s(look, look.sole, 3.5)}/>')
    return svg(w, h, mirror(w, b) if left else b)
