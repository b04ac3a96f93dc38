#!/usr/bin/env python3
"""Can the four beat families be told apart by colour, also with a colour-vision deficiency?

    python3 tools/access/colour_vision.py          prints the distances, fails below the floor

Each family's card colour (tools/art/gen_level_art.py FAMILY, the frame's main colour) is seen
through the Machado, Oliveira & Fernandes (2009) simulations of protanopia, deuteranopia and
tritanopia at full severity (applied to linear RGB), and every pair is compared in CIEDE2000.

The floor, 10: a difference of about 2 is just noticeable side by side; categorical colours a
player must name at a glance on a busy stage, apart in the tray, want several times that (palette
guidance for categorical data puts distinct hues at 10 or more). The families also carry a mark of
their own shape (Art/Access/Mark_*), so colour is never the only cue.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "art"))
FLOOR = 10.0

# Machado et al. 2009, severity 1.0, linear RGB.
MACHADO = {
    "protanopia": [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216], [-0.003882, -0.048116, 1.051998]],
    "deuteranopia": [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413], [-0.011820, 0.042940, 0.968881]],
    "tritanopia": [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602], [0.004733, 0.691367, 0.303900]],
}


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def linear_to_srgb(c):
    c = min(1.0, max(0.0, c))
    return 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055


def hex_rgb(h):
    h = h.lstrip("#")
    return [int(h[i:i + 2], 16) / 255 for i in (0, 2, 4)]


def simulate(rgb, matrix):
    lin = [srgb_to_linear(c) for c in rgb]
    out = [sum(matrix[r][k] * lin[k] for k in range(3)) for r in range(3)]
    return [linear_to_srgb(c) for c in out]


def lab(rgb):
    r, g, b = (srgb_to_linear(c) for c in rgb)
    x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883
    f = lambda t: t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
    fx, fy, fz = f(x), f(y), f(z)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def ciede2000(lab1, lab2):
    L1, a1, b1 = lab1
    L2, a2, b2 = lab2
    C1, C2 = math.hypot(a1, b1), math.hypot(a2, b2)
    Cm = (C1 + C2) / 2
    G = 0.5 * (1 - math.sqrt(Cm ** 7 / (Cm ** 7 + 25 ** 7)))
    a1p, a2p = (1 + G) * a1, (1 + G) * a2
    C1p, C2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1p = math.degrees(math.atan2(b1, a1p)) % 360
    h2p = math.degrees(math.atan2(b2, a2p)) % 360
    dLp, dCp = L2 - L1, C2p - C1p
    dh = h2p - h1p
    if C1p * C2p == 0:
        dh = 0
    elif dh > 180:
        dh -= 360
    elif dh < -180:
        dh += 360
    dHp = 2 * math.sqrt(C1p * C2p) * math.sin(math.radians(dh / 2))
    Lpm, Cpm = (L1 + L2) / 2, (C1p + C2p) / 2
    if C1p * C2p == 0:
        hpm = h1p + h2p
    elif abs(h1p - h2p) <= 180:
        hpm = (h1p + h2p) / 2
    else:
        hpm = (h1p + h2p + 360) / 2 if h1p + h2p < 360 else (h1p + h2p - 360) / 2
    T = (1 - 0.17 * math.cos(math.radians(hpm - 30)) + 0.24 * math.cos(math.radians(2 * hpm))
         + 0.32 * math.cos(math.radians(3 * hpm + 6)) - 0.20 * math.cos(math.radians(4 * hpm - 63)))
    dtheta = 30 * math.exp(-(((hpm - 275) / 25) ** 2))
    Rc = 2 * math.sqrt(Cpm ** 7 / (Cpm ** 7 + 25 ** 7))
    Sl = 1 + 0.015 * (Lpm - 50) ** 2 / math.sqrt(20 + (Lpm - 50) ** 2)
    Sc, Sh = 1 + 0.045 * Cpm, 1 + 0.015 * Cpm * T
    Rt = -math.sin(math.radians(2 * dtheta)) * Rc
    return math.sqrt((dLp / Sl) ** 2 + (dCp / Sc) ** 2 + (dHp / Sh) ** 2 + Rt * (dCp / Sc) * (dHp / Sh))


def distances(colours):
    """(vision, a, b) -> CIEDE2000 for every pair of families under every vision."""
    out = {}
    names = list(colours)
    for vision in ["normal"] + list(MACHADO):
        seen = {n: hex_rgb(colours[n]) if vision == "normal" else simulate(hex_rgb(colours[n]), MACHADO[vision]) for n in names}
        for i, a in enumerate(names):
            for b in names[i + 1:]:
                out[(vision, a, b)] = ciede2000(lab(seen[a]), lab(seen[b]))
    return out


def main():
    from gen_level_art import FAMILY
    colours = {fam: v[0] for fam, v in FAMILY.items()}
    # The formula itself, against Sharma, Wu & Dalal's published pair 1 (2.0425).
    assert abs(ciede2000((50, 2.6772, -79.7751), (50, 0, -82.7485)) - 2.0425) < 1e-3
    bad = []
    for (vision, a, b), d in sorted(distances(colours).items(), key=lambda kv: kv[1]):
        print(f"{vision:13} {a:6} - {b:6}  {d:5.1f}")
        if d < FLOOR:
            bad.append(f"{vision}: {a} and {b} are {d:.1f} apart, under {FLOOR}")
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
