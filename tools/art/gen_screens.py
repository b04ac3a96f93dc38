"""Art and templates of the interface screens around the levels and rooms:

  Art/Screens/   backgrounds and cards: loading, level list, level cards, cross-promotion row,
                 no-internet card, rating card, coin counter
  Art/UI/        round button faces and small sprites these screens add (sound, vibration,
                 privacy, gift, coin, stars, rate, my mixes)
  Screens/       templates Loading, ListLevel, MainMenu, NoInternetPopup, RatePopup, FlyView,
                 CoinPurchasePopup, Mixes
  Scenes/Main    the one scene: camera, managers, the main canvas with every screen

The button look (outline, lip, gloss, white icon) is the one of gen_level_art.py, so every screen
shares one art direction. Templates nest the other engineers' screens when their files exist.

  python3 tools/art/gen_screens.py
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from rigkit import RES, OUTLINE, svg, shade  # noqa: E402
import rigkit  # noqa: E402
from gen_level_art import icon as level_icon, lingrad, radgrad, mix  # noqa: E402

OL = OUTLINE
ROOT_SRC = os.path.join(os.path.dirname(RES), "src")

# Level cards: style name, main, dark, light, accent (the music's own styles, in level order).
LEVELS = [
    ("BOOM-BAP", "#ff6a4d", "#b8362a", "#ffd9c9", "#ffd23f"),
    ("FUNK", "#c45dff", "#7a2fc0", "#f1dcff", "#ffb627"),
    ("HOUSE", "#22c7a9", "#0f7f8c", "#d4f7ee", "#4dabf7"),
    ("LO-FI", "#5b7cff", "#3446b0", "#e0e6ff", "#ff8fb1"),
    ("REGGAE", "#3bb86a", "#1f7a45", "#dff7e6", "#ffd23f"),
    ("TRAP", "#7a4bd0", "#3e2280", "#e6dcff", "#3dd8ff"),
    ("BOSSA", "#ff8a73", "#c4523f", "#ffe6dc", "#4cb8c4"),
    ("SYNTHWAVE", "#ff3d9a", "#a8186a", "#ffdcef", "#3dd8ff"),
]

_out = {}


def put(rel, text):
    _out[rel] = text


def write_all():
    rigkit.write_files(_out)


def exists(res_path):
    return os.path.exists(os.path.join(RES, res_path + ".json"))


def has_source(rel):
    return os.path.exists(os.path.join(ROOT_SRC, rel))


# ---- icons (100 x 100 box) -----------------------------------------------------------------------

def icon(name, c="#ffffff"):
    sw = f'stroke="{c}" stroke-linecap="round" stroke-linejoin="round"'
    if name in ("vibrate", "vibrate-off"):
        body = (f'<rect x="33" y="20" width="34" height="60" rx="8" fill="{c}" {sw} stroke-width="4"/>'
                f'<rect x="41" y="30" width="18" height="34" rx="3" fill="{OL}" opacity="0.45"/>'
                f'<circle cx="50" cy="71" r="3.5" fill="{OL}" opacity="0.6"/>')
        if name == "vibrate":
            body += (f'<path d="M22 36 Q16 50 22 64 M12 30 Q4 50 12 70" fill="none" {sw} stroke-width="6"/>'
                     f'<path d="M78 36 Q84 50 78 64 M88 30 Q96 50 88 70" fill="none" {sw} stroke-width="6"/>')
        else:
            body += f'<path d="M18 18 L82 82" fill="none" stroke="{OL}" stroke-width="14" stroke-linecap="round" opacity="0.55"/>' \
                    f'<path d="M18 18 L82 82" fill="none" {sw} stroke-width="8"/>'
        return body
    if name == "shield":
        return (f'<path d="M50 16 L78 27 L78 48 Q78 72 50 86 Q22 72 22 48 L22 27Z" fill="{c}" {sw} stroke-width="5"/>'
                f'<path d="M37 51 L47 61 L64 41" fill="none" stroke="{OL}" stroke-opacity="0.7" stroke-width="8" '
                f'stroke-linecap="round" stroke-linejoin="round"/>')
    if name == "gift":
        return (f'<rect x="20" y="42" width="60" height="40" rx="6" fill="{c}" {sw} stroke-width="4"/>'
                f'<rect x="16" y="32" width="68" height="16" rx="5" fill="{c}" {sw} stroke-width="4"/>'
                f'<rect x="45" y="32" width="10" height="50" fill="{OL}" opacity="0.45"/>'
                f'<path d="M50 32 Q34 12 28 24 Q26 32 50 32 Q74 32 72 24 Q66 12 50 32Z" fill="none" {sw} stroke-width="6"/>')
    if name == "coin":
        return (f'<circle cx="50" cy="50" r="30" fill="{c}" {sw} stroke-width="5"/>'
                f'<circle cx="50" cy="50" r="21" fill="none" stroke="{OL}" stroke-opacity="0.3" stroke-width="3"/>'
                f'<polygon points="{star_points(50, 51, 14, 6)}" fill="{OL}" opacity="0.5"/>')
    if name == "headphones":
        return (f'<path d="M24 60 L24 50 Q24 22 50 22 Q76 22 76 50 L76 60" fill="none" {sw} stroke-width="8"/>'
                f'<rect x="16" y="52" width="18" height="28" rx="8" fill="{c}" {sw} stroke-width="4"/>'
                f'<rect x="66" y="52" width="18" height="28" rx="8" fill="{c}" {sw} stroke-width="4"/>')
    if name == "list":
        return "".join(f'<rect x="22" y="{y}" width="56" height="12" rx="6" fill="{c}"/>' for y in (26, 44, 62))
    return level_icon(name, c)


def button_face(colour, ico, size=140, icon_colour="#ffffff", ring="#ffffff"):
    """The shared round button: outline, lip shadow, face, gloss and a white icon with a shadow."""
    s = size
    c = s / 2
    r = s / 2 - 5
    k = (s - 20) / 100
    gid = "f" + colour.lstrip("#")
    body = (f'<defs>{lingrad(gid, [(0, shade(colour, 0.18)), (1, shade(colour, -0.08))])}</defs>'
            f'<circle cx="{c}" cy="{c + 3}" r="{r}" fill="{OL}"/>'
            f'<circle cx="{c}" cy="{c + 3}" r="{r - 5}" fill="{shade(colour, -0.32)}"/>'
            f'<circle cx="{c}" cy="{c - 2}" r="{r - 5}" fill="url(#{gid})"/>'
            f'<circle cx="{c}" cy="{c - 2}" r="{r - 9}" fill="none" stroke="{ring}" stroke-opacity="0.35" stroke-width="3"/>'
            f'<path d="M{c - r * 0.55:.1f} {c - r * 0.55:.1f} A{r * 0.72:.1f} {r * 0.72:.1f} 0 0 1 {c + r * 0.35:.1f} {c - r * 0.72:.1f}" '
            f'fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="{s * 0.05:.1f}" stroke-linecap="round"/>'
            f'<g transform="translate(10,8) scale({k:.4f})">'
            f'<g transform="translate(0,3)" opacity="0.3">{icon(ico, OL)}</g>{icon(ico, icon_colour)}</g>')
    return svg(s, s, body)


def pill(w, h, colour, gid):
    """A wide rounded button face with the same outline, lip and gloss as the round ones."""
    r = h / 2 - 4
    return svg(w, h,
               f'<defs>{lingrad(gid, [(0, shade(colour, 0.2)), (1, shade(colour, -0.1))])}</defs>'
               f'<rect x="4" y="7" width="{w - 8}" height="{h - 10}" rx="{r}" fill="{OL}"/>'
               f'<rect x="9" y="9" width="{w - 18}" height="{h - 18}" rx="{r - 5}" fill="{shade(colour, -0.3)}"/>'
               f'<rect x="9" y="4" width="{w - 18}" height="{h - 18}" rx="{r - 5}" fill="url(#{gid})"/>'
               f'<path d="M{r + 6} {h * 0.22:.1f} L{w * 0.55:.1f} {h * 0.22:.1f}" stroke="#ffffff" stroke-opacity="0.5" '
               f'stroke-width="{h * 0.08:.1f}" stroke-linecap="round"/>')


def star_points(cx, cy, ro, ri, n=5):
    return " ".join(f"{cx + (ro if i % 2 == 0 else ri) * math.sin(math.radians(i * 180 / n)):.1f},"
                    f"{cy - (ro if i % 2 == 0 else ri) * math.cos(math.radians(i * 180 / n)):.1f}" for i in range(2 * n))


def notes(seed, count, w, h, colours, opacity=0.25, ymin=0, ymax=None):
    """Scattered music notes and sparkles (deterministic)."""
    ymax = h if ymax is None else ymax
    out = ""
    x = seed
    for i in range(count):
        x = (x * 1103515245 + 12345) % 2147483648
        px = x % w
        x = (x * 1103515245 + 12345) % 2147483648
        py = ymin + x % max(1, ymax - ymin)
        col = colours[i % len(colours)]
        rot = (i * 37) % 40 - 20
        s = 0.7 + (i % 3) * 0.35
        if i % 3 == 2:
            out += (f'<path transform="translate({px},{py}) scale({s:.2f})" d="M0 -16 L4 -4 L16 0 L4 4 L0 16 L-4 4 L-16 0 L-4 -4Z" '
                    f'fill="{col}" opacity="{opacity + 0.15:.2f}"/>')
        else:
            out += (f'<g transform="translate({px},{py}) rotate({rot}) scale({s:.2f})" opacity="{opacity:.2f}">'
                    f'<ellipse cx="0" cy="20" rx="13" ry="10" fill="{col}" transform="rotate(-20 0 20)"/>'
                    f'<rect x="9" y="-22" width="6" height="42" fill="{col}"/>'
                    + (f'<path d="M15 -22 Q34 -14 28 4 Q26 -8 15 -10Z" fill="{col}"/>' if i % 2 == 0 else
                       f'<rect x="9" y="-22" width="40" height="8" fill="{col}"/><rect x="43" y="-22" width="6" height="38" fill="{col}"/>'
                       f'<ellipse cx="34" cy="16" rx="13" ry="10" fill="{col}" transform="rotate(-20 34 16)"/>')
                    + '</g>')
    return out


# ---- screen art --------------------------------------------------------------------------------

EQ_COLOURS = ["#ffd23f", "#ff8a5c", "#ff5da8", "#c45dff"]


def loading_art():
    W, H = 1080, 1920
    # The equaliser bars stand in front of the background as images of their own, so they can move
    # (EqualizerBars); the dark floor is drawn over them.
    for k, col in enumerate(EQ_COLOURS):
        put(f"Art/Screens/Loading_EqBar{k}.svg", svg(44, 480, f'<rect width="44" height="480" rx="18" fill="{col}" opacity="0.55"/>'))
    put("Art/Screens/Loading_Floor.svg", svg(W, 90, f'<rect width="{W}" height="90" fill="{OL}" opacity="0.35"/>'))
    body = (f'<defs>{lingrad("bg", [(0, "#ffc46b"), (0.45, "#ff7a7a"), (0.8, "#d45ad6"), (1, "#7b5cff")])}'
            f'{radgrad("sun", [(0, "#fff6c9", 0.9), (1, "#fff6c9", 0)], 0.5, 0.5, 0.5)}</defs>'
            f'<rect width="{W}" height="{H}" fill="url(#bg)"/>'
            f'<circle cx="540" cy="700" r="520" fill="url(#sun)"/>'
            f'<circle cx="540" cy="700" r="330" fill="none" stroke="#ffffff" stroke-opacity="0.18" stroke-width="26"/>'
            f'<circle cx="540" cy="700" r="420" fill="none" stroke="#ffffff" stroke-opacity="0.10" stroke-width="14"/>'
            + notes(7, 26, W, H, ["#ffffff", "#fff2a8", "#3b2d4f"], 0.22, 40, 1500)
            )
    put("Art/Screens/Loading_Bg.svg", svg(W, H, body))
    fw, fh = 800, 100
    put("Art/Screens/Loading_BarFrame.svg", svg(fw, fh,
        f'<rect x="4" y="8" width="{fw - 8}" height="{fh - 12}" rx="44" fill="{OL}"/>'
        f'<rect x="4" y="4" width="{fw - 8}" height="{fh - 12}" rx="44" fill="{OL}"/>'
        f'<rect x="18" y="16" width="{fw - 36}" height="{fh - 36}" rx="32" fill="#2a2140"/>'
        f'<rect x="18" y="16" width="{fw - 36}" height="{fh - 36}" rx="32" fill="none" stroke="#ffffff" stroke-opacity="0.15" stroke-width="3"/>'))
    bw, bh = 764, 64
    put("Art/Screens/Loading_BarFill.svg", svg(bw, bh,
        f'<defs>{lingrad("fill", [(0, "#ffe45c"), (0.5, "#ff8a3d"), (1, "#ff5da8")], 0, 0, 1, 0)}</defs>'
        f'<rect x="0" y="0" width="{bw}" height="{bh}" rx="32" fill="url(#fill)"/>'
        f'<rect x="22" y="10" width="{bw - 44}" height="12" rx="6" fill="#ffffff" opacity="0.45"/>'))


def settings_panel_art():
    w, h = 190, 774
    body = (f'<rect x="6" y="14" width="{w - 12}" height="{h - 20}" rx="44" fill="{OL}" opacity="0.35"/>'
            f'<rect x="6" y="6" width="{w - 12}" height="{h - 20}" rx="44" fill="#fff6e8" stroke="{OL}" stroke-width="8"/>'
            f'<rect x="30" y="24" width="{w - 60}" height="14" rx="7" fill="#ffffff" opacity="0.8"/>')
    put("Art/Screens/Settings_Panel.svg", svg(w, h, body))


def list_art():
    W, H = 1080, 1920
    records = ""
    for (x, y, r, col) in [(120, 420, 150, "#ff6a8a"), (980, 900, 190, "#ffd23f"), (90, 1500, 170, "#22c7a9"),
                           (960, 1780, 140, "#4dabf7")]:
        records += (f'<g opacity="0.22"><circle cx="{x}" cy="{y}" r="{r}" fill="#140f2a"/>'
                    + "".join(f'<circle cx="{x}" cy="{y}" r="{r * f:.0f}" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="3"/>'
                              for f in (0.85, 0.7, 0.55))
                    + f'<circle cx="{x}" cy="{y}" r="{r * 0.3:.0f}" fill="{col}"/></g>')
    body = (f'<defs>{lingrad("bg", [(0, "#3a2a78"), (0.55, "#5b3a9a"), (1, "#ff7a9c")])}</defs>'
            f'<rect width="{W}" height="{H}" fill="url(#bg)"/>'
            + "".join(f'<rect x="{-200 + i * 180}" y="-100" width="60" height="2400" fill="#ffffff" opacity="0.035" '
                      f'transform="rotate(18 540 960)"/>' for i in range(10))
            + records + notes(11, 22, W, H, ["#ffffff", "#ffd23f"], 0.18))
    put("Art/Screens/List_Bg.svg", svg(W, H, body))
    # Header ribbon behind the title.
    put("Art/Screens/Ribbon.svg", svg(760, 150,
        f'<defs>{lingrad("rb", [(0, "#ffd23f"), (1, "#ffb627")])}</defs>'
        f'<path d="M10 48 L90 40 L90 130 L10 138 L40 92Z" fill="{shade("#ff8a3d", -0.2)}" stroke="{OL}" stroke-width="6" stroke-linejoin="round"/>'
        f'<path d="M750 48 L670 40 L670 130 L750 138 L720 92Z" fill="{shade("#ff8a3d", -0.2)}" stroke="{OL}" stroke-width="6" stroke-linejoin="round"/>'
        f'<rect x="70" y="16" width="620" height="110" rx="26" fill="{OL}"/>'
        f'<rect x="76" y="12" width="608" height="100" rx="22" fill="url(#rb)"/>'
        f'<rect x="100" y="24" width="400" height="12" rx="6" fill="#ffffff" opacity="0.5"/>'))
    for n, (name, main, dark, light, acc) in enumerate(LEVELS, 1):
        put(f"Art/Screens/Level_Card_{n}.svg", level_card(n, main, dark, light, acc))
    put("Art/Screens/Card_Combos.svg", card_combos())
    put("Art/Screens/Icon_Hint.svg", icon_hint())
    put("Art/Screens/Combo_Book.svg", combo_book())
    put("Art/Screens/Combo_Row.svg", combo_row())
    put("Art/Screens/CrossAds_Row.svg", svg(920, 420,
        f'<rect x="6" y="12" width="908" height="402" rx="40" fill="{OL}"/>'
        f'<rect x="6" y="6" width="908" height="400" rx="40" fill="{OL}"/>'
        f'<rect x="18" y="18" width="884" height="376" rx="30" fill="#241b3d"/>'
        f'<rect x="18" y="18" width="884" height="376" rx="30" fill="none" stroke="#ffffff" stroke-opacity="0.12" stroke-width="4"/>'
        + notes(3, 8, 880, 380, ["#ffffff"], 0.10)))


def card_combos():
    # The band of a level card that opens its combos: a dark pill with a lit rim, pressed in.
    W, H = 420, 136
    return svg(W, H, f'<rect x="6" y="12" width="{W - 12}" height="{H - 16}" rx="{(H - 16) / 2}" fill="{OL}" opacity="0.55"/>'
                     f'<rect x="6" y="6" width="{W - 12}" height="{H - 16}" rx="{(H - 16) / 2}" fill="#2a2140" fill-opacity="0.82" '
                     f'stroke="#ffd23f" stroke-width="5"/>'
                     f'<rect x="40" y="16" width="{W - 160}" height="10" rx="5" fill="#ffffff" opacity="0.18"/>')


def icon_hint():
    # A light bulb: what a hint gives.
    return svg(76, 76, f'<circle cx="38" cy="32" r="22" fill="#ffd23f" stroke="{OL}" stroke-width="4"/>'
                       f'<path d="M28 50 L48 50 L46 62 L30 62Z" fill="#c9c3d9" stroke="{OL}" stroke-width="4" stroke-linejoin="round"/>'
                       f'<path d="M31 68 L45 68" stroke="{OL}" stroke-width="4" stroke-linecap="round"/>'
                       f'<path d="M30 28 Q38 16 46 28" fill="none" stroke="#ffffff" stroke-width="4" stroke-linecap="round" opacity="0.8"/>')


def combo_book():
    W, H = 920, 1000
    return svg(W, H, f'<rect x="10" y="24" width="{W - 20}" height="{H - 30}" rx="64" fill="{OL}"/>'
                     f'<rect x="10" y="10" width="{W - 20}" height="{H - 30}" rx="64" fill="#fff8ec" stroke="{OL}" stroke-width="8"/>'
                     f'<rect x="10" y="10" width="{W - 20}" height="150" rx="64" fill="#8b5cf6" stroke="{OL}" stroke-width="8"/>'
                     f'<rect x="14" y="80" width="{W - 28}" height="78" fill="#8b5cf6"/>'
                     f'<path d="M14 158 L{W - 14} 158" stroke="{OL}" stroke-width="8"/>'
                     + "".join(f'<polygon points="{star_points(x, y, 16, 7, 5)}" fill="#ffd23f" stroke="{OL}" stroke-width="3"/>'
                               for x, y in ((90, 84), (200, 60)))
                     )


def combo_row():
    W, H = 840, 230
    return svg(W, H, f'<rect x="4" y="10" width="{W - 8}" height="{H - 14}" rx="36" fill="#e9dcc4"/>'
                     f'<rect x="4" y="4" width="{W - 8}" height="{H - 14}" rx="36" fill="#fff1d6" stroke="#e0c89c" stroke-width="4"/>')


def level_card(n, main, dark, light, acc):
    W, H = 440, 560
    gid, pid = f"c{n}", f"p{n}"
    motif = ""
    cx, cy = W / 2, 250
    # a vinyl record with the level's colour on its label, and a motif per style around it
    vinyl = (f'<circle cx="{cx}" cy="{cy + 6}" r="132" fill="{OL}" opacity="0.5"/>'
             f'<circle cx="{cx}" cy="{cy}" r="130" fill="#1b1530" stroke="{OL}" stroke-width="6"/>'
             + "".join(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="#ffffff" stroke-opacity="0.14" stroke-width="3"/>'
                       for r in (112, 96, 80))
             + f'<path d="M{cx - 90} {cy - 70} A115 115 0 0 1 {cx + 20} {cy - 112}" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="8" stroke-linecap="round"/>'
             f'<circle cx="{cx}" cy="{cy}" r="54" fill="{acc}" stroke="{OL}" stroke-width="5"/>'
             f'<circle cx="{cx}" cy="{cy}" r="10" fill="{OL}"/>')
    if n == 1:  # boom-bap: spray drips and a little crown on the label's side
        motif = (f'<path d="M{cx + 92} {cy - 96} l12 -26 l20 16 l20 -16 l12 26 Z" fill="{acc}" stroke="{OL}" stroke-width="4" '
                 f'stroke-linejoin="round" transform="rotate(18 {cx + 124} {cy - 110})"/>'
                 + "".join(f'<rect x="{x}" y="60" width="14" height="{hh}" rx="7" fill="{light}" opacity="0.35"/>'
                           for x, hh in ((40, 70), (70, 110), (360, 90), (390, 60))))
    elif n == 2:  # funk: disco sparkles
        motif = "".join(f'<polygon points="{star_points(x, y, r, r * 0.4, 4)}" fill="{c}" stroke="{OL}" stroke-width="3"/>'
                        for x, y, r, c in ((70, 90, 26, "#ffffff"), (375, 120, 20, acc), (60, 360, 18, acc), (385, 350, 28, "#ffffff")))
    elif n == 3:  # house: a waveform band
        pts = " ".join(f"{x},{cy + 150 + 18 * math.sin(x / 18.0) * (1 if (x // 40) % 2 else 0.5):.1f}" for x in range(30, 411, 10))
        motif = (f'<polyline points="{pts}" fill="none" stroke="{light}" stroke-opacity="0.55" stroke-width="6" stroke-linecap="round"/>'
                 + "".join(f'<rect x="{x}" y="{70 - (i % 3) * 12}" width="14" height="{40 + (i % 3) * 24}" rx="7" fill="{acc}" opacity="0.6"/>'
                           for i, x in enumerate((40, 62, 84, 340, 362, 384))))
    elif n == 5:  # reggae: a sun in the flag's colours and a palm leaf
        motif = (f'<circle cx="372" cy="96" r="34" fill="#ffd23f" stroke="{OL}" stroke-width="4"/>'
                 + "".join(f'<path d="M30 {70 + i * 16} L110 {70 + i * 16}" stroke="{c}" stroke-width="10" stroke-linecap="round" opacity="0.8"/>'
                           for i, c in enumerate(("#e8483f", "#ffd23f", "#2f9e5b")))
                 + f'<path d="M400 400 Q340 340 300 380 Q350 372 400 400Z" fill="#2f9e5b" stroke="{OL}" stroke-width="4"/>')
    elif n == 6:  # trap: rain and a drip
        motif = ("".join(f'<path d="M{x} {y} L{x - 8} {y + 30}" stroke="{light}" stroke-width="4" stroke-linecap="round" opacity="0.6"/>'
                         for x, y in ((50, 60), (90, 110), (360, 70), (395, 130), (60, 360), (380, 340)))
                 + f'<path d="M352 60 L352 100" stroke="{acc}" stroke-width="10" stroke-linecap="round"/><circle cx="352" cy="110" r="9" fill="{acc}"/>')
    elif n == 7:  # bossa nova: waves of the promenade and a seagull
        motif = ("".join(f'<path d="M30 {y} q30 -16 60 0 t60 0" fill="none" stroke="{light}" stroke-width="6" stroke-linecap="round" opacity="0.6"/>'
                         for y in (80, 104))
                 + f'<path d="M340 100 q14 -14 28 0 q14 -14 28 0" fill="none" stroke="{OL}" stroke-width="5" stroke-linecap="round"/>')
    elif n == 8:  # synthwave: a striped sun and a grid
        motif = (f'<circle cx="372" cy="100" r="38" fill="#ffe14d" stroke="{OL}" stroke-width="4"/>'
                 + "".join(f'<rect x="334" y="{100 + k * 10}" width="76" height="4" fill="{dark}"/>' for k in range(3))
                 + "".join(f'<path d="M{40 + i * 20} 130 L{30 + i * 24} 60" stroke="{acc}" stroke-width="3" opacity="0.6"/>' for i in range(4)))
    else:  # lo-fi: moon and soft clouds
        motif = (f'<path d="M385 80 A42 42 0 1 1 340 130 A34 34 0 1 0 385 80Z" fill="#fff2a8" stroke="{OL}" stroke-width="4"/>'
                 f'<g fill="#ffffff" opacity="0.35"><ellipse cx="80" cy="110" rx="50" ry="20"/><ellipse cx="110" cy="96" rx="30" ry="20"/>'
                 f'<ellipse cx="360" cy="380" rx="44" ry="16"/></g>')
    body = (f'<defs>{lingrad(gid, [(0, shade(main, 0.2)), (1, dark)])}'
            f'{radgrad(pid, [(0, "#ffffff", 0.35), (1, "#ffffff", 0)], 0.5, 0.35, 0.6)}</defs>'
            f'<rect x="6" y="14" width="{W - 12}" height="{H - 16}" rx="46" fill="{OL}"/>'
            f'<rect x="6" y="6" width="{W - 12}" height="{H - 16}" rx="46" fill="{OL}"/>'
            f'<rect x="16" y="14" width="{W - 32}" height="{H - 34}" rx="38" fill="url(#{gid})"/>'
            f'<rect x="16" y="14" width="{W - 32}" height="{H - 34}" rx="38" fill="url(#{pid})"/>'
            + motif + vinyl +
            # name band at the bottom (the style name is a Text over it)
            f'<rect x="16" y="{H - 150}" width="{W - 32}" height="130" rx="0" fill="{OL}" opacity="0.35"/>'
            f'<rect x="16" y="{H - 150}" width="{W - 32}" height="6" fill="#ffffff" opacity="0.25"/>'
            f'<rect x="26" y="24" width="{W - 52}" height="{H - 54}" rx="30" fill="none" stroke="#ffffff" stroke-opacity="0.3" stroke-width="4"/>')
    return svg(W, H, body)


def popup_art():
    # No internet: a friendly card with an unplugged cloud.
    W, H = 880, 1000
    cloud = ('<path d="M250 470 Q200 470 200 420 Q200 370 255 365 Q265 300 335 300 Q380 300 405 335 '
             'Q430 310 470 315 Q530 322 540 385 Q600 385 600 430 Q600 470 555 470Z"')
    wifi = "".join(f'<path d="M{440 - r} {650 - r * 0.35:.0f} Q440 {650 - r * 1.25:.0f} {440 + r} {650 - r * 0.35:.0f}" fill="none" '
                   f'stroke="#c9c2dc" stroke-width="22" stroke-linecap="round"/>' for r in (70, 130, 190))
    body = (f'<defs>{lingrad("nc", [(0, "#fffaf2"), (1, "#ffe7d6")])}</defs>'
            f'<rect x="8" y="20" width="{W - 16}" height="{H - 24}" rx="70" fill="{OL}"/>'
            f'<rect x="8" y="8" width="{W - 16}" height="{H - 24}" rx="70" fill="{OL}"/>'
            f'<rect x="22" y="20" width="{W - 44}" height="{H - 50}" rx="58" fill="url(#nc)"/>'
            f'<circle cx="440" cy="400" r="250" fill="#ffd9e8"/>'
            + wifi +
            f'<circle cx="440" cy="650" r="26" fill="#c9c2dc"/>'
            f'<g transform="translate(-10,-40)">{cloud} fill="#ffffff" stroke="{OL}" stroke-width="10" stroke-linejoin="round"/>'
            f'<path d="M330 405 q15 -14 30 0 M450 405 q15 -14 30 0" fill="none" stroke="{OL}" stroke-width="9" stroke-linecap="round"/>'
            f'<path d="M380 445 q25 -18 50 0" fill="none" stroke="{OL}" stroke-width="9" stroke-linecap="round"/>'
            f'<ellipse cx="318" cy="428" rx="16" ry="9" fill="#ff8fb1" opacity="0.7"/><ellipse cx="492" cy="428" rx="16" ry="9" fill="#ff8fb1" opacity="0.7"/></g>'
            f'<path d="M640 250 l24 -10 M655 290 l28 4 M630 215 l8 -24" stroke="{OL}" stroke-width="8" stroke-linecap="round"/>'
            f'<path d="M560 560 q60 20 80 -30 q14 -34 50 -20" fill="none" stroke="{OL}" stroke-width="10" stroke-linecap="round"/>'
            f'<rect x="686" y="498" width="44" height="34" rx="8" fill="#ffb627" stroke="{OL}" stroke-width="6" transform="rotate(-20 708 515)"/>')
    put("Art/Screens/NoInternet_Card.svg", svg(W, H, body))
    # Rating card.
    W, H = 900, 820
    body = (f'<defs>{lingrad("rc", [(0, "#fffaf2"), (1, "#ffe9f3")])}{lingrad("rt", [(0, "#ff8fb1"), (1, "#ff5da8")])}</defs>'
            f'<rect x="8" y="22" width="{W - 16}" height="{H - 26}" rx="64" fill="{OL}"/>'
            f'<rect x="8" y="8" width="{W - 16}" height="{H - 26}" rx="64" fill="{OL}"/>'
            f'<rect x="22" y="20" width="{W - 44}" height="{H - 52}" rx="52" fill="url(#rc)"/>'
            f'<path d="M22 200 L22 80 Q22 20 82 20 L818 20 Q878 20 878 80 L878 200Z" fill="url(#rt)"/>'
            f'<rect x="60" y="44" width="420" height="14" rx="7" fill="#ffffff" opacity="0.45"/>'
            + notes(5, 6, 860, 160, ["#ffffff"], 0.35, 30, 180))
    put("Art/Screens/Rate_Card.svg", svg(W, H, body))
    for name, fill, line in (("Star_On", "#ffd23f", OL), ("Star_Off", "#d9d3e6", "#8f87a8")):
        s = 150
        body = (f'<polygon points="{star_points(75, 82, 66, 30)}" fill="{OL if name == "Star_On" else "#8f87a8"}" opacity="0.5"/>'
                f'<polygon points="{star_points(75, 76, 64, 29)}" fill="{fill}" stroke="{line}" stroke-width="7" stroke-linejoin="round"/>')
        if name == "Star_On":
            body += '<path d="M52 58 L66 44" stroke="#ffffff" stroke-width="9" stroke-linecap="round" opacity="0.7"/>'
        put(f"Art/UI/{name}.svg", svg(s, s, body))
    put("Art/UI/Btn_Rate.svg", pill(460, 150, "#4dd67a", "pr"))
    put("Art/UI/Btn_Wide_Blue.svg", pill(460, 150, "#4dabf7", "pb"))
    put("Art/UI/Btn_Wide_Orange.svg", pill(460, 150, "#ff8a3d", "po"))


def small_ui_art():
    faces = {
        "Btn_Sound_On": ("#22c7a9", "speaker"),
        "Btn_Sound_Off": ("#8f8aa3", "speaker-off"),
        "Btn_Vibrate_On": ("#ff8a3d", "vibrate"),
        "Btn_Vibrate_Off": ("#8f8aa3", "vibrate-off"),
        "Btn_Privacy": ("#4dabf7", "shield"),
        "Btn_Sync": ("#7b5cff", "headphones"),
        "Btn_Gift": ("#ff5da8", "gift"),
        "Btn_Coin": ("#ffb627", "coin"),
        "Btn_Levels": ("#7b5cff", "list"),
    }
    for name, (col, ico) in faces.items():
        put(f"Art/UI/{name}.svg", button_face(col, ico))
    # The coin that flies into the counter, and the counter's pill.
    put("Art/UI/Coin.svg", svg(96, 96,
        f'<defs>{lingrad("cg", [(0, "#ffe45c"), (1, "#ffb627")])}</defs>'
        f'<circle cx="48" cy="51" r="42" fill="{OL}"/><circle cx="48" cy="51" r="36" fill="#d98b16"/>'
        f'<circle cx="48" cy="46" r="36" fill="url(#cg)"/>'
        f'<circle cx="48" cy="46" r="26" fill="none" stroke="#d98b16" stroke-width="5"/>'
        f'<path d="M48 32 L48 60" stroke="#d98b16" stroke-width="8" stroke-linecap="round"/>'
        f'<path d="M26 34 A28 28 0 0 1 52 18" fill="none" stroke="#ffffff" stroke-opacity="0.7" stroke-width="6" stroke-linecap="round"/>'))
    # My mixes: a record with a note on the level list's button, and a mix row (plain and chosen).
    put("Art/UI/Btn_Mixes.svg", svg(150, 150,
        f'<defs>{lingrad("mx", [(0, "#b18cff"), (1, "#7b5cff")])}</defs>'
        f'<circle cx="75" cy="78" r="70" fill="{OL}"/><circle cx="75" cy="78" r="64" fill="#5b3fc4"/>'
        f'<circle cx="75" cy="73" r="64" fill="url(#mx)"/>'
        f'<circle cx="75" cy="73" r="60" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="3"/>'
        f'<path d="M37 37 A50 50 0 0 1 99 25" fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="7" stroke-linecap="round"/>'
        f'<circle cx="75" cy="77" r="34" fill="{OL}" opacity="0.3"/><circle cx="75" cy="73" r="34" fill="#2d2240"/>'
        f'<circle cx="75" cy="73" r="24" fill="none" stroke="#ffffff" stroke-opacity="0.25" stroke-width="3"/>'
        f'<circle cx="75" cy="73" r="12" fill="#ff5d8f"/><circle cx="75" cy="73" r="4" fill="#ffffff"/>'
        f'<path d="M104 34 L104 62 M104 34 L120 30 L120 44 L104 48" fill="none" stroke="#ffffff" stroke-width="6" '
        f'stroke-linecap="round" stroke-linejoin="round"/><circle cx="98" cy="63" r="8" fill="#ffffff"/>'))
    for name, face, edge, edge_w, disc in (("Mix_Row", "#fff4e0", "#ffffff", 3, "#7b5cff"),
                                           ("Mix_Row_Selected", "#ffe7a8", "#ff8a3d", 8, "#ff5d8f")):
        put(f"Art/Screens/{name}.svg", svg(1000, 140,
            f'<rect x="4" y="8" width="992" height="128" rx="34" fill="{OL}"/>'
            f'<rect x="8" y="4" width="984" height="124" rx="30" fill="{face}"/>'
            f'<rect x="8" y="4" width="984" height="124" rx="30" fill="none" stroke="{edge}" stroke-width="{edge_w}"/>'
            f'<circle cx="74" cy="66" r="40" fill="{OL}"/><circle cx="74" cy="62" r="38" fill="{disc}"/>'
            f'<circle cx="74" cy="62" r="26" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="3"/>'
            f'<circle cx="74" cy="62" r="10" fill="#ffd23f"/><circle cx="74" cy="62" r="3.5" fill="{OL}"/>'))
    # The mixes' messages: a plain card (the no-internet card's cloud would run through the text).
    put("Art/Screens/Message_Card.svg", svg(1000, 220,
        f'<rect x="6" y="14" width="988" height="200" rx="44" fill="{OL}" opacity="0.35"/>'
        f'<rect x="6" y="6" width="988" height="200" rx="44" fill="#fff6e8" stroke="{OL}" stroke-width="8"/>'
        f'<rect x="40" y="24" width="160" height="12" rx="6" fill="#ffffff" opacity="0.8"/>'))
    put("Art/Screens/Coin_Counter.svg", svg(320, 110,
        f'<rect x="4" y="10" width="312" height="96" rx="48" fill="{OL}"/>'
        f'<rect x="4" y="4" width="312" height="96" rx="48" fill="{OL}"/>'
        f'<rect x="14" y="12" width="292" height="78" rx="39" fill="#2a2140"/>'
        f'<rect x="40" y="22" width="200" height="10" rx="5" fill="#ffffff" opacity="0.15"/>'))


# ---- templates ---------------------------------------------------------------------------------

def rt(amin=(0.5, 0.5), amax=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), scale=None):
    t = {"anchorMin": list(amin), "anchorMax": list(amax or amin), "anchoredPosition": list(pos),
         "sizeDelta": list(size), "pivot": list(pivot)}
    if scale is not None:
        t["localScale"] = list(scale)
    return t


STRETCH = dict(amin=(0, 0), amax=(1, 1), size=(0, 0))


def obj(name, transform=None, components=None, children=None, active=True, rect=True):
    o = {"name": name, "rect": rect}
    if not active:
        o["active"] = False
    if transform is not None:
        o["transform"] = transform
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, **fields):
    return {"type": type_, "fields": fields}


def image(sprite=None, color=None, raycast=False, **extra):
    f = {"raycastTarget": raycast}
    if sprite:
        f["sprite"] = sprite
    if color:
        f["color"] = color
    f.update(extra)
    return comp("Image", **f)


def text(t, size, color="#ffffff", outline=OL + "ff", align="MiddleCenter", bold=True):
    f = {"text": t, "fontSize": size, "color": color, "alignment": align, "bold": bold, "raycastTarget": False}
    if outline:
        f["outlineColor"] = outline
    return comp("Text", **f)


def bind(target, component, method, arg=None):
    b = {"target": target, "component": component, "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


def button(*bindings, sound=True):
    f = {"onClick": list(bindings)}
    if not sound:
        f["isSound"] = False
    return comp("BaseButton", **f)


def back_closes(component, method):
    """What the back key does while this object is shown: the popup's own close."""
    return comp("BackCloses", onBack=[bind("", component, method)])


