"""The loading screen's animated title: resources/Skeletons/Title.json, letters in
resources/Art/Title/. One bone a letter; "idle" bounces them in a wave, landing with a squash.
About 8 units wide and 1.4 tall, origin at the middle of the baseline.
"""
from rigkit import Rig, put, svg, OUTLINE

ART = "Art/Title"
WORD = "LOOPROOM"
COLOURS = ["#ff5d5d", "#ffb627", "#ffd23f", "#4dd67a", "#4dabf7", "#7b5cff", "#c45dff", "#ff5d8f"]

# Letter strokes in a 100 x 140 box (M is wider).
PATHS = {
    "L": (100, "M28 18 L28 120 L80 120"),
    "O": (100, "M50 18 Q82 18 82 69 Q82 120 50 120 Q18 120 18 69 Q18 18 50 18Z"),
    "P": (100, "M26 122 L26 18 L54 18 Q84 18 84 47 Q84 76 54 76 L26 76"),
    "R": (100, "M26 122 L26 18 L54 18 Q84 18 84 47 Q84 76 54 76 L26 76 M52 78 L82 122"),
    "M": (130, "M20 122 L20 18 L65 82 L110 18 L110 122"),
}


def letter_svg(ch, colour):
    w, d = PATHS[ch]
    common = 'fill="none" stroke-linecap="round" stroke-linejoin="round"'
    return svg(w, 140, f'<path d="{d}" {common} stroke="{OUTLINE}" stroke-width="36"/>'
                       f'<path d="{d}" {common} stroke="{colour}" stroke-width="24"/>'
                       f'<path d="{d}" {common} stroke="#ffffff" stroke-opacity="0.35" stroke-width="6" '
                       f'transform="translate(-3,-4)"/>')


def generate():
    rig = Rig("Title", ART)
    rig.bone("root", None)
    widths = [PATHS[c][0] / 100 * 1.02 for c in WORD]
    total = sum(widths)
    x = -total / 2
    for i, ch in enumerate(WORD):
        name = f"letter{i}"
        rig.bone(name, "root", x + widths[i] / 2, 0)
        rig.slot(name, name, ch)
        img = rig.part(f"{ch}_{COLOURS[i].lstrip('#')}", letter_svg(ch, COLOURS[i]))
        rig.att("default", name, ch, img, PATHS[ch][0] / 100, 1.4, (0.5, 0.05))
        x += widths[i]
    dur = 2.0
    a = rig.anim("idle", dur)
    for i in range(len(WORD)):
        name = f"letter{i}"
        t0 = i * 0.1  # each letter a little after the one before it
        up, land = t0 + 0.25, t0 + 0.5

        def wrap(t):
            return t % dur
        # Rest, jump, land with a squash, settle; keys sorted after wrapping into the loop.
        pos = [(t0, 0.0), (up, 0.32), (land, 0.0), (land + 0.15, 0.0)]
        scl = [(t0, 1.0, 1.0), (t0 + 0.08, 0.94, 1.08), (land, 1.0, 1.0), (land + 0.06, 1.14, 0.86), (land + 0.2, 1.0, 1.0)]
        rot = [(t0, 0.0), (up, 6.0 if i % 2 else -6.0), (land, 0.0)]
        for kind, keys in (("tr", pos), ("sc", scl), ("rot", rot)):
            ks = sorted((wrap(k[0]),) + k[1:] for k in keys)
            rest = tuple(keys[0][1:])
            if ks[0][0] > 0:
                ks.insert(0, (0.0,) + rest)
            ks.append((dur,) + rest)
            if kind == "tr":
                a.tr(name, [(k[0], 0, k[1]) for k in ks])
            elif kind == "sc":
                a.sc(name, ks)
            else:
                a.rot(name, ks)
    put("Skeletons/Title.json", rig.to_json())
