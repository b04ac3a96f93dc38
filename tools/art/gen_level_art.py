"""Art of the mixing levels and the gameplay screen, written as SVG under resources/:

  Art/Level/   per level: stage background (1080 x 1920), slot spot, tray panel; shared slot
               glow (the "audible" effect) and occupied marker
  Art/Cards/   card frames per family (not placed / placed), lock and video markers, and the
               beat portraits (Portraits/L<level>_B<nn>.svg and ..._Placed.svg)
  Art/UI/      round button faces and icons of the gameplay screen and the slots, the loop ring,
               the record button and its ring

Portraits are the beat's dancer in its setup pose, posed by the engine's own skeleton runtime
through tools/art/skeleton_preview.cpp (built on the fly), so they always match the skins.

  python3 tools/art/gen_level_art.py
"""
import json
import math
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from rigkit import ROOT, RES, OUTLINE, svg, shade  # noqa: E402
import rigkit  # noqa: E402

OL = OUTLINE
FAMILIES = ["drums", "bass", "melody", "voice"]
# main, dark, light, accent
FAMILY = {
    "drums": ("#ff6a4d", "#c7402b", "#ffe1d6", "#ffb627"),
    "bass": ("#8b5cf6", "#5b34b8", "#ebe2ff", "#c9b3ff"),
    "melody": ("#22c7a9", "#0f8c78", "#d4f7ee", "#9ff0c9"),
    # Yellow, not pink: pink voice cards came within 2 (CIEDE2000) of the teal melody ones under
    # deuteranopia and 5.5 of the red drums under tritanopia (tools/access/colour_vision.py).
    "voice": ("#ffdb4d", "#c99a12", "#fff4cc", "#ff5da8"),
}
CARD_W, CARD_H = 230, 280
# The picture leaves a band below it for the beat's name in two lines of at least 30 px (on the
# tray's scale) at every screen shape.
PIC_W, PIC_H = 206, 110
NAME_TOP = 12 + PIC_H + 8  # where the name band starts, from the card's top

_out = {}


def put(rel, text):
    _out[rel] = text


def write_all():
    keep = rigkit.write_files(_out)
    # Only our own generated folders are swept of stale files; Art/UI is shared with other screens.
    for prefix in ("Art/Cards", "Art/Level"):
        for dirpath, _, names in os.walk(os.path.join(rigkit.OUT, prefix)):
            for n in names:
                p = os.path.normpath(os.path.join(dirpath, n))
                if n.endswith(".svg") and p not in keep:
                    os.remove(p)


def mix(a, b, t):
    pa = [int(a.lstrip("#")[i:i + 2], 16) for i in (0, 2, 4)]
    pb = [int(b.lstrip("#")[i:i + 2], 16) for i in (0, 2, 4)]
    return "#" + "".join(f"{round(x + (y - x) * t):02x}" for x, y in zip(pa, pb))


def grey(c, t=0.7):
    """Desaturates towards a soft lilac grey."""
    return mix(c, "#b7b2c6", t)


def lingrad(gid, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a != 1 else "") + "/>"
                for o, c, a in [(st[0], st[1], st[2] if len(st) > 2 else 1) for st in stops])
    return f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{s}</linearGradient>'


def radgrad(gid, stops, cx=0.5, cy=0.5, r=0.5):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a != 1 else "") + "/>"
                for o, c, a in [(st[0], st[1], st[2] if len(st) > 2 else 1) for st in stops])
    return f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}">{s}</radialGradient>'


BLUR = '<filter id="blur{n}" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="{n}"/></filter>'


# ---- icons (drawn in a 100 x 100 box, white on a coloured face) ---------------------------------

def icon(name, c="#ffffff"):
    sw = f'stroke="{c}" stroke-linecap="round" stroke-linejoin="round"'
    if name == "back":
        return f'<path d="M58 26 L34 50 L58 74" fill="none" {sw} stroke-width="14"/>'
    if name == "home":
        return (f'<path d="M22 50 L50 24 L78 50" fill="none" {sw} stroke-width="11"/>'
                f'<path d="M31 47 L31 76 L69 76 L69 47" fill="{c}" {sw} stroke-width="6"/>'
                f'<rect x="44" y="56" width="13" height="20" rx="3" fill="{OL}" opacity="0.55"/>')
    if name == "broom":
        return (f'<g transform="translate(46 50) scale(0.8) rotate(38) translate(-50 -52)">'
                f'<path d="M50 4 L50 50" {sw} stroke-width="8"/>'
                f'<rect x="37" y="46" width="26" height="10" rx="3" fill="{c}" {sw} stroke-width="4"/>'
                f'<path d="M36 56 L64 56 L78 94 Q50 100 22 94Z" fill="{c}" {sw} stroke-width="5"/>'
                f'<path d="M43 62 L36 90 M50 62 L50 93 M57 62 L64 90" stroke="{OL}" stroke-opacity="0.5" stroke-width="3.5" stroke-linecap="round"/></g>'
                f'<path d="M76 64 l3 -8 l3 8 l8 3 l-8 3 l-3 8 l-3 -8 l-8 -3Z" fill="{c}"/>'
                f'<circle cx="66" cy="86" r="4" fill="{c}"/>')
    if name == "play":
        return f'<path d="M38 26 L74 50 L38 74Z" fill="{c}" {sw} stroke-width="8"/>'
    if name == "close":
        return f'<path d="M32 32 L68 68 M68 32 L32 68" fill="none" {sw} stroke-width="13"/>'
    if name == "speaker":
        return (f'<path d="M20 40 L34 40 L52 24 L52 76 L34 60 L20 60Z" fill="{c}" {sw} stroke-width="6"/>'
                f'<path d="M64 38 Q72 50 64 62 M73 29 Q88 50 73 71" fill="none" {sw} stroke-width="7"/>')
    if name == "speaker-off":
        return (f'<path d="M20 40 L34 40 L52 24 L52 76 L34 60 L20 60Z" fill="{c}" {sw} stroke-width="6"/>'
                f'<path d="M64 38 L84 62 M84 38 L64 62" fill="none" {sw} stroke-width="8"/>')
    if name == "headphones":
        return (f'<path d="M24 60 L24 50 Q24 22 50 22 Q76 22 76 50 L76 60" fill="none" {sw} stroke-width="8"/>'
                f'<rect x="16" y="52" width="18" height="28" rx="8" fill="{c}" {sw} stroke-width="4"/>'
                f'<rect x="66" y="52" width="18" height="28" rx="8" fill="{c}" {sw} stroke-width="4"/>')
    if name == "metronome":
        return (f'<path d="M36 80 L44 22 L56 22 L64 80Z" fill="{c}" {sw} stroke-width="6"/>'
                f'<path d="M50 68 L66 32" stroke="{OL}" stroke-width="6" stroke-linecap="round"/>'
                f'<circle cx="61" cy="44" r="6" fill="{OL}"/>'
                f'<rect x="30" y="76" width="40" height="8" rx="4" fill="{c}" {sw} stroke-width="4"/>')
    if name == "lock":
        return (f'<path d="M34 46 L34 36 Q34 20 50 20 Q66 20 66 36 L66 46" fill="none" {sw} stroke-width="9"/>'
                f'<rect x="24" y="44" width="52" height="40" rx="10" fill="{c}" {sw} stroke-width="4"/>'
                f'<circle cx="50" cy="60" r="6" fill="{OL}"/><rect x="47" y="62" width="6" height="12" rx="3" fill="{OL}"/>')
    if name == "check":
        return f'<path d="M26 52 L43 68 L75 34" fill="none" {sw} stroke-width="13"/>'
    if name == "settings":
        teeth = "".join(f'<rect x="44" y="14" width="12" height="16" rx="3" fill="{c}" transform="rotate({a} 50 50)"/>' for a in range(0, 360, 45))
        return teeth + f'<circle cx="50" cy="50" r="24" fill="{c}"/><circle cx="50" cy="50" r="9" fill="{OL}" opacity="0.6"/>'
    if name == "shop":
        return (f'<path d="M26 40 L74 40 L70 78 L30 78Z" fill="{c}" {sw} stroke-width="5"/>'
                f'<path d="M38 40 L38 34 Q38 22 50 22 Q62 22 62 34 L62 40" fill="none" {sw} stroke-width="7"/>')
    if name == "star":
        pts = " ".join(f"{50 + (30 if i % 2 == 0 else 13) * math.sin(math.radians(i * 36)):.1f},"
                       f"{52 - (30 if i % 2 == 0 else 13) * math.cos(math.radians(i * 36)):.1f}" for i in range(10))
        return f'<polygon points="{pts}" fill="{c}" {sw} stroke-width="5"/>'
    if name == "video":
        return (f'<rect x="16" y="30" width="50" height="40" rx="9" fill="{c}"/>'
                f'<path d="M66 44 L84 32 L84 68 L66 56Z" fill="{c}" {sw} stroke-width="4"/>'
                f'<path d="M34 40 L50 50 L34 60Z" fill="{OL}" opacity="0.7"/>')
    raise ValueError(name)


