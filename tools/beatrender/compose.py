#!/usr/bin/env python3
"""Writes the music recipes under resources/Music/ (run from anywhere; the recipes are committed).

The recipes are plain JSON, composed here so the shared harmony of each level (one chord progression
every harmonic beat follows) stays in one place: change this script and rerun it, since the tests
check the committed recipes against what it writes. LOOPROOM_ART_OUT names another resources folder
to write into (the level templates are still read from resources/).
"""
import json
import math
import os

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
ROOT = os.path.join(os.environ.get("LOOPROOM_ART_OUT") or RES, "Music")

# General MIDI programs and drum keys used below.
KICK, RIM, SNARE, CLAP, ESNARE, CHH, PHH, OHH, CRASH, RIDE, TAMB, COWBELL = 36, 37, 38, 39, 40, 42, 44, 46, 49, 51, 54, 56
CONGA_HI, CONGA_LO, MARACAS, CLAVES, WOOD_HI, WOOD_LO, TRI_MUTE, TRI_OPEN, SHAKER = 62, 64, 70, 75, 76, 77, 80, 81, 82
STANDARD, ROOM_KIT, POWER, ELECTRONIC, TR808, JAZZ, BRUSH = 0, 8, 16, 24, 25, 32, 40


def part(program, notes, drums=False, volume=100, pan=64, reverb=30, chorus=0):
    p = {"program": program, "volume": volume, "pan": pan, "reverb": reverb, "chorus": chorus,
         "notes": [list(n) for n in sorted(notes)]}
    if drums:
        p = {"drums": True, **p}
    return p


def hits(key, steps, vel=100, length=1):
    return [(s, key, length, vel) for s in steps]


def chord(step, pitches, length, vel=80):
    return [(step, p, length, vel) for p in pitches]


def grid(pattern, key, base=0, loud=100, soft=60, ghost=35):
    """'X' loud, 'x' soft, 'o' ghost, anything else a rest; one character a 16th."""
    vel = {"X": loud, "x": soft, "o": ghost}
    return [(base + i, key, 1, vel[c]) for i, c in enumerate(pattern) if c in vel]


