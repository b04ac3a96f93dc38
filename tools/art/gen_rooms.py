"""Art and templates of the three rooms, the room screen and the shops:

  Art/Rooms/<Room>/   walls, floors and every variant of every item, drawn warm and rounded
  Art/Rooms/Icons/    item cells (locked, unlocked, placed) and slot-tab icons
  Art/Rooms/UI/       room-screen panels, arrows, cell markers; shop frames and previews
  Shop/Icon/          vehicle icons (ShopData.IconUnlockPath)
  Room/Room_1..3      room templates (living room, bathroom, bedroom)
  Screens/RoomPopup, Screens/RoomShopPopup, Screens/ShopPopup, Screens/ShopUnlockPopup

World units: 100 reference px a unit; the main camera (size 9.6) looks at the origin. Rooms are
laid out with the floor line at y = -1 and raised by LIFT, so on screen the floor line is at 0.3
and the player walks in the band y -2.1 .. 0.1, between the room screen's top bar and its play
button and cell panel; the middle of the room screen's canvas stays transparent.

  python3 tools/art/gen_rooms.py
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from rigkit import RES, OUTLINE  # noqa: E402
import rigkit  # noqa: E402

OL = OUTLINE
SW = 6  # outline width, px
_out = {}


def put(rel, text):
    _out[rel] = text


def write_all():
    rigkit.write_files(_out)


def mix(a, b, t):
    pa = [int(a.lstrip("#")[i:i + 2], 16) for i in (0, 2, 4)]
    pb = [int(b.lstrip("#")[i:i + 2], 16) for i in (0, 2, 4)]
    return "#" + "".join(f"{round(x + (y - x) * t):02x}" for x, y in zip(pa, pb))


def dark(c, t=0.25):
    return mix(c, "#2a1e3a", t)


def light(c, t=0.35):
    return mix(c, "#ffffff", t)


def grey(c, t=0.75):
    v = [int(c.lstrip("#")[i:i + 2], 16) for i in (0, 2, 4)]
    g = round(0.3 * v[0] + 0.59 * v[1] + 0.11 * v[2])
    return mix(c, f"#{g:02x}{g:02x}{g:02x}", t)


_gid = [0]


def gid(prefix="g"):
    _gid[0] += 1
    return f"{prefix}{_gid[0]}"


def vgrad(top, bottom):
    i = gid("v")
    return i, f'<linearGradient id="{i}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>' \
              f'<stop offset="1" stop-color="{bottom}"/></linearGradient>'


def svg(w, h, body, defs=""):
    d = f"<defs>{defs}</defs>" if defs else ""
    return f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">{d}{body}</svg>\n'


def rrect(x, y, w, h, r, fill, stroke=OL, sw=SW, extra=""):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{fill}" stroke="{stroke}" stroke-width="{sw}" {extra}/>'


def soft_shadow(cx, cy, rx, ry, a=0.18):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="{OL}" opacity="{a}"/>'


def shine(x1, y1, x2, y2, w=6, a=0.5):
    return f'<path d="M{x1} {y1} L{x2} {y2}" stroke="#ffffff" stroke-opacity="{a}" stroke-width="{w}" stroke-linecap="round"/>'


class Art:
    """One picture: size in px, defs and body, so icons can embed it."""

    def __init__(self, w, h, body, defs=""):
        self.w, self.h, self.body, self.defs = w, h, body, defs

    def text(self):
        return svg(self.w, self.h, self.body, self.defs)


# ---- walls and floors -------------------------------------------------------------------------------
# Wide enough for a 4:3 tablet (14.4 units seen at orthographic size 9.6): no empty bands beside the room.
WALL_W, WALL_H = 1600, 1120   # world x -8..8, y -1.2..10
FLOOR_W, FLOOR_H = 1600, 1100  # world y -12..-1 before the lift


def wallpaper(base, accent, pattern):
    g, gd = vgrad(light(base, 0.15), base)
    body = f'<rect width="{WALL_W}" height="{WALL_H}" fill="url(#{g})"/>'
    if pattern == "stripes":
        for x in range(0, WALL_W, 90):
            body += f'<rect x="{x}" y="0" width="38" height="{WALL_H}" fill="{accent}" opacity="0.35"/>'
    elif pattern == "dots":
        for j, y in enumerate(range(40, WALL_H - 120, 80)):
            for x in range(40 + (j % 2) * 40, WALL_W, 80):
                body += f'<circle cx="{x}" cy="{y}" r="11" fill="{accent}" opacity="0.45"/>'
    elif pattern == "hearts":
        for j, y in enumerate(range(60, WALL_H - 140, 120)):
            for x in range(60 + (j % 2) * 60, WALL_W, 120):
                body += (f'<path d="M{x} {y + 10} C{x - 24} {y - 8} {x - 12} {y - 26} {x} {y - 12} '
                         f'C{x + 12} {y - 26} {x + 24} {y - 8} {x} {y + 10}Z" fill="{accent}" opacity="0.4"/>')
    elif pattern == "waves":
        for y in range(50, WALL_H - 120, 70):
            d = f"M0 {y}" + "".join(f" q35 -22 70 0 t70 0" for _ in range(WALL_W // 140 + 1))
            body += f'<path d="{d}" fill="none" stroke="{accent}" stroke-width="10" opacity="0.35" stroke-linecap="round"/>'
    elif pattern == "stars":
        for j, y in enumerate(range(70, WALL_H - 140, 130)):
            for x in range(70 + (j % 2) * 65, WALL_W, 130):
                pts = " ".join(f"{x + (16 if i % 2 == 0 else 7) * math.sin(i * math.pi / 5):.1f},"
                               f"{y - (16 if i % 2 == 0 else 7) * math.cos(i * math.pi / 5):.1f}" for i in range(10))
                body += f'<polygon points="{pts}" fill="{accent}" opacity="0.45"/>'
    # Wainscot and skirting board along the floor line.
    body += f'<rect x="0" y="{WALL_H - 250}" width="{WALL_W}" height="230" fill="{dark(base, 0.12)}" opacity="0.55"/>'
    body += f'<rect x="0" y="{WALL_H - 262}" width="{WALL_W}" height="16" rx="8" fill="{light(base, 0.5)}"/>'
    body += f'<rect x="0" y="{WALL_H - 40}" width="{WALL_W}" height="40" fill="{dark(base, 0.35)}"/>'
    body += f'<rect x="0" y="{WALL_H - 40}" width="{WALL_W}" height="8" fill="{light(base, 0.4)}" opacity="0.6"/>'
    return Art(WALL_W, WALL_H, body, gd)


def wood_floor(base):
    g, gd = vgrad(light(base, 0.12), dark(base, 0.18))
    body = f'<rect width="{FLOOR_W}" height="{FLOOR_H}" fill="url(#{g})"/>'
    for i, y in enumerate(range(0, FLOOR_H, 70)):
        body += f'<path d="M0 {y} H{FLOOR_W}" stroke="{dark(base, 0.3)}" stroke-width="4" opacity="0.5"/>'
        for x in range((i % 3) * 130 + 60, FLOOR_W, 390):
            body += f'<path d="M{x} {y} V{y + 70}" stroke="{dark(base, 0.3)}" stroke-width="4" opacity="0.45"/>'
        body += f'<path d="M0 {y + 12} H{FLOOR_W}" stroke="#ffffff" stroke-width="3" opacity="0.12"/>'
    return Art(FLOOR_W, FLOOR_H, body, gd)


def tile_floor(a, b):
    body = f'<rect width="{FLOOR_W}" height="{FLOOR_H}" fill="{a}"/>'
    s = 95
    for j, y in enumerate(range(0, FLOOR_H, s)):
        for i, x in enumerate(range(0, FLOOR_W, s)):
            if (i + j) % 2:
                body += f'<rect x="{x + 3}" y="{y + 3}" width="{s - 6}" height="{s - 6}" rx="10" fill="{b}"/>'
    body += f'<rect width="{FLOOR_W}" height="{FLOOR_H}" fill="#ffffff" opacity="0.06"/>'
    return Art(FLOOR_W, FLOOR_H, body)


def tile_wall(a, b):
    body = f'<rect width="{WALL_W}" height="{WALL_H}" fill="{a}"/>'
    s = 76
    for y in range(0, WALL_H - 250, s):
        for x in range(0, WALL_W, s):
            body += f'<rect x="{x + 4}" y="{y + 4}" width="{s - 8}" height="{s - 8}" rx="12" fill="{b}" opacity="0.8"/>'
            body += f'<path d="M{x + 14} {y + 14} l22 0" stroke="#ffffff" stroke-width="5" opacity="0.5" stroke-linecap="round"/>'
    body += f'<rect x="0" y="{WALL_H - 262}" width="{WALL_W}" height="222" fill="{dark(a, 0.15)}"/>'
    body += f'<rect x="0" y="{WALL_H - 268}" width="{WALL_W}" height="16" rx="8" fill="#ffffff" opacity="0.7"/>'
    body += f'<rect x="0" y="{WALL_H - 40}" width="{WALL_W}" height="40" fill="{dark(a, 0.4)}"/>'
    return Art(WALL_W, WALL_H, body)


# ---- living room items -------------------------------------------------------------------------------
def window_art(frame, sky, curtain, open_):
    w, h = 280, 290
    g, gd = vgrad(sky, light(sky, 0.55))
    body = rrect(20, 20, 240, 220, 26, frame)
    body += rrect(38, 38, 204, 184, 16, f"url(#{g})", sw=4)
    body += f'<circle cx="190" cy="84" r="22" fill="#fff3b0" opacity="0.9"/>'
    body += f'<path d="M60 170 q30 -26 60 0 q26 -20 52 0 q24 -14 50 0 v40 h-162Z" fill="#ffffff" opacity="0.8"/>'
    body += f'<path d="M140 38 V222 M38 130 H242" stroke="{frame}" stroke-width="12"/>'
    body += f'<path d="M140 38 V222 M38 130 H242" stroke="{OL}" stroke-width="3" opacity="0.5"/>'
    body += rrect(6, 232, 268, 26, 12, light(frame, 0.2))
    body += rrect(0, 6, 280, 22, 11, dark(curtain, 0.2))
    if open_:
        for x0, s in ((10, 1), (270, -1)):
            body += (f'<path d="M{x0} 24 q{s * 50} 70 {s * 20} 140 q{s * -10} 50 {s * 30} 110 l{s * -30} 0Z" '
                     f'fill="{curtain}" stroke="{OL}" stroke-width="{SW}" stroke-linejoin="round"/>')
            body += f'<path d="M{x0 + s * 20} 60 q{s * 14} 50 {s * 4} 110" stroke="#ffffff" stroke-width="5" opacity="0.4" fill="none" stroke-linecap="round"/>'
    else:
        for x0, s in ((10, 1), (270, -1)):
            body += (f'<path d="M{x0} 24 h{s * 130} v246 q{s * -30} 10 {s * -65} 0 q{s * -35} 10 {s * -65} 0Z" '
                     f'fill="{curtain}" stroke="{OL}" stroke-width="{SW}" stroke-linejoin="round"/>')
            for k in (35, 75, 110):
                body += f'<path d="M{x0 + s * k} 40 V250" stroke="{dark(curtain, 0.2)}" stroke-width="5" opacity="0.6"/>'
    return Art(w, h, body, gd)


def sofa_art(c, trim, pattern=False):
    w, h = 320, 190
    g, gd = vgrad(light(c, 0.2), c)
    body = soft_shadow(160, 178, 150, 12)
    body += rrect(26, 18, 268, 110, 40, f"url(#{g})")                  # back
    if pattern:
        for x in range(60, 280, 44):
            body += f'<circle cx="{x}" cy="60" r="9" fill="{trim}" opacity="0.8"/>'
    body += rrect(40, 88, 240, 62, 22, light(c, 0.1))                   # seat cushions
    body += f'<path d="M160 92 V148" stroke="{dark(c, 0.3)}" stroke-width="5" stroke-linecap="round"/>'
    body += rrect(6, 70, 56, 96, 26, dark(c, 0.08))                     # arms
    body += rrect(258, 70, 56, 96, 26, dark(c, 0.08))
    body += shine(46, 36, 120, 30, 7, 0.45)
    for x in (40, 270):
        body += rrect(x, 160, 14, 22, 5, trim, sw=4)
    # cushion pillows
    body += rrect(70, 52, 56, 46, 18, trim, sw=5)
    body += rrect(196, 52, 56, 46, 18, light(trim, 0.3), sw=5)
    return Art(w, h, body, gd)


def table_art(top, leg, mug):
    w, h = 200, 130
    body = soft_shadow(100, 122, 86, 8)
    body += rrect(30, 56, 16, 66, 6, leg, sw=5) + rrect(154, 56, 16, 66, 6, leg, sw=5)
    body += rrect(10, 40, 180, 28, 14, top)
    body += shine(26, 48, 90, 48, 5, 0.5)
    body += rrect(120, 6, 34, 36, 9, mug, sw=5)
    body += f'<path d="M154 14 q16 0 14 12 q-2 10 -14 10" fill="none" stroke="{OL}" stroke-width="5"/>'
    body += f'<path d="M130 0 q6 -8 0 -14" stroke="#ffffff" stroke-width="4" fill="none" opacity="0.7"/>'
    body += rrect(46, 22, 54, 20, 6, "#fff4d6", sw=4)  # a book
    return Art(w, h, body)


def shelf_art(wood, books):
    w, h = 260, 200
    body = rrect(10, 10, 240, 180, 18, light(wood, 0.15))
    for y in (70, 130, 180):
        body += f'<rect x="16" y="{y}" width="228" height="12" rx="6" fill="{dark(wood, 0.2)}"/>'
    x = 28
    for i, c in enumerate(books * 3):
        bw = 16 + (i * 7) % 12
        bh = 42 + (i * 11) % 14
        row = i % 3
        y = (70, 130, 180)[row] - bh
        if x + bw > 232 and row == 2:
            break
        body += rrect(x + (row * 7) % 30, y, bw, bh, 5, c, sw=4)
        if row == 2:
            x += bw + 6
    body += f'<circle cx="200" cy="48" r="16" fill="#8fd18b" stroke="{OL}" stroke-width="4"/>'
    body += rrect(186, 54, 28, 16, 5, "#e8a36b", sw=4)
    return Art(w, h, body)


def tv_art(body_c, on, screen_c):
    w, h = 240, 240
    g, gd = vgrad(light(screen_c, 0.35) if on else "#4a4160", screen_c if on else "#2b2440")
    body = soft_shadow(120, 232, 100, 8)
    body += rrect(30, 170, 180, 56, 16, dark(body_c, 0.1))              # stand
    body += rrect(50, 190, 40, 14, 6, light(body_c, 0.3), sw=3) + rrect(150, 190, 40, 14, 6, light(body_c, 0.3), sw=3)
    body += rrect(10, 10, 220, 150, 22, body_c)
    body += rrect(24, 24, 192, 122, 14, f"url(#{g})", sw=4)
    if on:
        body += f'<circle cx="90" cy="80" r="22" fill="#fff3b0"/><path d="M40 140 q40 -46 80 -10 q40 -30 80 0 v6 h-160Z" fill="{light(screen_c, 0.55)}"/>'
        body += f'<path d="M150 60 l16 10 l-16 10Z" fill="#ffffff" opacity="0.9"/>'
    else:
        body += shine(40, 40, 80, 40, 6, 0.25)
    body += f'<circle cx="206" cy="154" r="4" fill="{"#8fff9a" if on else "#ff6b6b"}"/>'
    return Art(w, h, body, gd)


def tv_glow():
    i = gid("r")
    d = f'<radialGradient id="{i}"><stop offset="0" stop-color="#bfe8ff" stop-opacity="0.7"/><stop offset="1" stop-color="#bfe8ff" stop-opacity="0"/></radialGradient>'
    return Art(400, 300, f'<ellipse cx="200" cy="150" rx="200" ry="150" fill="url(#{i})"/>', d)


def carpet_art(c, edge, pattern):
    w, h = 520, 150
    body = f'<ellipse cx="260" cy="75" rx="252" ry="68" fill="{edge}" stroke="{OL}" stroke-width="{SW}"/>'
    body += f'<ellipse cx="260" cy="75" rx="226" ry="54" fill="{c}"/>'
    if pattern == "rings":
        body += f'<ellipse cx="260" cy="75" rx="150" ry="34" fill="none" stroke="{edge}" stroke-width="10"/>'
        body += f'<ellipse cx="260" cy="75" rx="70" ry="16" fill="{light(edge, 0.3)}"/>'
    else:
        for k in range(-3, 4):
            body += f'<path d="M{260 + k * 56} 30 l18 45 l-18 45 l-18 -45Z" fill="{light(edge, 0.25)}" opacity="0.8"/>'
    for x in range(30, 500, 26):
        y = 75 + 62 * math.sqrt(max(0.0, 1 - ((x - 260) / 252) ** 2))
        body += f'<path d="M{x} {y - 4} v10" stroke="{edge}" stroke-width="4" stroke-linecap="round"/>'
    return Art(w, h, body)


# ---- bathroom items ------------------------------------------------------------------------------------
def bathtub_art(c, feet, ducky):
    w, h = 340, 190
    g, gd = vgrad("#ffffff", c)
    body = soft_shadow(170, 182, 150, 10)
    for x in (50, 270):
        body += f'<path d="M{x} 150 q-8 26 -20 30 h40 q-8 -6 -8 -30Z" fill="{feet}" stroke="{OL}" stroke-width="5"/>'
    body += f'<path d="M14 60 H326 q0 96 -70 100 H84 q-70 -4 -70 -100Z" fill="url(#{g})" stroke="{OL}" stroke-width="{SW}" stroke-linejoin="round"/>'
    body += rrect(4, 48, 332, 26, 13, light(c, 0.5))
    body += f'<path d="M40 18 q0 -16 20 -16 h14 v20" fill="none" stroke="#c9d3e0" stroke-width="10" stroke-linecap="round"/>'
    body += f'<circle cx="260" cy="40" r="16" fill="#ffffff" stroke="{OL}" stroke-width="4" opacity="0.95"/>'
    body += f'<circle cx="236" cy="44" r="12" fill="#ffffff" stroke="{OL}" stroke-width="4" opacity="0.95"/>'
    if ducky:
        body += f'<ellipse cx="296" cy="40" rx="16" ry="12" fill="#ffd23f" stroke="{OL}" stroke-width="4"/>'
        body += f'<circle cx="306" cy="26" r="9" fill="#ffd23f" stroke="{OL}" stroke-width="4"/><path d="M313 27 l8 2 l-8 3Z" fill="#ff8a3d"/>'
    body += shine(40, 90, 90, 130, 8, 0.5)
    return Art(w, h, body, gd)


def washstand_art(c, mirror):
    w, h = 170, 300
    body = soft_shadow(85, 292, 70, 8)
    body += rrect(35, 4, 100, 120, 50 if mirror == "round" else 18, "#d9f1ff")
    body += shine(60, 30, 90, 20, 7, 0.8) + shine(58, 56, 110, 36, 5, 0.6)
    body += rrect(78, 134, 14, 28, 6, "#c9d3e0", sw=4)
    body += rrect(10, 150, 150, 34, 16, "#ffffff")
    body += rrect(22, 178, 126, 110, 16, c)
    body += rrect(38, 196, 40, 74, 10, light(c, 0.25), sw=4) + rrect(92, 196, 40, 74, 10, light(c, 0.25), sw=4)
    body += f'<circle cx="70" cy="232" r="5" fill="{OL}"/><circle cx="100" cy="232" r="5" fill="{OL}"/>'
    return Art(w, h, body)


def water_stream():
    body = '<path d="M10 0 q6 30 0 60 q-6 30 0 60" stroke="#8fd3ff" stroke-width="12" fill="none" stroke-linecap="round" opacity="0.9"/>'
    body += '<path d="M10 0 q6 30 0 60" stroke="#ffffff" stroke-width="4" fill="none" opacity="0.7"/>'
    return Art(20, 120, body)


def shower_art(curtain, tray, pattern):
    w, h = 220, 440
    body = soft_shadow(110, 432, 100, 8)
    body += f'<path d="M30 40 V10 H150" fill="none" stroke="#c9d3e0" stroke-width="10" stroke-linecap="round"/>'
    body += f'<path d="M130 10 q30 0 30 26 h-60 q0 -26 30 -26Z" fill="#c9d3e0" stroke="{OL}" stroke-width="5"/>'
    body += f'<rect x="4" y="56" width="212" height="10" rx="5" fill="#c9d3e0" stroke="{OL}" stroke-width="4"/>'
    body += rrect(10, 392, 200, 38, 14, tray)
    d = "M14 64 H70 q-6 160 6 330 H14Z"
    body += f'<path d="{d}" fill="{curtain}" stroke="{OL}" stroke-width="{SW}" stroke-linejoin="round"/>'
    if pattern:
        for y in range(100, 380, 60):
            body += f'<circle cx="40" cy="{y}" r="9" fill="#ffffff" opacity="0.6"/>'
    body += f'<path d="M34 80 q-4 150 4 300" stroke="{dark(curtain, 0.2)}" stroke-width="5" fill="none" opacity="0.6"/>'
    return Art(w, h, body)


def shower_water():
    body = ""
    for k, x in enumerate(range(110, 190, 14)):
        for y in range(10 + (k % 3) * 18, 330, 54):
            body += f'<path d="M{x - 90} {y} q-5 10 0 14 q5 -4 0 -14Z" fill="#8fd3ff" stroke="#5aa9e6" stroke-width="2"/>'
    return Art(120, 340, body)


def bath_mat(c):
    body = rrect(6, 6, 228, 58, 28, c) + "".join(
        f'<circle cx="{x}" cy="35" r="9" fill="{light(c, 0.4)}"/>' for x in range(36, 220, 34))
    return Art(240, 70, body)


# ---- bedroom items -------------------------------------------------------------------------------------
def bed_art(frame, blanket, pillow, canopy=False):
    w, h = 380, 230
    body = soft_shadow(190, 222, 176, 10)
    body += rrect(6, 20, 64, 196, 26, frame)                              # headboard (left)
    body += f'<circle cx="38" cy="54" r="12" fill="{light(frame, 0.4)}"/>'
    body += rrect(10, 120, 364, 66, 24, "#fff8ef")                       # mattress
    body += rrect(60, 112, 96, 44, 20, pillow)
    body += f'<path d="M150 120 H358 q14 0 14 16 v40 q0 14 -14 14 H150Z" fill="{blanket}" stroke="{OL}" stroke-width="{SW}"/>'
    for x in range(180, 360, 40):
        body += f'<path d="M{x} 124 v60" stroke="{light(blanket, 0.35)}" stroke-width="6" opacity="0.7"/>'
    body += rrect(330, 100, 44, 116, 20, dark(frame, 0.05))              # foot board
    body += rrect(20, 184, 18, 34, 6, dark(frame, 0.2), sw=4) + rrect(346, 184, 18, 34, 6, dark(frame, 0.2), sw=4)
    if canopy:
        body += f'<path d="M8 16 q60 -20 120 0 q-20 30 -60 40 q-40 -10 -60 -40Z" fill="{light(blanket, 0.4)}" stroke="{OL}" stroke-width="5"/>'
    return Art(w, h, body)


def desk_art(top, drawer, item):
    w, h = 200, 170
    body = soft_shadow(100, 162, 90, 8)
    body += rrect(16, 60, 168, 100, 18, drawer)
    body += rrect(6, 48, 188, 26, 12, top)
    body += rrect(34, 88, 132, 26, 10, light(drawer, 0.25), sw=4) + rrect(34, 122, 132, 26, 10, light(drawer, 0.25), sw=4)
    body += f'<circle cx="100" cy="101" r="5" fill="{OL}"/><circle cx="100" cy="135" r="5" fill="{OL}"/>'
    if item == "clock":
        body += f'<circle cx="150" cy="26" r="22" fill="#fff4d6" stroke="{OL}" stroke-width="5"/><path d="M150 14 V26 H160" stroke="{OL}" stroke-width="4" fill="none" stroke-linecap="round"/>'
    else:
        body += f'<path d="M40 46 q0 -30 24 -40 q24 10 24 40Z" fill="#8fd18b" stroke="{OL}" stroke-width="5"/>'
    body += rrect(100, 30, 30, 20, 5, "#b8a4ff", sw=4)
    return Art(w, h, body)


def lamp_art(shade_c, pole, lit):
    w, h = 140, 330
    body = soft_shadow(70, 322, 50, 8)
    body += rrect(62, 110, 16, 200, 8, pole, sw=5)
    body += rrect(30, 302, 80, 22, 11, dark(pole, 0.1))
    top = light(shade_c, 0.55) if lit else shade_c
    body += f'<path d="M30 10 H110 L134 112 H6Z" fill="{top}" stroke="{OL}" stroke-width="{SW}" stroke-linejoin="round"/>'
    body += f'<path d="M30 10 H110 L134 112 H6Z" fill="#fff3b0" opacity="{0.5 if lit else 0}"/>'
    body += shine(36, 26, 24, 90, 6, 0.45)
    body += f'<path d="M100 112 v40" stroke="{OL}" stroke-width="3"/><circle cx="100" cy="156" r="5" fill="{pole}" stroke="{OL}" stroke-width="3"/>'
    return Art(w, h, body)


def lamp_glow():
    i = gid("r")
    d = f'<radialGradient id="{i}"><stop offset="0" stop-color="#ffe9a0" stop-opacity="0.75"/><stop offset="1" stop-color="#ffe9a0" stop-opacity="0"/></radialGradient>'
    return Art(520, 520, f'<circle cx="260" cy="260" r="260" fill="url(#{i})"/>', d)


def night_window(frame, curtain, open_):
    a = window_art(frame, "#3d4b8f", curtain, open_)
    a.body = a.body.replace('fill="#fff3b0" opacity="0.9"', 'fill="#fff6d8" opacity="0.95"')
    a.body += "".join(f'<circle cx="{x}" cy="{y}" r="3" fill="#ffffff" opacity="0.9"/>' for x, y in ((70, 70), (110, 100), (214, 150), (80, 190)))
    return a


# ---- icons and interface --------------------------------------------------------------------------------
def tile(inner, state, tint):
    """A cell: the item's picture on a rounded tile; lock = greyed, current = gold ring."""
    s = 180
    g, gd = vgrad(light(tint, 0.55), light(tint, 0.2))
    border = "#ffd23f" if state == "current" else OL
    body = soft_shadow(90, 172, 76, 8, 0.25)
    body += rrect(8, 8, 164, 156, 34, f"url(#{g})" if state != "lock" else "#b9b3c4", stroke=border,
                  sw=10 if state == "current" else SW)
    sc = min(130 / inner.w, 112 / inner.h)
    x = 90 - inner.w * sc / 2
    y = 86 - inner.h * sc / 2
    op = ' opacity="0.55"' if state == "lock" else ""
    body += f'<g transform="translate({x:.1f},{y:.1f}) scale({sc:.4f})"{op}>{inner.body}</g>'
    if state == "lock":
        body += rrect(8, 8, 164, 156, 34, "#3b2d4f", stroke="none", sw=0, extra='opacity="0.18"')
    body += shine(30, 24, 80, 20, 6, 0.6)
    return svg(s, s, body, gd + inner.defs)