def button_face(colour, ico, size=140, icon_colour="#ffffff", ring="#ffffff"):
    """A round, bold button: outline, lip shadow, face, gloss and a white icon."""
    s = size
    c = s / 2
    r = s / 2 - 5
    k = (s - 20) / 100  # icon scale
    gid = "f" + colour.lstrip("#")
    body = (f'<defs>{lingrad(gid, [(0, shade(colour, 0.18)), (1, shade(colour, -0.08))])}</defs>'
            f'<circle cx="{c}" cy="{c + 3}" r="{r}" fill="{OL}"/>'
            f'<circle cx="{c}" cy="{c + 3}" r="{r - 5}" fill="{shade(colour, -0.32)}"/>'
            f'<circle cx="{c}" cy="{c - 2}" r="{r - 5}" fill="url(#{gid})"/>'
            f'<circle cx="{c}" cy="{c - 2}" r="{r - 9}" fill="none" stroke="{ring}" stroke-opacity="0.35" stroke-width="3"/>'
            f'<path d="M{c - r * 0.55:.1f} {c - r * 0.55:.1f} A{r * 0.72:.1f} {r * 0.72:.1f} 0 0 1 {c + r * 0.35:.1f} {c - r * 0.72:.1f}" '
            f'fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="{s * 0.05:.1f}" stroke-linecap="round"/>'
            f'<g transform="translate({10 + 0:.1f},{8:.1f}) scale({k:.4f})">'
            f'<g transform="translate(0,3)" opacity="0.3">{icon(ico, OL)}</g>{icon(ico, icon_colour)}</g>')
    return svg(s, s, body)


def record_face(mark, s=140):
    """The round button look in fixed reds (no icon shadow group), with `mark` drawn on top."""
    c = s / 2
    r = s / 2 - 5
    return svg(s, s,
               f'<defs>{lingrad("rec", [(0, "#ff7a7a"), (1, "#e8414f")])}</defs>'
               f'<circle cx="{c}" cy="{c + 3}" r="{r}" fill="{OL}"/>'
               f'<circle cx="{c}" cy="{c + 3}" r="{r - 5}" fill="#a8323c"/>'
               f'<circle cx="{c}" cy="{c - 2}" r="{r - 5}" fill="url(#rec)"/>'
               f'<circle cx="{c}" cy="{c - 2}" r="{r - 9}" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="3"/>'
               f'<path d="M{c - r * 0.55:.1f} {c - r * 0.55:.1f} A{r * 0.72:.1f} {r * 0.72:.1f} 0 0 1 {c + r * 0.35:.1f} {c - r * 0.72:.1f}" '
               f'fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="{s * 0.05:.1f}" stroke-linecap="round"/>'
               + mark)


def ui_art():
    faces = {
        # gameplay screen
        "Btn_Back": ("#4dabf7", "back"),
        "Btn_Room": ("#ffb627", "home"),
        "Btn_Clear": ("#ff6a8a", "broom"),
        # shared faces other screens may use
        "Btn_Play": ("#4dd67a", "play"),
        "Btn_Close": ("#ff5d5d", "close"),
        "Btn_Settings": ("#7b5cff", "settings"),
        "Btn_Shop": ("#22c7a9", "shop"),
        "Btn_Video": ("#ff5da8", "video"),
    }
    for name, (col, ico) in faces.items():
        put(f"Art/UI/{name}.svg", button_face(col, ico))
    # Slot buttons: the four sprites the screen hub swaps onto a slot's mute and solo buttons.
    put("Art/UI/Slot_Unmute.svg", button_face("#22c7a9", "speaker", 96))
    put("Art/UI/Slot_Mute.svg", button_face("#8f8aa3", "speaker-off", 96))
    put("Art/UI/Slot_Together.svg", button_face("#4dabf7", "headphones", 96))
    put("Art/UI/Slot_Alone.svg", button_face("#ffd23f", "headphones", 96, icon_colour="#ffffff", ring=OL))
    # Icons alone (100 x 100, white with a soft outline) for texts and badges.
    for ico in ("back", "home", "broom", "play", "close", "speaker", "speaker-off", "headphones",
                "metronome", "lock", "check", "settings", "shop", "star", "video"):
        put(f"Art/UI/Icon_{ico.replace('-', '_')}.svg",
            svg(100, 100, f'<g stroke="{OL}" stroke-width="0">{icon(ico, OL)}</g>'
                          f'<g transform="translate(0,-3)">{icon(ico)}</g>'))
    # Record button: red face with a dot, a square while recording; the ring around it while it records.
    put("Art/UI/Btn_Record.svg", record_face(
        f'<circle cx="70" cy="72" r="25" fill="{OL}" opacity="0.3"/><circle cx="70" cy="68" r="25" fill="#ffffff"/>'
        f'<circle cx="70" cy="68" r="13" fill="#ff4d5e"/>'))
    put("Art/UI/Btn_Record_Stop.svg", record_face(
        f'<rect x="48" y="50" width="44" height="44" rx="10" fill="{OL}" opacity="0.3"/>'
        f'<rect x="48" y="46" width="44" height="44" rx="10" fill="#ffffff"/>'))
    put("Art/UI/Rec_Ring.svg", svg(220, 220,
        f'<defs>{lingrad("rr", [(0, "#ff8f8f"), (0.5, "#ff3d55"), (1, "#d81b4a")], x2=1, y2=1)}</defs>'
        f'<circle cx="110" cy="110" r="98" fill="none" stroke="url(#rr)" stroke-width="14"/>'
        f'<circle cx="110" cy="110" r="106" fill="none" stroke="#ffffff" stroke-opacity="0.6" stroke-width="3"/>'
        f'<circle cx="110" cy="12" r="9" fill="#ffffff"/>'))
    # Loop indicator: a faint track, the radial fill ring and the centre disc with a metronome.
    S = 220
    put("Art/UI/Loop_Track.svg", svg(S, S,
        f'<circle cx="110" cy="110" r="98" fill="none" stroke="{OL}" stroke-width="26"/>'
        f'<circle cx="110" cy="110" r="98" fill="none" stroke="#ffffff" stroke-opacity="0.25" stroke-width="16"/>'))
    put("Art/UI/Loop_Ring.svg", svg(S, S,
        f'<defs>{lingrad("lr", [(0, "#ffe45c"), (0.5, "#ff8a3d"), (1, "#ff5da8")], 0, 0, 1, 1)}</defs>'
        f'<circle cx="110" cy="110" r="98" fill="none" stroke="url(#lr)" stroke-width="16"/>'
        f'<circle cx="110" cy="110" r="104" fill="none" stroke="#ffffff" stroke-opacity="0.5" stroke-width="3"/>'))
    put("Art/UI/Loop_Center.svg", svg(160, 160,
        f'<defs>{radgrad("lc", [(0, "#8f6bff"), (1, "#5b34b8")], 0.4, 0.35, 0.7)}</defs>'
        f'<circle cx="80" cy="83" r="74" fill="{OL}"/><circle cx="80" cy="79" r="68" fill="url(#lc)"/>'
        f'<path d="M36 52 A52 52 0 0 1 100 30" fill="none" stroke="#ffffff" stroke-opacity="0.45" stroke-width="7" stroke-linecap="round"/>'
        f'<g transform="translate(30,29)">{icon("metronome", OL)}</g><g transform="translate(30,26)">{icon("metronome")}</g>'))


# ---- cards ---------------------------------------------------------------------------------------

def family_pattern(fam, colour, w, h, opacity=0.22):
    """A light watermark behind the portrait that says the family at a glance."""
    out = ""
    if fam == "drums":
        for r in (40, 70, 100, 130):
            out += f'<circle cx="{w / 2}" cy="{h * 0.62}" r="{r}" fill="none" stroke="{colour}" stroke-width="9" opacity="{opacity}"/>'
    elif fam == "bass":
        for i in range(5):
            y = 30 + i * 34
            out += (f'<path d="M-10 {y} Q{w * 0.25} {y - 18} {w * 0.5} {y} T{w + 10} {y}" fill="none" '
                    f'stroke="{colour}" stroke-width="9" stroke-linecap="round" opacity="{opacity}"/>')
    elif fam == "melody":
        for x, y, s in [(28, 40, 1.0), (172, 34, 0.8), (40, 140, 0.8), (175, 132, 1.0), (104, 20, 0.6)]:
            out += (f'<g transform="translate({x},{y}) scale({s})" opacity="{opacity + 0.08}">'
                    f'<path d="M4 12 L4 -18 L20 -22 L20 8" fill="none" stroke="{colour}" stroke-width="5"/>'
                    f'<ellipse cx="0" cy="12" rx="7" ry="5.5" fill="{colour}"/><ellipse cx="16" cy="8" rx="7" ry="5.5" fill="{colour}"/></g>')
    else:
        for x, y, r in [(30, 36, 16), (176, 48, 22), (40, 146, 12), (178, 150, 18), (112, 16, 10), (16, 96, 8)]:
            out += f'<circle cx="{x}" cy="{y}" r="{r}" fill="{colour}" opacity="{opacity + 0.05}"/>'
    return out


def frame_svg(fam, placed):
    main, dark, light, accent = FAMILY[fam]
    if placed:
        main, dark, light, accent = grey(main, 0.45), grey(dark, 0.45), grey(light, 0.4), grey(accent, 0.5)
    W, H = CARD_W, CARD_H
    gid = f"fr{fam}{int(placed)}"
    body = (f'<defs>{lingrad(gid, [(0, shade(main, 0.15)), (1, main)])}</defs>'
            f'<rect x="4" y="9" width="{W - 8}" height="{H - 12}" rx="30" fill="{OL}" opacity="0.35"/>'
            f'<rect x="4" y="4" width="{W - 8}" height="{H - 10}" rx="30" fill="url(#{gid})" stroke="{OL}" stroke-width="6"/>'
            f'<rect x="10" y="{NAME_TOP}" width="{W - 20}" height="{H - 12 - NAME_TOP}" rx="22" fill="{dark}"/>'
            f'<rect x="16" y="12" width="{W - 32}" height="8" rx="4" fill="#ffffff" opacity="0.35"/>'
            f'<rect x="{(W - PIC_W) / 2 - 3}" y="9" width="{PIC_W + 6}" height="{PIC_H + 6}" rx="24" fill="{OL}"/>'
            f'<rect x="{(W - PIC_W) / 2}" y="12" width="{PIC_W}" height="{PIC_H}" rx="21" fill="{light}"/>')
    # A light accent line over the name band.
    body += f'<rect x="40" y="{NAME_TOP + 4}" width="{W - 80}" height="5" rx="2.5" fill="{accent}" opacity="0.6"/>'
    return svg(W, H, body)


