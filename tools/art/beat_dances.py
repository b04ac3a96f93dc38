"""A dance per beat, read from the beat's own recipe (resources/Music/Level<n>/<nn>_*.json).

Every dance lasts the 4 s loop, so a dancer whose track time is the music's playback time moves with
its track: the hip dips on the beat's own notes (deeper for louder ones), a foot lifts between them
and stamps down on the next, and the arms show the part: a drummer strikes on its own hits (a kick
drummer with both sticks, a snare player with the right, hats with quick small taps), a bass player
plucks on each note and leans into long ones, a keys player presses on each note and sways with the
chords, a singer opens the mouth for each phrase and raises the free arm as one starts. Over that,
the whole body has its family's move on the level's pulse (family_move).
"""
import glob
import json
import math
import os

from rigkit import Anim

LOOP = 4.0
THIGH, SHIN = 0.40, 0.42
RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")


def knee_angle(drop):
    c = max(-1.0, min(1.0, (THIGH + SHIN - drop) / (THIGH + SHIN)))
    return math.degrees(math.acos(c))


def recipe_for(level, beat):
    paths = glob.glob(os.path.join(RES, "Music", "Level%d" % level, "%02d_*.json" % beat))
    if not paths:
        return None
    with open(paths[0], encoding="utf-8") as f:
        return json.load(f)


def notes_of(recipe):
    """(seconds, length in seconds, velocity 0..1) of every note, swing applied, in time order."""
    tempo = recipe.get("tempo", 120)
    division = recipe.get("division", 4)
    swing = recipe.get("swing", 0)
    step_s = 60.0 / tempo / division
    out = []
    for part in recipe["parts"]:
        for n in part["notes"]:
            step, length, vel = n[0], n[2] if len(n) > 2 else 1, n[3] if len(n) > 3 else 100
            s = step + (swing if float(step).is_integer() and int(step) % 2 == 1 else 0)
            t = s * step_s
            if t < LOOP:
                out.append((t, length * step_s, vel / 127.0))
    return sorted(out)


def onsets(notes, gap=0.12):
    """Note starts at least `gap` apart, the loudest of a cluster kept."""
    out = []
    for t, length, v in notes:
        if out and t - out[-1][0] < gap:
            if v > out[-1][2]:
                out[-1] = (out[-1][0], max(length, out[-1][1]), v)
            continue
        out.append((t, length, v))
    if len(out) > 1 and out[-1][0] + gap > LOOP + out[0][0]:
        out.pop()
    return out


def pulse(recipe):
    return 60.0 / recipe.get("tempo", 120)


def closed(keys):
    """Sorted keys with the first value repeated at the loop's end, times kept inside 0..LOOP."""
    keys = sorted((k for k in keys if 0 <= k[0] < LOOP), key=lambda k: k[0])
    if not keys:
        return keys
    if keys[0][0] > 0:
        keys.insert(0, (0.0,) + tuple(keys[-1][1:]))
    return keys + [(LOOP,) + tuple(keys[0][1:])]


def body(a, hits, depth):
    """Hip dips on the hits; a foot lifts between hits and stamps on the next, alternating."""
    hip, legs = [], {"legL_up": [], "legL_low": [], "footL": [], "legR_up": [], "legR_low": [], "footR": []}
    for i, (t, length, v) in enumerate(hits):
        nxt = hits[(i + 1) % len(hits)][0] + (LOOP if i + 1 == len(hits) else 0)
        mid = t + (nxt - t) * 0.5
        d = depth * (0.55 + 0.45 * v)
        lifted = "L" if i % 2 == 0 else "R"
        for when, drop, lift in ((t, d, 0.0), (mid, 0.0, 1.0)):
            hip.append((when, 0.0, -drop, "ease-out" if drop else "ease-in"))
            th = knee_angle(drop)
            for side, sign in (("L", -1), ("R", 1)):
                up = lift * 22 if side == lifted else 0.0
                legs["leg%s_up" % side].append((when, sign * (th + up)))
                legs["leg%s_low" % side].append((when, -sign * (2 * th + 2 * up)))
                legs["foot%s" % side].append((when, sign * (th + up)))
    a.tr("hip", closed_list(hip))
    for bone, keys in legs.items():
        a.rot(bone, closed_list(keys))