def marker_lock():
    body = f'<path d="M22 30 v-8 a18 18 0 0 1 36 0 v8" fill="none" stroke="{OL}" stroke-width="14" stroke-linecap="round"/>'
    body += f'<path d="M22 30 v-8 a18 18 0 0 1 36 0 v8" fill="none" stroke="#ffd23f" stroke-width="6" stroke-linecap="round"/>'
    body += rrect(10, 28, 60, 46, 12, "#ffb627") + f'<circle cx="40" cy="48" r="7" fill="{OL}"/><path d="M40 52 v10" stroke="{OL}" stroke-width="6" stroke-linecap="round"/>'
    return svg(80, 80, body)


def marker_badge(kind):
    colours = {"video": "#ff5d8f", "coin": "#ffb627", "bonus": "#9b6bff", "current": "#47c570"}
    body = f'<circle cx="40" cy="42" r="34" fill="{OL}"/><circle cx="40" cy="38" r="32" fill="{colours[kind]}" stroke="#ffffff" stroke-width="5"/>'
    if kind == "video":
        body += rrect(18, 26, 32, 24, 6, "#ffffff", stroke="none") + '<path d="M50 32 l12 -7 v26 l-12 -7Z" fill="#ffffff"/>'
    elif kind == "coin":
        pts = " ".join(f"{40 + (10 if i % 2 == 0 else 4.5) * math.sin(i * math.pi / 5):.1f},"
                       f"{38 - (10 if i % 2 == 0 else 4.5) * math.cos(i * math.pi / 5):.1f}" for i in range(10))
        body += f'<circle cx="40" cy="38" r="18" fill="#ffe58a" stroke="{OL}" stroke-width="4"/><polygon points="{pts}" fill="#ffb627" stroke="{OL}" stroke-width="2.5" stroke-linejoin="round"/>'
    elif kind == "bonus":
        body += rrect(22, 34, 36, 24, 5, "#ffffff", stroke="none") + rrect(18, 26, 44, 12, 5, "#ffe0ff", stroke="none")
        body += f'<path d="M40 26 V58" stroke="{colours[kind]}" stroke-width="6"/><path d="M40 26 q-14 -14 -16 -2 q4 6 16 2 q14 -14 16 -2 q-4 6 -16 2" fill="none" stroke="#ffffff" stroke-width="4"/>'
    else:
        body += '<path d="M24 38 l11 11 l22 -22" fill="none" stroke="#ffffff" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/>'
    return svg(80, 80, body)