def portrait_svg(fam, figure, placed, uid):
    main, dark, light, accent = FAMILY[fam]
    W, H = PIC_W, PIC_H
    cid = "c" + uid
    gid = "g" + uid
    body = (f'<defs><clipPath id="{cid}"><rect x="0" y="0" width="{W}" height="{H}" rx="21"/></clipPath>'
            f'{radgrad(gid, [(0, "#ffffff"), (0.55, light), (1, shade(main, 0.35))], 0.5, 0.45, 0.75)}'
            + ('<filter id="dim"><feColorMatrix type="saturate" values="0.12"/></filter>' if placed else "") +
            '</defs>'
            f'<g clip-path="url(#{cid})"' + (' filter="url(#dim)"' if placed else "") + '>'
            f'<rect width="{W}" height="{H}" fill="url(#{gid})"/>'
            + family_pattern(fam, main, W, H) +
            f'<ellipse cx="{W / 2}" cy="{H + 10}" rx="{W * 0.46}" ry="40" fill="{main}" opacity="0.45"/>'
            + figure + '</g>')
    if placed:
        body += (f'<rect width="{W}" height="{H}" rx="21" fill="#ffffff" opacity="0.42"/>'
                 f'<circle cx="{W / 2}" cy="{H / 2 + 4}" r="40" fill="{OL}" opacity="0.35"/>'
                 f'<circle cx="{W / 2}" cy="{H / 2}" r="40" fill="#4dd67a" stroke="{OL}" stroke-width="5"/>'
                 f'<g transform="translate({W / 2 - 30},{H / 2 - 30}) scale(0.6)">{icon("check")}</g>')
    return svg(W, H, body)


def build_skprev():
    exe = os.path.join(tempfile.gettempdir(), "looproom_skprev")
    src = os.path.join(ROOT, "tools", "art", "skeleton_preview.cpp")
    sk = sorted(os.path.join(ROOT, "src", "platform", "skeleton", f) for f in os.listdir(os.path.join(ROOT, "src", "platform", "skeleton")) if f.endswith(".cpp"))
    # What the skeleton runtime itself uses: the background loader's workers and the log.
    sk += [os.path.join(ROOT, "src", "platform", "core", "WorkerPool.cpp"), os.path.join(ROOT, "src", "platform", "device", "Log.cpp")]
    newest = max(os.path.getmtime(p) for p in [src] + sk)
    if not os.path.exists(exe) or os.path.getmtime(exe) < newest:
        subprocess.check_call(["g++", "-std=c++20", "-O1", "-I" + os.path.join(ROOT, "src"), src] + sk + ["-o", exe, "-pthread", "-lspdlog", "-lfmt"] + subprocess.check_output(["pkg-config", "--cflags", "--libs", "sdl2"], text=True).split())
    return exe


def figure_of(exe, skin, tmp):
    """The skin's parts in setup pose, cropped to head and shoulders and scaled into the picture."""
    out = os.path.join(tmp, skin + ".svg")
    subprocess.check_call([exe, "resources/Skeletons/Dancer.json", skin, "-", out, "0"], cwd=ROOT,
                          stdout=subprocess.DEVNULL)
    text = open(out, encoding="utf-8").read()
    text = re.sub(r'<rect width="100%"[^>]*/>', "", text)
    text = re.sub(r'<line [^>]*/>', "", text)
    text = re.sub(r'<text [^>]*>.*?</text>', "", text)
    ox = float(re.search(r'<svg[^>]*width="([0-9.]+)"', text).group(1)) / 2  # one cell: the figure's centre
    inner = text[text.index(">", text.index("<svg")) + 1:text.rindex("</svg>")]
    inner = re.sub(r"(\d+\.\d{3})\d+", r"\1", inner)
    # skprev: 100 px a unit, the figure's feet at (ox, 310). Crop from 3.0 units above the ground
    # down, scaled to the picture.
    # The picture is a wide band: the whole head, a little smaller, so the face stays in it.
    k = PIC_H / 150
    w = PIC_W / k
    x0, y0 = ox - w / 2, 310 - 300
    k = PIC_W / w
    return f'<g transform="translate(0,6) scale({k:.4f}) translate({-x0},{-y0})">{inner}</g>'


def card_art():
    for fam in FAMILIES:
        put(f"Art/Cards/Frame_{fam}.svg", frame_svg(fam, False))
        put(f"Art/Cards/Frame_{fam}_Placed.svg", frame_svg(fam, True))
    # Lock: dims the picture and shows a gold padlock; the video badge sits on the top-right corner.
    put("Art/Cards/Lock.svg", svg(PIC_W, PIC_H,
        f'<rect width="{PIC_W}" height="{PIC_H}" rx="21" fill="#2b2040" opacity="0.55"/>'
        f'<circle cx="{PIC_W / 2}" cy="{PIC_H / 2 + 5}" r="46" fill="{OL}" opacity="0.5"/>'
        f'<g transform="translate({PIC_W / 2 - 46},{PIC_H / 2 - 46}) scale(0.92)">'
        f'<g transform="translate(0,4)">{icon("lock", OL)}</g>{icon("lock", "#ffd23f")}</g>'))
    put("Art/Cards/Video.svg", svg(96, 74,
        f'<rect x="4" y="8" width="88" height="62" rx="20" fill="{OL}"/>'
        f'<rect x="4" y="4" width="88" height="60" rx="20" fill="#ff5da8" stroke="{OL}" stroke-width="5"/>'
        f'<rect x="16" y="10" width="56" height="7" rx="3.5" fill="#ffffff" opacity="0.4"/>'
        f'<g transform="translate(14,0) scale(0.68)">{icon("video")}</g>'))

    levels = json.load(open(os.path.join(RES, "Music", "levels.json"), encoding="utf-8"))["levels"]
    exe = build_skprev()
    with tempfile.TemporaryDirectory() as tmp:
        for lv in levels:
            for i, beat in enumerate(lv["beats"], start=1):
                skin = f"L{lv['level']}_B{i:02d}"
                fig = figure_of(exe, skin, tmp)
                put(f"Art/Cards/Portraits/{skin}.svg", portrait_svg(beat["family"], fig, False, skin))
                put(f"Art/Cards/Portraits/{skin}_Placed.svg", portrait_svg(beat["family"], fig, True, skin + "p"))


# ---- slot pieces -----------------------------------------------------------------------------------

def slot_art():
    # The audible glow: a soft white ring tinted by the slot's Image colour.
    put("Art/Level/Slot_Glow.svg", svg(300, 360,
        f'<defs>{radgrad("sg", [(0, "#ffffff", 0), (0.55, "#ffffff", 0.0), (0.75, "#ffffff", 0.55), (0.88, "#ffffff", 0.25), (1, "#ffffff", 0)])}'
        f'{radgrad("sc", [(0, "#ffffff", 0.35), (1, "#ffffff", 0)])}</defs>'
        f'<ellipse cx="150" cy="180" rx="146" ry="176" fill="url(#sg)"/>'
        f'<ellipse cx="150" cy="200" rx="110" ry="140" fill="url(#sc)"/>'
        + "".join(f'<path d="M{150 + 128 * math.sin(math.radians(a)):.1f} {180 - 158 * math.cos(math.radians(a)):.1f} l4 -10 l4 10 l10 4 l-10 4 l-4 10 l-4 -10 l-10 -4Z" fill="#ffffff" opacity="0.9"/>'
                  for a in (-50, 40, 130, 220))))
    # Occupied: a bright ring on the floor spot under the dancer.
    # Only the front half, so it never crosses the dancer's legs.
    put("Art/Level/Slot_Occupied.svg", svg(240, 80,
        '<path d="M8 40 A112 32 0 0 0 232 40" fill="none" stroke="#ffffff" stroke-width="12" stroke-linecap="round" opacity="0.35"/>'
        '<path d="M8 40 A112 32 0 0 0 232 40" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round"/>'
        '<path d="M30 54 A96 24 0 0 0 210 54" fill="none" stroke="#ffffff" stroke-width="3" stroke-dasharray="8 12" stroke-linecap="round" opacity="0.8"/>'))


def spot_svg(top, side, rim, light):
    """A round podium seen from the front, lit from above."""
    return svg(240, 110,
               f'<defs>{radgrad("lt", [(0, light, 0.85), (1, light, 0)])}'
               f'{lingrad("sd", [(0, side), (1, shade(side, -0.35))])}</defs>'
               f'<ellipse cx="120" cy="62" rx="112" ry="36" fill="{OL}" opacity="0.35"/>'
               f'<path d="M10 46 L10 70 A110 32 0 0 0 230 70 L230 46Z" fill="url(#sd)" stroke="{OL}" stroke-width="5"/>'
               f'<ellipse cx="120" cy="46" rx="110" ry="32" fill="{top}" stroke="{OL}" stroke-width="5"/>'
               f'<ellipse cx="120" cy="46" rx="96" ry="25" fill="none" stroke="{rim}" stroke-width="5"/>'
               f'<ellipse cx="120" cy="44" rx="80" ry="20" fill="url(#lt)"/>')


# ---- stage backgrounds (1080 x 1920) --------------------------------------------------------------

W, H = 1080, 1920
FLOOR = 900  # where the back wall meets the floor