def write(rel, recipe):
    path = os.path.join(ROOT, rel + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(json_text(recipe) + "\n")


def json_text(recipe):
    # One note a line keeps the recipes readable and their diffs small.
    head = {k: v for k, v in recipe.items() if k != "parts"}
    lines = ["{"]
    for k, v in head.items():
        lines.append("  %s: %s," % (json.dumps(k), json.dumps(v)))
    lines.append('  "parts": [')
    for pi, p in enumerate(recipe["parts"]):
        lines.append("    {")
        for k, v in p.items():
            if k != "notes":
                lines.append("      %s: %s," % (json.dumps(k), json.dumps(v)))
        lines.append('      "notes": [')
        for ni, n in enumerate(p["notes"]):
            lines.append("        " + json.dumps(n) + ("," if ni + 1 < len(p["notes"]) else ""))
        lines.append("      ]")
        lines.append("    }" + ("," if pi + 1 < len(recipe["parts"]) else ""))
    lines.append("  ]")
    lines.append("}")
    return "\n".join(lines)


# A kick is one short hit a beat or less: under the ceiling of the other low clips (-14 dBTP) it could
# only reach the loudness a beat alone needs by losing 10-20 dB of its peaks. Its peak is over within a
# few milliseconds, so it can stand a little higher without driving the stage's limiter.
KICK_PEAK = -12


# Ungated loudness of one beat on a six-slot stage (Master.h): six of them sum to about -14 LUFS.
BEAT_SHARE = -21.3


def stage_slots(level):
    """Slots on the level's stage, from its template."""
    path = os.path.join(RES, "Levels", "Level_%d.json" % level)
    with open(path) as f:
        template = json.load(f)
    for c in template["components"]:
        if c["type"] == "Level":
            return len(c["fields"]["_beatItemGameplays"])
    raise ValueError(path + ": no Level component")


def beat_share(level):
    """A stage of seven holds one beat more: each gives up its part of the extra loudness."""
    return round(BEAT_SHARE - 10 * math.log10(stage_slots(level) / 6), 1)


# Per level, dB added to each beat's share (tray order). A stage's loudness depends on which beats it
# holds, as some add up in phase and gating weighs sparse ones less: these trims, fitted over every
# full stage a level can hold, keep all of them within about half a LU of -14.75 LUFS, low enough
# that a bonus track can lift any of them by 1.5 LU and stay under -13.
TRIM = {
    1: [1.5, 2.4, 0.7, -1.0, -1.0, 2.8, -0.4, -0.1, 2.8, -0.5, -0.5, -0.7],
    2: [-0.6, -0.2, -0.6, -0.6, -0.1, -0.5, -0.8, -0.9, -0.1, -0.8, -0.9, -0.9],
    3: [-0.7, -0.5, -0.7, -1.6, -1.5, -1.2, -1.2, -1.1, -1.1, -1.2, -1.1, -1.2],
    4: [1.1, 0.9, 0.0, -0.8, -0.3, -0.7, -0.6, -0.6, -0.5, -1.1, -0.7, -0.1],
    5: [4.7, 2.9, 2.1, -0.1, -0.2, 0.8, 0.4, 0.0, 2.6, 0.1, 0.1, 0.2],
    6: [0.0, 1.0, -0.1, -0.6, -0.8, -0.4, -0.8, -0.9, -0.9, -0.9, -1.1, -1.0],
    7: [-0.6, -0.9, -0.5, -0.8, -0.9, -1.1, -1.3, -1.1, -1.2, -1.2, -1.2, -1.2],
    8: [0.1, -0.7, -0.6, -0.7, -0.7, -0.9, -1.1, -1.2, -1.1, -0.9, -1.3, -1.1],
}


def beat(level, number, slug, name, family, role, parts, swing, tempo=120, bars=2, meter=4, division=4,
         true_peak=None):
    """A level's beat loop. Mastering (tools/beatrender/Master.h) sets every beat to the same loudness,
    so `role` only names the beat's part for the dance; six beats on a stage sum to about -14 LUFS."""
    recipe = {"name": name, "family": family, "role": role, "level": level, "tempo": tempo, "bars": bars,
              "swing": swing, "parts": parts}
    if meter != 4:
        recipe["meter"] = meter
    if division != 4:
        recipe["division"] = division
    share = round(beat_share(level) + TRIM.get(level, [0] * 12)[number - 1], 1)
    if share != BEAT_SHARE:
        recipe["master"] = {"lufs": share}
    if true_peak is None and role == "kick":
        true_peak = KICK_PEAK
    if true_peak is not None:
        recipe["truePeak"] = true_peak
    return ("Level%d/%02d_%s" % (level, number, slug), recipe)


# ---------------------------------------------------------------------------------------------------
# Level 1: boom-bap, C minor. Cm9 (bar 1) | Abmaj9 (bar 2). Swung 16ths, half-time: the snare lands
# on beat 3 of each bar (1.0 s and 3.0 s), so the groove walks at half the pulse of the others.
def level1():
    sw = 0.18
    b = []
    b.append(beat(1, 1, "kick", "Boom Kick", "drums", "kick", [
        part(ROOM_KIT, grid("X......x..X.....X.....x...X..x..", KICK, loud=118, soft=96), drums=True, reverb=10)], sw))
    b.append(beat(1, 2, "snare", "Crack Snare", "drums", "snare", [
        part(ROOM_KIT, grid("........X......o........X....o..", SNARE, loud=114, ghost=40), drums=True, reverb=35)], sw))
    b.append(beat(1, 3, "hats", "Dusty Hats", "drums", "hats", [
        part(ROOM_KIT, grid("x.o.x.o.x.o.x.o.x.o.x.o.x.o.x...", CHH, soft=78, ghost=45), drums=True, pan=76, reverb=20),
        part(ROOM_KIT, hits(OHH, [30], 62, 2), drums=True, pan=76, reverb=25)], sw))
    b.append(beat(1, 4, "upright", "Upright Bass", "bass", "bass", [
        part(32, [(0, 36, 6, 108), (7, 36, 2, 80), (10, 43, 4, 94),
                  (16, 32, 5, 108), (22, 32, 3, 80), (26, 39, 3, 94), (29, 43, 3, 84)], reverb=12)], sw))
    b.append(beat(1, 5, "sub", "Low Drone", "bass", "sub", [
        part(39, [(0, 24 + 12, 12, 90), (16, 32, 12, 90)], volume=90, reverb=5)], sw))
    # Short low stabs between the kicks, where the upright leaves room.
    b.append(beat(1, 6, "stabs", "Low Stabs", "bass", "bass", [
        part(39, [(3, 48, 1, 100), (5, 48, 1, 76), (13, 43, 1, 92), (19, 44, 1, 100), (21, 44, 1, 76),
                  (27, 39, 1, 88), (31, 43, 1, 84)], reverb=15)], sw))
    b.append(beat(1, 7, "keys", "Dusty Keys", "melody", "chords", [
        part(4, chord(0, [55, 58, 62, 65], 6, 82) + chord(10, [55, 58, 62, 65], 4, 72) +
             chord(16, [55, 60, 63, 70], 6, 82) + chord(26, [55, 60, 63, 70], 4, 72), reverb=45, chorus=20)], sw))
    b.append(beat(1, 8, "vibes", "Vibe Line", "melody", "lead", [
        part(11, [(2, 75, 2, 90), (4, 79, 2, 84), (6, 82, 4, 92), (12, 79, 2, 74),
                  (18, 75, 2, 90), (20, 79, 2, 84), (22, 84, 4, 92), (28, 79, 3, 74)], reverb=50, pan=80)], sw))
    b.append(beat(1, 9, "horns", "Horn Stabs", "melody", "layer", [
        part(61, chord(14, [63, 67, 70], 1, 96) + chord(15, [63, 67, 70], 1, 80) +
             chord(30, [63, 67, 72], 2, 100), reverb=35, pan=50)], sw))
    b.append(beat(1, 10, "choir", "Soul Choir", "voice", "pad", [
        part(52, chord(0, [55, 58, 63], 7, 74) + chord(8, [55, 58, 62], 7, 66) +
             chord(16, [56, 60, 63], 7, 74) + chord(24, [55, 60, 63], 7, 66), reverb=50, chorus=30)], sw))
    b.append(beat(1, 11, "ooh", "Ooh Line", "voice", "vox", [
        part(53, [(8, 75, 3, 88), (11, 74, 1, 70), (12, 79, 4, 84),
                  (24, 79, 3, 88), (27, 75, 1, 70), (28, 72, 4, 84)], reverb=60, pan=44)], sw))
    b.append(beat(1, 12, "chops", "Ah Chops", "voice", "chop", [
        part(54, [(3, 72, 1, 96), (6, 75, 1, 86), (11, 72, 1, 80),
                  (19, 72, 1, 96), (22, 75, 1, 86), (27, 72, 1, 80)], reverb=45, pan=88)], sw))
    return "half-time boom-bap", "C minor", b


# Level 2: funk, E minor (dorian). Em9 (bar 1) | A9 (bar 2). Straight 16ths with the backbeat on
# 2 and 4 (0.5, 1.5, 2.5, 3.5 s): the level in between the half-time and the double-time ones.
def level2():
    sw = 0.0
    b = []
    b.append(beat(2, 1, "kick", "Funk Kick", "drums", "kick", [
        part(STANDARD, grid("X..x..X...X..x..X..x..X...X...x.", KICK, loud=116, soft=92), drums=True, reverb=8)], sw))
    b.append(beat(2, 2, "snare", "Tight Snare", "drums", "snare", [
        part(STANDARD, grid("....X..o.o..X..o....X..o.o..X.oo", SNARE, loud=112, ghost=34), drums=True, reverb=25)], sw))
    b.append(beat(2, 3, "hats", "Sixteen Hats", "drums", "hats", [
        part(STANDARD, grid("X.oxX.o.X.oxX...X.oxX.o.X.oxX.o.", PHH, loud=84, soft=62, ghost=40), drums=True, pan=44, reverb=15),
        part(STANDARD, hits(OHH, [3, 14, 19, 30], 72, 1), drums=True, pan=44, reverb=20),
        part(STANDARD, grid("..x...x.x.x...x...x...x.x.x...xx", TAMB, soft=66), drums=True, pan=84, reverb=20)], sw))
    b.append(beat(2, 4, "slap", "Slap Line", "bass", "bass", [
        part(36, [(0, 40, 2, 100), (3, 52, 1, 96), (6, 40, 1, 90), (8, 43, 1, 88), (10, 40, 2, 104),
                  (13, 47, 1, 90), (14, 50, 2, 92),
                  (16, 45, 2, 100), (19, 57, 1, 96), (22, 45, 1, 90), (24, 49, 1, 88), (26, 45, 2, 104),
                  (29, 52, 1, 90), (30, 43, 2, 92)], reverb=8)], sw,
        true_peak=-11))  # a slapped string is mostly attack, landing on the kick
    b.append(beat(2, 5, "synth", "Moog Pulse", "bass", "sub", [
        part(38, [(0, 28, 3, 100), (8, 28, 2, 84), (16, 33, 3, 100), (24, 33, 2, 84)], volume=95, reverb=5)], sw))
    b.append(beat(2, 6, "pops", "Octave Pops", "bass", "bass", [
        part(37, [(2, 52, 1, 100), (5, 40, 1, 84), (7, 52, 1, 96), (11, 52, 1, 90),
                  (18, 57, 1, 100), (21, 45, 1, 84), (23, 57, 1, 96), (27, 57, 1, 90), (31, 55, 1, 88)], reverb=10)], sw,
        true_peak=-11))  # popped strings are all attack, on top of the kick's syncopations
    b.append(beat(2, 7, "clav", "Clav Chops", "melody", "chords", [
        part(7, chord(2, [62, 67, 71, 76], 1, 90) + chord(6, [62, 67, 71, 76], 1, 70) +
             chord(9, [62, 67, 71, 76], 2, 92) + chord(13, [62, 67, 71, 76], 1, 70) +
             chord(18, [61, 64, 67, 71], 1, 90) + chord(22, [61, 64, 67, 71], 1, 70) +
             chord(25, [61, 64, 67, 71], 2, 92) + chord(29, [61, 64, 67, 71], 1, 70), reverb=20, pan=44)], sw))
    b.append(beat(2, 8, "horns", "Horn Riff", "melody", "lead", [
        part(61, [(8, 76, 1, 100), (10, 79, 1, 92), (11, 76, 2, 96), (14, 74, 2, 88),
                  (24, 76, 1, 100), (26, 79, 1, 92), (27, 81, 2, 104), (30, 78, 2, 84)], reverb=30, pan=70)], sw,
        true_peak=-11))  # brass stabs on the kick's syncopations: held under the kick and slap
    b.append(beat(2, 9, "guitar", "Muted Strum", "melody", "layer", [
        part(28, grid(".x.Xx..x.x.Xx..x", 64, loud=92, soft=64) + grid(".x.Xx..x.x.Xx..x", 71, loud=80, soft=56) +
             grid(".x.Xx..x.x.Xx..x", 67, base=16, loud=92, soft=64) +
             grid(".x.Xx..x.x.Xx..x", 73, base=16, loud=80, soft=56), reverb=20, pan=90)], sw))
    # Gospel shouts on the pushes of the bar rather than a held chord.
    b.append(beat(2, 10, "choir", "Soul Aahs", "voice", "pad", [
        part(52, chord(0, [67, 71, 74], 2, 84) + chord(6, [67, 71, 74], 1, 70) + chord(11, [67, 71, 76], 2, 78) +
             chord(16, [67, 73, 76], 2, 84) + chord(22, [67, 73, 76], 1, 70) + chord(27, [69, 73, 78], 2, 78),
             reverb=15, chorus=10)], sw))
    b.append(beat(2, 11, "falsetto", "Falsetto", "voice", "vox", [
        part(85, [(4, 79, 2, 84), (6, 78, 2, 76), (12, 76, 2, 80),
                  (20, 76, 2, 84), (22, 79, 2, 80), (24, 81, 4, 88)], reverb=55, pan=36)], sw))
    b.append(beat(2, 12, "hey", "Hey Chops", "voice", "chop", [
        part(52, [(2, 76, 1, 96), (7, 79, 1, 84), (11, 76, 1, 80),
                  (18, 76, 1, 96), (23, 79, 1, 84), (29, 71, 1, 74)], reverb=40, pan=36)], sw))
    return "funk", "E minor", b


# Level 3: house, A minor. Am9 (bar 1) | Fmaj9 (bar 2). Straight 16ths, double-time: the clap
# doubles the backbeat onto every off-beat eighth (0.25, 0.75, ... 3.75 s) over a four-on-the-floor kick.
def level3():
    sw = 0.0
    b = []
    b.append(beat(3, 1, "kick", "Four Floor", "drums", "kick", [
        part(ELECTRONIC, hits(KICK, range(0, 32, 4), 116) + hits(KICK, [30], 70), drums=True, reverb=6)], sw))
    b.append(beat(3, 2, "clap", "House Clap", "drums", "snare", [
        part(TR808, hits(CLAP, [6, 14, 22, 30], 110) + hits(CLAP, [2, 10, 18, 26], 80), drums=True, reverb=40)], sw))
    b.append(beat(3, 3, "hats", "Offbeat Hats", "drums", "hats", [
        part(TR808, hits(CHH, range(2, 32, 4), 80), drums=True, pan=80, reverb=20),
        part(STANDARD, hits(53, range(0, 32, 4), 60), drums=True, pan=44, reverb=25),
        part(TR808, hits(MARACAS, [s for s in range(32) if s % 4 != 2], 64), drums=True, pan=30, reverb=15)], sw))
    b.append(beat(3, 4, "bass", "Deep Bass", "bass", "bass", [
        part(39, [(2, 45, 2, 104), (6, 45, 1, 92), (7, 45, 1, 70), (10, 45, 2, 104), (14, 52, 2, 90),
                  (18, 41, 2, 104), (22, 41, 1, 92), (23, 41, 1, 70), (26, 41, 2, 104), (30, 43, 2, 90)],
             reverb=8)], sw))
    # Between the four-on-the-floor kicks, in threes against them.
    b.append(beat(3, 5, "sub", "Sub Pulse", "bass", "sub", [
        part(39, [(3, 33, 2, 100), (9, 33, 2, 90), (14, 33, 1.5, 86), (19, 29, 2, 100), (25, 29, 2, 90), (30, 29, 1.5, 86)],
             reverb=4, volume=95)], sw))
    b.append(beat(3, 6, "acid", "Acid Line", "bass", "bass", [
        part(87, [(s, [45, 57, 45, 52, 45, 55, 57, 45][s % 8], 1, 96 if s % 4 == 3 else 72) for s in range(0, 16) if s % 8 != 4] +
             [(s, [41, 53, 41, 48, 41, 51, 53, 41][s % 8], 1, 96 if s % 4 == 3 else 72) for s in range(16, 32) if s % 8 != 4],
             reverb=20, volume=84)], sw))
    b.append(beat(3, 7, "piano", "House Piano", "melody", "chords", [
        part(1, chord(2, [60, 64, 67, 71], 2, 96) + chord(5, [60, 64, 67, 71], 2, 80) +
             chord(10, [60, 64, 67, 71], 2, 90) + chord(13, [60, 64, 67, 71], 2, 76) +
             chord(18, [60, 64, 67, 69], 2, 96) + chord(21, [60, 64, 67, 69], 2, 80) +
             chord(26, [60, 64, 67, 69], 2, 90) + chord(29, [60, 64, 67, 69], 2, 76), reverb=35)], sw))
    b.append(beat(3, 8, "lead", "Whistle Lead", "melody", "lead", [
        part(82, [(0, 76, 2, 92), (3, 79, 2, 84), (6, 81, 4, 96), (12, 79, 2, 80),
                  (16, 77, 2, 92), (19, 76, 2, 84), (22, 72, 4, 92), (28, 76, 2, 80)], reverb=50, pan=72)], sw))
    b.append(beat(3, 9, "arp", "Pluck Arp", "melody", "layer", [
        part(46, [(s, [69, 72, 76, 79][(s // 2) % 4], 2, 86 if s % 4 == 0 else 70) for s in range(0, 16, 2)] +
             [(s, [65, 69, 72, 76][(s // 2) % 4], 2, 86 if s % 4 == 0 else 70) for s in range(16, 32, 2)],
             reverb=45, pan=40)], sw))
    # Struck again on every beat and let go before the next kick, the pumping of a house pad.
    b.append(beat(3, 10, "diva", "Diva Pad", "voice", "pad", [
        part(85, sum([chord(s, [76, 79, 84] if s < 16 else [77, 81, 84], 2.5, 76) for s in range(1, 32, 4)], []),
             reverb=20, chorus=35, volume=90)], sw))
    b.append(beat(3, 11, "hook", "Ooh Hook", "voice", "vox", [
        part(53, [(8, 81, 4, 88), (12, 79, 4, 80), (24, 77, 4, 88), (28, 76, 4, 80)], reverb=60, pan=40)], sw))
    b.append(beat(3, 12, "vox", "Vox Chops", "voice", "chop", [
        part(54, [(3, 72, 1, 96), (7, 76, 1, 84), (11, 72, 1, 90), (14, 76, 1, 80),
                  (19, 72, 1, 96), (23, 77, 1, 84), (27, 72, 1, 90), (30, 76, 1, 80)], reverb=45, pan=88)], sw))
    return "double-time house", "A minor", b


# Level 4: lo-fi, F major. Fmaj9 (bar 1) | Bbmaj9 (bar 2). A lazy waltz: two bars of 3/4 at 90 BPM
# (24 sixteenths in the 4 s loop), kick on the one, rim on beats 2 and 3 (0.67, 1.33, 2.67, 3.33 s).
def level4():
    sw = 0.25
    b = []

    def w(number, slug, name, family, role, parts):
        return beat(4, number, slug, name, family, role, parts, sw, tempo=90, meter=3)
    # The power kit's kick, played softly: the jazz kit's is all click and had its peaks crushed by
    # 13 dB to be heard alone, and its first cycle landed in phase with the bass and sub on the one.
    b.append(w(1, "kick", "Soft Kick", "drums", "kick", [
        part(POWER, grid("X.........x.X.......x...", KICK, loud=106, soft=84), drums=True, reverb=15)]))
    b.append(w(2, "rim", "Rim Click", "drums", "snare", [
        part(JAZZ, grid("....X...X..o....X...X..o", RIM, loud=100, ghost=50), drums=True, reverb=35)]))
    b.append(w(3, "brush", "Brush Hats", "drums", "hats", [
        part(BRUSH, grid("x.o.x.o.x.o.x.o.x.o.x.oo", CHH, soft=72, ghost=44), drums=True, pan=80, reverb=30),
        part(JAZZ, hits(SHAKER, [2, 6, 10, 14, 18, 22], 46), drums=True, pan=40, reverb=20)]))
    b.append(w(4, "bass", "Warm Bass", "bass", "bass", [
        part(33, [(0, 41, 4, 100), (4, 48, 3, 80), (8, 45, 3, 84),
                  (12, 46, 4, 100), (16, 41, 3, 80), (20, 38, 3, 84)], reverb=10)]))
    b.append(w(5, "tape", "Tape Sub", "bass", "sub", [
        part(32, [(0, 29, 7, 96), (8, 36, 3, 80), (12, 34, 7, 96), (20, 29, 3, 80)], reverb=6, volume=95)]))
    b.append(w(6, "cello", "Bowed Cello", "bass", "bass", [
        part(42, [(0, 41, 5, 88), (6, 45, 5, 76), (12, 46, 5, 88), (18, 43, 5, 76)], reverb=45, pan=54)]))
    # Oom-pah-pah: the low notes on the one, the chord on beats two and three.
    b.append(w(7, "keys", "Lofi Keys", "melody", "chords", [
        part(4, [(0, 53, 3, 84), (12, 58, 3, 84)] +
             chord(4, [60, 64, 67], 3, 70) + chord(8, [60, 64, 67], 3, 62) +
             chord(16, [62, 65, 69], 3, 70) + chord(20, [62, 65, 69], 3, 62), reverb=50, chorus=40)]))
    b.append(w(8, "musicbox", "Music Box", "melody", "lead", [
        part(10, [(2, 72, 2, 86), (4, 76, 2, 80), (6, 79, 4, 90), (10, 77, 2, 74),
                  (14, 74, 2, 86), (16, 77, 2, 80), (18, 81, 4, 90), (22, 77, 2, 74)], reverb=60, pan=76)]))
    b.append(w(9, "nylon", "Nylon Picks", "melody", "layer", [
        part(24, [(0, 65, 2, 84), (2, 69, 2, 70), (4, 72, 2, 76), (6, 76, 2, 72), (8, 72, 2, 68), (10, 69, 2, 64),
                  (12, 62, 2, 84), (14, 65, 2, 70), (16, 70, 2, 76), (18, 74, 2, 72), (20, 70, 2, 68), (22, 65, 2, 64)],
             reverb=40, pan=44)]))
    # Hummed low, rising into each bar and dropping away before the next.
    b.append(w(10, "hum", "Hum Choir", "voice", "pad", [
        part(53, chord(2, [57, 60, 65], 7, 60) + chord(14, [58, 62, 65], 7, 60), reverb=70, chorus=40)]))
    b.append(w(11, "ooh", "Dreamy Ooh", "voice", "vox", [
        part(91, [(6, 77, 4, 82), (10, 76, 2, 74), (18, 77, 4, 82), (22, 74, 2, 74)], reverb=65, pan=36)]))
    b.append(w(12, "breath", "Breath Chops", "voice", "chop", [
        part(121, [(5, 72, 1, 90), (9, 69, 1, 76), (11, 72, 1, 84),
                  (17, 72, 1, 90), (21, 70, 1, 76), (23, 69, 1, 84)], reverb=50, pan=90)]))
    return "lo-fi waltz", "F major", b


# Level 5: reggae, G major. Gmaj7 (beats 1-2) | Cmaj7 (beats 3-4). One bar of a slow one drop at
# 60 BPM, felt in triplets (six steps a beat): kick and cross stick together on beat 3 only (2.0 s),
# the skank on every off-beat.
def level5():
    sw = 0.0
    b = []

    def r(number, slug, name, family, role, parts, true_peak=None):
        return beat(5, number, slug, name, family, role, parts, sw, tempo=60, bars=1, division=6, true_peak=true_peak)
    b.append(r(1, "kick", "One Drop", "drums", "kick", [
        part(STANDARD, [(12, KICK, 2, 118), (22, KICK, 1, 44)], drums=True, reverb=15)]))
    b.append(r(2, "rim", "Cross Stick", "drums", "snare", [
        part(STANDARD, [(12, RIM, 1, 110), (20, RIM, 1, 56), (22, RIM, 1, 70), (4, RIM, 1, 40)], drums=True, reverb=45)]))
    # The triplet skip: on the beat and on its last third, a pedal hat on the others.
    b.append(r(3, "hats", "Skank Hats", "drums", "hats", [
        part(STANDARD, [(s, CHH, 1, 84 if s % 6 == 4 else 58) for s in range(24) if s % 6 in (0, 4)] +
             [(s, CHH, 1, 44) for s in (19, 21, 23)], drums=True, pan=78, reverb=25),
        part(STANDARD, hits(PHH, [2, 8, 14, 20], 50), drums=True, pan=50, reverb=20)]))
    b.append(r(4, "bass", "Dub Bass", "bass", "bass", [
        part(33, [(3, 43, 2, 104), (6, 47, 3, 92), (9, 50, 2, 96),
                  (14, 36, 4, 106), (19, 40, 2, 90), (21, 43, 3, 92)], reverb=12)]))
    b.append(r(5, "sub", "Sub Drop", "bass", "sub", [
        part(39, [(0, 31, 5, 90), (12, 36, 7, 98), (21, 38, 2, 80)], reverb=5, volume=92)]))
    # A dub bass stab, its echoes dying away a triplet apart.
    b.append(r(6, "echo", "Echo Bass", "bass", "bass", [
        part(38, [(10, 43, 1, 110), (14, 43, 1, 82), (18, 43, 1, 60), (22, 43, 1, 42)], reverb=40, pan=64)],
        true_peak=-11))
    b.append(r(7, "organ", "Bubble Organ", "melody", "chords", [
        part(17, sum([chord(s, [55, 59, 62, 66], 1, 86 if s % 6 == 4 else 60) for s in range(0, 12) if s % 6 in (2, 4)], []) +
             sum([chord(s, [55, 60, 64, 67], 1, 86 if s % 6 == 4 else 60) for s in range(12, 24) if s % 6 in (2, 4)], []),
             reverb=30, pan=52)]))
    b.append(r(8, "melodica", "Melodica", "melody", "lead", [
        part(22, [(1, 74, 3, 90), (4, 79, 2, 82), (6, 78, 5, 92), (13, 76, 3, 90), (16, 79, 2, 80), (18, 74, 5, 86)],
             reverb=45, pan=74)]))
    b.append(r(9, "skank", "Skank Guitar", "melody", "layer", [
        part(28, chord(3, [67, 71, 74], 1, 96) + chord(9, [67, 71, 74], 1, 90) +
             chord(15, [67, 72, 76], 1, 96) + chord(21, [67, 72, 76], 1, 90), reverb=35, pan=36)]))
    # Backing singers answering the lead, low and close, not a held pad.
    b.append(r(10, "choir", "Roots Choir", "voice", "pad", [
        part(52, chord(6, [71, 74, 79], 3, 78) + chord(10, [71, 74, 78], 1, 66) +
             chord(18, [72, 76, 79], 3, 78) + chord(22, [71, 76, 79], 1, 66), reverb=25, chorus=20)]))
    b.append(r(11, "ooh", "Irie Ooh", "voice", "vox", [
        part(85, [(2, 79, 2, 80), (4, 83, 3, 76), (8, 81, 2, 70), (14, 79, 2, 80), (16, 76, 3, 76), (20, 74, 2, 70)],
             reverb=60, pan=42, volume=88)]))
    b.append(r(12, "chops", "Yeah Chops", "voice", "chop", [
        part(53, [(0, 74, 1, 94), (8, 74, 1, 80), (16, 79, 1, 90), (17, 76, 1, 70)], reverb=50, pan=90)]))
    return "one-drop reggae", "G major", b


# Level 6: trap, D minor. Dm9 (bar 1) | Bbmaj7 (bar 2). Half-time claps, 808s, hat rolls in triplets.
def level6():
    sw = 0.0
    b = []
    b.append(beat(6, 1, "kick", "808 Kick", "drums", "kick", [
        part(TR808, grid("X......X..X.....X.....X....X.x..", KICK, loud=120, soft=92), drums=True, reverb=8)], sw))
    b.append(beat(6, 2, "clap", "Trap Clap", "drums", "snare", [
        part(TR808, hits(CLAP, [8, 24], 112) + hits(CLAP, [31], 56), drums=True, reverb=30),
        part(TR808, hits(SNARE, [8, 24], 80), drums=True, reverb=30, volume=80)], sw))
    rolls = [s for s in range(0, 12, 2)] + [12 + i / 3 for i in range(6)] + [s for s in range(14, 28, 2)] + \
            [28 + i / 2 for i in range(8)]
    b.append(beat(6, 3, "hats", "Roll Hats", "drums", "hats", [
        part(TR808, [(s, CHH, 0.5, 82 if float(s).is_integer() and int(s) % 4 == 0 else 60) for s in rolls],
             drums=True, pan=80, reverb=15)], sw))
    b.append(beat(6, 4, "bounce", "Bounce 808", "bass", "bass", [
        part(38, [(0, 38, 6, 108), (7, 38, 2, 90), (10, 45, 4, 96),
                  (16, 34, 6, 108), (22, 34, 2, 90), (27, 41, 4, 96)], reverb=6)], sw))
    # Booms with the kick, each let ring until the next.
    b.append(beat(6, 5, "sub", "Sub Boom", "bass", "sub", [
        part(39, [(0, 26, 4, 100), (7, 26, 2, 80), (10, 33, 4, 92), (16, 34, 4, 100), (22, 34, 3, 84), (27, 29, 3, 92)],
             reverb=4, volume=92)], sw))
    # A run of quick grace notes up into each long one: an 808 sliding onto its note.
    b.append(beat(6, 6, "slide", "808 Slide", "bass", "bass", [
        part(38, [(3.5, 33, 0.25, 70), (3.75, 36, 0.25, 80), (4, 38, 4, 104), (12, 41, 1, 90), (13, 43, 2, 96),
                  (19.5, 29, 0.25, 70), (19.75, 31, 0.25, 80), (20, 34, 4, 104), (28, 38, 1, 90), (29, 36, 2, 96)], reverb=6)], sw))
    b.append(beat(6, 7, "keys", "Moon Keys", "melody", "chords", [
        part(5, chord(0, [53, 57, 60, 64], 7, 80) + chord(8, [53, 57, 60, 64], 6, 66) +
             chord(16, [50, 53, 57, 58], 7, 80) + chord(24, [50, 53, 57, 58], 6, 66), reverb=50, chorus=25)], sw))
    b.append(beat(6, 8, "flute", "Night Flute", "melody", "lead", [
        part(73, [(0, 81, 2, 92), (2, 77, 2, 80), (4, 74, 2, 84), (6, 76, 2, 80), (8, 77, 4, 90), (14, 74, 2, 74),
                  (16, 82, 2, 92), (18, 81, 2, 80), (20, 77, 2, 84), (22, 74, 2, 80), (24, 77, 6, 88)],
             reverb=55, pan=70)], sw))
    b.append(beat(6, 9, "pizz", "Pizz Strings", "melody", "layer", [
        part(45, [(s, [62, 65, 69, 72][(s // 2) % 4], 1, 88 if s % 4 == 0 else 70) for s in range(0, 16, 2)] +
             [(s, [58, 62, 65, 69][(s // 2) % 4], 1, 88 if s % 4 == 0 else 70) for s in range(16, 32, 2)],
             reverb=40, pan=44)], sw))
    b.append(beat(6, 10, "haze", "Haze Choir", "voice", "pad", [
        part(91, chord(0, [81, 84, 88], 15, 70) + chord(16, [82, 86, 89], 15, 70), reverb=70, chorus=40)], sw))
    b.append(beat(6, 11, "croon", "Auto Croon", "voice", "vox", [
        part(85, [(4, 74, 3, 84), (8, 77, 2, 80), (10, 76, 4, 84),
                  (20, 74, 3, 84), (24, 70, 2, 80), (26, 69, 4, 84)], reverb=60, pan=38)], sw))
    b.append(beat(6, 12, "adlib", "Ad-lib Chops", "voice", "chop", [
        part(54, [(6, 74, 1, 94), (7, 74, 1, 70), (14, 77, 1, 86),
                  (22, 74, 1, 94), (23, 74, 1, 70), (30, 69, 1, 86)], reverb=45, pan=88)], sw))
    return "trap", "D minor", b


# Level 7: bossa nova, D major, in five: two bars of 5/4 at 150 BPM (forty 16ths in the 4 s loop).
# Dmaj9 (bar 1) | Bm9 (bar 2). A breath of swing, soft kit, nylon comping, a clave of five.
def level7():
    sw = 0.06
    b = []

    def f(number, slug, name, family, role, parts, true_peak=None):
        return beat(7, number, slug, name, family, role, parts, sw, tempo=150, meter=5, true_peak=true_peak)
    b.append(f(1, "kick", "Surdo Kick", "drums", "kick", [
        part(JAZZ, grid("X.....x.X.....x.X...X.....x.X.....x.X.x.", KICK, loud=100, soft=84), drums=True, reverb=15)]))
    b.append(f(2, "clave", "Clave of Five", "drums", "snare", [
        part(JAZZ, grid("X..X..X...X..X......X...X..X...X..X.....", CLAVES, loud=96), drums=True, reverb=35, pan=56)]))
    b.append(f(3, "shaker", "Shaker", "drums", "hats", [
        # A shade behind the beat, as a shaker is played: its rattle then never lands on the kick's
        # and the guitar's first peak, which summed rose over -1 dBTP between samples.
        part(JAZZ, [(s + 0.1, SHAKER, 1, 78 if s % 4 == 0 else (60 if s % 2 == 0 else 44)) for s in range(40)],
             drums=True, pan=82, reverb=20),
        part(JAZZ, hits(69, [10, 30], 50), drums=True, pan=40, reverb=30)]))
    b.append(f(4, "bass", "Samba Bass", "bass", "bass", [
        part(33, [(0, 38, 5, 100), (6, 45, 2, 84), (8, 45, 5, 92), (14, 38, 2, 80), (16, 40, 3, 86),
                  (20, 35, 5, 100), (26, 42, 2, 84), (28, 42, 5, 92), (34, 35, 2, 80), (36, 37, 3, 86)], reverb=12)]))
    b.append(f(5, "fretless", "Fretless Hum", "bass", "sub", [
        part(35, [(0, 50, 6, 90), (6, 52, 2, 76), (8, 54, 8, 86), (20, 47, 6, 90), (26, 49, 2, 76), (28, 50, 8, 86),
                  (36, 49, 4, 72)], reverb=15, volume=92)]))
    b.append(f(6, "cello", "Cello Line", "bass", "bass", [
        part(42, [(0, 50, 8, 86), (8, 49, 4, 74), (12, 45, 8, 80), (20, 47, 10, 86), (30, 45, 4, 74), (34, 42, 6, 80)],
             reverb=40, pan=58)]))
    b.append(f(7, "nylon", "Nylon Comp", "melody", "chords", [
        part(24, sum([chord(s, [54, 57, 61, 64], 2, v) for s, v in ((0, 84), (3, 70), (6, 78), (10, 70), (13, 66), (16, 74))], []) +
             sum([chord(20 + s, [50, 54, 57, 61], 2, v) for s, v in ((0, 84), (3, 70), (6, 78), (10, 70), (13, 66), (16, 74))], []),
             reverb=40, pan=56)]))
    b.append(f(8, "sax", "Alto Sax", "melody", "lead", [
        part(65, [(0, 78, 4, 88), (4, 76, 2, 78), (6, 73, 2, 80), (8, 74, 8, 86), (16, 76, 2, 76),
                  (20, 73, 3, 88), (23, 74, 1, 74), (24, 76, 2, 80), (26, 78, 2, 82), (28, 81, 8, 86)],
             reverb=45, pan=72)]))
    b.append(f(9, "marimba", "Marimba Bits", "melody", "layer", [
        part(12, [(2, 81, 1, 84), (5, 78, 1, 74), (7, 76, 1, 78), (10, 73, 2, 80), (15, 76, 1, 70),
                  (22, 78, 1, 84), (25, 74, 1, 74), (27, 73, 1, 78), (30, 71, 2, 80), (35, 74, 1, 70)], reverb=40, pan=40)]))
    # The choir comes in a voice at a time, each bar building its chord from the bottom.
    b.append(f(10, "velvet", "Velvet Choir", "voice", "pad", [
        part(53, [(0, 69, 19, 66), (5, 73, 14, 62), (10, 76, 9, 62), (20, 66, 19, 66), (25, 69, 14, 62), (30, 74, 9, 62)],
             reverb=40, chorus=35)]))
    b.append(f(11, "scat", "Ba-da Scat", "voice", "vox", [
        part(54, [(2, 81, 1, 84), (3, 78, 1, 74), (4, 76, 2, 80), (8, 78, 4, 84), (14, 76, 2, 70),
                  (22, 78, 1, 84), (23, 74, 1, 74), (24, 73, 2, 80), (28, 74, 4, 84), (34, 73, 2, 70)], reverb=60, pan=36)]))
    b.append(f(12, "whisper", "Whisper Chops", "voice", "chop", [
        part(53, [(6, 73, 1, 88), (12, 76, 1, 80), (17, 73, 1, 70),
                  (26, 74, 1, 88), (32, 78, 1, 80), (37, 74, 1, 70)], reverb=55, pan=90)]))
    return "bossa nova in five", "D major", b


# Level 8: synthwave, B minor. Bm9 (bar 1) | Gmaj9 (bar 2). Straight 16ths, gated snare, arpeggios.
def level8():
    sw = 0.0
    b = []
    b.append(beat(8, 1, "kick", "Retro Kick", "drums", "kick", [
        part(ELECTRONIC, grid("X.......X.......X.......X.X.....", KICK, loud=118, soft=92), drums=True, reverb=10)], sw))
    b.append(beat(8, 2, "snare", "Gated Snare", "drums", "snare", [
        part(ELECTRONIC, hits(ESNARE, [4, 12, 20, 28], 112), drums=True, reverb=70)], sw))
    # Open hats on the off-beats over quiet sixteenths: the disco lift of the genre.
    b.append(beat(8, 3, "hats", "Neon Hats", "drums", "hats", [
        part(TR808, hits(OHH, range(2, 32, 4), 86, 1), drums=True, pan=76, reverb=25),
        part(TR808, grid("o.o.o.o.o.o.o.o.o.o.o.o.o.o.oxox", CHH, soft=56, ghost=38), drums=True, pan=52, reverb=15)], sw))
    b.append(beat(8, 4, "octave", "Octave Bass", "bass", "bass", [
        part(38, [(s, 35 if (s // 2) % 2 == 0 else 47, 2, 100 if s % 4 == 0 else 84) for s in range(0, 16, 2)] +
             [(s, 31 if (s // 2) % 2 == 0 else 43, 2, 100 if s % 4 == 0 else 84) for s in range(16, 32, 2)],
             reverb=8)], sw))
    b.append(beat(8, 5, "pulse", "Pulse Sub", "bass", "sub", [
        part(39, [(s, 35 if s < 16 else 31, 3, 96 if s % 8 == 0 else 80) for s in (0, 4, 8, 12, 14, 16, 20, 24, 28, 30)],
             reverb=4, volume=90)], sw))
    b.append(beat(8, 6, "saw", "Saw Bass", "bass", "bass", [
        part(81, [(0, 47, 3, 96), (6, 47, 2, 80), (10, 50, 4, 90), (16, 43, 3, 96), (22, 43, 2, 80), (26, 45, 4, 90),
                  (30, 42, 2, 76)], reverb=20, volume=80)], sw))
    b.append(beat(8, 7, "poly", "Poly Synth", "melody", "chords", [
        part(90, chord(0, [57, 61, 62, 66], 14, 80) + chord(16, [54, 57, 59, 62], 14, 80), reverb=50, chorus=50)], sw))
    b.append(beat(8, 8, "saw", "Saw Lead", "melody", "lead", [
        part(81, [(0, 78, 4, 90), (4, 81, 2, 80), (6, 83, 2, 84), (8, 86, 6, 92),
                  (16, 83, 4, 90), (20, 81, 2, 80), (22, 79, 2, 84), (24, 78, 6, 88)], reverb=50, pan=70, volume=90)], sw))
    b.append(beat(8, 9, "arp", "Arp Runner", "melody", "layer", [
        part(80, [(s, [71, 74, 78, 81][s % 4], 1, 84 if s % 4 == 0 else 66) for s in range(0, 16)] +
             [(s, [67, 71, 74, 78][s % 4], 1, 84 if s % 4 == 0 else 66) for s in range(16, 32)],
             reverb=40, pan=40, volume=85)], sw))
    # Gated in eighths, as a vocoder keyed from the hats.
    b.append(beat(8, 10, "vocoder", "Vocoder Pad", "voice", "pad", [
        part(54, sum([chord(s, [66, 69, 74] if s < 16 else [67, 71, 74], 1, 80 if s % 4 == 0 else 64) for s in range(0, 32, 2)], []),
             reverb=20, chorus=45)], sw))
    b.append(beat(8, 11, "ooh", "Night Ooh", "voice", "vox", [
        part(53, [(4, 78, 4, 84), (8, 76, 2, 76), (10, 74, 4, 80),
                  (20, 79, 4, 84), (24, 78, 2, 76), (26, 74, 4, 80)], reverb=60, pan=36)], sw))
    b.append(beat(8, 12, "robot", "Robot Chops", "voice", "chop", [
        part(85, [(2, 78, 1, 92), (6, 74, 1, 82), (10, 78, 1, 86), (14, 81, 1, 80),
                  (18, 79, 1, 92), (22, 74, 1, 82), (26, 79, 1, 86), (30, 83, 1, 80)], reverb=45, pan=90, volume=85)], sw))
    return "synthwave", "B minor", b


# ---------------------------------------------------------------------------------------------------
# Bonus combos: sets of a level's beats (by tray number) that, held on stage for a whole loop, unlock a
# special scene with a bonus track of its own. Each bonus track follows its level's two chords.

# Per level: swing, the chord tones of bar 1 and bar 2 (around C5) and the bass root of each bar.
HARMONY = {
    1: (0.18, [72, 75, 79, 82], [68, 72, 75, 79], (36, 32)),
    2: (0.0, [76, 79, 83, 86], [69, 73, 76, 79], (40, 33)),
    3: (0.0, [69, 72, 76, 79], [65, 69, 72, 76], (33, 29)),
    4: (0.25, [69, 72, 76, 79], [70, 74, 77, 81], (41, 34)),
    5: (0.12, [71, 74, 78, 79], [72, 76, 79, 83], (43, 36)),
    6: (0.0, [74, 77, 81, 84], [70, 74, 77, 81], (38, 34)),
    7: (0.06, [74, 78, 81, 85], [71, 74, 78, 81], (38, 35)),
    8: (0.0, [71, 74, 78, 81], [67, 71, 74, 78], (35, 31)),
}

COMBOS = {
    1: [("Block Party", "Kick, bass line, horns and chops: the whole block comes out.", [1, 4, 9, 12]),
        ("Late Night Cypher", "Snare, keys and the ooh line trading bars after dark.", [2, 7, 11]),
        ("Golden Era", "Hats, drone, vibes and choir, straight from a crate of old records.", [3, 5, 8, 10])],
    2: [("Soul Train", "Kick, slap, clav and the aahs get everybody in line.", [1, 4, 7, 10]),
        ("Horn Section", "Tight snare, horn riff and falsetto, brass up front.", [2, 8, 11]),
        ("Get Down", "Hats, the Moog, the strum and the hey chops on the one.", [3, 5, 9, 12])],
    3: [("Warehouse Rave", "Four on the floor, deep bass, piano and the diva.", [1, 4, 7, 10]),
        ("Sunrise Set", "Clap, acid line, whistle and the ooh hook as the sky turns pink.", [2, 6, 8, 11]),
        ("Peak Time", "Hats, sub, arp and vox chops: hands in the air.", [3, 5, 9, 12])],
    4: [("Rainy Study", "Soft kick, warm bass, lofi keys and the hum choir.", [1, 4, 7, 10]),
        ("Window Seat", "Rim, bowed cello, nylon and a dreamy ooh.", [2, 6, 9, 11]),
        ("Tape Dreams", "Brushes, tape sub, the music box and breaths.", [3, 5, 8, 12])],
    5: [("Sound System", "One drop, dub bass, bubble organ and the roots choir.", [1, 4, 7, 10]),
        ("Yard Vibes", "Cross stick, echo bass, melodica and the irie ooh.", [2, 6, 8, 11]),
        ("Sunsplash", "Skank hats, sub drop, skank guitar and the yeah chops.", [3, 5, 9, 12])],
    6: [("Midnight Drip", "808 kick, bounce 808, moon keys and the haze.", [1, 4, 7, 10]),
        ("Flute Wave", "Claps, the night flute and the auto croon.", [2, 8, 11]),
        ("Trap Choir", "Roll hats, sub boom, pizz strings and the ad-libs.", [3, 5, 9, 12])],
    7: [("Copacabana", "Surdo, samba bass, nylon comp and the velvet choir.", [1, 4, 7, 10]),
        ("Beach Bar", "Clave, cello line, alto sax and the scat.", [2, 6, 8, 11]),
        ("Moonlit Samba", "Shaker, fretless, marimba and whispers.", [3, 5, 9, 12])],
    8: [("Neon Drive", "Retro kick, octave bass, poly synth and the vocoder.", [1, 4, 7, 10]),
        ("Night City", "Gated snare, saw bass, saw lead and the night ooh.", [2, 6, 8, 11]),
        ("Arcade Hero", "Neon hats, pulse sub, the arp runner and robot chops.", [3, 5, 9, 12])],
}


# How each combo's bonus scene looks (ComboScene): the colour washed over the stage, how the beams
# move, how the stage moves as a camera would, and the dancers' move. Within a level no two combos
# share any of them.
LOOKS = {
    1: [("#ff8a3d", "chase", "punch", "special-stomp"), ("#6a5cff", "sweep", "sway", "special-wave"),
        ("#ffc83d", "pulse", "push", "special")],
    2: [("#ff5da8", "strobe", "rock", "special-spin"), ("#ffb02e", "chase", "punch", "special"),
        ("#b45cff", "sweep", "push", "special-stomp")],
    3: [("#3dd8ff", "strobe", "punch", "special-stomp"), ("#ff9a8b", "sweep", "push", "special-wave"),
        ("#ff3d6e", "chase", "rock", "special")],
    4: [("#7fa8ff", "pulse", "sway", "special-wave"), ("#b9e0a5", "sweep", "push", "special-spin"),
        ("#e0a8ff", "chase", "rock", "special")],
    5: [("#4dd67a", "pulse", "punch", "special-stomp"), ("#ffd23f", "sweep", "sway", "special-wave"),
        ("#ff6a3d", "strobe", "rock", "special-spin")],
    6: [("#8b5cf6", "strobe", "punch", "special-stomp"), ("#3dffd0", "sweep", "sway", "special-wave"),
        ("#ff3dae", "pulse", "push", "special")],
    7: [("#ffcf3d", "chase", "rock", "special-spin"), ("#3dc8ff", "pulse", "sway", "special-wave"),
        ("#9aa8ff", "sweep", "push", "special")],
    8: [("#ff3df0", "chase", "punch", "special"), ("#3d7bff", "strobe", "sway", "special-stomp"),
        ("#3dff7a", "pulse", "rock", "special-spin")],
}


# Loudness of a bonus track alone: over a full stage at about -14 LUFS it is heard, lifting the stage
# by at least 1.5 LU when it starts.
BONUS_LUFS = -17.7
# dB more where a level's bonus tracks blend into its beats (sharing their chords and register) and
# so lift the stage less.
BONUS_LIFT = {3: 0.3, 5: 0.4, 7: 0.4}

# Levels whose beats are not two bars of 4/4 in 16ths at 120 BPM: (tempo, beats a bar, steps a beat, bars).
FEEL = {4: (90, 3, 4, 2), 5: (60, 4, 6, 1), 7: (150, 5, 4, 2)}


def bonus_track(level, index, name):
    """Combo `index` (0..2) of a level: a brass fanfare, a glockenspiel sparkle or a choir anthem over
    the level's two chords, with a cymbal on the downbeat."""
    sw, bar1, bar2, _ = HARMONY[level]
    # In the level's own time: a waltz level has bars of twelve sixteenths; `bar` is the steps each
    # of the level's two chords lasts.
    tempo, meter, division, bars = FEEL.get(level, (120, 4, 4, 2))
    bar = meter * division * bars // 2
    parts = []
    if index == 0:
        notes = []
        for base, tones in ((0, bar1), (bar, bar2)):
            notes += chord(base, tones[:3], 2, 104) + chord(base + 3, tones[:3], 1, 88) + chord(base + 6, tones[:3], 3, 100)
            notes += [(base + bar - 4 + i, tones[i] + 12 if i else tones[0] + 12, 1, 84 + 4 * i) for i in range(4)]
        parts.append(part(61, notes, reverb=45, pan=58))
        parts.append(part(STANDARD, hits(CRASH, [0], 70, 4) + hits(CRASH, [bar], 56, 4), drums=True, reverb=40, volume=80))
    elif index == 1:
        run = []
        for base, tones in ((0, bar1), (bar, bar2)):
            seq = [t + 12 for t in tones] + [t + 12 for t in reversed(tones)]
            run += [(base + s, seq[s % 8], 1, 92 if s % 4 == 0 else 74) for s in range(bar)]
        parts.append(part(9, run, reverb=55, pan=70))
        parts.append(part(STANDARD, hits(TRI_OPEN, [0, bar], 64, 4), drums=True, reverb=60, pan=30))
    else:
        parts.append(part(52, chord(0, bar1[:3], bar - 1, 88) + chord(bar, bar2[:3], bar - 1, 88), reverb=70, chorus=30))
        parts.append(part(48, chord(0, [t - 12 for t in bar1], bar - 1, 76) +
                          chord(bar, [t - 12 for t in bar2], bar - 1, 76), reverb=60, volume=90))
        half = {3: 4, 5: 12}.get(meter, bar // 2)
        parts.append(part(47, [(0, HARMONY[level][3][0] + 12, 2, 104), (half, HARMONY[level][3][0] + 12, 2, 84),
                               (bar, HARMONY[level][3][1] + 12, 2, 104), (bar + half, HARMONY[level][3][1] + 12, 2, 84)],
                          reverb=40))
    recipe = {"name": name, "family": "bonus", "level": level, "tempo": tempo, "bars": bars, "swing": sw,
              "lufs": BONUS_LUFS + BONUS_LIFT.get(level, 0), "parts": parts}
    if meter != 4:
        recipe["meter"] = meter
    if division != 4:
        recipe["division"] = division
    return ("Level%d/bonus_%d" % (level, index + 1), recipe)


def combos(level):
    out = []
    for i, (name, description, beats) in enumerate(COMBOS[level]):
        rel, recipe = bonus_track(level, i, name)
        write(rel, recipe)
        wash, lights, camera, move = LOOKS[level][i]
        out.append({"name": name, "description": description, "beats": beats, "bonus": "Audio/" + rel,
                    "look": {"wash": wash, "lights": lights, "camera": camera, "move": move}})
    return out


# ---------------------------------------------------------------------------------------------------
# Background music: sixteen bars each, a progression of four one-bar chords played four times, with a
# melody in four phrases (A A' B A'') so the piece goes somewhere before it loops.

def song(tempo, prog, melody, layers, swing=0.0, lufs=-14.5):
    """prog: per bar (root, chord tones mid, bass); melody: (bar, step, pitch, length, vel)."""
    bars = 16
    parts = []
    for build in layers:
        parts.append(build(prog, bars))
    mel_prog, mel_notes = melody
    parts.append(part(mel_prog[0], [(b * 16 + s, p, l, v) for b, s, p, l, v in mel_notes],
                      reverb=mel_prog[1], pan=mel_prog[2], volume=mel_prog[3]))
    frames = round(bars * 4 * 60 / tempo * 44100)
    return {"name": "", "tempo": tempo, "frames": frames, "swing": swing, "tail": 4, "lufs": lufs, "truePeak": -1.5,
            "parts": parts}


def keys_layer(program, pattern, vel=76, volume=90, reverb=45, chorus=20):
    def build(prog, bars):
        notes = []
        for b in range(bars):
            tones = prog[b % 4][1]
            for s, l in pattern:
                notes += chord(b * 16 + s, tones, l, vel - (0 if s == 0 else 10))
        return part(program, notes, volume=volume, reverb=reverb, chorus=chorus)
    return build


def bass_layer(program, pattern, volume=100):
    def build(prog, bars):
        notes = []
        for b in range(bars):
            root = prog[b % 4][2]
            for s, off, l, v in pattern:
                notes.append((b * 16 + s, root + off, l, v))
        return part(program, notes, volume=volume, reverb=10)
    return build


def drum_layer(kit, patterns, volume=80, start_bar=0, fill_every=4):
    def build(prog, bars):
        notes = []
        for b in range(start_bar, bars):
            for key, pat, loud, soft in patterns:
                notes += grid(pat, key, base=b * 16, loud=loud, soft=soft, ghost=30)
            if (b + 1) % fill_every == 0:
                notes += [(b * 16 + 14, 47, 1, 60), (b * 16 + 15, 45, 1, 66)]
        notes += hits(CRASH if kit != BRUSH else RIDE, [0], 56, 4)
        return part(kit, notes, drums=True, volume=volume, reverb=30, pan=60)
    return build


def pad_layer(program, volume=70):
    def build(prog, bars):
        notes = []
        for b in range(bars):
            notes += chord(b * 16, [t + 12 for t in prog[b % 4][1][1:]], 16, 56)
        return part(program, notes, volume=volume, reverb=70, chorus=40)
    return build


def phrase(bars_offset, notes):
    return [(bars_offset + b, s, p, l, v) for b, s, p, l, v in notes]


def music():
    out = {}
    # Room 1: a warm evening in F major at 84 BPM. Fmaj7 | Dm7 | Gm7 | C7.
    prog = [(53, [57, 60, 64, 67], 41), (50, [57, 60, 62, 65], 38), (55, [58, 62, 65, 67], 43), (48, [58, 60, 64, 67], 36)]
    a = [(0, 0, 72, 4, 80), (0, 4, 69, 2, 70), (0, 6, 72, 2, 74), (0, 8, 76, 6, 84),
         (1, 0, 74, 4, 78), (1, 4, 72, 2, 70), (1, 6, 69, 2, 70), (1, 8, 65, 6, 76),
         (2, 0, 70, 4, 78), (2, 4, 74, 2, 72), (2, 6, 77, 2, 76), (2, 8, 74, 6, 80),
         (3, 0, 72, 6, 78), (3, 8, 70, 2, 68), (3, 10, 67, 4, 72)]
    a2 = a[:12] + [(3, 0, 76, 4, 80), (3, 4, 74, 2, 70), (3, 6, 72, 8, 76)]
    bpart = [(0, 0, 81, 6, 84), (0, 8, 79, 2, 72), (0, 10, 77, 4, 76),
             (1, 0, 77, 4, 78), (1, 4, 76, 2, 70), (1, 6, 74, 8, 76),
             (2, 0, 74, 6, 78), (2, 8, 77, 2, 72), (2, 10, 79, 4, 78),
             (3, 0, 79, 4, 80), (3, 4, 76, 4, 74), (3, 8, 72, 6, 72)]
    a3 = a[:12] + [(3, 0, 72, 12, 74)]
    mel = phrase(0, a) + phrase(4, a2) + phrase(8, bpart) + phrase(12, a3)
    out["Room/room_1"] = song(84, prog, ((73, 55, 70, 92), mel), [
        keys_layer(4, [(0, 8), (10, 6)], vel=70),
        bass_layer(32, [(0, 0, 6, 96), (8, 7, 4, 80), (12, 12, 4, 76)]),
        pad_layer(89, volume=60),
        drum_layer(BRUSH, [(KICK, "X.......x.......", 70, 56), (RIM, "....x.......x...", 80, 64),
                           (CHH, "x.x.x.x.x.x.x.x.", 60, 44)], volume=64, start_bar=4)], swing=0.2)

    # Room 2: a slow Sunday morning in G major at 80 BPM. Gmaj9 | Em7 | Cmaj9 | D9sus4.
    prog = [(55, [59, 62, 66, 69], 43), (52, [59, 62, 64, 67], 40), (48, [59, 62, 64, 67], 36), (50, [60, 62, 67, 69], 38)]
    a = [(0, 2, 74, 2, 76), (0, 4, 71, 2, 70), (0, 6, 74, 4, 80), (0, 12, 79, 4, 78),
         (1, 0, 76, 6, 80), (1, 8, 74, 2, 70), (1, 10, 71, 4, 72),
         (2, 2, 72, 2, 74), (2, 4, 76, 2, 72), (2, 6, 79, 4, 80), (2, 12, 78, 4, 74),
         (3, 0, 74, 10, 76)]
    a2 = a[:11] + [(3, 0, 79, 4, 78), (3, 4, 76, 4, 72), (3, 8, 74, 6, 74)]
    bpart = [(0, 0, 83, 6, 82), (0, 8, 81, 4, 74), (0, 12, 79, 4, 74),
             (1, 0, 79, 6, 80), (1, 8, 76, 8, 72),
             (2, 0, 76, 4, 78), (2, 4, 79, 4, 76), (2, 8, 84, 6, 82),
             (3, 0, 81, 8, 80), (3, 8, 74, 6, 72)]
    a3 = a[:11] + [(3, 0, 79, 12, 74)]
    mel = phrase(0, a) + phrase(4, a2) + phrase(8, bpart) + phrase(12, a3)
    out["Room/room_2"] = song(80, prog, ((8, 60, 74, 96), mel), [
        keys_layer(24, [(0, 4), (4, 4), (8, 4), (12, 4)], vel=66, reverb=40, chorus=0),
        bass_layer(32, [(0, 0, 8, 92), (8, 7, 6, 76)]),
        pad_layer(48, volume=58),
        drum_layer(BRUSH, [(KICK, "X.......X.......", 64, 56), (CHH, "x...x...x...x...", 54, 44)],
                   volume=58, start_bar=8)])

    # Select 1: bright and bouncy in C major at 120 BPM. C | Am7 | Fmaj7 | G.
    prog = [(48, [60, 64, 67, 72], 36), (45, [60, 64, 67, 69], 33), (53, [60, 65, 69, 76], 41), (55, [59, 62, 67, 71], 43)]
    a = [(0, 0, 76, 2, 92), (0, 2, 79, 2, 84), (0, 4, 84, 3, 96), (0, 8, 83, 2, 84), (0, 10, 79, 4, 88),
         (1, 0, 81, 2, 90), (1, 2, 79, 2, 82), (1, 4, 76, 3, 88), (1, 8, 72, 6, 84),
         (2, 0, 77, 2, 90), (2, 2, 81, 2, 84), (2, 4, 84, 3, 96), (2, 8, 81, 2, 84), (2, 10, 77, 4, 86),
         (3, 0, 79, 6, 92), (3, 8, 74, 2, 80), (3, 10, 71, 4, 82)]
    a2 = a[:14] + [(3, 0, 74, 2, 86), (3, 2, 76, 2, 86), (3, 4, 79, 8, 92)]
    bpart = [(0, 0, 88, 4, 96), (0, 4, 86, 2, 86), (0, 6, 84, 6, 90),
             (1, 0, 84, 4, 92), (1, 4, 81, 2, 84), (1, 6, 76, 6, 86),
             (2, 0, 81, 4, 92), (2, 4, 84, 2, 86), (2, 6, 86, 6, 92),
             (3, 0, 83, 4, 92), (3, 4, 79, 4, 86), (3, 8, 74, 4, 84), (3, 12, 79, 4, 88)]
    a3 = a[:14] + [(3, 0, 79, 2, 90), (3, 4, 84, 8, 96)]
    mel = phrase(0, a) + phrase(4, a2) + phrase(8, bpart) + phrase(12, a3)
    out["Select/select_1"] = song(120, prog, ((12, 40, 76, 100), mel), [
        keys_layer(0, [(0, 2), (3, 2), (6, 2), (10, 2), (12, 2)], vel=78, reverb=30, chorus=0, volume=82),
        bass_layer(33, [(0, 0, 3, 100), (4, 12, 2, 84), (6, 0, 2, 88), (10, 7, 2, 86), (12, 12, 2, 84), (14, 7, 2, 80)]),
        drum_layer(STANDARD, [(KICK, "X.....x.X.......", 100, 86), (CLAP, "....X.......X...", 92, 70),
                              (CHH, "x.x.x.x.x.x.x.x.", 70, 50), (TAMB, "..x...x...x...x.", 50, 50)], volume=78)])

    # Select 2: a sunny groove in D major at 112 BPM. D | Bm7 | G | A.
    prog = [(50, [62, 66, 69, 74], 38), (47, [62, 66, 69, 71], 35), (55, [62, 67, 71, 74], 43), (57, [61, 64, 69, 73], 45)]
    a = [(0, 0, 78, 3, 90), (0, 3, 81, 3, 86), (0, 6, 86, 2, 92), (0, 8, 85, 4, 86), (0, 12, 81, 4, 84),
         (1, 0, 83, 3, 90), (1, 3, 81, 3, 84), (1, 6, 78, 6, 86),
         (2, 0, 79, 3, 90), (2, 3, 83, 3, 86), (2, 6, 86, 2, 92), (2, 8, 83, 4, 86), (2, 12, 79, 4, 84),
         (3, 0, 81, 8, 90), (3, 8, 76, 4, 82), (3, 12, 73, 4, 80)]
    a2 = a[:13] + [(3, 0, 76, 3, 86), (3, 3, 78, 3, 86), (3, 6, 81, 10, 90)]
    bpart = [(0, 0, 90, 6, 94), (0, 8, 88, 4, 86), (0, 12, 86, 4, 86),
             (1, 0, 86, 6, 90), (1, 8, 83, 8, 84),
             (2, 0, 83, 3, 90), (2, 3, 86, 3, 88), (2, 6, 91, 6, 94), (2, 12, 90, 4, 86),
             (3, 0, 88, 8, 90), (3, 8, 85, 8, 84)]
    a3 = a[:13] + [(3, 0, 81, 2, 88), (3, 4, 86, 12, 94)]
    # The glockenspiel sounds an octave up already.
    mel = [(b, s, p - 12, l, v) for b, s, p, l, v in phrase(0, a) + phrase(4, a2) + phrase(8, bpart) + phrase(12, a3)]
    out["Select/select_2"] = song(112, prog, ((9, 45, 80, 90), mel), [
        keys_layer(25, [(0, 2), (2, 2), (6, 2), (8, 2), (10, 2), (14, 2)], vel=74, reverb=30, chorus=20, volume=80),
        bass_layer(38, [(0, 0, 2, 100), (3, 0, 1, 80), (6, 12, 2, 86), (8, 0, 2, 96), (11, 0, 1, 80), (14, 7, 2, 84)],
                   volume=90),
        pad_layer(90, volume=52),
        drum_layer(STANDARD, [(KICK, "X.......X.......", 100, 86), (SNARE, "....X.......X...", 90, 70),
                              (CHH, "xxXxxxXxxxXxxxXx", 66, 42), (CONGA_HI, "......x......x..", 60, 50)], volume=76)])
    for k, r in out.items():
        r["name"] = k.split("/")[1].replace("_", " ").title()
    return out


# ---------------------------------------------------------------------------------------------------
# One-shot sounds: short, soft attacks, no harsh highs.

def sfx():
    # Peaks sit about 5 dB higher than the music's mastered loudness needs to be heard over it.
    def shot(name, parts, tempo=120, peak=0.35, tail=1.5):
        return {"name": name, "loop": False, "tempo": tempo, "tail": tail, "peak": round(min(0.7, peak * 1.8), 3),
                "parts": parts}
    return {
        "Sfx/button_click": shot("Button Click", [
            part(12, [(0, 84, 0.5, 100)], reverb=15), part(STANDARD, hits(WOOD_HI, [0], 70), drums=True, reverb=10)],
            tail=0.4),
        "Sfx/setting_click": shot("Setting Click", [
            part(13, [(0, 79, 0.5, 96), (0.5, 86, 0.5, 80)], reverb=20)], tail=0.4, peak=0.3),
        "Sfx/page_turn": shot("Page Turn", [
            part(121, [(0, 84, 1.2, 90)], reverb=20), part(BRUSH, hits(40, [0], 70), drums=True, reverb=15)],
            tail=0.3, peak=0.28),
        "Sfx/tap_soft": shot("Soft Tap", [part(12, [(0, 72, 1, 90), (1, 79, 1, 80)], reverb=30)], tail=0.6),
        "Sfx/tap_tv": shot("TV Blip", [part(80, [(0, 76, 0.5, 80), (1, 83, 0.75, 80)], reverb=20, volume=80)],
                           tail=0.3, peak=0.25),
        "Sfx/tap_lamp": shot("Lamp Ding", [part(8, [(0, 84, 2, 90), (0, 91, 2, 60)], reverb=40)], tail=1.0),
        "Sfx/tap_shower": shot("Shower Splash", [
            part(122, [(0, 79, 3, 100)], reverb=30),
            part(8, [(0.5, 91, 0.5, 60), (1.5, 96, 0.5, 50), (2.5, 93, 0.5, 50)], reverb=40)], tail=0.6, peak=0.3),
        "Sfx/tap_pet": shot("Pet Chirp", [part(123, [(0, 84, 2, 90)], reverb=20),
                                          part(45, [(0, 79, 0.5, 80), (1, 86, 0.5, 80)], reverb=25)], tail=0.5),
        "Sfx/tap_sofa": shot("Sofa Bounce", [part(47, [(0, 48, 1, 90), (1, 55, 1, 70)], reverb=25),
                                             part(12, [(1, 67, 1, 60)], reverb=25)], tail=0.6),
        "Sfx/sleep": shot("Sleepy Lullaby", [
            part(10, [(0, 79, 4, 80), (4, 76, 4, 72), (8, 72, 4, 70), (12, 74, 4, 66), (16, 72, 8, 64)], reverb=70),
            part(121, [(0, 48, 6, 60), (10, 45, 8, 54)], reverb=50, volume=70)], tempo=90, tail=2.0, peak=0.3),
        "Sfx/ad_reward": shot("Reward Chime", [
            part(9, [(0, 72, 2, 96), (1, 76, 2, 96), (2, 79, 2, 100), (3, 84, 6, 110)], reverb=50),
            part(STANDARD, hits(TRI_OPEN, [3], 60, 4), drums=True, reverb=50)], tempo=140, tail=1.5, peak=0.4),
        # The launch screen: a bright rising C major run onto a chord, a cymbal and a kick under it.
        "Sfx/loading_sting": shot("Loading Sting", [
            part(81, [(0, 60, 1, 92), (1, 64, 1, 96), (2, 67, 1, 100), (3, 72, 5, 110)], reverb=40, volume=86),
            part(0, chord(3, [48, 55, 64, 67, 72], 5, 104), reverb=45),
            part(STANDARD, hits(KICK, [3], 120) + hits(CRASH, [3], 90, 4) + hits(CLAP, [3], 96), drums=True, reverb=40)],
            tempo=150, tail=1.2, peak=0.4),
        "Sfx/unlock": shot("Unlock Sparkle", [
            part(8, [(i * 0.5, p, 2, 90 - i * 4) for i, p in enumerate([84, 88, 91, 96, 100, 103])], reverb=60),
            part(STANDARD, hits(TRI_OPEN, [0], 50, 4), drums=True, reverb=60),
            part(9, [(3, 96, 4, 80)], reverb=60)], tempo=140, tail=1.5, peak=0.38),
    }


def main():
    levels = []
    for n, build in enumerate([level1, level2, level3, level4, level5, level6, level7, level8], start=1):
        style, key, beats = build()
        for rel, recipe in beats:
            write(rel, recipe)
        levels.append({"level": n, "style": style, "key": key, "tempo": beats[0][1]["tempo"],
                       "meter": beats[0][1].get("meter", 4),
                       "beats": [{"resource": "Audio/" + rel, "name": r["name"], "family": r["family"]}
                                 for rel, r in beats],
                       "combos": combos(n)})
    with open(os.path.join(ROOT, "levels.json"), "w") as f:
        json.dump({"levels": levels}, f, indent=2)
        f.write("\n")
    for rel, recipe in list(music().items()) + list(sfx().items()):
        write(rel, recipe)


if __name__ == "__main__":
    main()