def panel(w, h, c, r=48, alpha=0.94):
    g, gd = vgrad(light(c, 0.2), c)
    body = rrect(6, 10, w - 12, h - 16, r, OL, stroke="none", sw=0, extra='opacity="0.35"')
    body += rrect(6, 6, w - 12, h - 16, r, f"url(#{g})", extra=f'fill-opacity="{alpha}"')
    body += rrect(20, 18, w - 40, 14, 7, "#ffffff", stroke="none", sw=0, extra='opacity="0.35"')
    return svg(w, h, body, gd)


def round_face(c, glyph, size=150):
    g, gd = vgrad(light(c, 0.25), c)
    r = size / 2
    body = f'<circle cx="{r}" cy="{r + 3}" r="{r - 5}" fill="{OL}"/><circle cx="{r}" cy="{r + 3}" r="{r - 10}" fill="{dark(c, 0.2)}"/>'
    body += f'<circle cx="{r}" cy="{r - 2}" r="{r - 10}" fill="url(#{g})"/>'
    body += f'<path d="M{r * 0.5:.1f} {r * 0.55:.1f} A{r * 0.65:.1f} {r * 0.65:.1f} 0 0 1 {r * 1.3:.1f} {r * 0.35:.1f}" fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="7" stroke-linecap="round"/>'
    body += f'<g transform="translate({r - 50},{r - 52})">{glyph}</g>'
    return svg(size, size, body, gd)


def glyph(name):
    w = 'fill="none" stroke="#ffffff" stroke-linecap="round" stroke-linejoin="round"'
    if name == "left":
        return f'<path d="M60 24 L34 50 L60 76" {w} stroke-width="15"/>'
    if name == "right":
        return f'<path d="M40 24 L66 50 L40 76" {w} stroke-width="15"/>'
    if name == "close":
        return f'<path d="M30 30 L70 70 M70 30 L30 70" {w} stroke-width="14"/>'
    if name == "list":
        return f'<path d="M28 32 H72 M28 50 H72 M28 68 H72" {w} stroke-width="12"/>'
    if name == "cart":
        return (f'<path d="M18 26 H30 L38 62 H70 L78 36 H34" {w} stroke-width="9"/>'
                '<circle cx="42" cy="76" r="7" fill="#ffffff"/><circle cx="66" cy="76" r="7" fill="#ffffff"/>')
    return ""