def bricks(y0, y1, base):
    out = [f'<rect x="0" y="{y0}" width="{W}" height="{y1 - y0}" fill="{shade(base, -0.35)}"/>']
    bh, bw = 56, 132
    row = 0
    for y in range(y0, y1, bh):
        off = (bw // 2) * (row % 2)
        for x in range(-off, W + bw, bw):
            t = ((x * 7 + y * 13) % 5) / 5
            c = mix(base, shade(base, -0.18 if (x + y) % 3 else 0.08), t * 0.8)
            out.append(f'<rect x="{x + 4}" y="{y + 4}" width="{bw - 8}" height="{bh - 8}" rx="9" fill="{c}"/>')
            if (x * 3 + y) % 7 == 0:
                out.append(f'<rect x="{x + 14}" y="{y + 9}" width="{bw - 40}" height="6" rx="3" fill="#ffffff" opacity="0.12"/>')
        row += 1
    return "".join(out)


def graffiti_word(x, y, word, fills, rot=-6, size=150):
    out = f'<g transform="translate({x},{y}) rotate({rot})" font-family="Quicksand, sans-serif" font-weight="bold" font-size="{size}">'
    cx = 0
    for i, ch in enumerate(word):
        f = fills[i % len(fills)]
        dy = -12 if i % 2 else 8
        out += (f'<text x="{cx}" y="{dy + 10}" fill="{OL}" stroke="{OL}" stroke-width="34" stroke-linejoin="round">{ch}</text>'
                f'<text x="{cx}" y="{dy}" fill="{f}" stroke="#ffffff" stroke-width="10" stroke-linejoin="round" paint-order="stroke">{ch}</text>'
                f'<text x="{cx}" y="{dy}" fill="{f}">{ch}</text>')
        cx += size * 0.66
    return out + "</g>"


def street_lamp(x, flip=False):
    s = -1 if flip else 1
    return (f'<path d="M{x} 1000 L{x} 260 Q{x} 200 {x + s * 60} 200 L{x + s * 110} 200" fill="none" stroke="{OL}" stroke-width="26" stroke-linecap="round"/>'
            f'<path d="M{x} 1000 L{x} 260 Q{x} 200 {x + s * 60} 200 L{x + s * 110} 200" fill="none" stroke="#4a4466" stroke-width="14" stroke-linecap="round"/>'
            f'<path d="M{x + s * 80} 200 L{x + s * 150} 200 L{x + s * 170} 236 L{x + s * 60} 236Z" fill="#4a4466" stroke="{OL}" stroke-width="7" stroke-linejoin="round"/>'
            f'<ellipse cx="{x + s * 115}" cy="240" rx="44" ry="12" fill="#fff2a8"/>'
            f'<path d="M{x + s * 70} 240 L{x + s * 160} 240 L{x + s * (160 + 230)} {FLOOR + 80} L{x + s * (70 - 230)} {FLOOR + 80}Z" fill="url(#lampcone)"/>'
            f'<ellipse cx="{x + s * 115}" cy="{FLOOR + 60}" rx="250" ry="50" fill="#ffe27a" opacity="0.18"/>')


def stage_boombap():
    d = (f'<defs>{lingrad("sky", [(0, "#1d1a3f"), (1, "#5b3a78")])}'
         f'{lingrad("lampcone", [(0, "#fff2a8", 0.55), (1, "#fff2a8", 0)])}'
         f'{lingrad("road", [(0, "#4a4658"), (1, "#2e2b3c")])}{BLUR.format(n=6)}</defs>')
    b = d + f'<rect width="{W}" height="{H}" fill="url(#sky)"/>'
    for i in range(26):
        x, y = (i * 397) % W, 30 + (i * 131) % 200
        b += f'<circle cx="{x}" cy="{y}" r="{2 + i % 3}" fill="#ffffff" opacity="0.7"/>'
    # The moon in the gap between the loop ring and Clear, so no top-bar button covers it.
    b += '<circle cx="675" cy="112" r="38" fill="#fff3c4" opacity="0.25"/><circle cx="675" cy="112" r="31" fill="#fff3c4"/>'
    b += '<circle cx="664" cy="104" r="6" fill="#f0dfa0"/><circle cx="685" cy="122" r="4" fill="#f0dfa0"/>'
    # Rooftops and the wall.
    b += f'<path d="M0 250 L200 250 L200 215 L420 215 L420 250 L1080 250 L1080 {FLOOR} L0 {FLOOR}Z" fill="{OL}"/>'
    b += f'<g clip-path="url(#wallclip)"><clipPath id="wallclip"><rect x="0" y="262" width="{W}" height="{FLOOR - 262}"/></clipPath>{bricks(262, FLOOR, "#c0563e")}</g>'
    b += f'<rect x="0" y="250" width="{W}" height="22" fill="#6e3a34" stroke="{OL}" stroke-width="6"/>'
    # Graffiti: a bubble word, a crown, stars and drips.
    # Above the back row of dancers, so the slots never cover the lettering.
    b += graffiti_word(385, 362, "BOOM", ["#ffd23f", "#4dabf7", "#ff5da8", "#4dd67a"], -5, 112)
    b += (f'<g transform="translate(770,340) rotate(10)"><path d="M0 70 L10 0 L45 40 L75 -10 L105 40 L140 0 L150 70Z" fill="#ffd23f" stroke="{OL}" stroke-width="9" stroke-linejoin="round"/>'
          f'<circle cx="10" cy="0" r="10" fill="#ff5d5d" stroke="{OL}" stroke-width="5"/><circle cx="75" cy="-10" r="10" fill="#4dabf7" stroke="{OL}" stroke-width="5"/><circle cx="140" cy="0" r="10" fill="#4dd67a" stroke="{OL}" stroke-width="5"/></g>')
    for x, y in [(110, 330), (980, 560), (620, 690)]:
        b += f'<g transform="translate({x},{y})">{icon_star_svg("#ffffff")}</g>'
    b += f'<text x="600" y="790" font-family="Quicksand, sans-serif" font-weight="bold" font-size="58" fill="#ffffff" opacity="0.75" transform="rotate(-4 600 790)">beats 4 life</text>'
    # Sidewalk, curb and road.
    b += f'<rect x="0" y="{FLOOR}" width="{W}" height="{H - FLOOR}" fill="url(#road)"/>'
    b += f'<rect x="0" y="{FLOOR - 6}" width="{W}" height="40" fill="#8d8799" stroke="{OL}" stroke-width="6"/>'
    for x in range(0, W, 180):
        b += f'<path d="M{x} {FLOOR - 4} L{x} {FLOOR + 32}" stroke="{OL}" stroke-width="4" opacity="0.5"/>'
    for i, y in enumerate(range(FLOOR + 120, H, 190)):
        b += f'<rect x="{470}" y="{y}" width="140" height="70" rx="20" fill="#ffffff" opacity="0.12"/>'
    b += street_lamp(60) + street_lamp(1020, True)
    # A boombox on the curb, a sneaker-friendly detail.
    b += (f'<g transform="translate(880,830)"><rect x="0" y="0" width="150" height="80" rx="16" fill="#ff5d5d" stroke="{OL}" stroke-width="6"/>'
          f'<circle cx="38" cy="44" r="24" fill="{OL}"/><circle cx="112" cy="44" r="24" fill="{OL}"/><circle cx="38" cy="44" r="10" fill="#ffd23f"/><circle cx="112" cy="44" r="10" fill="#ffd23f"/>'
          f'<path d="M30 0 Q75 -40 120 0" fill="none" stroke="{OL}" stroke-width="8"/></g>')
    return svg(W, H, b)


def icon_star_svg(c, r=26):
    pts = " ".join(f"{(r if i % 2 == 0 else r * 0.45) * math.sin(math.radians(i * 36)):.1f},"
                   f"{-(r if i % 2 == 0 else r * 0.45) * math.cos(math.radians(i * 36)):.1f}" for i in range(10))
    return f'<polygon points="{pts}" fill="{c}" stroke="{OL}" stroke-width="5" stroke-linejoin="round"/>'


def perspective_tiles(y0, y1, cols, rows, colours, vanish_x=540, spread=2.4, gap=6, stroke=OL):
    """Floor tiles in one-point perspective from a back edge at y0 (width W) to y1."""
    out = ""
    def xat(u, v):  # u in 0..1 across, v in 0..1 front to back depth
        width = W * (1 + (spread - 1) * v)
        return vanish_x + (u - 0.5) * width
    def yat(v):
        return y0 + (y1 - y0) * (v ** 1.35)
    for j in range(rows):
        v0, v1 = j / rows, (j + 1) / rows
        for i in range(cols):
            u0, u1 = i / cols, (i + 1) / cols
            c = colours[(i + j * 3 + (i * j) % 2) % len(colours)]
            p = [(xat(u0, v0), yat(v0)), (xat(u1, v0), yat(v0)), (xat(u1, v1), yat(v1)), (xat(u0, v1), yat(v1))]
            pts = " ".join(f"{x:.1f},{y:.1f}" for x, y in p)
            out += f'<polygon points="{pts}" fill="{c}" stroke="{stroke}" stroke-width="{gap}" stroke-linejoin="round"/>'
            # a shine on every tile
            cx = sum(x for x, _ in p) / 4
            cy = sum(y for _, y in p) / 4
            out += f'<ellipse cx="{cx:.1f}" cy="{cy:.1f}" rx="{(p[1][0] - p[0][0]) * 0.28:.1f}" ry="{(p[3][1] - p[0][1]) * 0.22:.1f}" fill="#ffffff" opacity="0.22"/>'
    return out


def mirror_ball(cx, cy, r, uid):
    out = f'<path d="M{cx} 0 L{cx} {cy - r}" stroke="{OL}" stroke-width="7"/>'
    out += f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#ballg)" stroke="{OL}" stroke-width="7"/>'
    out += f'<clipPath id="{uid}"><circle cx="{cx}" cy="{cy}" r="{r - 4}"/></clipPath><g clip-path="url(#{uid})">'
    step = r / 4
    for k in range(-4, 5):
        out += f'<path d="M{cx - r} {cy + k * step:.1f} L{cx + r} {cy + k * step:.1f}" stroke="#8f8aa3" stroke-width="2.5"/>'
    for k in range(1, 6):
        out += f'<ellipse cx="{cx}" cy="{cy}" rx="{k * r / 5:.1f}" ry="{r}" fill="none" stroke="#8f8aa3" stroke-width="2.5"/>'
    for i in range(10):
        x = cx - r * 0.7 + (i * 31) % int(r * 1.3)
        y = cy - r * 0.7 + (i * 23) % int(r * 1.3)
        out += f'<rect x="{x:.0f}" y="{y:.0f}" width="{step:.0f}" height="{step:.0f}" fill="{["#ffffff", "#ffe08a", "#ffb3d1", "#a8e6ff"][i % 4]}" opacity="0.85"/>'
    out += '</g>'
    for dx, dy, k in ((-r * 0.9, -r * 0.6, 0.8), (r * 0.95, -r * 0.2, 0.6), (r * 0.4, r * 1.05, 0.5)):
        out += (f'<path transform="translate({cx + dx:.0f},{cy + dy:.0f}) scale({k})" '
                'd="M0 -24 L6 -6 L24 0 L6 6 L0 24 L-6 6 L-24 0 L-6 -6Z" fill="#ffffff"/>')
    return out


def stage_funk():
    d = (f'<defs>{radgrad("sun", [(0, "#ffd36b"), (0.5, "#ff9a3d"), (1, "#c4452b")], 0.5, 0.15, 0.9)}'
         f'{lingrad("beam", [(0, "#fff2c4", 0.55), (1, "#fff2c4", 0)])}'
         f'{radgrad("ballg", [(0, "#ffffff"), (0.6, "#d8d4e8"), (1, "#8f8aa3")], 0.35, 0.3, 0.75)}'
         f'{lingrad("floorfade", [(0, "#3b1f2f", 0), (1, "#3b1f2f", 0.55)])}{BLUR.format(n=8)}</defs>')
    b = d + f'<rect width="{W}" height="{H}" fill="url(#sun)"/>'
    # Sunburst rays.
    for i in range(18):
        a0 = math.radians(i * 20)
        a1 = math.radians(i * 20 + 10)
        R = 1600
        b += (f'<path d="M540 240 L{540 + R * math.cos(a0):.0f} {240 + R * math.sin(a0):.0f} '
              f'L{540 + R * math.cos(a1):.0f} {240 + R * math.sin(a1):.0f}Z" fill="#ffe08a" opacity="0.22"/>')
    # Curtains at the sides, scalloped valance on top.
    for x, flip in ((0, 1), (W, -1)):
        for k in range(4):
            xx = x + flip * (k * 38)
            b += f'<path d="M{xx} 0 Q{xx + flip * 60} 450 {xx + flip * 10} {FLOOR} L{xx - flip * 40} {FLOOR} L{xx - flip * 40} 0Z" fill="{["#b8283f", "#d0364c", "#a11f35", "#c42d45"][k]}" stroke="{OL}" stroke-width="5"/>'
    for i in range(10):
        x = i * 120
        b += f'<path d="M{x} 0 L{x} 50 Q{x + 60} 120 {x + 120} 50 L{x + 120} 0Z" fill="#ffb627" stroke="{OL}" stroke-width="6"/>'
    # Two mirror balls hang in the gaps between the back row's dancers, clear of the top bar.
    for bx, by, angs in ((390, 205, (-50, -25, 5, 30)), (690, 205, (-30, -5, 25, 50))):
        for ang in angs:
            a = math.radians(90 + ang)
            ex, ey = bx + 1300 * math.cos(a), by + 1300 * math.sin(a)
            px, py = -math.sin(a) * 80, math.cos(a) * 80
            b += f'<path d="M{bx} {by} L{ex + px:.0f} {ey + py:.0f} L{ex - px:.0f} {ey - py:.0f}Z" fill="url(#beam)" opacity="0.5"/>'
    for bx, by in ((390, 205), (690, 205)):
        b += mirror_ball(bx, by, 58, f"ball{bx}")
    # Disco floor.
    b += perspective_tiles(FLOOR - 40, H, 7, 9, ["#ff7a1a", "#ffd23f", "#ff5da8", "#c45dff", "#ffb627", "#ff5d5d"], spread=2.6, gap=7)
    b += f'<rect x="0" y="{FLOOR - 40}" width="{W}" height="{H - FLOOR + 40}" fill="url(#floorfade)"/>'
    b += f'<rect x="0" y="{FLOOR - 52}" width="{W}" height="18" fill="#ffb627" stroke="{OL}" stroke-width="6"/>'
    return svg(W, H, b)


def stage_house():
    d = (f'<defs>{lingrad("club", [(0, "#140f2e"), (0.6, "#2a1458"), (1, "#120b26")])}'
         f'{lingrad("laser", [(0, "#3dd8ff", 0.8), (1, "#3dd8ff", 0)])}'
         f'{lingrad("laser2", [(0, "#ff3df2", 0.8), (1, "#ff3df2", 0)])}'
         f'{lingrad("floorg", [(0, "#1a1238"), (1, "#0b0818")])}{BLUR.format(n=10)}{BLUR.format(n=4)}</defs>')
    b = d + f'<rect width="{W}" height="{H}" fill="url(#club)"/>'
    # Back-wall panels and neon tubes (a blurred copy under a sharp one glows).
    for i in range(7):
        x = 30 + i * 150
        b += f'<rect x="{x}" y="300" width="120" height="{FLOOR - 360}" rx="18" fill="#ffffff" opacity="0.04"/>'
    tubes = [("M90 340 L90 780", "#3dd8ff"), ("M990 340 L990 780", "#3dd8ff"),
             ("M180 340 Q540 250 900 340", "#ff3df2"), ("M260 820 L820 820", "#a63dff")]
    for dd, c in tubes:
        b += f'<path d="{dd}" fill="none" stroke="{c}" stroke-width="34" stroke-linecap="round" opacity="0.6" filter="url(#blur10)"/>'
        b += f'<path d="{dd}" fill="none" stroke="{c}" stroke-width="14" stroke-linecap="round"/>'
        b += f'<path d="{dd}" fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round" opacity="0.8"/>'
    # Lasers from the top corners.
    for (sx, grad) in ((0, "laser"), (W, "laser2")):
        for k in range(5):
            ex = 200 + k * 170 if sx == 0 else 880 - k * 170
            b += f'<path d="M{sx} 120 L{ex - 6} {FLOOR + 200} L{ex + 6} {FLOOR + 200}Z" fill="url(#{grad})" opacity="0.5"/>'
    # Neon "HOUSE" sign.
    sign = '<text x="540" y="282" text-anchor="middle" font-family="Quicksand, sans-serif" font-weight="bold" font-size="104" '
    b += sign + 'fill="none" stroke="#3dd8ff" stroke-width="18" opacity="0.6" filter="url(#blur10)">HOUSE</text>'
    b += sign + 'fill="#1b1238" stroke="#3dd8ff" stroke-width="8">HOUSE</text>'
    b += sign + 'fill="none" stroke="#ffffff" stroke-width="2.5">HOUSE</text>'
    # Speaker stacks.
    for x in (20, W - 170):
        for k, y in enumerate((FLOOR - 330, FLOOR - 165)):
            b += (f'<rect x="{x}" y="{y}" width="150" height="160" rx="18" fill="#231a44" stroke="{OL}" stroke-width="6"/>'
                  f'<circle cx="{x + 75}" cy="{y + 92}" r="48" fill="#0e0a1e" stroke="#a63dff" stroke-width="6"/>'
                  f'<circle cx="{x + 75}" cy="{y + 92}" r="18" fill="#3dd8ff"/>'
                  f'<circle cx="{x + 75}" cy="{y + 28}" r="14" fill="#0e0a1e" stroke="#ff3df2" stroke-width="4"/>')
    # Floor with a neon grid.
    b += f'<rect x="0" y="{FLOOR}" width="{W}" height="{H - FLOOR}" fill="url(#floorg)"/>'
    for i in range(-8, 9):
        x_back = 540 + i * 80
        x_front = 540 + i * 260
        b += f'<path d="M{x_back} {FLOOR} L{x_front} {H}" stroke="#3dd8ff" stroke-width="3" opacity="0.35"/>'
    for k in range(12):
        y = FLOOR + (H - FLOOR) * ((k / 11) ** 1.6)
        b += f'<path d="M0 {y:.0f} L{W} {y:.0f}" stroke="#ff3df2" stroke-width="3" opacity="0.3"/>'
    b += f'<path d="M0 {FLOOR} L{W} {FLOOR}" stroke="#3dd8ff" stroke-width="8" opacity="0.9"/>'
    return svg(W, H, b)


def plant(x, y, s=1.0, pot="#e07a5f"):
    leaves = ""
    for ang, ln in [(-60, 120), (-30, 150), (0, 170), (28, 145), (58, 118), (-10, 110), (15, 120)]:
        a = math.radians(ang - 90)
        ex, ey = ln * math.cos(a), ln * math.sin(a)
        leaves += (f'<path d="M0 0 Q{ex * 0.5 - ey * 0.25:.0f} {ey * 0.5 + ex * 0.25:.0f} {ex:.0f} {ey:.0f} '
                   f'Q{ex * 0.5 + ey * 0.25:.0f} {ey * 0.5 - ex * 0.25:.0f} 0 0Z" fill="{["#4dbb7a", "#3a9e64", "#5fd08c"][int(ang) % 3]}" stroke="{OL}" stroke-width="5" stroke-linejoin="round"/>')
    return (f'<g transform="translate({x},{y}) scale({s})">{leaves}'
            f'<path d="M-55 -10 L55 -10 L42 80 L-42 80Z" fill="{pot}" stroke="{OL}" stroke-width="6" stroke-linejoin="round"/>'
            f'<rect x="-62" y="-22" width="124" height="24" rx="8" fill="{shade(pot, 0.15)}" stroke="{OL}" stroke-width="6"/></g>')


def stage_lofi():
    d = (f'<defs>{lingrad("wall", [(0, "#2b2a55"), (1, "#3d3768")])}'
         f'{lingrad("night", [(0, "#0f1a3a"), (1, "#2b3f74")])}'
         f'{radgrad("lamp", [(0, "#ffd89a", 0.6), (1, "#ffd89a", 0)])}'
         f'{lingrad("wood", [(0, "#8a5a44"), (1, "#5a3a2e")])}{BLUR.format(n=3)}</defs>')
    b = d + f'<rect width="{W}" height="{H}" fill="url(#wall)"/>'
    # Window with city lights and rain.
    wx, wy, ww, wh = 250, 170, 580, 520
    b += f'<rect x="{wx - 26}" y="{wy - 26}" width="{ww + 52}" height="{wh + 52}" rx="30" fill="#6b4a3a" stroke="{OL}" stroke-width="7"/>'
    b += f'<clipPath id="win"><rect x="{wx}" y="{wy}" width="{ww}" height="{wh}" rx="12"/></clipPath><g clip-path="url(#win)">'
    b += f'<rect x="{wx}" y="{wy}" width="{ww}" height="{wh}" fill="url(#night)"/>'
    b += f'<circle cx="{wx + 440}" cy="{wy + 110}" r="54" fill="#fff3c4"/><circle cx="{wx + 462}" cy="{wy + 96}" r="48" fill="#16224a"/>'
    for i in range(9):
        bx = wx + i * 68 - 10
        bh = 140 + (i * 53) % 180
        b += f'<rect x="{bx}" y="{wy + wh - bh}" width="62" height="{bh}" fill="#1a2148"/>'
        for k in range(6):
            if (i + k) % 3:
                b += f'<rect x="{bx + 10 + (k % 2) * 24}" y="{wy + wh - bh + 18 + (k // 2) * 34}" width="14" height="16" rx="3" fill="#ffd36b" opacity="0.8"/>'
    for i in range(46):
        rx = wx + (i * 97) % ww
        ry = wy + (i * 61) % wh
        b += f'<path d="M{rx} {ry} L{rx - 8} {ry + 34}" stroke="#a8d8ff" stroke-width="3.5" stroke-linecap="round" opacity="0.55"/>'
    for i in range(10):
        b += f'<circle cx="{wx + (i * 131) % ww}" cy="{wy + 60 + (i * 89) % (wh - 80)}" r="{5 + i % 4}" fill="#cfe8ff" opacity="0.5"/>'
    b += '</g>'
    b += f'<path d="M{wx + ww / 2} {wy} L{wx + ww / 2} {wy + wh} M{wx} {wy + wh / 2} L{wx + ww} {wy + wh / 2}" stroke="#6b4a3a" stroke-width="16"/>'
    b += f'<rect x="{wx - 50}" y="{wy + wh + 16}" width="{ww + 100}" height="30" rx="12" fill="#8a5a44" stroke="{OL}" stroke-width="6"/>'
    # String lights across the top.
    b += '<path d="M0 90 Q270 170 540 100 Q810 40 1080 120" fill="none" stroke="#1a1838" stroke-width="5"/>'
    for i in range(13):
        t = i / 12
        x = t * 1080
        y = 90 + 60 * math.sin(t * math.pi * 2) * -0.6 + 20
        b += f'<circle cx="{x:.0f}" cy="{y + 18:.0f}" r="24" fill="{["#ffd36b", "#ffb3d1", "#9fe3c5", "#a8d8ff"][i % 4]}" opacity="0.35" filter="url(#blur3)"/>'
        b += f'<circle cx="{x:.0f}" cy="{y + 18:.0f}" r="11" fill="{["#ffd36b", "#ffb3d1", "#9fe3c5", "#a8d8ff"][i % 4]}" stroke="{OL}" stroke-width="3"/>'
    # Floor lamp glow at the left, bookshelf at the right.
    b += f'<circle cx="120" cy="420" r="330" fill="url(#lamp)"/>'
    b += (f'<path d="M120 430 L120 {FLOOR}" stroke="{OL}" stroke-width="16"/><path d="M120 430 L120 {FLOOR}" stroke="#c9a27a" stroke-width="8"/>'
          f'<path d="M50 430 L190 430 L160 330 L80 330Z" fill="#ffd89a" stroke="{OL}" stroke-width="7" stroke-linejoin="round"/>'
          f'<ellipse cx="120" cy="{FLOOR + 4}" rx="60" ry="14" fill="{OL}"/>')
    sx = 880
    b += f'<rect x="{sx}" y="330" width="180" height="{FLOOR - 320}" rx="12" fill="#6b4a3a" stroke="{OL}" stroke-width="7"/>'
    for k, y in enumerate(range(360, FLOOR - 80, 150)):
        b += f'<rect x="{sx}" y="{y + 120}" width="180" height="16" fill="#5a3a2e" stroke="{OL}" stroke-width="4"/>'
        bx = sx + 14
        for j in range(5):
            bw = 22 + (j * 7 + k * 5) % 14
            bh = 80 + (j * 13 + k * 9) % 34
            b += f'<rect x="{bx}" y="{y + 120 - bh}" width="{bw}" height="{bh}" rx="4" fill="{["#ffb3d1", "#9fe3c5", "#b8a4ff", "#ffd36b", "#a8d8ff"][(j + k) % 5]}" stroke="{OL}" stroke-width="3.5"/>'
            bx += bw + 4
    # Plants on the sill and on the floor.
    b += plant(wx + 70, wy + wh + 6, 0.55, "#e07a5f") + plant(wx + ww - 60, wy + wh + 6, 0.5, "#9fe3c5")
    # Wooden floor, a round rug.
    b += f'<rect x="0" y="{FLOOR}" width="{W}" height="{H - FLOOR}" fill="url(#wood)"/>'
    for i, y in enumerate(range(FLOOR, H, 70)):
        b += f'<path d="M0 {y} L{W} {y}" stroke="{OL}" stroke-width="4" opacity="0.35"/>'
        for x in range((i % 2) * 180, W, 360):
            b += f'<path d="M{x} {y} L{x} {y + 70}" stroke="{OL}" stroke-width="4" opacity="0.3"/>'
    b += f'<rect x="0" y="{FLOOR - 10}" width="{W}" height="24" fill="#4a3550" stroke="{OL}" stroke-width="6"/>'
    b += plant(60, FLOOR - 60, 0.9, "#b8a4ff")
    return svg(W, H, b)


def palm(x, y, s=1.0, flip=False):
    """A leaning palm tree rooted at (x, y)."""
    k = -1 if flip else 1
    trunk = (f'<path d="M0 0 Q{k * 30} -220 {k * 110} -430" fill="none" stroke="{OL}" stroke-width="46" stroke-linecap="round"/>'
             f'<path d="M0 0 Q{k * 30} -220 {k * 110} -430" fill="none" stroke="#9a6a44" stroke-width="32" stroke-linecap="round"/>')
    for i in range(9):
        t = i / 9
        px, py = k * (30 * 2 * t * (1 - t) + 110 * t * t), -430 * t
        trunk += f'<path d="M{px - 14:.0f} {py:.0f} L{px + 14:.0f} {py - 10:.0f}" stroke="#6e4a30" stroke-width="5"/>'
    leaves = ""
    for ang, ln, c in [(-160, 230, "#2f9e5b"), (-120, 250, "#3bb86a"), (-70, 240, "#2f9e5b"), (-20, 230, "#3bb86a"),
                       (20, 200, "#27894e"), (160, 190, "#27894e"), (-95, 200, "#4fcf7e")]:
        a = math.radians(ang)
        ex, ey = ln * math.cos(a), ln * math.sin(a) + 60
        leaves += (f'<path d="M0 0 Q{ex * 0.5 - ey * 0.3:.0f} {ey * 0.5 - 70 + ex * 0.2:.0f} {ex:.0f} {ey:.0f} '
                   f'Q{ex * 0.45:.0f} {ey * 0.45 - 10:.0f} 0 0Z" fill="{c}" stroke="{OL}" stroke-width="6" stroke-linejoin="round"/>')
    leaves += f'<circle cx="-10" cy="14" r="16" fill="#7a4a2a" stroke="{OL}" stroke-width="5"/><circle cx="14" cy="20" r="15" fill="#8a5a34" stroke="{OL}" stroke-width="5"/>'
    return (f'<g transform="translate({x},{y}) scale({s})">{trunk}'
            f'<g transform="translate({k * 110},-430)">{leaves}</g></g>')


def speaker_box(x, y, w, h, face, cone):
    r1, r2 = min(w, h) * 0.34, min(w, h) * 0.13
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="14" fill="{face}" stroke="{OL}" stroke-width="7"/>'
            f'<circle cx="{x + w / 2}" cy="{y + h * 0.58}" r="{r1:.0f}" fill="#1c1424" stroke="{cone}" stroke-width="7"/>'
            f'<circle cx="{x + w / 2}" cy="{y + h * 0.58}" r="{r2:.0f}" fill="{cone}"/>'
            f'<circle cx="{x + w / 2}" cy="{y + h * 0.17}" r="{r2 * 0.8:.0f}" fill="#1c1424" stroke="{cone}" stroke-width="4"/>')