def round_button(name, sprite, pos, on_click, amin=(0.5, 0.5), size=150, active=True, extra=None, children=None):
    comps = [image(sprite, raycast=True, preserveAspect=True), button(*on_click)] + (extra or [])
    return obj(name, rt(amin, pos=pos, size=(size, size)), comps, children, active)


def tween_anims(shown=1.0):
    return [comp("TweenAnimation", id="Out", animationType="Scale", endValue=[shown, shown, shown], duration=0.3,
                 ease="OutBack", autoPlay=False),
            comp("TweenAnimation", id="In", animationType="Scale", endValue=[0, 0, 0], duration=0.25,
                 ease="InBack", autoPlay=False)]


def loading_template():
    title = (obj("Title", rt((0.5, 0.5), pos=(0, 330), size=(900, 200)),
                 [comp("SkeletonGraphic", skeletonDataAsset="Screens/Data/Title", startingAnimation="idle",
                       startingLoop=True, pixelsPerUnit=108, raycastTarget=False)])
             if os.path.exists(os.path.join(RES, "Skeletons/Title.json")) else
             obj("Title", rt((0.5, 0.5), pos=(0, 330), size=(1000, 260)),
                 [text("LOOPROOM", 190, "#ffffff"),
                  comp("TweenAnimation", id="Bounce", animationType="Scale", endValue=[1.06, 1.06, 1], duration=0.6,
                       ease="InOutSine", loops=-1, loopType="Yoyo", autoPlay=True)]))
    return obj("Loading", rt(**STRETCH),
               [comp("LoadingScreen", container="", slider="Bar/Fill", _tittleSkeleton="Title" if title["components"][0]["type"] == "SkeletonGraphic" else "",
                     animationCurve=[[0, 0, 0, 2.2], [0.45, 0.62, 0.7, 0.7], [0.8, 0.86, 0.5, 0.5], [1, 1, 1.1, 0]])],
               [obj("Background", rt(**STRETCH), [image("Art/Screens/Loading_Bg", raycast=True), comp("AspectCover")]),
                obj("Equalizer", rt((0, 0), (1, 0), pos=(0, 0), size=(0, 480), pivot=(0.5, 0)),
                    [comp("EqualizerBars", tempo=120, minScale=0.3, maxScale=1.0),
                     comp("LoadingSting", sting="Audio/Sfx/loading_sting")],
                    [obj(f"Bar{i + 1:02d}", rt((0, 0), pos=(40 + i * 60, -30), size=(44, 480), pivot=(0.5, 0)),
                         [image(f"Art/Screens/Loading_EqBar{i % 4}")]) for i in range(18)]),
                obj("Floor", rt((0, 0), (1, 0), pos=(0, 0), size=(0, 90), pivot=(0.5, 0)), [image("Art/Screens/Loading_Floor")]),
                title,
                obj("Tagline", rt((0.5, 0.5), pos=(0, 150), size=(900, 90)),
                    [text("drop the beat, find your groove", 54, "#ffffff", OL + "ff")]),
                obj("Bar", rt((0.5, 0), pos=(0, 330), size=(800, 100)),
                    [image("Art/Screens/Loading_BarFrame")],
                    [obj("Fill", rt((0.5, 0.5), pos=(0, 4), size=(764, 64)),
                         [image("Art/Screens/Loading_BarFill", type="Filled", fillMethod="Horizontal", fillOrigin=0, fillAmount=0)])]),
                obj("Label", rt((0.5, 0), pos=(0, 450), size=(800, 80)), [text("LOADING...", 56, "#ffffff")])])