def wide_button(c, w=520, h=170):
    g, gd = vgrad(light(c, 0.25), c)
    body = rrect(6, 14, w - 12, h - 20, (h - 20) / 2, OL, stroke="none", sw=0)
    body += rrect(10, 14, w - 20, h - 28, (h - 28) / 2, dark(c, 0.2), stroke="none", sw=0)
    body += rrect(10, 6, w - 20, h - 30, (h - 30) / 2, f"url(#{g})", stroke="none", sw=0)
    body += f'<path d="M60 30 H{w * 0.45:.0f}" stroke="#ffffff" stroke-opacity="0.55" stroke-width="10" stroke-linecap="round"/>'
    return svg(w, h, body, gd)


def tab_face(on):
    c = "#ffb86b" if on else "#f6e7d2"
    body = rrect(6, 6, 108, 108, 28, c, sw=5 if not on else 7)
    if on:
        body += rrect(6, 6, 108, 108, 28, "none", stroke="#ffffff", sw=4, extra='opacity="0.6"')
    return svg(120, 120, body)


def shop_frame(state):
    fills = {"lock": "#cfc6da", "use": "#ffe08a", "active": "#ffffff"}
    border = {"lock": OL, "use": "#ff9f1a", "active": OL}
    body = soft_shadow(130, 250, 110, 10, 0.25)
    body += rrect(10, 10, 240, 230, 44, fills[state], stroke=border[state], sw=10 if state == "use" else SW)
    body += shine(40, 32, 110, 26, 8, 0.6)
    return svg(260, 260, body)


def vehicle_icon(kind):
    body = ""
    if kind == "Normal":
        # The player character as the rooms and the preview show her: auburn ponytail, blue top with
        # a star, yellow shorts, red shoes (gen_player's look).
        skin, top, shorts, shoes, hair = "#f2b98f", "#4dabf7", "#ffb627", "#ff5d5d", "#c0622b"
        body += f'<path d="M124 56 q44 6 40 52 q-4 24 -22 30 q10 -30 -18 -58Z" fill="{hair}" stroke="{OL}" stroke-width="5"/>'
        body += f'<path d="M66 150 q4 -34 34 -38 q30 4 34 38Z" fill="{top}" stroke="{OL}" stroke-width="6"/>'
        body += (f'<path d="M100 122 l5 10 11 1 -8 7 3 11 -11 -6 -10 6 3 -11 -8 -7 11 -1Z" fill="#ffd23f" '
                 f'stroke="{OL}" stroke-width="2.5" stroke-linejoin="round"/>')
        body += rrect(72, 148, 56, 20, 6, shorts, sw=5)
        body += rrect(76, 166, 16, 18, 5, skin, sw=4) + rrect(108, 166, 16, 18, 5, skin, sw=4)
        body += rrect(70, 180, 26, 14, 6, shoes, sw=4) + rrect(104, 180, 26, 14, 6, shoes, sw=4)
        body += f'<circle cx="100" cy="76" r="34" fill="{skin}" stroke="{OL}" stroke-width="6"/>'
        body += f'<path d="M64 74 q2 -42 40 -40 q32 2 32 34 q-12 -14 -34 -14 q-22 0 -38 20Z" fill="{hair}" stroke="{OL}" stroke-width="5"/>'
        body += f'<circle cx="88" cy="82" r="5" fill="{OL}"/><circle cx="112" cy="82" r="5" fill="{OL}"/><path d="M90 96 q10 9 20 0" stroke="{OL}" stroke-width="4" fill="none" stroke-linecap="round"/>'
        body += f'<circle cx="80" cy="92" r="5" fill="#ff8fa3" opacity="0.6"/><circle cx="120" cy="92" r="5" fill="#ff8fa3" opacity="0.6"/>'
    elif kind == "Skateboard":
        body += f'<path d="M20 120 q0 -20 20 -20 h120 q20 0 20 20 q0 12 -20 12 h-120 q-20 0 -20 -12Z" fill="#ff7a59" stroke="{OL}" stroke-width="6"/>'
        body += f'<path d="M40 110 h120" stroke="#ffd23f" stroke-width="8" stroke-linecap="round"/>'
        for x in (55, 145):
            body += f'<circle cx="{x}" cy="148" r="16" fill="#ffd23f" stroke="{OL}" stroke-width="6"/>'
    elif kind == "Scooter":
        body += f'<path d="M140 40 L120 140" stroke="{OL}" stroke-width="14" stroke-linecap="round"/><path d="M140 40 L120 140" stroke="#47c570" stroke-width="7" stroke-linecap="round"/>'
        body += f'<path d="M120 40 H164" stroke="{OL}" stroke-width="12" stroke-linecap="round"/>'
        body += f'<path d="M40 140 H130" stroke="{OL}" stroke-width="18" stroke-linecap="round"/><path d="M40 140 H130" stroke="#8fe3a8" stroke-width="10" stroke-linecap="round"/>'
        for x in (44, 128):
            body += f'<circle cx="{x}" cy="158" r="16" fill="#ffffff" stroke="{OL}" stroke-width="6"/>'
    else:  # Car
        body += f'<path d="M20 140 v-30 q0 -14 14 -18 l26 -8 q20 -34 56 -34 q34 0 54 34 q20 6 20 26 v30Z" fill="#ff5d8f" stroke="{OL}" stroke-width="6" stroke-linejoin="round"/>'
        body += f'<path d="M70 82 q12 -22 40 -22 q26 0 36 22Z" fill="#bfe8ff" stroke="{OL}" stroke-width="5"/>'
        body += shine(40, 104, 80, 100, 6, 0.6)
        for x in (56, 150):
            body += f'<circle cx="{x}" cy="146" r="20" fill="#4a4160" stroke="{OL}" stroke-width="6"/><circle cx="{x}" cy="146" r="7" fill="#c9d3e0"/>'
    return svg(200, 200, body)


def ball_icon():
    body = f'<circle cx="100" cy="100" r="70" fill="#ffd23f" stroke="{OL}" stroke-width="7"/>'
    body += f'<path d="M36 80 q64 30 128 0 M44 136 q56 -30 112 0" stroke="#ff7a59" stroke-width="12" fill="none"/>'
    return svg(200, 200, body)


def paw_icon():
    body = f'<ellipse cx="100" cy="124" rx="46" ry="38" fill="#ff9fbf" stroke="{OL}" stroke-width="7"/>'
    for x, y in ((52, 74), (82, 52), (118, 52), (148, 74)):
        body += f'<ellipse cx="{x}" cy="{y}" rx="17" ry="21" fill="#ff9fbf" stroke="{OL}" stroke-width="6"/>'
    return svg(200, 200, body)


def dim_bg():
    return svg(100, 100, f'<rect width="100" height="100" fill="{OL}"/>')


# ---- room content -------------------------------------------------------------------------------------
SFX = "Audio/Sfx/"
PLAYER_ORDER = 50

# Item kinds: (group, room, art name), placement and behaviour per group.
# Each variant: (ID, unlock type, is default, art).


class Item:
    def __init__(self, id_, unlock, default, art, alt=None, art_name=None):
        self.id, self.unlock, self.default, self.art, self.alt, self.name = id_, unlock, default, art, alt, art_name