def stage_reggae():
    d = (f'<defs>{lingrad("dusk", [(0, "#ff7e5f"), (0.45, "#feb47b"), (1, "#ffe29a")])}'
         f'{lingrad("sea", [(0, "#2a9d8f"), (1, "#1d6f73")])}'
         f'{lingrad("sand", [(0, "#f4d58d"), (1, "#d9a95b")])}{BLUR.format(n=8)}</defs>')
    b = d + f'<rect width="{W}" height="{H}" fill="url(#dusk)"/>'
    # The sun going down over the sea, with stripes of the flag's colours in the sky.
    b += '<circle cx="540" cy="640" r="230" fill="#ffd23f" opacity="0.35" filter="url(#blur8)"/><circle cx="540" cy="640" r="190" fill="#ffd23f"/>'
    for i, c in enumerate(("#e8483f", "#ffd23f", "#3bb86a")):
        y = 240 + i * 46
        b += f'<path d="M0 {y} Q540 {y - 90} {W} {y}" fill="none" stroke="{c}" stroke-width="30" opacity="0.55" stroke-linecap="round"/>'
    b += f'<rect x="0" y="640" width="{W}" height="{FLOOR - 640}" fill="url(#sea)"/>'
    for k in range(7):
        y = 670 + k * 34
        b += f'<path d="M{380 - k * 20} {y} L{700 + k * 20} {y}" stroke="#ffe29a" stroke-width="8" opacity="{0.7 - k * 0.08:.2f}" stroke-linecap="round"/>'
    for k in range(6):
        y = 700 + k * 40
        for x in range((k * 70) % 180 - 60, W, 180):
            b += f'<path d="M{x} {y} q22 -12 44 0" fill="none" stroke="#bff0e6" stroke-width="5" opacity="0.5" stroke-linecap="round"/>'
    # Palms on both sides and a stack of sound-system speakers painted red, gold and green.
    b += palm(130, FLOOR + 30, 1.15) + palm(960, FLOOR + 40, 1.05, flip=True)
    for x, w in ((40, 210), (830, 210)):
        b += speaker_box(x, FLOOR - 360, w, 180, "#e8483f", "#ffd23f") + speaker_box(x, FLOOR - 180, w, 190, "#3bb86a", "#ffd23f")
    # Bunting across the top.
    b += '<path d="M0 150 Q540 260 1080 150" fill="none" stroke="#2b2030" stroke-width="5"/>'
    for i in range(12):
        t = (i + 0.5) / 12
        x = t * W
        y = 150 + 4 * 110 * t * (1 - t)
        c = ("#e8483f", "#ffd23f", "#3bb86a")[i % 3]
        b += f'<path d="M{x - 30:.0f} {y - 4:.0f} L{x + 30:.0f} {y + 4:.0f} L{x + 4:.0f} {y + 70:.0f}Z" fill="{c}" stroke="{OL}" stroke-width="4" stroke-linejoin="round"/>'
    # Sand with footprints and a wooden dance deck.
    b += f'<rect x="0" y="{FLOOR}" width="{W}" height="{H - FLOOR}" fill="url(#sand)"/>'
    b += f'<path d="M0 {FLOOR} Q270 {FLOOR - 24} 540 {FLOOR} T{W} {FLOOR}" fill="#f4d58d" stroke="{OL}" stroke-width="6"/>'
    deck_top = FLOOR + 60
    b += f'<path d="M90 {deck_top} L990 {deck_top} L1080 {H} L0 {H}Z" fill="#b07a4a" stroke="{OL}" stroke-width="7"/>'
    for k in range(1, 9):
        t = k / 9
        y = deck_top + (H - deck_top) * t
        b += f'<path d="M{90 - 90 * t:.0f} {y:.0f} L{990 + 90 * t:.0f} {y:.0f}" stroke="{OL}" stroke-width="4" opacity="0.35"/>'
    for i in range(-5, 6):
        b += f'<path d="M{540 + i * 90} {deck_top} L{540 + i * 108} {H}" stroke="{OL}" stroke-width="3" opacity="0.25"/>'
    return svg(W, H, b)