def level_card_obj(n, pos, row):
    name, main, dark, light, acc = LEVELS[n - 1]
    path = f"{CONTENT}/{row}/Level{n}"
    # Two controls, apart: the card's top band is the level's combos (how many are found and a
    # badge each, dark while hidden), which opens their book: seen again, or a hint bought; the rest
    # of the card opens the level.
    badges = [obj(f"Badge{i + 1}", rt((0.5, 0.5), pos=(-150 + i * 70, 0), size=(68, 68)),
                  [image("Art/Progression/Combo_Hidden", preserveAspect=True)]) for i in range(3)]
    combos = obj("Combos", rt((0.5, 1), pos=(0, -72), size=(420, 136)),
                 [image("Art/Screens/Card_Combos", raycast=True),
                  button(bind("ComboBook", "ComboBook", "Open", n)),
                  comp("LevelComboBadges", Combos=f"Levels/Combos/Level_{n}", _count=path + "/Combos/Count",
                       _badges=[f"{path}/Combos/Badge{i + 1}" for i in range(3)],
                       _foundSprite="Art/Progression/Combo_Found", _hiddenSprite="Art/Progression/Combo_Hidden")],
                 badges + [obj("Count", rt((0.5, 0.5), pos=(68, 0), size=(100, 60)), [text("0/3", 38, "#ffffff", OL + "ff")]),
                           obj("Hint", rt((0.5, 0.5), pos=(160, 2), size=(76, 76)), [image("Art/Screens/Icon_Hint", preserveAspect=True)])])
    return obj(f"Level{n}", rt((0.5, 0.5), pos=pos, size=(440, 560)),
               [image(f"Art/Screens/Level_Card_{n}"),
                comp("LevelCellView", ID=n)],
               [obj("Open", rt((0, 0), (1, 1), pos=(0, -82), size=(0, -164)),
                    [image(color="#00000000", raycast=True), button(bind(path, "LevelCellView", "OnLevelButtonClick"))]),
                combos,
                obj("Number", rt((0.5, 0), pos=(0, 108), size=(300, 44)),
                    [text(f"LEVEL {n}", 32, "#ffffff", OL + "ff")]),
                obj("Style", rt((0.5, 0), pos=(0, 56), size=(400, 70)),
                    [text(name, 58, "#ffffff", OL + "ff")]),
                obj("Play", rt((1, 0), pos=(-58, 190), size=(96, 96)),
                    [image("Art/UI/Btn_Play", preserveAspect=True)])])