def room_specs():
    rooms = []
    # Living room --------------------------------------------------------------------------------
    living = {"id": 1, "name": "LivingRoom", "title": "LIVING ROOM",
              "floor": wood_floor("#d9a066"),
              "idle": [(-1.4, -2.1), (1.6, -2.3), (-3.9, -2.6), (3.8, -2.9)], "sleep": (0.3, -2.45),
              "groups": []}
    walls = [Item(1, "Video", True, wallpaper("#ffe6c7", "#ffb38a", "stripes")),
             Item(2, "Video", False, wallpaper("#d9f2e6", "#8fd1b3", "dots")),
             Item(3, "Coin", False, wallpaper("#ffd9e6", "#ff9fbf", "hearts"))]
    living["groups"].append(dict(group="Wall", kind="backdrop", pos=(0, 4.4), items=walls))
    wins = [Item(4, "Video", True, window_art("#fff4e0", "#9fd8ff", "#ff8a8a", True), window_art("#fff4e0", "#9fd8ff", "#ff8a8a", False)),
            Item(5, "Video", False, window_art("#c98f5a", "#ffc7a0", "#8fb8ff", True), window_art("#c98f5a", "#ffc7a0", "#8fb8ff", False))]
    living["groups"].append(dict(group="Window", kind="swap", pos=(-2.5, 3.3), order=12, items=wins, sound="tap_soft",
                                 collider=(2.6, 2.6)))
    shelves = [Item(11, "Video", True, shelf_art("#c98f5a", ["#ff7a59", "#47c570", "#6ea8ff", "#ffd23f"])),
               Item(12, "Video", False, shelf_art("#f6e7d2", ["#b8a4ff", "#ff9fbf", "#8fe3a8", "#ffb627"]))]
    living["groups"].append(dict(group="Shelf", kind="focus", anim="read", pos=(2.7, 3.7), order=12, items=shelves,
                                 focus=(2.4, -2.6, -1), sound="tap_soft", collider=(2.4, 1.8)))
    sofas = [Item(6, "Video", True, sofa_art("#ff8a65", "#ffd23f")),
             Item(7, "Video", False, sofa_art("#4fc3b8", "#fff4e0")),
             Item(8, "Bonus", False, sofa_art("#b48cff", "#ffe08a", pattern=True))]
    living["groups"].append(dict(group="Sofa", kind="focus", anim="sit", pos=(-2.5, -0.35), order=30, items=sofas,
                                 focus=(-2.5, -1.05, 1), sound="tap_sofa", collider=(3.0, 1.6), change_order=True))
    tables = [Item(9, "Video", True, table_art("#c98f5a", "#8a5a3a", "#ff7a59")),
              Item(10, "Coin", False, table_art("#ffffff", "#6ea8ff", "#47c570"))]
    living["groups"].append(dict(group="Table", kind="focus", anim="read", pos=(0.45, -0.75), order=32, items=tables,
                                 focus=(-0.35, -1.35, 1), sound="tap_soft", collider=(1.8, 1.1)))
    tvs = [Item(13, "Video", True, tv_art("#4a4160", False, "#6ea8ff"), tv_art("#4a4160", True, "#6ea8ff")),
           Item(14, "Video", False, tv_art("#ff8a65", False, "#ffd23f"), tv_art("#ff8a65", True, "#ffd23f")),
           Item(15, "Coin", False, tv_art("#47c570", False, "#ff9fbf"), tv_art("#47c570", True, "#ff9fbf"))]
    living["groups"].append(dict(group="Tivi", kind="focus_swap", anim="watch-tv", pos=(3.3, -0.1), order=34, items=tvs,
                                 focus=(1.7, -1.9, 1), sound="tap_tv", collider=(2.2, 2.2), glow=tv_glow()))
    carpets = [Item(16, "Video", True, carpet_art("#ffcf8a", "#ff8a65", "rings")),
               Item(17, "Bonus", False, carpet_art("#bfe8ff", "#6ea8ff", "diamonds"))]
    living["groups"].append(dict(group="Carpet", kind="floor", pos=(0.1, -2.35), order=2, items=carpets))
    pets = [Item(18, "Video", True, None, art_name="Cat"), Item(19, "Video", False, None, art_name="Dog")]
    living["groups"].append(dict(group="Pet", kind="pet", items=pets, pet_idle=[(-3.2, -2.9), (3.4, -2.5), (0.9, -3.1)],
                                 sound="tap_pet"))
    rooms.append(living)

    # Bathroom -----------------------------------------------------------------------------------
    bath = {"id": 2, "name": "Bathroom", "title": "BATHROOM", "wall": tile_wall("#bfe8ff", "#e6f6ff"),
            "floor": tile_floor("#fff4e0", "#ffd9c2"), "extras": [("BathMat", bath_mat("#ff9fbf"), (0.3, -2.5), 2)],
            "idle": [(-1.2, -2.2), (1.8, -2.4), (-3.8, -2.8)], "sleep": (0.5, -2.45), "groups": []}
    tubs = [Item(101, "Video", True, bathtub_art("#bfe8ff", "#ffd23f", True)),
            Item(102, "Video", False, bathtub_art("#ffd9e6", "#c98f5a", False)),
            Item(103, "Bonus", False, bathtub_art("#d9f2e6", "#b48cff", True))]
    bath["groups"].append(dict(group="Bathtub", kind="focus", anim="bath", pos=(-2.6, -0.35), order=30, items=tubs,
                               focus=(-2.6, -1.35, 1), sound="tap_shower", collider=(3.3, 1.8), change_order=True))
    sinks = [Item(104, "Video", True, washstand_art("#ffb38a", "round")),
             Item(105, "Coin", False, washstand_art("#8fd1b3", "square"))]
    bath["groups"].append(dict(group="Washstand", kind="showhide", pos=(0.6, 0.45), order=30, items=sinks,
                               sound="tap_shower", collider=(1.6, 3.0), water=(0.0, -0.1)))
    showers = [Item(106, "Video", True, shower_art("#ffd23f", "#ffffff", False)),
               Item(107, "Video", False, shower_art("#ff9fbf", "#ffffff", True)),
               Item(108, "Bonus", False, shower_art("#8fb8ff", "#fff4e0", True))]
    # Inside the 9.6 world units a screen narrower than 1:2 shows of the room's width.
    bath["groups"].append(dict(group="Shower", kind="focus_water", anim="shower", pos=(3.45, 1.15), order=28, items=showers,
                               focus=(3.45, -1.7, -1), sound="tap_shower", collider=(2.1, 4.3)))
    # A kitten lives in the bathroom whatever is placed there.
    bath["resident"] = dict(rig="Kitten", spots=[(2.4, -2.75), (-0.6, -2.95), (3.9, -2.5)])
    rooms.append(bath)

    # Bedroom ------------------------------------------------------------------------------------
    bed = {"id": 3, "name": "Bedroom", "title": "BEDROOM", "floor": wood_floor("#b98a6a"),
           "idle": [(-0.6, -2.3), (2.4, -2.2), (-3.6, -2.9)], "sleep": (-2.55, -0.95), "groups": []}
    bwalls = [Item(201, "Video", True, wallpaper("#d8d0ff", "#ffffff", "stars")),
              Item(202, "Video", False, wallpaper("#ffe6a8", "#ffb627", "waves")),
              Item(203, "Coin", False, wallpaper("#cdeeff", "#8fb8ff", "dots"))]
    bed["groups"].append(dict(group="Room3Wall", kind="backdrop", pos=(0, 4.4), items=bwalls))
    bwins = [Item(212, "Video", True, night_window("#fff4e0", "#b48cff", True), night_window("#fff4e0", "#b48cff", False)),
             Item(213, "Video", False, night_window("#c98f5a", "#ffb38a", True), night_window("#c98f5a", "#ffb38a", False))]
    bed["groups"].append(dict(group="Room3Window", kind="swap", pos=(2.2, 3.4), order=12, items=bwins, sound="tap_soft",
                              collider=(2.6, 2.6)))
    beds = [Item(204, "Video", True, bed_art("#c98f5a", "#6ea8ff", "#fff4e0")),
            Item(205, "Video", False, bed_art("#ffffff", "#ff9fbf", "#ffe08a")),
            Item(206, "Bonus", False, bed_art("#b48cff", "#ffd23f", "#ffffff", canopy=True))]
    bed["groups"].append(dict(group="Room3Bed", kind="focus", anim="sleep", pos=(-2.3, -0.2), order=30, items=beds,
                              focus=(-2.55, -0.95, 1), sound="sleep", collider=(3.8, 2.2), change_order=True))
    desks = [Item(207, "Video", True, desk_art("#c98f5a", "#f6e7d2", "plant")),
             Item(208, "Coin", False, desk_art("#ffffff", "#8fd1b3", "clock"))]
    bed["groups"].append(dict(group="Room3Table", kind="focus", anim="read", pos=(1.1, -0.35), order=32, items=desks,
                              focus=(1.1, -1.75, -1), sound="tap_soft", collider=(2.0, 1.7)))
    lamps = [Item(209, "Video", True, lamp_art("#ffb38a", "#c98f5a", False), lamp_art("#ffb38a", "#c98f5a", True)),
             Item(210, "Video", False, lamp_art("#8fd1b3", "#ffffff", False), lamp_art("#8fd1b3", "#ffffff", True)),
             Item(211, "Bonus", False, lamp_art("#ff9fbf", "#ffd23f", False), lamp_art("#ff9fbf", "#ffd23f", True))]
    bed["groups"].append(dict(group="Room3Lamp", kind="lamp", pos=(3.85, 0.55), order=34, items=lamps, sound="tap_lamp",
                              collider=(1.4, 3.3), glow=lamp_glow()))
    # And a bunny in the bedroom.
    bed["resident"] = dict(rig="Bunny", spots=[(0.9, -2.75), (3.6, -2.5), (-1.8, -2.85)])
    rooms.append(bed)
    return rooms


# Every room is laid out with its floor line at y = -1, then raised by this much so the walking band
# sits clear of the play button and the cell panel.
LIFT = 1.3


def xform(pos, z=0.0, scale=None, lift=True):
    t = {"localPosition": [round(pos[0], 3), round(pos[1] + (LIFT if lift else 0), 3), z]}
    if scale:
        t["localScale"] = list(scale)
    return t


def wobj(name, transform=None, components=None, children=None, active=True, tag=None):
    o = {"name": name}
    if not active:
        o["active"] = False
    if tag:
        o["tag"] = tag
    if transform:
        o["transform"] = transform
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, **fields):
    return {"type": type_, "fields": fields} if fields else {"type": type_}


def sprite_path(room, group, item, suffix=""):
    return f"Art/Rooms/{room['name']}/{group}_{item.id}{suffix}"


def build_room(room):
    rname = room["name"]
    children = [wobj("Input", components=[comp("InputManager")])]
    static = []
    if "wall" in room:
        put(f"Art/Rooms/{rname}/Wall.svg", room["wall"].text())
        static.append(wobj("Wall", xform((0, 4.4)), [comp("SpriteRenderer", sprite=f"Art/Rooms/{rname}/Wall",
                                                          sortingLayerName="Background", sortingOrder=0)]))
    put(f"Art/Rooms/{rname}/Floor.svg", room["floor"].text())
    static.append(wobj("Floor", xform((0, -6.5)), [comp("SpriteRenderer", sprite=f"Art/Rooms/{rname}/Floor",
                                                          sortingLayerName="Background", sortingOrder=1)]))
    for name, art, pos, order in room.get("extras", []):
        put(f"Art/Rooms/{rname}/{name}.svg", art.text())
        static.append(wobj(name, xform(pos), [comp("SpriteRenderer", sprite=f"Art/Rooms/{rname}/{name}", sortingOrder=order)]))
    # The walkable floor: a band between the furniture and the screen's cell panel.
    children.append(wobj("WalkZone", xform((0, -2.35)), [comp("MovingZone"), comp("BoxCollider2D", size=[11.0, 2.5])]))
    children += static
    items_paths = []
    item_objs = []
    for g in room["groups"]:
        group = g["group"]
        for it in g["items"]:
            name = f"{group}_{it.id}"
            path = f"Items/{name}"
            items_paths.append(path)
            kind = g["kind"]
            sound = {"soundChoose": SFX + g["sound"]} if g.get("sound") else {}
            if kind == "pet":
                rig = it.name
                fields = dict(ID=it.id, RoomGroup=group, isPet=True,
                              petIdlePos=[f"{path}/../PetIdle_{i}" for i in range(len(g["pet_idle"]))],
                              petSkeleton=path, petMoveAnim="walk", petLoveAnim="love", playerLovePetAnim="love-pet", **sound)
                fields["petIdlePos"] = [f"PetIdle_{i}" for i in range(len(g["pet_idle"]))]
                item_objs.append(wobj(name, xform(g["pet_idle"][0]), [
                    comp("SkeletonAnimation", skeletonDataAsset=f"Room/Skeletons/{rig}", startingAnimation="idle",
                         sortingOrder=PLAYER_ORDER - 2),
                    comp("BoxCollider2D", size=[1.2, 1.0], offset=[0, 0.5]),
                    comp("RoomItem", **fields)]))
                continue
            sp = sprite_path(room, group, it)
            put(sp + ".svg", it.art.text())
            art = it.art
            if kind == "backdrop":
                renderer = comp("SpriteRenderer", sprite=sp, sortingLayerName="Background", sortingOrder=0)
            else:
                renderer = comp("SpriteRenderer", sprite=sp, sortingOrder=g.get("order", 20))
            comps = [renderer]
            kids = []
            fields = dict(ID=it.id, RoomGroup=group, **sound)
            if kind in ("backdrop", "floor"):
                fields.pop("soundChoose", None)
            else:
                cw, ch = g.get("collider", (art.w / 100, art.h / 100))
                comps.append(comp("BoxCollider2D", size=[cw, ch]))
            if kind in ("swap", "focus_swap", "lamp"):
                put(sp + "_on.svg", it.alt.text())
                fields.update(isSwapSprite=True, spriteRenderer=path, onSprite=sp, offSprite=sp + "_on")
            if kind.startswith("focus"):
                fx, fy, face = g["focus"]
                kids.append(wobj("FocusPos", xform((fx - g["pos"][0], fy - g["pos"][1]), scale=[face, 1, 1], lift=False)))
                fields.update(isFocusAnim=True, focusAnim=g["anim"], focusPos=f"{path}/FocusPos")
                if g.get("change_order"):
                    fields["isChangeOrder"] = True
            if kind in ("focus_swap", "lamp") and g.get("glow"):
                gp = f"Art/Rooms/{rname}/{group}_Glow"
                put(gp + ".svg", g["glow"].text())
                kids.append(wobj("Glow", xform((0, 0.2 if kind == "focus_swap" else 1.0), lift=False),
                                 [comp("SpriteRenderer", sprite=gp, sortingOrder=g["order"] - 1)], active=False))
                fields.update(isShowHide=True, objsShowHideTap=[f"{path}/Glow"])
            if kind == "showhide":
                wp = f"Art/Rooms/{rname}/Water"
                put(wp + ".svg", water_stream().text())
                wx, wy = g["water"]
                kids.append(wobj("Water", xform((wx, wy), lift=False), [comp("SpriteRenderer", sprite=wp, sortingOrder=g["order"] + 1)],
                                 active=False))
                fields.update(isShowHide=True, objsShowHideTap=[f"{path}/Water"])
            if kind == "focus_water":
                wp = f"Art/Rooms/{rname}/ShowerWater"
                put(wp + ".svg", shower_water().text())
                kids.append(wobj("Water", xform((0.3, 0.4), lift=False), [comp("SpriteRenderer", sprite=wp, sortingOrder=PLAYER_ORDER + 1)],
                                 active=False))
                fields.update(isShowHide=True, objsShowHideTap=[f"{path}/Water"])
            comps.append(comp("RoomItem", **fields))
            item_objs.append(wobj(name, xform(g["pos"]), comps, kids))
    pet_idle = []
    for g in room["groups"]:
        if g["kind"] == "pet":
            pet_idle = [wobj(f"PetIdle_{i}", xform(p)) for i, p in enumerate(g["pet_idle"])]
    # Pets refer to their idle positions by path from the room root.
    for o in item_objs:
        for c in o.get("components", []):
            if c["type"] == "RoomItem" and c["fields"].get("isPet"):
                c["fields"]["petIdlePos"] = [f"PetIdles/PetIdle_{i}" for i in range(len(pet_idle))]
    children.append(wobj("Items", children=item_objs))
    if pet_idle:
        children.append(wobj("PetIdles", children=pet_idle))
    if room.get("resident"):
        pet = room["resident"]
        children.append(wobj("Resident", xform(pet["spots"][0]), [
            comp("SkeletonAnimation", skeletonDataAsset=f"Room/Skeletons/{pet['rig']}", startingAnimation="idle",
                 sortingOrder=PLAYER_ORDER - 2),
            comp("BoxCollider2D", size=[1.2, 1.0], offset=[0, 0.5]),
            comp("ResidentPet", _skeleton="Resident", _inputManager="Input",
                 _spots=[f"ResidentSpots/Spot_{i}" for i in range(len(pet["spots"]))], _sound=SFX + "tap_pet")]))
        children.append(wobj("ResidentSpots", children=[wobj(f"Spot_{i}", xform(p)) for i, p in enumerate(pet["spots"])]))
    children.append(wobj("IdlePositions", children=[wobj(f"Idle_{i}", xform(p)) for i, p in enumerate(room["idle"])]))
    children.append(wobj("SleepPos", xform(room["sleep"])))
    children.append(wobj("Player", xform(room["idle"][0]), [
        comp("SkeletonAnimation", skeletonDataAsset="Room/Skeletons/Player", startingAnimation="idle",
             sortingOrder=PLAYER_ORDER)]))
    root = wobj(f"Room_{room['id']}", None, [
        comp("Room", ID=room["id"], container="Items", items=items_paths, inputManager="Input", Player="Player",
             idlePos=[f"IdlePositions/Idle_{i}" for i in range(len(room["idle"]))], sleepAnim="sleep",
             sleepSounds=SFX + "sleep", sleepPos="SleepPos"),
        comp("RoomController")], children)
    put(f"Room/Room_{room['id']}.json", json.dumps(root, indent=1) + "\n")