def stage_trap():
    d = (f'<defs>{lingrad("nsky", [(0, "#0b0a1f"), (0.6, "#2b1446"), (1, "#5a1e5e")])}'
         f'{lingrad("haze", [(0, "#ff3df2", 0), (1, "#ff3df2", 0.35)])}'
         f'{lingrad("wet", [(0, "#1a1030"), (1, "#07060f")])}{BLUR.format(n=10)}{BLUR.format(n=4)}</defs>')
    b = d + f'<rect width="{W}" height="{H}" fill="url(#nsky)"/>'
    b += '<circle cx="820" cy="220" r="80" fill="#f5e6ff" opacity="0.25" filter="url(#blur10)"/><circle cx="820" cy="220" r="64" fill="#f5e6ff"/>'
    b += '<circle cx="842" cy="200" r="56" fill="#1a1236"/>'
    for i in range(30):
        b += f'<circle cx="{(i * 211) % W}" cy="{40 + (i * 97) % 320}" r="{1.5 + i % 3}" fill="#ffffff" opacity="0.6"/>'
    # Two rows of towers: far ones flat, near ones with lit windows and rooftop lights.
    for i in range(12):
        x = i * 95 - 20
        h = 260 + (i * 83) % 220
        b += f'<rect x="{x}" y="{FLOOR - h - 120}" width="90" height="{h + 120}" fill="#24173f"/>'
    for i in range(8):
        x = i * 140 - 30
        h = 220 + (i * 127) % 260
        top = FLOOR - h
        b += f'<rect x="{x}" y="{top}" width="128" height="{h}" fill="#160f2c" stroke="{OL}" stroke-width="5"/>'
        for r in range(0, h - 40, 46):
            for c in range(3):
                if (i * 7 + r // 46 * 3 + c) % 4:
                    col = ("#ff3df2", "#3dd8ff", "#ffd36b")[(i + c + r // 46) % 3]
                    b += f'<rect x="{x + 16 + c * 36}" y="{top + 24 + r}" width="22" height="24" rx="4" fill="{col}" opacity="0.75"/>'
        b += f'<circle cx="{x + 64}" cy="{top - 8}" r="7" fill="#ff5d5d"/>'
    b += f'<rect x="0" y="{FLOOR - 420}" width="{W}" height="420" fill="url(#haze)"/>'
    # A neon sign with a drip.
    sign = '<text x="540" y="520" text-anchor="middle" font-family="Quicksand, sans-serif" font-weight="bold" font-size="150" '
    b += sign + 'fill="none" stroke="#a63dff" stroke-width="24" opacity="0.7" filter="url(#blur10)">DRIP</text>'
    b += sign + 'fill="#1b1238" stroke="#c45dff" stroke-width="9">DRIP</text>'
    b += sign + 'fill="none" stroke="#ffffff" stroke-width="3">DRIP</text>'
    for x, ln in ((410, 70), (560, 110), (690, 60)):
        b += f'<path d="M{x} 528 L{x} {528 + ln}" stroke="#c45dff" stroke-width="12" stroke-linecap="round"/><circle cx="{x}" cy="{536 + ln}" r="10" fill="#c45dff"/>'
    # Rain.
    for i in range(70):
        rx, ry = (i * 151) % W, (i * 263) % (FLOOR - 100)
        b += f'<path d="M{rx} {ry} L{rx - 10} {ry + 42}" stroke="#b8a4ff" stroke-width="3" opacity="0.4" stroke-linecap="round"/>'
    # A wet rooftop that mirrors the neon.
    b += f'<rect x="0" y="{FLOOR}" width="{W}" height="{H - FLOOR}" fill="url(#wet)"/>'
    b += f'<rect x="0" y="{FLOOR - 14}" width="{W}" height="24" fill="#3a2a5e" stroke="{OL}" stroke-width="6"/>'
    for k, c in enumerate(("#ff3df2", "#3dd8ff", "#c45dff", "#ffd36b")):
        x = 140 + k * 260
        b += f'<ellipse cx="{x}" cy="{FLOOR + 220 + (k % 2) * 260}" rx="{110 + k * 10}" ry="26" fill="{c}" opacity="0.22" filter="url(#blur4)"/>'
    for i in range(-6, 7):
        b += f'<path d="M{540 + i * 90} {FLOOR + 10} L{540 + i * 240} {H}" stroke="#a63dff" stroke-width="3" opacity="0.25"/>'
    return svg(W, H, b)


def stage_bossa():
    d = (f'<defs>{lingrad("rio", [(0, "#ff9a8b"), (0.5, "#ffc3a0"), (1, "#ffe6c7")])}'
         f'{lingrad("bay", [(0, "#4cb8c4"), (1, "#2a7f9e")])}{BLUR.format(n=6)}</defs>')
    b = d + f'<rect width="{W}" height="{H}" fill="url(#rio)"/>'
    b += '<circle cx="760" cy="330" r="120" fill="#fff3c4" opacity="0.5" filter="url(#blur6)"/><circle cx="760" cy="330" r="96" fill="#fff3c4"/>'
    # The sugarloaf hills over the bay, a cable car line between them.
    b += f'<rect x="0" y="560" width="{W}" height="{FLOOR - 560}" fill="url(#bay)"/>'
    b += f'<path d="M520 600 Q560 300 690 280 Q800 290 840 600Z" fill="#3f7a5a" stroke="{OL}" stroke-width="7"/>'
    b += f'<path d="M820 600 Q860 430 950 420 Q1040 430 1080 520 L1080 600Z" fill="#356b4e" stroke="{OL}" stroke-width="7"/>'
    b += f'<path d="M-20 600 Q80 380 240 400 Q360 420 420 600Z" fill="#4a8a64" stroke="{OL}" stroke-width="7"/>'
    b += '<path d="M690 282 L950 422" stroke="#2b2030" stroke-width="4"/><rect x="800" y="330" width="34" height="26" rx="6" fill="#e8483f" stroke="#2b2030" stroke-width="4"/>'
    for k in range(6):
        y = 620 + k * 42
        for x in range((k * 90) % 200 - 80, W, 200):
            b += f'<path d="M{x} {y} q26 -14 52 0" fill="none" stroke="#d8f3f0" stroke-width="5" opacity="0.6" stroke-linecap="round"/>'
    # A sailboat, birds.
    b += f'<path d="M300 700 L380 700 L365 724 L315 724Z" fill="#ffffff" stroke="{OL}" stroke-width="5"/><path d="M340 698 L340 600 L385 690Z" fill="#ffffff" stroke="{OL}" stroke-width="5"/>'
    for x, y in ((200, 250), (260, 220), (420, 280)):
        b += f'<path d="M{x - 18} {y} q9 -12 18 0 q9 -12 18 0" fill="none" stroke="#5a3a4a" stroke-width="4" stroke-linecap="round"/>'
    # Beach kiosk umbrellas left and right.
    for x, c in ((150, "#ffd23f"), (930, "#ff5da8")):
        b += f'<path d="M{x} {FLOOR + 40} L{x} {FLOOR - 300}" stroke="{OL}" stroke-width="12"/><path d="M{x} {FLOOR + 40} L{x} {FLOOR - 300}" stroke="#f5f0ff" stroke-width="5"/>'
        b += f'<path d="M{x - 170} {FLOOR - 240} Q{x} {FLOOR - 420} {x + 170} {FLOOR - 240}Z" fill="{c}" stroke="{OL}" stroke-width="7" stroke-linejoin="round"/>'
        for k in (-1, 0, 1):
            b += f'<path d="M{x} {FLOOR - 330} Q{x + k * 60} {FLOOR - 300} {x + k * 110} {FLOOR - 244}" fill="none" stroke="#ffffff" stroke-width="6" opacity="0.7"/>'
    # The promenade's wave pavement in black and white.
    b += f'<rect x="0" y="{FLOOR}" width="{W}" height="{H - FLOOR}" fill="#f5f0e6"/>'
    for k in range(10):
        y = FLOOR + 50 + k * 110
        amp = 26 + k * 3
        path = f'M0 {y} ' + " ".join(f'q{60 + k * 4} {-amp} {120 + k * 8} 0 t{120 + k * 8} 0' for _ in range(6))
        b += f'<path d="{path} L{W} {y + 46 + k * 4} L0 {y + 46 + k * 4}Z" fill="#2b2030" opacity="0.92"/>'
    b += f'<rect x="0" y="{FLOOR - 12}" width="{W}" height="22" fill="#c9a27a" stroke="{OL}" stroke-width="6"/>'
    return svg(W, H, b)


def stage_synthwave():
    d = (f'<defs>{lingrad("retro", [(0, "#0d0630"), (0.55, "#5a1a78"), (1, "#ff4f9a")])}'
         f'{lingrad("sunband", [(0, "#ffe14d"), (1, "#ff3d7f")])}'
         f'{lingrad("gridfloor", [(0, "#2a0a4a"), (1, "#0a0418")])}{BLUR.format(n=10)}</defs>')
    b = d + f'<rect width="{W}" height="{H}" fill="url(#retro)"/>'
    for i in range(40):
        b += f'<circle cx="{(i * 173) % W}" cy="{30 + (i * 59) % 360}" r="{1.5 + i % 3}" fill="#ffffff" opacity="0.7"/>'
    # A striped setting sun.
    cx, cy, r = 540, 640, 260
    b += f'<circle cx="{cx}" cy="{cy}" r="{r + 30}" fill="#ff3d7f" opacity="0.35" filter="url(#blur10)"/>'
    b += f'<clipPath id="sunclip"><circle cx="{cx}" cy="{cy}" r="{r}"/></clipPath><g clip-path="url(#sunclip)">'
    b += f'<rect x="{cx - r}" y="{cy - r}" width="{2 * r}" height="{2 * r}" fill="url(#sunband)"/>'
    for k in range(7):
        y = cy + 20 + k * 36
        b += f'<rect x="{cx - r}" y="{y}" width="{2 * r}" height="{6 + k * 3}" fill="#5a1a78"/>'
    b += '</g>'
    # Mountains in wireframe.
    b += f'<path d="M0 {FLOOR} L120 700 L240 820 L380 640 L520 {FLOOR}Z" fill="#1a0a3a" stroke="#3dd8ff" stroke-width="5" stroke-linejoin="round"/>'
    b += f'<path d="M560 {FLOOR} L720 660 L840 800 L960 690 L1080 780 L1080 {FLOOR}Z" fill="#1a0a3a" stroke="#3dd8ff" stroke-width="5" stroke-linejoin="round"/>'
    for x0, y0 in ((120, 700), (380, 640), (720, 660), (960, 690)):
        b += f'<path d="M{x0} {y0} L{x0 - 40} {FLOOR} M{x0} {y0} L{x0 + 50} {FLOOR}" stroke="#3dd8ff" stroke-width="3" opacity="0.5"/>'
    # Palm silhouettes.
    for x, flip in ((70, False), (1010, True)):
        k = -1 if flip else 1
        b += f'<path d="M{x} {FLOOR} Q{x + k * 20} {FLOOR - 200} {x + k * 70} {FLOOR - 380}" fill="none" stroke="#12062a" stroke-width="22" stroke-linecap="round"/>'
        for ang in (-150, -110, -60, -20, 20):
            a = math.radians(ang)
            ex, ey = x + k * 70 + 170 * math.cos(a) * k, FLOOR - 380 + 170 * math.sin(a) + 60
            b += f'<path d="M{x + k * 70} {FLOOR - 380} Q{(x + k * 70 + ex) / 2:.0f} {FLOOR - 470} {ex:.0f} {ey:.0f}" fill="none" stroke="#12062a" stroke-width="18" stroke-linecap="round"/>'
    # The glowing grid floor running to the horizon.
    b += f'<rect x="0" y="{FLOOR}" width="{W}" height="{H - FLOOR}" fill="url(#gridfloor)"/>'
    for i in range(-10, 11):
        b += f'<path d="M{540 + i * 60} {FLOOR} L{540 + i * 300} {H}" stroke="#ff3df2" stroke-width="4" opacity="0.7"/>'
    for k in range(14):
        y = FLOOR + (H - FLOOR) * ((k / 13) ** 1.8)
        b += f'<path d="M0 {y:.0f} L{W} {y:.0f}" stroke="#ff3df2" stroke-width="{3 + k * 0.4:.1f}" opacity="0.65"/>'
    b += f'<path d="M0 {FLOOR} L{W} {FLOOR}" stroke="#3dd8ff" stroke-width="10" opacity="0.6" filter="url(#blur10)"/>'
    b += f'<path d="M0 {FLOOR} L{W} {FLOOR}" stroke="#3dd8ff" stroke-width="5"/>'
    return svg(W, H, b)


def tray_svg(fill, border, title_bg, opacity=0.92):
    Wt, Ht = 1080, 960
    return svg(Wt, Ht,
               f'<rect x="8" y="18" width="{Wt - 16}" height="{Ht}" rx="56" fill="{OL}" opacity="0.45"/>'
               f'<rect x="8" y="8" width="{Wt - 16}" height="{Ht}" rx="56" fill="{fill}" opacity="{opacity}" stroke="{OL}" stroke-width="8"/>'
               f'<rect x="20" y="20" width="{Wt - 40}" height="{Ht}" rx="46" fill="none" stroke="{border}" stroke-width="5" opacity="0.7"/>'
               f'<rect x="440" y="30" width="200" height="14" rx="7" fill="{title_bg}" opacity="0.8"/>')


LEVEL_STYLE = {
    1: dict(stage=stage_boombap, spot=("#8d8799", "#5c566e", "#ffe27a", "#fff2a8"), tray=("#3a2f4f", "#ffd23f", "#ffd23f"), glow="#ffe27a"),
    2: dict(stage=stage_funk, spot=("#ffb627", "#c4452b", "#ffffff", "#fff2c4"), tray=("#5a2636", "#ffb627", "#ff7a1a"), glow="#ffd36b"),
    3: dict(stage=stage_house, spot=("#231a44", "#120b26", "#3dd8ff", "#ff3df2"), tray=("#1b1238", "#3dd8ff", "#ff3df2"), glow="#3dd8ff"),
    4: dict(stage=stage_lofi, spot=("#b8a4ff", "#7a67c4", "#ffffff", "#ffe9c4"), tray=("#3a2f55", "#ffb3d1", "#9fe3c5"), glow="#ffd89a"),
    5: dict(stage=stage_reggae, spot=("#3bb86a", "#1f7a45", "#ffd23f", "#fff2a8"), tray=("#3b2a1f", "#ffd23f", "#e8483f"), glow="#ffd23f"),
    6: dict(stage=stage_trap, spot=("#2a1a4a", "#160f2c", "#c45dff", "#ff3df2"), tray=("#150f2a", "#c45dff", "#3dd8ff"), glow="#c45dff"),
    7: dict(stage=stage_bossa, spot=("#f5f0e6", "#b8a48a", "#2a7f9e", "#fff3c4"), tray=("#2a4f5e", "#ffc3a0", "#ffd23f"), glow="#fff3c4"),
    8: dict(stage=stage_synthwave, spot=("#2a0a4a", "#12062a", "#3dd8ff", "#ff3df2"), tray=("#1a0a3a", "#ff3df2", "#3dd8ff"), glow="#ff3df2"),
}


def level_art():
    for n, s in LEVEL_STYLE.items():
        put(f"Art/Level/L{n}_Stage.svg", s["stage"]())
        put(f"Art/Level/L{n}_Spot.svg", spot_svg(*s["spot"]))
        put(f"Art/Level/L{n}_Tray.svg", tray_svg(*s["tray"]))


def main():
    ui_art()
    slot_art()
    level_art()
    card_art()
    write_all()
    print(f"{len(_out)} files")


if __name__ == "__main__":
    main()