def combo_book_template():
    """A level's combos, opened from its card's band: found ones seen again, hidden ones hinted."""
    rows = []
    for i in range(3):
        y = 205 - i * 245
        rows.append(obj(f"Row{i + 1}", rt((0.5, 0.5), pos=(0, y), size=(840, 230)), [image("Art/Screens/Combo_Row")], [
            obj("Badge", rt((0, 0.5), pos=(80, 0), size=(110, 110)), [image("Art/Progression/Combo_Hidden", preserveAspect=True)]),
            obj("Name", rt((0, 1), pos=(390, -50), size=(440, 70)), [text("???", 46, "#ffffff", OL + "ff", align="MiddleLeft")]),
            obj("Description", rt((0, 0), pos=(390, 78), size=(440, 120)),
                [text("Find it on the stage, or buy a hint.", 30, "#3b2d4f", None, align="MiddleLeft", bold=False)]),
            obj("See", rt((1, 0.5), pos=(-110, 0), size=(190, 140)),
                [image("Art/UI/Btn_Wide_Blue", raycast=True), button(bind("ComboBook", "ComboBook", "OnSee", i))],
                [obj("Label", rt(**STRETCH), [text("SEE IT", 40, "#ffffff", OL + "ff")])], active=False),
            obj("Hint", rt((1, 0.5), pos=(-110, 0), size=(190, 140)),
                [image("Art/UI/Btn_Wide_Orange", raycast=True), button(bind("ComboBook", "ComboBook", "OnHint", i))], [
                    obj("Label", rt((0.5, 1), pos=(0, -36), size=(170, 50)), [text("HINT", 36, "#ffffff", OL + "ff")]),
                    obj("Coin", rt((0.5, 0), pos=(-44, 42), size=(48, 48)), [image("Art/UI/Coin", preserveAspect=True)]),
                    obj("Price", rt((0.5, 0), pos=(22, 42), size=(120, 50)), [text("50", 36, "#ffd23f", OL + "ff")])],
                active=False),
        ]))
    base = "Container/Card/"
    return obj("ComboBook", rt(**STRETCH),
               [comp("ComboBook", Levels=[f"Levels/Combos/Level_{n}" for n in range(1, len(LEVELS) + 1)],
                     _container="ComboBook/Container", _title="ComboBook/" + base + "Title/Label",
                     _badges=[f"ComboBook/{base}Row{i + 1}/Badge" for i in range(3)],
                     _names=[f"ComboBook/{base}Row{i + 1}/Name" for i in range(3)],
                     _descriptions=[f"ComboBook/{base}Row{i + 1}/Description" for i in range(3)],
                     _hintPrices=[f"ComboBook/{base}Row{i + 1}/Hint/Price" for i in range(3)],
                     _seeButtons=[f"ComboBook/{base}Row{i + 1}/See" for i in range(3)],
                     _hintButtons=[f"ComboBook/{base}Row{i + 1}/Hint" for i in range(3)],
                     _foundSprite="Art/Progression/Combo_Found", _hiddenSprite="Art/Progression/Combo_Hidden")], [
        obj("Container", rt(**STRETCH), [comp("BackCloses", onBack=[bind("ComboBook", "ComboBook", "OnClose")])], [
            obj("Dim", rt(**STRETCH), [image(color="#1b1430c8", raycast=True)]),
            obj("Card", rt((0.5, 0.5), pos=(0, 0), size=(920, 1000)), [image("Art/Screens/Combo_Book", raycast=True)], [
                obj("Title", rt((0.5, 1), pos=(0, -80), size=(600, 100)), [], [
                    obj("Label", rt(**STRETCH), [text("LEVEL 1", 60, "#ffffff", OL + "ff")])]),
                obj("Close", rt((1, 1), pos=(-70, -80), size=(140, 140)),
                    [image("Art/UI/Btn_Close", raycast=True, preserveAspect=True), button(bind("ComboBook", "ComboBook", "OnClose"))]),
            ] + rows),
        ], active=False),
    ])