# ---- screens ----------------------------------------------------------------------------------------
def rt(amin=(0.5, 0.5), amax=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    return {"anchorMin": list(amin), "anchorMax": list(amax or amin), "anchoredPosition": list(pos),
            "sizeDelta": list(size), "pivot": list(pivot)}


STRETCH = dict(amin=(0, 0), amax=(1, 1), size=(0, 0))


def uobj(name, transform=None, components=None, children=None, active=True):
    o = {"name": name, "rect": True}
    if not active:
        o["active"] = False
    o["transform"] = transform or rt(**STRETCH)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def image(sprite=None, color=None, raycast=False, **extra):
    f = {"raycastTarget": raycast}
    if sprite:
        f["sprite"] = sprite
    if color:
        f["color"] = color
    f.update(extra)
    return comp("Image", **f)


def text(t, size, color="#ffffff", outline=OL + "ff", align="MiddleCenter"):
    return comp("Text", text=t, fontSize=size, color=color, alignment=align, bold=True, raycastTarget=False,
                outlineColor=outline)


def bind(target, component, method, dynamic=False):
    b = {"target": target, "component": component, "method": method}
    if dynamic:
        b["dynamic"] = True
    return b


def button(*bindings):
    return comp("BaseButton", onClick=list(bindings))


def back_closes(component, method):
    """What the back key does while this object is shown: the popup's own close."""
    return comp("BackCloses", onBack=[bind("", component, method)])


UI = "Art/Rooms/UI/"


def ui_art():
    put(UI + "TopBar.svg", panel(1080, 250, "#ffb86b", r=0, alpha=0.96))
    put(UI + "BottomPanel.svg", panel(1080, 560, "#fff4e0", r=60, alpha=0.97))
    put(UI + "TitlePlate.svg", panel(440, 112, "#ffffff", r=56, alpha=1.0))
    put(UI + "Btn_Left.svg", round_face("#6ea8ff", glyph("left")))
    put(UI + "Btn_Right.svg", round_face("#6ea8ff", glyph("right")))
    put(UI + "Btn_Close.svg", round_face("#ff7a59", glyph("close")))
    put(UI + "Btn_Levels.svg", round_face("#9b6bff", glyph("list")))
    put(UI + "Btn_Shop.svg", round_face("#47c570", glyph("cart")))
    put(UI + "Btn_Play.svg", wide_button("#47c570"))
    put(UI + "Btn_Orange.svg", wide_button("#ff9f1a", 420, 150))
    put(UI + "Btn_Grey.svg", wide_button("#9c92ad", 420, 150))
    put(UI + "Tab_On.svg", tab_face(True))
    put(UI + "Tab_Off.svg", tab_face(False))
    put(UI + "Marker_Lock.svg", marker_lock())
    for k in ("video", "coin", "bonus", "current"):
        put(UI + f"Marker_{k.capitalize()}.svg", marker_badge(k))
    put(UI + "Dim.svg", dim_bg())
    put(UI + "ShopPanel.svg", panel(960, 1500, "#fff4e0", r=70, alpha=1.0))
    # The same panels drawn for screens held sideways.
    put(UI + "ShopPanel_Wide.svg", panel(1700, 1000, "#fff4e0", r=70, alpha=1.0))
    put(UI + "ShopPanel_Wide2.svg", panel(1560, 940, "#fff4e0", r=70, alpha=1.0))
    put(UI + "BottomPanel_Side.svg", panel(830, 840, "#fff4e0", r=60, alpha=0.97))
    put(UI + "PreviewStage.svg", panel(760, 560, "#bfe8ff", r=60, alpha=1.0))
    for s in ("lock", "use", "active"):
        put(UI + f"ShopFrame_{s.capitalize()}.svg", shop_frame(s))
    put(UI + "Icon_Ball.svg", ball_icon())
    put(UI + "Icon_Pet.svg", paw_icon())


def cell_icons(rooms):
    for room in rooms:
        for g in room["groups"]:
            for it in g["items"]:
                art = it.art
                if art is None:  # pets: a portrait of the rig's colours
                    art = pet_portrait(it.name)
                elif g["kind"] == "backdrop":
                    art = Art(art.w, art.h, art.body, art.defs)
                tint = {"Wall": "#ffe6c7", "Room3Wall": "#d8d0ff"}.get(g["group"], "#ffe6c7")
                for state in ("lock", "unlock", "current"):
                    put(f"Art/Rooms/Icons/{it.id}_{state}.svg", tile(art, state, tint))
            first = g["items"][0]
            art = first.art or pet_portrait(first.name)
            put(f"Art/Rooms/Icons/Group_{g['group']}.svg", tile(art, "unlock", "#ffffff"))


def pet_portrait(name):
    c = "#a99bc9" if name == "Cat" else "#e9a55b"  # the rigs' fur, so the cell shows the pet the room shows
    ear = (f'<path d="M48 60 L60 18 L88 50Z M152 60 L140 18 L112 50Z" fill="{c}" stroke="{OL}" stroke-width="6" stroke-linejoin="round"/>'
           if name == "Cat" else
           f'<path d="M52 56 q-30 10 -20 70 q20 -6 30 -40Z M148 56 q30 10 20 70 q-20 -6 -30 -40Z" fill="{dark(c, 0.2)}" stroke="{OL}" stroke-width="6"/>')
    body = ear + f'<circle cx="100" cy="100" r="60" fill="{c}" stroke="{OL}" stroke-width="6"/>'
    body += f'<ellipse cx="100" cy="122" rx="28" ry="20" fill="#fff4e0"/><circle cx="78" cy="94" r="7" fill="{OL}"/><circle cx="122" cy="94" r="7" fill="{OL}"/>'
    body += f'<ellipse cx="100" cy="112" rx="9" ry="6" fill="{OL}"/><path d="M90 126 q10 8 20 0" stroke="{OL}" stroke-width="4" fill="none" stroke-linecap="round"/>'
    return Art(200, 200, body)


# Coin items' prices, and the combo (level, combo number from 1) that grants each bonus item.
PRICES = {3: 120, 10: 150, 15: 250, 105: 180, 203: 120, 208: 200}
# What the purchase card calls each item for sale (translated through the catalogue).
ITEM_NAMES = {3: "Wallpaper", 10: "Coffee table", 15: "TV", 105: "Washstand", 203: "Wallpaper", 208: "Bedside table"}
BONUS_COMBOS = {8: (1, 1), 17: (2, 1), 103: (3, 1), 108: (4, 1), 206: (5, 1), 211: (6, 1)}
VEHICLE_PRICES = {"Scooter": 300}
VEHICLE_COMBOS = {"Car": (8, 1)}


def coin_offer(price, path, name, picture=None):
    """A price pill under a coin cell and the CoinOffer that sells it; `name` shows on the purchase card."""
    fields = dict(Price=price, DisplayName=name, _priceLabel=path + "/Price/Label", _priceTag=path + "/Price")
    if picture:
        fields["_picture"] = picture
    tag = uobj("Price", rt(pos=(0, -88), size=(230, 68)), [image("Art/Progression/Price_Tag")], [
        uobj("Label", rt(pos=(28, 0), size=(162, 58)), [text(str(price), 34, color="#3b2d4f", outline="#00000000")])],
        active=False)
    return comp("CoinOffer", **fields), tag


def bonus_unlock(combo, path, y=-88):
    """A ribbon under a bonus cell naming the combo that grants it."""
    level, number = combo
    tag = uobj("Combo", rt(pos=(0, y - 20), size=(240, 104)), [image("Art/Progression/Combo_Tag")], [
        uobj("Label", rt(pos=(0, 4), size=(206, 92)), [text("", 34)])], active=False)
    return comp("BonusUnlock", Combos=f"Levels/Combos/Level_{level}", ComboIndex=number - 1,
                _label=path + "/Combo/Label", _tag=path + "/Combo"), tag


def cell(item, room_id, x, path):
    # path: the cell's path from the screen root
    markers = [
        uobj("Lock", rt(pos=(0, 4), size=(76, 76)), [image(UI + "Marker_Lock")], active=False),
        uobj("Current", rt(pos=(62, 62), size=(64, 64)), [image(UI + "Marker_Current")], active=False),
        uobj("Video", rt(pos=(62, -60), size=(64, 64)), [image(UI + "Marker_Video")], active=False),
        uobj("Coin", rt(pos=(62, -60), size=(64, 64)), [image(UI + "Marker_Coin")], active=False),
        uobj("Bonus", rt(pos=(62, -60), size=(64, 64)), [image(UI + "Marker_Bonus")], active=False),
    ]
    icons = f"Art/Rooms/Icons/{item.id}"
    extra = []
    if item.unlock == "Coin" and item.id in PRICES:
        offer, tag = coin_offer(PRICES[item.id], path, ITEM_NAMES[item.id])
        extra.append(offer)
        markers.append(tag)
    if item.unlock == "Bonus" and item.id in BONUS_COMBOS:
        unlock, tag = bonus_unlock(BONUS_COMBOS[item.id], path)
        extra.append(unlock)
        markers.append(tag)
    return uobj(f"Cell_{item.id}", rt(pos=(x, 0), size=(190, 190)), [
        image(icons + "_lock", raycast=True),
        button(bind(path, "RoomCellView", "OnCellClick")),
        comp("RoomCellView", CellID=item.id, RoomID=room_id, IsDefault=item.default, UnlockType=item.unlock,
             image=path, lockSprite=icons + "_lock", unlockSprite=icons + "_unlock", currentSprite=icons + "_current",
             lockObj=path + "/Lock", currentObj=path + "/Current", videoObj=path + "/Video", coinObj=path + "/Coin",
             bonusObj=path + "/Bonus")] + extra, markers)


def landscape(**kw):
    """Where an element goes on a screen held sideways (LandscapeLayout): the canvas is then 1080
    units tall and at least 1920 wide."""
    return comp("LandscapeLayout", **rt(**kw))


# Sideways the item panel is a column at the right edge below the top bar; the room fills the
# rest, the PLAY button beneath it.
PANEL_W_SIDE, TOP_BAR_H, PLAY_BAND = 820, 250, 200


def coin_counter(path):
    """The room screen's coin counter, under the top bar; `path` is its path from the screen root."""
    return uobj("Coins", rt(amin=(0.5, 1), pos=(0, -320), size=(320, 110)),
                # It moves down with the top bar under a notch; sideways it sits in the top bar.
                [landscape(amin=(1, 1), pos=(-390, -117), size=(320, 110)), image("Art/Screens/Coin_Counter"), comp("CoinCounter", _amount=path + "/Amount", _icon=path + "/Icon"),
                 comp("SafeAreaFit", top=True)], [
        uobj("Icon", rt(amin=(0, 0.5), pos=(50, 4), size=(96, 96)), [image("Art/UI/Coin", preserveAspect=True)]),
        uobj("Amount", rt(pos=(40, 2), size=(200, 80)), [text("0", 52, color="#ffd23f")])])


TAB, TAB_PITCH = 132, 156  # slot tabs: touch area and distance between centres


def room_popup(rooms):
    base = "UI/Panel"
    room_tabs, groups_refs, cells_refs = [], [], []
    for room in rooms:
        tab = f"{base}/Room{room['id']}Tab"
        n = len(room["groups"])
        # Thumb-sized tabs (120 touch, 24 apart) fit seven to a 1080-unit row; more take two rows.
        rows = 1 if n <= 7 else 2
        per_row = -(-n // rows)
        tabs, pages = [], []
        for i, g in enumerate(room["groups"]):
            r, c = divmod(i, per_row)
            in_row = min(per_row, n - r * per_row)
            x = (c - (in_row - 1) / 2) * TAB_PITCH
            y = -172 if rows == 1 else -100 - r * TAB_PITCH
            gpath = f"{tab}/Tabs/{g['group']}"
            page = f"{tab}/Pages/{g['group']}"
            tabs.append(uobj(g["group"], rt(pos=(x, y), size=(TAB, TAB)), [
                image(UI + "Tab_Off", raycast=True),
                comp("Toggle", isOn=(i == 0), group=f"{tab}/Tabs",
                     onValueChanged=[bind("", "RoomPopup", "OnToggleChange", dynamic=True)]),
                comp("RoomGroupCellView", toggle=gpath, tab=page, toggleOnObj=gpath + "/On",
                     RoomCells=[f"{page}/Cell_{it.id}" for it in g["items"]])], [
                uobj("On", rt(**STRETCH), [image(UI + "Tab_On")]),
                uobj("Icon", rt(pos=(0, 2), size=(96, 96)), [image(f"Art/Rooms/Icons/Group_{g['group']}", preserveAspect=True)])]))
            groups_refs.append(gpath)
            m = len(g["items"])
            cells = []
            for j, it in enumerate(g["items"]):
                cx = (j - (m - 1) / 2) * 220
                cells.append(cell(it, room["id"], cx, f"{page}/Cell_{it.id}"))
                cells_refs.append(f"{page}/Cell_{it.id}")
            pages.append(uobj(g["group"], rt(**STRETCH), children=cells, active=(i == 0)))
        room_tabs.append(uobj(f"Room{room['id']}Tab", rt(**STRETCH), children=[
            uobj("Tabs", rt(amin=(0.5, 1), pos=(0, 0), size=(1040, 0)), [comp("ToggleGroup")], tabs),
            # Sideways a little higher: a two-line combo ribbon under a cell stays clear of the edge.
            uobj("Pages", rt(amin=(0.5, 0), pos=(0, 150), size=(1040, 230)),
                 [landscape(amin=(0.5, 0), pos=(0, 200), size=(1040, 230))], children=pages)],
            active=(room["id"] == 1)))
    top = uobj("TopBar", rt(amin=(0, 1), amax=(1, 1), pos=(0, -125), size=(0, 250)), [image(UI + "TopBar", raycast=True),
                                                                                    comp("SafeAreaFit", top=True, left=True, right=True)], [
        uobj("Close", rt(amin=(0, 0.5), pos=(95, -8), size=(140, 140)),
             [image(UI + "Btn_Levels", raycast=True, preserveAspect=True), button(bind("", "RoomPopup", "OnClickClose"))]),
        uobj("Shop", rt(amin=(1, 0.5), pos=(-95, -8), size=(140, 140)),
             [image(UI + "Btn_Shop", raycast=True, preserveAspect=True), button(bind("", "RoomPopup", "ClickShop"))]),
        uobj("TitlePlate", rt(pos=(0, -8), size=(440, 112)), [image(UI + "TitlePlate")], [
            uobj("Title", rt(**STRETCH), [text("LIVING ROOM", 50, color="#ff7a59", outline="#00000000")])]),
        uobj("Left", rt(pos=(-285, -8), size=(132, 132)),
             [image(UI + "Btn_Left", raycast=True, preserveAspect=True), button(bind("", "RoomPopup", "OnLeftButtonClick"))]),
        uobj("Right", rt(pos=(285, -8), size=(132, 132)),
             [image(UI + "Btn_Right", raycast=True, preserveAspect=True), button(bind("", "RoomPopup", "OnRightButtonClick"))]),
    ])
    panel_obj = uobj("Panel", rt(amin=(0, 0), amax=(1, 0), pos=(0, 300), size=(0, 620)),
                     [comp("LandscapeLayout", sprite=UI + "BottomPanel_Side",
                           **rt(amin=(1, 0), amax=(1, 1), pivot=(1, 0), pos=(10, -10), size=(PANEL_W_SIDE + 10, 10 - TOP_BAR_H))),
                      image(UI + "BottomPanel", raycast=True), comp("SafeAreaFit", bottom=True, left=True, right=True)],
                     room_tabs)
    # Low enough to leave the rug (and the player asleep on it) in view on 16:9 and 4:3.
    play = uobj("Play", rt(amin=(0.5, 0), pos=(0, 680), size=(420, 132)),
                [landscape(amin=(0.5, 0), pos=(-PANEL_W_SIDE / 2, PLAY_BAND / 2), size=(460, 150)),
                 image(UI + "Btn_Play", raycast=True), button(bind("", "RoomPopup", "OnClickGamePlay")),
                 comp("SafeAreaFit", bottom=True)], [
                    uobj("Label", rt(**STRETCH), [text("PLAY", 72)])])
    ui = uobj("UI", rt(**STRETCH), [comp("Canvas", sortingOrder=-1), comp("CanvasScaler", referenceResolution=[1080, 1920],
                                                                      matchWidthOrHeight=0),
                                    comp("AspectMatch", turns=True),
                                    comp("CanvasGroup", alpha=0)], [top, panel_obj, play, coin_counter("UI/Coins")])
    root = {"name": "RoomPopup", "active": False, "components": [
        comp("RoomPopup", _container="UI", roomParent="RoomParent", _btnGameplay="UI/Play",
             roomTittleText="UI/TopBar/TitlePlate/Title", room1Tab=f"{base}/Room1Tab", room2Tab=f"{base}/Room2Tab",
             room3Tab=f"{base}/Room3Tab", roomGroups=groups_refs, roomsCellView=cells_refs, leftButton="UI/TopBar/Left",
             rightButton="UI/TopBar/Right"), comp("BaseView")],
        "children": [ui, {"name": "RoomParent", "components": [
            comp("RoomViewFit", canvas="UI", insetRight=PANEL_W_SIDE, insetTop=TOP_BAR_H, insetBottom=PLAY_BAND)]}]}
    put("Screens/RoomPopup.json", json.dumps(root, indent=1) + "\n")


VEHICLES = [("Normal", "NORMAL"), ("Skateboard", "SKATE"), ("Scooter", "SCOOTER"), ("Car", "CAR")]


def shop_cell(name, label, pos, data):
    markers = [uobj("Icon", rt(pos=(0, 34), size=(150, 150)), [image(f"Shop/Icon/{name}", preserveAspect=True)]),
               uobj("Label", rt(pos=(0, -90), size=(220, 50)), [text(label, 36)]),
               uobj("Ads", rt(pos=(92, 92), size=(72, 72)), [image(UI + "Marker_Video")], active=False),
               uobj("Tick", rt(pos=(92, 92), size=(72, 72)), [image(UI + "Marker_Current")], active=False),
               uobj("Coin", rt(pos=(92, 92), size=(72, 72)), [image(UI + "Marker_Coin")], active=False),
               uobj("Bonus", rt(pos=(92, 92), size=(72, 72)), [image(UI + "Marker_Bonus")], active=False)]
    path = f"Panel/VehicleTab/{name}"
    extra = []
    if name in VEHICLE_PRICES:
        offer, tag = coin_offer(VEHICLE_PRICES[name], path, name, picture=path + "/Icon")
        tag["transform"] = rt(pos=(0, -150), size=(170, 58))
        extra.append(offer)
        markers.append(tag)
    if name in VEHICLE_COMBOS:
        unlock, tag = bonus_unlock(VEHICLE_COMBOS[name], path, y=-150)
        extra.append(unlock)
        markers.append(tag)
    return uobj(name, rt(pos=pos, size=(260, 260)), [
        image(UI + "ShopFrame_Lock", raycast=True),
        button(bind(path, "ShopItem", "OnItemClick")),
        comp("ShopItem", **data)] + extra, markers)


def room_shop_popup():
    cells = []
    for i, (name, label) in enumerate(VEHICLES):
        p = f"Panel/VehicleTab/{name}"
        cells.append(shop_cell(name, label, ((i % 2 - 0.5) * 300, 80 - (i // 2) * 300), dict(
            Data=f"Shop/Data/{name}", _image=p, _spriteLock=UI + "ShopFrame_Lock", _spriteUse=UI + "ShopFrame_Use",
            _spriteActive=UI + "ShopFrame_Active", _adsIcon=p + "/Ads", _tickIcon=p + "/Tick", _coinIcon=p + "/Coin",
            _bonusIcon=p + "/Bonus")))
    # Sideways the panel is wide and short: the preview on the left, the rides on the right.
    panel_obj = uobj("Panel", rt(pos=(0, -20), size=(960, 1500)), [dict(landscape(pos=(0, -20), size=(1700, 1000)), fields=dict(
                                                                     landscape(pos=(0, -20), size=(1700, 1000))["fields"], sprite=UI + "ShopPanel_Wide")),
                                                                 image(UI + "ShopPanel", raycast=True)], [
        uobj("Title", rt(amin=(0.5, 1), pos=(0, -80), size=(600, 100)), [text("VEHICLES", 70, color="#ff7a59", outline="#00000000")]),
        uobj("Close", rt(amin=(1, 1), pos=(-40, -40), size=(132, 132)),
             [image(UI + "Btn_Close", raycast=True, preserveAspect=True), button(bind("", "RoomShopPopup", "OnClose"))]),
        uobj("VehicleToggle", rt(amin=(0.5, 1), pos=(0, -195), size=(320, 132)), [
            image(UI + "Tab_Off", raycast=True),
            comp("Toggle", isOn=True, onValueChanged=[bind("", "RoomShopPopup", "OnToggleChange", dynamic=True)])], [
            uobj("On", rt(**STRETCH), [image(UI + "Tab_On")]),
            uobj("Label", rt(**STRETCH), [text("RIDES", 44)])]),
        uobj("Preview", rt(amin=(0.5, 1), pos=(0, -530), size=(760, 560)),
             [landscape(amin=(0.5, 1), pos=(-410, -590), size=(760, 560)), image(UI + "PreviewStage")], [
            uobj("Player", rt(pos=(0, -230), size=(300, 440), pivot=(0.5, 0)), [
                comp("SkeletonGraphic", skeletonDataAsset="Room/Skeletons/Player", startingAnimation="idle",
                     pixelsPerUnit=180, raycastTarget=False),
                comp("ShopEventListener", _dataType="Vehicle", _isUIPreview=True, _skeletonGraphic="Panel/Preview/Player")])]),
        uobj("VehicleTab", rt(amin=(0.5, 0), pos=(0, 420), size=(900, 640)),
             [landscape(amin=(0.5, 0), pos=(410, 440), size=(900, 640))], children=cells),
    ])
    root = uobj("RoomShopPopup", rt(**STRETCH), [
        comp("CanvasGroup", alpha=0),
        comp("RoomShopPopup", _container="", ShopVehicleItems=[f"Panel/VehicleTab/{n}" for n, _ in VEHICLES],
             _vehicleToggle="Panel/VehicleToggle", _vehivleTab="Panel/VehicleTab", _vehiclePreview="Panel/Preview"),
        back_closes("RoomShopPopup", "OnClose")], [
        uobj("Dim", rt(**STRETCH), [image(UI + "Dim", color="#3b2d4fb0", raycast=True)]), panel_obj], active=False)
    put("Screens/RoomShopPopup.json", json.dumps(root, indent=1) + "\n")


def shop_popup():
    def tab(kind, icon, on):
        cells = []
        for i in range(3):
            p = f"Panel/{kind}Tab/Item_{i}"
            cells.append(uobj(f"Item_{i}", rt(pos=((i - 1) * 280, 0), size=(240, 240)), [
                image(UI + "ShopFrame_Active", raycast=True), button(bind(p, "ShopItem", "OnItemClick")),
                comp("ShopItem", _image=p, _spriteLock=UI + "ShopFrame_Lock", _spriteUse=UI + "ShopFrame_Use",
                     _spriteActive=UI + "ShopFrame_Active", _adsIcon=p + "/Ads", _tickIcon=p + "/Tick")], [
                uobj("Icon", rt(size=(170, 170)), [image(icon, preserveAspect=True)]),
                uobj("Ads", rt(pos=(84, 84), size=(64, 64)), [image(UI + "Marker_Video")], active=False),
                uobj("Tick", rt(pos=(84, 84), size=(64, 64)), [image(UI + "Marker_Current")], active=False)]))
        return uobj(f"{kind}Tab", rt(pos=(0, -300), size=(900, 300)), [landscape(pos=(250, -150), size=(900, 300))],
                    children=cells, active=on)
    toggles = uobj("Tabs", rt(amin=(0.5, 1), pos=(0, -200), size=(700, 110)), [comp("ToggleGroup")], [
        uobj(k, rt(pos=(x, 0), size=(300, 100)), [
            image(UI + "Tab_Off", raycast=True),
            comp("Toggle", isOn=(k == "Ball"), group="Panel/Tabs",
                 onValueChanged=[bind("", "ShopPopup", "OnToggleChange", dynamic=True)])], [
            uobj("On", rt(**STRETCH), [image(UI + "Tab_On")], active=(k == "Ball")),
            uobj("Label", rt(**STRETCH), [text(k.upper() + "S", 44)])]) for k, x in (("Ball", -170), ("Pet", 170))])
    previews = [uobj(f"{k}Preview", rt(pos=(0, 200), size=(360, 360)),
                     [landscape(pos=(-440, -60), size=(360, 360)), image(UI + f"Icon_{k}", preserveAspect=True)], active=False)
                for k in ("Ball", "Pet")]
    # Sideways the panel is wide and short: the preview on the left, the items on the right.
    panel_obj = uobj("Panel", rt(size=(960, 1400)), [dict(landscape(size=(1560, 940)), fields=dict(landscape(size=(1560, 940))["fields"], sprite=UI + "ShopPanel_Wide2")),
                                                     image(UI + "ShopPanel", raycast=True)], [
        uobj("Title", rt(amin=(0.5, 1), pos=(0, -80), size=(600, 100)), [text("SHOP", 70, color="#ff7a59", outline="#00000000")]),
        uobj("Close", rt(amin=(1, 1), pos=(-40, -40), size=(132, 132)),
             [image(UI + "Btn_Close", raycast=True, preserveAspect=True), button(bind("", "ShopPopup", "OnClose"))]),
        toggles, *previews, tab("Ball", UI + "Icon_Ball", True), tab("Pet", UI + "Icon_Pet", False)])
    items = [f"Panel/{k}Tab/Item_{i}" for k in ("Ball", "Pet") for i in range(3)]
    root = uobj("ShopPopup", rt(**STRETCH), [
        comp("CanvasGroup", alpha=0),
        comp("ShopPopup", _container="", ShopItems=items, _ballToggle="Panel/Tabs/Ball", _petToggle="Panel/Tabs/Pet",
             _ballTab="Panel/BallTab", _petTab="Panel/PetTab", _ballPreview="Panel/BallPreview", _petPreview="Panel/PetPreview"),
        back_closes("ShopPopup", "OnClose")],
        [uobj("Dim", rt(**STRETCH), [image(UI + "Dim", color="#3b2d4fb0", raycast=True)]), panel_obj], active=False)
    put("Screens/ShopPopup.json", json.dumps(root, indent=1) + "\n")

    offer = uobj("ShopUnlockPopup", rt(**STRETCH), [
        comp("CanvasGroup", alpha=0),
        comp("ShopUnlockPopup", _container="", _icon="Panel/Icon", _btnLoseIt="Panel/LoseIt"),
        back_closes("ShopUnlockPopup", "OnLoseIt")], [
        uobj("Dim", rt(**STRETCH), [image(UI + "Dim", color="#3b2d4fb0", raycast=True)]),
        uobj("Panel", rt(size=(860, 1000)), [image(UI + "ShopPanel", raycast=True)], [
            uobj("Title", rt(amin=(0.5, 1), pos=(0, -90), size=(700, 100)), [text("A GIFT FOR YOU!", 64, color="#ff7a59", outline="#00000000")]),
            uobj("Icon", rt(pos=(0, 90), size=(380, 380)), [image(UI + "Icon_Ball", preserveAspect=True)]),
            uobj("GetIt", rt(amin=(0.5, 0), pos=(0, 250), size=(420, 150)),
                 [image(UI + "Btn_Orange", raycast=True), button(bind("", "ShopUnlockPopup", "OnGetIt"))],
                 [uobj("Label", rt(**STRETCH), [text("GET IT", 56)])]),
            uobj("LoseIt", rt(amin=(0.5, 0), pos=(0, 100), size=(300, 100)),
                 [image(UI + "Btn_Grey", raycast=True), button(bind("", "ShopUnlockPopup", "OnLoseIt"))],
                 [uobj("Label", rt(**STRETCH), [text("NO, THANKS", 36)])])])], active=False)
    put("Screens/ShopUnlockPopup.json", json.dumps(offer, indent=1) + "\n")


def main():
    rooms = room_specs()
    for room in rooms:
        build_room(room)
    ui_art()
    cell_icons(rooms)
    for name, _ in VEHICLES:
        put(f"Shop/Icon/{name}.svg", vehicle_icon(name))
    room_popup(rooms)
    room_shop_popup()
    shop_popup()
    write_all()
    print(f"wrote {len(_out)} files")


if __name__ == "__main__":
    main()
