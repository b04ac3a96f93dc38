#!/usr/bin/env python3
"""Art of the combos and the coin economy, written as SVG under resources/Art/Progression/:

  Price_Tag        the price pill under a coin item's cell
  Combo_Tag        the ribbon under a bonus item's cell that names its combo
  Combo_Found      a level card's badge of a found combo; Combo_Hidden its dark silhouette
  Bonus_Lights     the light show over the stage while a bonus plays
  Bonus_Banner     the banner with the combo's name
  Purchase_Card    the card of the purchase confirmation

    python3 tools/art/gen_progression_art.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rigkit import OUTLINE as OL, svg, shade  # noqa: E402
import rigkit  # noqa: E402

OUT = "Art/Progression/"
_out = {}


def put(name, text):
    _out[OUT + name + ".svg"] = text


def star(cx, cy, r, inner=0.45, points=5, rot=-90):
    pts = []
    for i in range(points * 2):
        a = math.radians(rot + i * 180 / points)
        rr = r if i % 2 == 0 else r * inner
        pts.append(f"{cx + rr * math.cos(a):.1f},{cy + rr * math.sin(a):.1f}")
    return " ".join(pts)


def price_tag():
    # Wide enough for "NEED 300" beside the coin at the smallest text size on every shape.
    return svg(230, 68, f'<rect x="3" y="8" width="224" height="58" rx="29" fill="{OL}"/>'
                        f'<rect x="3" y="3" width="224" height="58" rx="29" fill="#fff4d6" stroke="{OL}" stroke-width="5"/>'
                        f'<circle cx="34" cy="32" r="20" fill="#ffd23f" stroke="{OL}" stroke-width="4"/>'
                        f'<circle cx="34" cy="32" r="11" fill="none" stroke="#f0a500" stroke-width="3"/>')


def combo_tag():
    # Two lines of a combo's name fit on the ribbon, whose tails tuck behind it.
    return svg(240, 104, f'<path d="M2 30 L18 54 L2 78 L30 78 L30 30Z" fill="#c2367a" stroke="{OL}" stroke-width="4" stroke-linejoin="round"/>'
                         f'<path d="M238 30 L222 54 L238 78 L210 78 L210 30Z" fill="#c2367a" stroke="{OL}" stroke-width="4" stroke-linejoin="round"/>'
                         f'<rect x="12" y="4" width="216" height="94" rx="18" fill="#ff5da8" stroke="{OL}" stroke-width="5"/>'
                         f'<rect x="26" y="11" width="120" height="7" rx="3.5" fill="#ffffff" opacity="0.45"/>')


def combo_badge(found):
    fill, rim, glow = ("#ffd23f", "#ff8a3d", 0.55) if found else ("#2a2140", "#14102a", 0)
    body = f'<circle cx="50" cy="52" r="44" fill="{OL}"/>'
    body += f'<circle cx="50" cy="48" r="44" fill="{rim}" stroke="{OL}" stroke-width="5"/>'
    body += f'<circle cx="50" cy="48" r="34" fill="{shade(fill, -0.1) if found else "#3a2f55"}"/>'
    # Three little dancers' heads joined by a star: a combo is beats together.
    for i, x in enumerate((28, 50, 72)):
        y = 60 if i != 1 else 54
        col = ("#ff6a4d", "#22c7a9", "#8b5cf6")[i] if found else "#1b1430"
        body += f'<circle cx="{x}" cy="{y}" r="10" fill="{col}" stroke="{OL if found else "#14102a"}" stroke-width="3"/>'
    body += f'<polygon points="{star(50, 30, 15)}" fill="{"#ffffff" if found else "#1b1430"}" stroke="{OL if found else "#14102a"}" stroke-width="3" stroke-linejoin="round"/>'
    if found:
        body = f'<circle cx="50" cy="48" r="50" fill="#fff2a8" opacity="{glow}"/>' + body
    else:
        body += f'<text x="50" y="40" text-anchor="middle" font-family="Quicksand, sans-serif" font-weight="bold" font-size="22" fill="#8f8aa3">?</text>'
    return svg(100, 100, body)


def bonus_lights():
    W, H = 1080, 790
    b = '<defs>'
    for i, c in enumerate(("#ff5da8", "#ffd23f", "#3dd8ff", "#8b5cf6", "#4dd67a")):
        b += (f'<linearGradient id="beam{i}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{c}" stop-opacity="0.75"/>'
              f'<stop offset="1" stop-color="{c}" stop-opacity="0"/></linearGradient>')
    b += '<filter id="soft" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="10"/></filter></defs>'
    # Five spotlights fanning down from the top edge, crossing over the stage.
    for i, (x, ang) in enumerate(((90, 28), (300, 12), (540, 0), (780, -12), (990, -28))):
        a = math.radians(90 + ang)
        ex, ey = x + 900 * math.cos(a), 900 * math.sin(a)
        px, py = -math.sin(a) * 120, math.cos(a) * 120
        b += f'<path d="M{x - 14} 0 L{x + 14} 0 L{ex + px:.0f} {ey + py:.0f} L{ex - px:.0f} {ey - py:.0f}Z" fill="url(#beam{i})" opacity="0.65"/>'
        b += f'<ellipse cx="{x}" cy="10" rx="40" ry="22" fill="#ffffff" opacity="0.9" filter="url(#soft)"/>'
    # Confetti.
    for i in range(60):
        x, y = (i * 167) % W, 60 + (i * 113) % (H - 120)
        c = ("#ff5da8", "#ffd23f", "#3dd8ff", "#4dd67a", "#ffffff")[i % 5]
        if i % 3 == 0:
            b += f'<polygon points="{star(x, y, 12)}" fill="{c}" opacity="0.9"/>'
        else:
            b += f'<rect x="{x}" y="{y}" width="14" height="8" rx="2" fill="{c}" transform="rotate({(i * 37) % 180} {x} {y})" opacity="0.9"/>'
    return svg(W, H, b)


def bonus_wash():
    # White, to be tinted with a combo's colour: light pouring down from above the stage.
    W, H = 540, 400
    b = ('<defs><radialGradient id="w" cx="0.5" cy="0" r="1.1" gradientTransform="translate(0.5 0) scale(1.4 1) translate(-0.5 0)">'
         '<stop offset="0" stop-color="#ffffff" stop-opacity="1"/><stop offset="0.55" stop-color="#ffffff" stop-opacity="0.45"/>'
         '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient></defs>'
         f'<rect width="{W}" height="{H}" fill="url(#w)"/>')
    return svg(W, H, b)


def bonus_beams():
    # Six white beams from lamps on the top edge, tinted and moved by the combo's scene; wider than
    # the stage so a sweep never shows their ends.
    W, H = 1240, 900
    b = ('<defs><linearGradient id="beam" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffffff" stop-opacity="0.8"/>'
         '<stop offset="0.7" stop-color="#ffffff" stop-opacity="0.18"/><stop offset="1" stop-color="#ffffff" stop-opacity="0"/></linearGradient>'
         '<filter id="soft" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="9"/></filter></defs>')
    for x, ang in ((120, 24), (330, 12), (520, 3), (720, -3), (910, -12), (1120, -24)):
        a = math.radians(90 + ang)
        ex, ey = x + 1000 * math.cos(a), 1000 * math.sin(a)
        px, py = -math.sin(a) * 110, math.cos(a) * 110
        b += f'<path d="M{x - 12} 0 L{x + 12} 0 L{ex + px:.0f} {ey + py:.0f} L{ex - px:.0f} {ey - py:.0f}Z" fill="url(#beam)" opacity="0.6"/>'
        b += f'<ellipse cx="{x}" cy="8" rx="36" ry="20" fill="#ffffff" opacity="0.95" filter="url(#soft)"/>'
    return svg(W, H, b)


def bonus_confetti():
    W, H = 1080, 790
    b = ''
    for i in range(48):
        x, y = (i * 167 + 40) % W, 50 + (i * 113) % (H - 100)
        c = ("#ff5da8", "#ffd23f", "#3dd8ff", "#4dd67a", "#ffffff", "#8b5cf6")[i % 6]
        if i % 3 == 0:
            b += f'<polygon points="{star(x, y, 12)}" fill="{c}" stroke="{OL}" stroke-width="2" opacity="0.95"/>'
        else:
            b += f'<rect x="{x}" y="{y}" width="16" height="9" rx="2" fill="{c}" transform="rotate({(i * 37) % 180} {x} {y})" opacity="0.95"/>'
    return svg(W, H, b)


def bonus_banner():
    W, H = 900, 260
    b = (f'<path d="M20 90 L110 70 L110 220 L20 240 L60 160Z" fill="#c2367a" stroke="{OL}" stroke-width="7" stroke-linejoin="round"/>'
         f'<path d="M880 90 L790 70 L790 220 L880 240 L840 160Z" fill="#c2367a" stroke="{OL}" stroke-width="7" stroke-linejoin="round"/>'
         f'<rect x="80" y="40" width="740" height="190" rx="44" fill="{OL}"/>'
         f'<rect x="80" y="30" width="740" height="190" rx="44" fill="#ff5da8" stroke="{OL}" stroke-width="7"/>'
         f'<rect x="104" y="52" width="692" height="146" rx="30" fill="none" stroke="#ffd23f" stroke-width="6" stroke-dasharray="4 14" stroke-linecap="round"/>'
         f'<rect x="120" y="48" width="380" height="16" rx="8" fill="#ffffff" opacity="0.4"/>')
    for x, y, r in ((90, 30, 26), (810, 30, 26), (450, 8, 30)):
        b += f'<polygon points="{star(x, y, r)}" fill="#ffd23f" stroke="{OL}" stroke-width="5" stroke-linejoin="round"/>'
    return svg(W, H + 10, b)


def purchase_card():
    W, H = 800, 900
    return svg(W, H, f'<rect x="10" y="24" width="{W - 20}" height="{H - 30}" rx="60" fill="{OL}"/>'
                     f'<rect x="10" y="10" width="{W - 20}" height="{H - 30}" rx="60" fill="#fff8ec" stroke="{OL}" stroke-width="8"/>'
                     f'<rect x="10" y="10" width="{W - 20}" height="160" rx="60" fill="#ffd23f" stroke="{OL}" stroke-width="8"/>'
                     f'<rect x="18" y="110" width="{W - 36}" height="56" fill="#ffd23f"/>'
                     f'<path d="M14 168 L{W - 14} 168" stroke="{OL}" stroke-width="8"/>'
                     f'<circle cx="{W / 2}" cy="390" r="170" fill="#ffe9b8"/>'
                     f'<circle cx="{W / 2}" cy="390" r="170" fill="none" stroke="#ffd23f" stroke-width="8" stroke-dasharray="6 16" stroke-linecap="round"/>')


def main():
    put("Price_Tag", price_tag())
    put("Combo_Tag", combo_tag())
    put("Combo_Found", combo_badge(True))
    put("Combo_Hidden", combo_badge(False))
    put("Bonus_Lights", bonus_lights())
    put("Bonus_Wash", bonus_wash())
    put("Bonus_Beams", bonus_beams())
    put("Bonus_Confetti", bonus_confetti())
    put("Bonus_Banner", bonus_banner())
    put("Purchase_Card", purchase_card())
    rigkit.write_files(_out)
    print(f"{len(_out)} files")


if __name__ == "__main__":
    main()