def closed_list(keys):
    keys = [(k[0] % LOOP,) + tuple(k[1:]) for k in keys]
    return closed(keys)


def drums(a, hits, role):
    up_r, up_l = (48, 118), (-48, -118)
    hit_r, hit_l = (18, 40), (-18, -40)
    small = role == "hats"
    ru, rl, lu, ll, head = [], [], [], [], []
    for i, (t, length, v) in enumerate(hits):
        nxt = hits[(i + 1) % len(hits)][0] + (LOOP if i + 1 == len(hits) else 0)
        lift = t + min(0.18, (nxt - t) * 0.5)
        right = role == "snare" or role == "kick" or i % 2 == 0
        left = role == "kick" or (role != "snare" and i % 2 == 1)
        scale = 0.45 if small else 1.0
        r_hit = (hit_r[0] + (up_r[0] - hit_r[0]) * (1 - scale) * 0.5, hit_r[1] + (up_r[1] - hit_r[1]) * (1 - scale) * 0.5)
        l_hit = (hit_l[0] + (up_l[0] - hit_l[0]) * (1 - scale) * 0.5, hit_l[1] + (up_l[1] - hit_l[1]) * (1 - scale) * 0.5)
        if right:
            ru += [(t, r_hit[0], "ease-in"), (lift, up_r[0], "ease-out")]
            rl += [(t, r_hit[1], "ease-in"), (lift, up_r[1], "ease-out")]
        if left:
            lu += [(t, l_hit[0], "ease-in"), (lift, up_l[0], "ease-out")]
            ll += [(t, l_hit[1], "ease-in"), (lift, up_l[1], "ease-out")]
        head += [(t, -8 * v), (lift, 2)]
    for bone, keys, rest in (("armR_up", ru, up_r[0]), ("armR_low", rl, up_r[1]),
                             ("armL_up", lu, -30 if role == "snare" else up_l[0]),
                             ("armL_low", ll, -60 if role == "snare" else up_l[1])):
        a.rot(bone, closed_list(keys or [(0.0, rest)]))
    a.rot("head", closed_list(head))


def bass(a, hits, notes):
    pluck, lean = [], []
    for t, length, v in hits:
        pluck += [(t, -30), (t + 0.09, -56)]
        lean += [(t, 6 if length > 0.4 else -3), (t + min(length, 0.9), 0)]
    a.rot("armR_low", closed_list(pluck))
    a.rot("armR_up", [(0, 12), (LOOP, 12)])
    a.rot("armL_up", [(0, -38), (LOOP, -38)]).rot("armL_low", [(0, -78), (LOOP, -78)])
    a.rot("torso", closed_list(lean))
    a.sc("prop", closed_list([(t, 1.12, 0.9, "ease-out") for t, _, _ in hits] +
                             [(t + 0.12, 1.0, 1.0) for t, _, _ in hits]))
    a.rot("head", closed_list([(t, -9) for t, _, _ in hits] + [(t + 0.15, 2) for t, _, _ in hits]))


def melody(a, hits, notes):
    press = []
    for t, length, v in hits:
        press += [(t, -76), (t + min(0.1, length), -62)]
    a.rot("armR_low", closed_list(press))
    a.rot("armR_up", [(0, 24), (LOOP, 24)])
    a.rot("armL_up", [(0, -30), (2, -24), (LOOP, -30)]).rot("armL_low", [(0, 70), (2, 64), (LOOP, 70)])
    a.rot("torso", [(0, 6), (1, -6), (2, 6), (3, -6), (LOOP, 6)])
    a.rot("head", closed_list([(t, 7 if i % 2 else -7) for i, (t, _, _) in enumerate(hits)]))
    a.rot("instrument", closed_list([(t, 4 if i % 2 else -4) for i, (t, _, _) in enumerate(hits)]))