CONTENT = "Container/List/Viewport/Content"
CROSS_ROW = CONTENT + "/CrossAdsRow"


def list_level_template():
    cross_row_has_class = has_source("services/CrossAdsCellView.h")
    # No frame or title of its own: with no promoted video cached the row stays empty space, not an empty box;
    # the promotion panel brings its own frame and game name.
    cross_children = [obj("Container", rt((0.5, 0.5), pos=(0, -30), size=(840, 280)),
                          [image(color="#00000000")] + ([comp("CrossAdsEvent", container=CROSS_ROW + "/Container", scale=1)]
                                                        if cross_row_has_class else []))]
    cross_comps = [comp("CrossAdsCellView", crossAds=CROSS_ROW + "/Container")] if cross_row_has_class else []
    # Two level cards a row, as many rows as there are levels; the promotion row comes last.
    rows = []
    for r in range((len(LEVELS) + 1) // 2):
        row = f"Row{r + 1}"
        ids = [n for n in (2 * r + 1, 2 * r + 2) if n <= len(LEVELS)]
        rows.append(obj(row, rt((0.5, 1), pos=(0, -600 * r), size=(960, 600), pivot=(0.5, 1)),
                        [comp("LevelRowCellView", rowCellViews=[f"{CONTENT}/{row}/Level{n}" for n in ids])],
                        [level_card_obj(n, (-240 if n % 2 else 240, 0), row) for n in ids]))
    rows += [
            obj("CrossAdsRow", rt((0.5, 1), pos=(0, -600 * len(rows)), size=(920, 440), pivot=(0.5, 1)),
                cross_comps, cross_children)]
    # Out of the settings button drops a menu on a panel of its own, so it reads as a menu over
    # the list and not as loose buttons on the level card beneath. The panel grows with the buttons.
    # The back key puts it away while it is out (the list turns its BackCloses on and off).
    # Sideways the menu is two columns wide and three buttons tall, under the settings button.
    def menu_side(i):
        return landscape((0.5, 1), pos=(-87 + 174 * (i % 2) - 87, -122 - 174 * (i // 2)), size=(150, 150))
    settings_group = obj("SettingGroup", rt((1, 1), pos=(-110, -230), size=(190, 948), pivot=(0.5, 1)),
                         [dict(back_closes("ListLevel", "CloseSettingGroup"), enabled=False)], [
        obj("Backing", rt((0.5, 1), pos=(0, -474), size=(190, 948)),
            [landscape((0.5, 1), pos=(-87, -300), size=(364, 600)),
             image("Art/Screens/Settings_Panel", raycast=True)] + tween_anims(), ),
        obj("Sound", rt((0.5, 1), pos=(0, -122), size=(150, 150), scale=(0, 0, 1)),
            [menu_side(0), image("Art/UI/Btn_Sound_On", raycast=True, preserveAspect=True),
             button(bind("", "ListLevel", "OnSoundButtonClick"))] + tween_anims()),
        obj("Vibration", rt((0.5, 1), pos=(0, -296), size=(150, 150), scale=(0, 0, 1)),
            [menu_side(1), image("Art/UI/Btn_Vibrate_On", raycast=True, preserveAspect=True),
             button(bind("", "ListLevel", "OnVibrationButtonClick"))] + tween_anims()),
        obj("Privacy", rt((0.5, 1), pos=(0, -470), size=(150, 150), scale=(0, 0, 1)),
            [menu_side(2), image("Art/UI/Btn_Privacy", raycast=True, preserveAspect=True),
             button(bind("", "ListLevel", "OnClickPrivacy"))] + tween_anims()),
        # Language, volumes and motion (tools/art/gen_access.py).
        obj("Access", rt((0.5, 1), pos=(0, -644), size=(150, 150), scale=(0, 0, 1)),
            [menu_side(3), image("Art/UI/Btn_Access", raycast=True, preserveAspect=True), comp("SettingsPanelButton"),
             button(bind("Container/Top/SettingGroup/Access", "SettingsPanelButton", "OnClick"))] + tween_anims()),
        obj("Sync", rt((0.5, 1), pos=(0, -818), size=(150, 150), scale=(0, 0, 1)),
            [menu_side(4), image("Art/UI/Btn_Sync", raycast=True, preserveAspect=True), comp("SyncCalibrationButton"),
             button(bind("Container/Top/SettingGroup/Sync", "SyncCalibrationButton", "OnClick"))] + tween_anims()),
    ])
    base = "Container/Top/SettingGroup/"
    return obj("ListLevel", rt(**STRETCH),
               [comp("ListLevel", _container="Container",
                     _listSettingButton=[base + "Backing", base + "Sound", base + "Vibration", base + "Privacy", base + "Access", base + "Sync"],
                     _settingGroupBack=base.rstrip("/"),
                     _soundImage=base + "Sound", _soundEnableSprite="Art/UI/Btn_Sound_On",
                     _soundDisableSprite="Art/UI/Btn_Sound_Off", _vibrationImage=base + "Vibration",
                     _vibrationEnableSprite="Art/UI/Btn_Vibrate_On", _vibrationDisableSprite="Art/UI/Btn_Vibrate_Off")],
               [obj("Container", rt(**STRETCH), None, [
                   obj("Background", rt(**STRETCH), [image("Art/Screens/List_Bg", raycast=True), comp("AspectCover")]),
                   obj("List", rt((0, 0), (1, 1), pos=(0, -85), size=(0, -610)),
                       [comp("SafeAreaFit", top=True, bottom=True),
                        comp("ScrollRect", content=CONTENT, viewport="Container/List/Viewport", vertical=True,
                             horizontal=False, movementType="Elastic",
                             onBeginDrag=[bind("", "ListLevel", "OnBeginDrag")]),
                        comp("Scroller", cellSize=600, spacing=0, paddingTop=30, paddingBottom=60, sideBySide=True),
                        landscape((0, 0), (1, 1), pos=(0, -20), size=(0, -480))],
                       [obj("Viewport", rt(**STRETCH), [image(color="#ffffff00", raycast=True), comp("RectMask2D")],
                            [obj("Content", rt((0, 1), (1, 1), pos=(0, 0), size=(0, 600 * ((len(LEVELS) + 1) // 2) + 530), pivot=(0.5, 1)), None, rows)])]),
                   coin_counter("Coins", rt((0.5, 1), pos=(0, -330), size=(320, 110)), "Container/Coins",
                                side=landscape((1, 1), pos=(-390, -130), size=(320, 110))),
                   obj("MyMixes", rt((0.5, 0), pos=(0, 115), size=(520, 150)),
                       [image("Art/UI/Btn_Wide_Orange", raycast=True), comp("MyMixesButton"),
                        button(bind("Container/MyMixes", "MyMixesButton", "OnMyMixesClick")),
                        comp("SafeAreaFit", bottom=True)], [
                           obj("Icon", rt((0, 0.5), pos=(80, 4), size=(110, 110)), [image("Art/UI/Btn_Mixes")]),
                           obj("Label", rt((0, 0), (1, 1), pos=(50, 6), size=(-110, 0)), [text("My mixes", 54)])]),
                   obj("Top", rt((0, 1), (1, 1), pos=(0, 0), size=(0, 260), pivot=(0.5, 1)),
                       [comp("SafeAreaFit", top=True, left=True, right=True)], [
                       round_button("Back", "Art/UI/Btn_Back", (110, -130), [bind("", "ListLevel", "OnClickBackToMainMenu")],
                                    amin=(0, 1)),
                       obj("Title", rt((0.5, 1), pos=(0, -130), size=(700, 140)), [image("Art/Screens/Ribbon", preserveAspect=True)],
                           [obj("Label", rt((0.5, 0.5), pos=(0, 10), size=(600, 100)), [text("PICK A BEAT", 64, "#ffffff", OL + "ff")])]),
                       round_button("Settings", "Art/UI/Btn_Settings", (-110, -130), [bind("", "ListLevel", "OnSettingButtonClick")],
                                    amin=(1, 1), extra=None),
                       settings_group,
                   ]),
               ]), combo_book_template()])


def main_menu_template():
    with_ads = has_source("services/CrossAdsEvent.h")
    # Like the list's row: nothing of its own shows until the promotion panel moves in.
    cross = obj("CrossAds", rt((0.5, 0), pos=(0, 250), size=(880, 300)),
                [comp("CrossAdsEvent", container="CrossAds/Slot", scale=0.9)] if with_ads else None,
                [obj("Slot", rt((0.5, 0.5), pos=(0, -30), size=(800, 200)), [image(color="#00000000")])])
    fields = {"_btnBonus": "Buttons/Bonus", "_btnCoinFree": "Buttons/FreeCoin"}
    if with_ads:
        fields["_crossAds"] = "CrossAds"
    return obj("MainMenu", rt(**STRETCH), [comp("MainMenu", **fields)], [
        obj("Background", rt(**STRETCH), [image("Art/Screens/Loading_Bg", raycast=True), comp("AspectCover")]),
        obj("Title", rt((0.5, 0.5), pos=(0, 520), size=(900, 200)),
            [comp("SkeletonGraphic", skeletonDataAsset="Screens/Data/Title", startingAnimation="idle",
                  startingLoop=True, pixelsPerUnit=108, raycastTarget=False)]),
        obj("Buttons", rt((0.5, 0.5), pos=(0, -60), size=(900, 700)), None, [
            obj("Play", rt((0.5, 0.5), pos=(0, 160), size=(300, 300)),
                [image("Art/UI/Btn_Play", raycast=True, preserveAspect=True), button(bind("", "MainMenu", "OnClickPlay"))]),
            round_button("Room", "Art/UI/Btn_Room", (-260, -140), [bind("", "MainMenu", "OnClickBtnRoom")], size=170),
            round_button("Bonus", "Art/UI/Btn_Gift", (0, -200), [], size=170),
            round_button("FreeCoin", "Art/UI/Btn_Coin", (260, -140), [], size=170),
        ]),
        cross,
    ])


def no_internet_template():
    return obj("NoInternetPopup", rt(**STRETCH),
               [comp("NoInternetPopup", _container=""), comp("CanvasGroup", alpha=0),
                back_closes("NoInternetPopup", "OnClose")],
               [obj("Dim", rt(**STRETCH), [image(color="#1b1430d8", raycast=True)]),
                obj("Card", rt((0.5, 0.5), pos=(0, 40), size=(880, 1000)), [image("Art/Screens/NoInternet_Card")], [
                    obj("Title", rt((0.5, 0), pos=(0, 250), size=(780, 90)),
                        [text("No internet connection", 60, "#3b2d4f", None)]),
                    obj("Body", rt((0.5, 0), pos=(0, 150), size=(740, 110)),
                        [text("The music will be right back. Check your Wi-Fi or mobile data.", 40, "#6b5f80", None, bold=False)]),
                ])], active=False)


def rate_template():
    stars = []
    for i in range(5):
        stars.append(obj(f"Star{i + 1}", rt((0.5, 0.5), pos=(-300 + i * 150, 10), size=(140, 140)),
                         [image("Art/UI/Star_Off", raycast=True, preserveAspect=True),
                          button(bind("", "RatePopup", "OnStarClicked", {"ref": f"Body/Stars/Star{i + 1}", "component": "Image"}))]))
    return obj("RatePopup", rt(**STRETCH), [comp("RatePopup", _container="Body", _btnX="Body/Close",
                                                 _starButtons=[f"Body/Stars/Star{i + 1}" for i in range(5)],
                                                 _starOn="Art/UI/Star_On", _starOff="Art/UI/Star_Off", _btnRate="Body/Rate"),
                                             back_closes("RatePopup", "OnClose")],
               [obj("Body", rt((0.5, 0.5), pos=(0, 40), size=(900, 820), scale=(0, 0, 1)),
                    [image("Art/Screens/Rate_Card", raycast=True)], [
                   obj("Title", rt((0.5, 1), pos=(0, -105), size=(760, 100)), [text("ENJOYING LOOPROOM?", 58, "#ffffff", OL + "ff")]),
                   obj("Question", rt((0.5, 1), pos=(0, -250), size=(760, 90)),
                       [text("Tap a star to rate the mix!", 44, "#3b2d4f", None, bold=False)]),
                   obj("Stars", rt((0.5, 0.5), pos=(0, 0), size=(800, 160)), None, stars),
                   obj("Rate", rt((0.5, 0), pos=(0, 130), size=(400, 130), scale=(0, 0, 1)),
                       [image("Art/UI/Btn_Rate", raycast=True, preserveAspect=True), button(bind("", "RatePopup", "OnRateButtonClick"))],
                       [obj("Label", rt(**STRETCH), [text("RATE", 60, "#ffffff", OL + "ff")])]),
                   obj("Close", rt((1, 1), pos=(-40, -30), size=(120, 120), scale=(0, 0, 1)),
                       [image("Art/UI/Btn_Close", raycast=True, preserveAspect=True), button(bind("", "RatePopup", "OnClose"))]),
               ])], active=False)


def landscape(amin=(0.5, 0.5), amax=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), scale=1):
    """Where an element goes on a screen held sideways (LandscapeLayout): the canvas is then 1080
    units tall and at least 1920 wide."""
    fields = {"anchorMin": list(amin), "anchorMax": list(amax or amin), "anchoredPosition": list(pos),
              "sizeDelta": list(size), "pivot": list(pivot)}
    if scale != 1:
        fields["scale"] = scale
    return comp("LandscapeLayout", **fields)


def coin_counter(name, transform, path, side=None):
    """The coin counter pill of a screen, under its top bar: coins fly into its icon. `path` is its path
    from the screen root. It moves down with the top bar under a notch."""
    return obj(name, transform, ([side] if side else []) + [image("Art/Screens/Coin_Counter"), comp("CoinCounter", _amount=path + "/Amount", _icon=path + "/Icon"),
                                 comp("SafeAreaFit", top=True)], [
        obj("Icon", rt((0, 0.5), pos=(50, 4), size=(96, 96)), [image("Art/UI/Coin", preserveAspect=True)]),
        obj("Amount", rt((0.5, 0.5), pos=(40, 2), size=(200, 80)), [text("0", 52, "#ffd23f", OL + "ff")]),
    ])


def coin_purchase_popup_template():
    """Asks before coins are spent: the item's picture, its price, buy or not."""
    return obj("CoinPurchasePopup", rt(**STRETCH), [comp("CoinPurchasePopup", _container="Container", _picture="Container/Card/Picture",
                                                         _price="Container/Card/Buy/Price", _name="Container/Card/Name")], [
        obj("Container", rt(**STRETCH), [back_closes("CoinPurchasePopup", "OnCancelClick")], [
            obj("Dim", rt(**STRETCH), [image(color="#1b1430c0", raycast=True)]),
            obj("Card", rt((0.5, 0.5), pos=(0, 40), size=(800, 900)), [image("Art/Progression/Purchase_Card", raycast=True)], [
                obj("Title", rt((0.5, 1), pos=(0, -95), size=(700, 90)), [text("BUY THIS?", 64, "#ffffff", OL + "ff")]),
                # What is for sale, between the title and its picture.
                obj("Name", rt((0.5, 1), pos=(0, -200), size=(700, 80)), [text("", 52, OL, None)]),
                # The item fills the card between the title and the buttons.
                obj("Picture", rt((0.5, 1), pos=(0, -420), size=(340, 340)), [image(preserveAspect=True)]),
                obj("Buy", rt((0.5, 0), pos=(150, 150), size=(320, 130)),
                    [image("Art/UI/Btn_Wide_Orange", raycast=True), button(bind("", "CoinPurchasePopup", "OnConfirmClick"))], [
                        obj("Coin", rt((0, 0.5), pos=(60, 4), size=(80, 80)), [image("Art/UI/Coin", preserveAspect=True)]),
                        obj("Price", rt((0.5, 0.5), pos=(30, 4), size=(200, 90)), [text("0", 60, "#ffffff", OL + "ff")])]),
                obj("Cancel", rt((0.5, 0), pos=(-180, 150), size=(260, 130)),
                    [image("Art/UI/Btn_Wide_Blue", raycast=True), button(bind("", "CoinPurchasePopup", "OnCancelClick"))], [
                        obj("Label", rt(**STRETCH), [text("NO", 56, "#ffffff", OL + "ff")])]),
            ]),
        ], active=False),
    ])
def quit_template():
    """Asked by the back key on the room screen."""
    def choice(name, sprite, x, label, method):
        return obj(name, rt((0.5, 0), pos=(x, 150), size=(340, 140)),
                   [image(sprite, raycast=True), button(bind("", "QuitPopup", method))],
                   [obj("Label", rt(**STRETCH), [text(label, 56, "#ffffff", OL + "ff")])])
    return obj("QuitPopup", rt(**STRETCH), [comp("QuitPopup", _container=""), comp("CanvasGroup", alpha=0),
                                     back_closes("QuitPopup", "OnClose")], [
        obj("Dim", rt(**STRETCH), [image(color="#1b1430d8", raycast=True)]),
        obj("Card", rt((0.5, 0.5), pos=(0, 40), size=(880, 620)), [image("Art/Screens/Rate_Card", raycast=True)], [
            obj("Title", rt((0.5, 1), pos=(0, -110), size=(780, 100)), [text("LEAVE LOOPROOM?", 58, "#ffffff", OL + "ff")]),
            obj("Body", rt((0.5, 0.5), pos=(0, 40), size=(740, 110)),
                [text("Your rooms and beats stay just as they are.", 40, "#3b2d4f", None, bold=False)]),
            choice("Stay", "Art/UI/Btn_Wide_Blue", -190, "STAY", "OnClose"),
            choice("Quit", "Art/UI/Btn_Wide_Orange", 190, "QUIT", "OnQuitClick"),
        ])], active=False)


def fly_view_template():
    return obj("FlyView", rt(**STRETCH), [comp("FlyViewManager", coinFlyObj="Coin", storeSth="Counter/Amount",
                                               targetTrans="Counter/Icon", flyObjParent="Flying", storeObjParent="Counter")], [
        obj("Counter", rt((0.5, 1), pos=(0, -330), size=(320, 110)), [image("Art/Screens/Coin_Counter")], [
            obj("Icon", rt((0, 0.5), pos=(50, 4), size=(96, 96)), [image("Art/UI/Coin", preserveAspect=True)]),
            obj("Amount", rt((0.5, 0.5), pos=(40, 2), size=(200, 80)), [text("0", 52, "#ffd23f", OL + "ff")]),
        ], active=False),
        obj("Flying", rt(**STRETCH)),
        obj("Coin", rt((0.5, 0.5), size=(80, 80)), [image("Art/UI/Coin", preserveAspect=True), comp("ObjFly")], active=False),
    ])


def mixes_template():
    """My mixes (a page of saved mixes, the chosen mix's actions, export progress, delete confirmation),
    the banner over a replay and the card a video export opens with."""
    def wide(name, label, pos, width, method, sprite="Art/UI/Btn_Wide_Blue", side=None):
        return obj(name, rt((0.5, 1), pos=pos, size=(width, 130)),
                   ([landscape((0.5, 1), pos=side, size=(width, 130))] if side else []) +
                   [image(sprite, raycast=True), button(bind("", "MyMixes", method))],
                   [obj("Label", rt(**STRETCH), [text(label, 44)])])

    # Sideways the page's six rows stand in two columns of three, the chosen mix's actions in two
    # rows along the bottom.
    def row(i):
        col, r = divmod(i - 1, 3)
        return obj(f"Row{i}", rt((0.5, 1), pos=(0, -150 * (i - 1)), size=(1000, 140)),
                   [landscape((0.5, 1), pos=((col - 0.5) * 930, -150 * r), size=(900, 140)),
                    image("Art/Screens/Mix_Row", raycast=True), button(bind("", "MyMixes", f"OnRow{i}Click"))], [
            obj("Selected", rt(**STRETCH), [image("Art/Screens/Mix_Row_Selected")], active=False),
            obj("Name", rt((0, 0.5), (1, 0.5), pos=(60, 22), size=(-200, 60)), [text("", 46, OL, None, "MiddleLeft")]),
            obj("Info", rt((0, 0.5), (1, 0.5), pos=(60, -30), size=(-200, 46)),
                [text("", 34, "#6b5f80", None, "MiddleLeft", bold=False)]),
        ])

    actions = [
        obj("Typing", rt((0.5, 1), pos=(0, -70), size=(980, 110)),
            [landscape((0.5, 1), pos=(0, -45), size=(980, 100)), image("Art/Screens/Loading_BarFrame"), back_closes("MyMixes", "OnCancelRenameClick")], active=False),
        obj("Name", rt((0.5, 1), pos=(0, -70), size=(980, 90)), [landscape((0.5, 1), pos=(0, -45), size=(1600, 80)), text("", 54)]),
        wide("Play", "Play", (-340, -190), 300, "OnPlayClick", "Art/UI/Btn_Wide_Orange", side=(-765, -145)),
        wide("Rename", "Rename", (0, -190), 300, "OnRenameClick", side=(-435, -145)),
        wide("Delete", "Delete", (340, -190), 300, "OnDeleteClick", side=(-105, -145)),
        wide("Wav", "WAV", (-375, -340), 230, "OnExportWavClick", side=(195, -145)),
        wide("Ogg", "OGG", (-125, -340), 230, "OnExportOggClick", side=(449, -145)),
        wide("Mp3", "MP3", (125, -340), 230, "OnExportMp3Click", side=(703, -145)),
        wide("M4a", "M4A", (375, -340), 230, "OnExportM4aClick", side=(-635, -295)),
        wide("Mp4", "Video", (-375, -490), 230, "OnExportMp4Click", side=(-381, -295)),
        wide("Square", "Square", (-125, -490), 230, "OnExportSquareClick", side=(-127, -295)),
        wide("Link", "Copy link", (125, -490), 230, "OnCopyLinkClick", side=(127, -295)),
        wide("Share", "Share", (375, -490), 230, "OnShareClick", "Art/UI/Btn_Wide_Orange", side=(381, -295)),
        obj("Progress", rt(**STRETCH), [image(color="#2d2240f4", raycast=True)], [
            obj("Label", rt((0.5, 1), pos=(0, -150), size=(980, 90)), [text("Exporting...", 54)]),
            obj("Bar", rt((0.5, 1), pos=(0, -280), size=(800, 100)), [image("Art/Screens/Loading_BarFrame")], [
                obj("Fill", rt((0.5, 0.5), pos=(0, 4), size=(764, 64)),
                    [image("Art/Screens/Loading_BarFill", type="Filled", fillMethod="Horizontal", fillOrigin=0, fillAmount=0)])]),
            wide("Cancel", "Cancel", (0, -450), 460, "OnCancelExportClick", "Art/UI/Btn_Wide_Orange"),
        ], active=False),
    ]
    confirm = obj("Confirm", rt(**STRETCH), [image(color="#1b1430d8", raycast=True), back_closes("MyMixes", "OnCancelDeleteClick")], [
        obj("Card", rt((0.5, 0.5), size=(880, 640)), [image("Art/Screens/NoInternet_Card")], [
            obj("Text", rt((0.5, 1), pos=(0, -200), size=(780, 200)), [text("Delete?", 54, OL, None)]),
            wide("Yes", "Delete", (-200, -470), 340, "OnConfirmDeleteClick", "Art/UI/Btn_Wide_Orange"),
            wide("No", "Keep", (200, -470), 340, "OnCancelDeleteClick"),
        ]),
    ], active=False)
    my_mixes = obj("MyMixes", rt(**STRETCH), [image("Art/Screens/List_Bg", raycast=True), back_closes("MyMixes", "OnBackClick")], [
        obj("Top", rt((0, 1), (1, 1), size=(0, 260), pivot=(0.5, 1)), None, [
            obj("Back", rt((0, 1), pos=(110, -130), size=(150, 150)),
                [image("Art/UI/Btn_Back", raycast=True), button(bind("", "MyMixes", "OnBackClick"))]),
            obj("Title", rt((0.5, 1), pos=(0, -130), size=(700, 140)),
                [landscape((0.5, 1), pos=(-300, -130), size=(700, 140)), image("Art/Screens/Ribbon")],
                [obj("Text", rt((0, 0), (1, 1), pos=(0, 8), size=(0, 0)), [text("My mixes", 64, OL, None)])]),
        ]),
        obj("List", rt((0.5, 1), pos=(0, -290), size=(1000, 900), pivot=(0.5, 1)),
            [landscape((0.5, 1), pos=(0, -310), size=(1860, 450), pivot=(0.5, 1))], [row(i) for i in range(1, 7)]),
        obj("Empty", rt((0.5, 0.5), pos=(0, 200), size=(900, 300)),
            [text("No mixes yet.\nPress the red record button while you play.", 48)], active=False),
        obj("Pager", rt((0.5, 1), pos=(0, -1210), size=(700, 130)), [landscape((0.5, 1), pos=(560, -130), size=(700, 130))], [
            obj("Previous", rt((0.5, 0.5), pos=(-250, 0), size=(130, 130)),
                [image("Art/UI/Btn_Back", raycast=True), button(bind("", "MyMixes", "OnPreviousPageClick"))]),
            obj("Page", rt((0.5, 0.5), size=(300, 100)), [text("1 / 1", 48)]),
            obj("Next", rt((0.5, 0.5), pos=(250, 0), size=(130, 130)),
                [image("Art/UI/Icon_play", raycast=True), button(bind("", "MyMixes", "OnNextPageClick"))]),
        ], active=False),
        obj("Actions", rt((0, 0), (1, 0), size=(0, 640), pivot=(0.5, 0)),
            [landscape((0, 0), (1, 0), size=(0, 380), pivot=(0.5, 0)), image(color="#3b2d4fd8", raycast=True)],
            actions, active=False),
        confirm,
    ], active=False)
    replay = obj("Replay", rt(**STRETCH), [image(color="#00000000", raycast=True), back_closes("MixPlayer", "OnStopReplayClick")], [
        # Over the level's top bar, whose buttons wait while a mix replays: no dancer stands there.
        obj("Banner", rt((0, 1), (1, 1), pos=(0, 0), size=(0, 200), pivot=(0.5, 1)),
            [image(color="#3b2d4fe0"), comp("SafeAreaFit", top=True, left=True, right=True)], [
            obj("Dot", rt((0, 0.5), pos=(70, 0), size=(56, 56)), [image("Art/UI/Icon_play")]),
            obj("Name", rt((0, 0), (1, 1), pos=(-140, 0), size=(-500, 0)), [text("", 50, "#ffffff", None, "MiddleLeft")]),
            # Hands the stage over to the player (MixPlayer::OnRemixClick).
            obj("Remix", rt((1, 0.5), pos=(-270, 0), size=(220, 110)),
                [image("Art/UI/Btn_Wide_Orange", raycast=True), button(bind("", "MixPlayer", "OnRemixClick"))],
                [obj("Label", rt(**STRETCH), [text("Remix", 44)])]),
            obj("Stop", rt((1, 0.5), pos=(-80, 0), size=(130, 130)),
                [image("Art/UI/Btn_Close", raycast=True), button(bind("", "MixPlayer", "OnStopReplayClick"))]),
        ]),
    ], active=False)
    card = obj("Card", rt(**STRETCH), [image("Art/Screens/Loading_Bg", raycast=True), comp("AspectCover")], [
        obj("Title", rt((0.5, 0.5), pos=(0, 330), size=(900, 200)),
            [comp("SkeletonGraphic", skeletonDataAsset="Screens/Data/Title", startingAnimation="idle",
                  startingLoop=True, pixelsPerUnit=108, raycastTarget=False)]),
        obj("Name", rt((0.5, 0.5), pos=(0, 100), size=(960, 110)), [text("", 72)]),
        obj("Tagline", rt((0.5, 0.5), pos=(0, -20), size=(960, 80)), [text("a mix made in Looproom", 46)]),
    ], active=False)
    message = obj("Message", rt((0.5, 0), pos=(0, 260), size=(1000, 220)), [image("Art/Screens/Message_Card")], [
        obj("Text", rt(**dict(STRETCH, size=(-80, -40))), [text("", 40, OL, None)]),
    ], active=False)
    return obj("Mixes", rt(**STRETCH),
               [comp("MixPlayer", _replay="Replay", _bannerText="Replay/Banner/Name", _stopButton="Replay/Banner/Stop",
                     _remixButton="Replay/Banner/Remix", _card="Card", _cardName="Card/Name",
                     _cardTagline="Card/Tagline", _message="Message", _messageText="Message/Text"),
                comp("MyMixes")],
               [my_mixes, replay, card, message])


def sync_template():
    """The settings' tap-along sync (SyncCalibration): a click, a big Tap button, the result."""
    def wide(name, label, pos, size, method, sprite="Art/UI/Btn_Wide_Blue", kind="BaseButton"):
        return obj(name, rt((0.5, 0.5), pos=pos, size=size),
                   [image(sprite, raycast=True), comp(kind, onClick=[bind("", "SyncCalibration", method)])],
                   [obj("Label", rt(**STRETCH), [text(label, 44)])])
    panel = obj("Panel", rt(**STRETCH), [image(color="#1d1530cc", raycast=True), back_closes("SyncCalibration", "OnDoneClick")], [
        obj("Card", rt((0.5, 0.5), size=(900, 1000)), [image("Art/Screens/Message_Card", raycast=True)], [
            obj("Title", rt((0.5, 0.5), pos=(0, 380), size=(780, 110)), [text("Sync", 64, OL, None)]),
            obj("Hint", rt((0.5, 0.5), pos=(0, 260), size=(780, 120)),
                [text("Tap with each click you hear, as on the beat", 40, OL, None)]),
            obj("Status", rt((0.5, 0.5), pos=(0, 130), size=(780, 110)), [text("Tap along to the click", 44, OL, None)]),
            # On the press, as a finger meets the beat.
            wide("Tap", "Tap", (0, -80), (500, 240), "OnTapClick", "Art/UI/Btn_Wide_Orange", "InstantButton"),
            wide("Reset", "Reset", (-200, -360), (340, 130), "OnResetClick"),
            wide("Done", "Done", (200, -360), (340, 130), "OnDoneClick"),
        ]),
    ], active=False)
    return obj("Sync", rt(**STRETCH), [comp("SyncCalibration", _panel="Panel", _status="Panel/Card/Status")], [panel])


def title_asset():
    return {"type": "SkeletonDataAsset", "fields": {"skeletonJson": "Skeletons/Title", "skin": "default", "scale": 1}}


# ---- the scene ---------------------------------------------------------------------------------

def nested(template, name, active=None, placeholder_components=None):
    """A nested screen when its template exists, else a named empty stand-in."""
    if exists(template):
        o = {"template": template, "name": name}
        if active is not None:
            o["overrides"] = {"": {"active": active}}
        return o
    return obj(name, rt(**STRETCH), placeholder_components, active=False if active is False else True)


def main_scene():
    music = "Audio/Select/select_1"
    managers_children = [
        obj("Pool", None, [comp("ObjectPoolManager")], rect=False),
        # Mixer groups: 1 music (with the levels' beats), 2 effects; the settings set their volumes.
        obj("Music", None, [comp("AudioSource", loop=True, volume=1, playOnAwake=False, group=1)], rect=False),
        obj("Effects", None, [comp("AudioSource", loop=False, volume=1, playOnAwake=False, group=2)], rect=False),
        obj("PageTurn", None, [comp("AudioSource", clip="Audio/Sfx/page_turn", loop=False, volume=1, playOnAwake=False, group=2)], rect=False),
    ]
    # The service layer after the game's managers, so its creation steps follow theirs.
    services = ({"template": "Services/Services", "name": "Services"} if exists("Services/Services") else
                obj("Services (placeholder: ads, analytics, cross promotion)", None, None, rect=False))

    ui_fields = {
        "GamePlay": "Canvas/GamePlay", "MainMenu": "Canvas/MainMenu", "SelectLevel": "Canvas/ListLevel",
        "NoInternetPopup": "Canvas/NoInternetPopup", "LoadingPopup": "Canvas/Loading",
        "FlyViewManager": "Canvas/FlyView", "_panelPopup": "Canvas/PanelPopup", "_fadeScreen": "Canvas/FadeScreen",
        "LevelUnmuteSprite": "Art/UI/Slot_Unmute", "LevelMuteSprite": "Art/UI/Slot_Mute",
        "LevelPlayAloneSprite": "Art/UI/Slot_Alone", "LevelPlayTogethorSprite": "Art/UI/Slot_Together",
    }
    if exists("Screens/RoomPopup"):
        ui_fields["RoomPopup"] = "RoomPopup"
    if exists("Screens/RoomShopPopup"):
        ui_fields["RoomShopPopup"] = "Canvas/RoomShopPopup"
    managers = obj("Managers", None, [
        comp("GameController", _parent="Canvas/LevelRoot", UICamera="Main Camera", _canvasScaler="Canvas",
             PoolManager="Managers/Pool"),
        comp("UIController", **ui_fields),
        comp("SoundManager", listMusicSelectLevel=["Audio/Select/select_1", "Audio/Select/select_2"],
             listMusicRoom=["Audio/Room/room_1", "Audio/Room/room_2"], audioSource="Managers/Effects",
             backgroundSound="Managers/Music", nextPageLevelAudioSource="Managers/PageTurn",
             mainButton="Audio/Sfx/button_click", settingButton="Audio/Sfx/setting_click", haveSound=True),
        comp("RateController", ratePopup="Canvas/RatePopup"),
        comp("BackKey", _quitPopup="Canvas/QuitPopup"),
        # The player's language, volumes and motion, before any screen shows.
        comp("AccessSetup"),
    ], managers_children, rect=False)
    del music

    canvas_children = [
        obj("LevelRoot", rt(**STRETCH)),
        nested("Screens/GamePlay", "GamePlay", active=False),
        {"template": "Screens/ListLevel", "name": "ListLevel",
         "overrides": {"Container": {"active": False}}},
        nested("Screens/RoomShopPopup", "RoomShopPopup", active=False),
        {"template": "Screens/MainMenu", "name": "MainMenu"},
        obj("PanelPopup", rt(**STRETCH), [image(color="#14102400", raycast=True)], active=False),
        {"template": "Screens/RatePopup", "name": "RatePopup"},
        {"template": "Screens/NoInternetPopup", "name": "NoInternetPopup"},
        {"template": "Screens/CoinPurchasePopup", "name": "CoinPurchasePopup"},
        {"template": "Screens/QuitPopup", "name": "QuitPopup"},
        # Pointer pixels become world points through the camera the canvas is seen by.
        {"template": "Screens/FlyView", "name": "FlyView",
         "overrides": {"": {"FlyViewManager": {"TargetCamera": "Main Camera"}}}},
        {"template": "Screens/Mixes", "name": "Mixes"},
        {"template": "Screens/Settings", "name": "Settings"},
        {"template": "Screens/Sync", "name": "Sync"},
        {"template": "Screens/Loading", "name": "Loading"},
        obj("FadeScreen", rt(**STRETCH), [image(color="#1b143000", raycast=True)], active=False),
    ]
    return obj("Main", None, None, [
        # Fitted to screens taller than 1:2 (and again when the window is resized).
        obj("Main Camera", {"localPosition": [0, 0, -10]},
            [comp("Camera", orthographicSize=9.6, isMain=True, backgroundColor="#1b1430"),
             comp("CameraViewportHandle", mainCamera="Main Camera")], rect=False),
        managers,
        services,
        # The room is a world scene under its own canvas (drawn beneath the main canvas), so it sits
        # at the root: inside the main canvas it would take the canvas scale.
        nested("Screens/RoomPopup", "RoomPopup", active=False),
        obj("Canvas", rt(**STRETCH), [comp("Canvas", sortingOrder=0), comp("CanvasScaler", referenceResolution=[1080, 1920],
                                                                            matchWidthOrHeight=0),
                                       comp("AspectMatch", turns=True)], canvas_children),
    ], rect=False)


def templates():
    def put_json(rel, data):
        put(rel, json.dumps(data, indent=1) + "\n")
    put_json("Screens/Data/Title.json", title_asset())
    put_json("Screens/Loading.json", loading_template())
    put_json("Screens/ListLevel.json", list_level_template())
    put_json("Screens/MainMenu.json", main_menu_template())
    put_json("Screens/NoInternetPopup.json", no_internet_template())
    put_json("Screens/RatePopup.json", rate_template())
    put_json("Screens/FlyView.json", fly_view_template())
    put_json("Screens/CoinPurchasePopup.json", coin_purchase_popup_template())
    put_json("Screens/Mixes.json", mixes_template())
    put_json("Screens/Sync.json", sync_template())
    put_json("Screens/QuitPopup.json", quit_template())
    put_json("Scenes/Main.json", main_scene())


def main():
    loading_art()
    list_art()
    settings_panel_art()
    popup_art()
    small_ui_art()
    templates()
    write_all()
    print(f"{len(_out)} files")


if __name__ == "__main__":
    main()