def voice(a, hits, notes):
    mouth, arm_u, arm_l = [], [], []
    for i, (t, length, v) in enumerate(hits):
        mouth += [(t, "mouth-open"), (t + max(0.12, min(length, 1.5) * 0.9), "mouth")]
        arm_u += [(t, -150 if i % 2 == 0 else -110, "ease-out"), (t + min(length, 0.8), -80)]
        arm_l += [(t, -25 if i % 2 == 0 else 20, "ease-out"), (t + min(length, 0.8), 0)]
    mouth = sorted(mouth, key=lambda k: k[0])
    a.attach("mouth", [(0, "mouth")] + [(t, n) for t, n in mouth if t < LOOP])
    a.rot("armR_up", [(0, 38), (LOOP, 38)]).rot("armR_low", [(0, 158), (LOOP, 158)])
    a.rot("armL_up", closed_list(arm_u)).rot("armL_low", closed_list(arm_l))
    a.rot("head", closed_list([(t, 8) for t, _, _ in hits] + [(t + 0.3, -2) for t, _, _ in hits]))


def family_move(a, family, recipe, role):
    """The whole body's move of a family on the level's pulse, over the hits the body dips on:
    drummers pump (squashed on each beat, hardest on the bar's first), bass players step side to
    side, melody players rock from the feet over two beats, singers rise on the first beat of each
    bar and settle."""
    step = pulse(recipe)
    meter = recipe.get("meter", 4)
    n = int(round(LOOP / step))
    if family == "drums":
        small = 0.5 if role == "hats" else 1.0
        keys = []
        for i in range(n):
            t = i * step
            squash = (0.085 if i % meter == 0 else 0.05) * small
            keys += [(t, 1 + squash * 0.6, 1 - squash, "ease-out"), (t + step * 0.45, 1 - squash * 0.2, 1 + squash * 0.3, "ease-in-out")]
        a.sc("root", closed_list(keys))
    elif family == "bass":
        keys = []
        for i in range(n):
            t = i * step
            side = 0.07 if i % 2 == 0 else -0.07
            keys += [(t, side, 0, "ease-out"), (t + step * 0.6, side * 0.85, 0, "ease-in-out")]
        a.tr("root", closed_list(keys))
        a.rot("hip", closed_list([(i * step, -4 if i % 2 == 0 else 4) for i in range(n)]))
    elif family == "melody":
        # To one side on a beat, the other on the next.
        a.rot("root", closed_list([(i * step, 5 if i % 2 == 0 else -5) for i in range(n)]))
        a.tr("root", closed_list([(i * step, 0.05 if i % 2 == 0 else -0.05, 0) for i in range(n)]))
    else:
        keys = []
        for i in range(n):
            t = i * step
            if i % meter == 0:
                keys += [(t, 0, 0.07, "ease-out"), (t + step * 0.7, 0, 0.0, "ease-in")]
            else:
                keys += [(t, 0, 0.02, "ease-out"), (t + step * 0.5, 0, 0.0, "ease-in")]
        a.tr("root", closed_list(keys))
        a.rot("root", closed_list([(i * step, 3 if (i // meter) % 2 == 0 else -3) for i in range(n)]))


def dance_for(level, beat, family):
    """The animation of beat `beat` (1..12) of `level` as skeleton JSON, or None without a recipe."""
    recipe = recipe_for(level, beat)
    if not recipe:
        return None
    notes = notes_of(recipe)
    if not notes:
        return None
    role = recipe.get("role", "")
    gap = 0.22 if family in ("drums", "bass") and role != "hats" else 0.3
    hits = onsets(notes, gap)
    a = Anim(LOOP)
    depth = {"drums": 0.08, "bass": 0.11, "melody": 0.05, "voice": 0.06}.get(family, 0.06)
    if role == "hats":
        depth = 0.035
    body(a, hits, depth)
    family_move(a, family, recipe, role)
    if family == "drums":
        drums(a, hits, role)
    elif family == "bass":
        bass(a, hits, notes)
    elif family == "melody":
        melody(a, hits, notes)
    else:
        voice(a, hits, notes)
    blink = [(0, "eyes")]
    if hits:
        blink += [(hits[-1][0], "eyes-closed"), (min(LOOP - 0.01, hits[-1][0] + 0.15), "eyes")]
    a.attach("eyes", blink)
    # The rig's beat event on every beat of the level's pulse, as the family dances have.
    for i in range(int(round(LOOP / pulse(recipe)))):
        a.event(i * pulse(recipe), "beat", int=i)
    return a.to_json()
