"""The room pets: resources/Skeletons/Cat.json and Dog.json (the living room's), Kitten.json (the
bathroom's) and Bunny.json (the bedroom's), parts in resources/Art/Characters/Pets/.

Side view facing right (the room flips the horizontal scale), about one unit tall.
Animations: "idle", "walk", "love" (hearts), and "sad" for a pet told that a level was lost.
"""
import math

from rigkit import Rig, put, svg, st, shade, OUTLINE
import gen_player

ART = "Art/Characters/Pets"


def build(name, k):
    """k: the pet's proportions."""
    rig = Rig(name, ART)
    b = rig.bone
    b("root", None, sx=k["scale"], sy=k["scale"])
    b("shadow", "root")
    b("body", "root", 0, k["leg"] + k["bodyH"] * 0.35)
    for leg, x in (("legBL", -k["legX"] - 0.04), ("legFL", k["legX"] - 0.04), ("legBR", -k["legX"]), ("legFR", k["legX"])):
        b(leg, "body", x, -k["bodyH"] * 0.2)
    b("tail1", "body", -k["bodyW"] * 0.46, k["bodyH"] * 0.15, 35)
    b("tail2", "tail1", 0, k["tail"])
    b("head", "body", k["bodyW"] * 0.42, k["bodyH"] * 0.42)
    b("earBack", "head", -0.08, k["headH"] * 0.42)
    b("earFront", "head", 0.06, k["headH"] * 0.44)
    b("face", "head", 0.07, 0.02)
    for fx in ("fx", "fx2", "fx3"):
        b(fx, "root")
    for slot, bone in [("shadow", "shadow"), ("legBL", "legBL"), ("legFL", "legFL"), ("tail2", "tail2"),
                       ("tail1", "tail1"), ("body", "body"), ("legBR", "legBR"), ("legFR", "legFR"),
                       ("earBack", "earBack"), ("head", "head"), ("eyes", "face"), ("muzzle", "face"),
                       ("earFront", "earFront"), ("fx", "fx"), ("fx2", "fx2"), ("fx3", "fx3")]:
        rig.slot(slot, bone, None if slot.startswith("fx") else slot)
    return rig


def pet_art(rig, k, c):
    A, part = rig.att, rig.part
    n = rig.name.lower()
    col, dark, belly = c["fur"], shade(c["fur"], -0.18), c["belly"]
    A("default", "shadow", "shadow", part("shadow", svg(100, 24, '<ellipse cx="50" cy="12" rx="48" ry="10" fill="#2b1f3a" opacity="0.18"/>')), k["bodyW"] * 1.3, 0.16)
    bw, bh = int(k["bodyW"] * 100), int(k["bodyH"] * 100)
    body = (f'<rect x="3" y="3" width="{bw-6}" height="{bh-6}" rx="{(bh-6)/2}" {st(col)}/>'
            f'<path d="M{bw*0.25} {bh-8} Q{bw*0.5} {bh*0.55} {bw*0.8} {bh-8}" fill="{belly}"/>')
    if c.get("stripes"):
        body += "".join(f'<path d="M{x} 5 Q{x+6} {bh*0.3} {x} {bh*0.45}" fill="none" stroke="{dark}" stroke-width="4" stroke-linecap="round"/>'
                        for x in range(int(bw * 0.25), int(bw * 0.8), 12))
    if c.get("collar") is not None:
        pass
    A("default", "body", "body", part(f"{n}_body", svg(bw, bh, body)), k["bodyW"], k["bodyH"])
    lw, lh = int(k["legW"] * 100), int(k["leg"] * 100 + 12)
    for leg, shade_f in (("legBL", -0.2), ("legFL", -0.2), ("legBR", 0), ("legFR", 0)):
        lc = shade(col, shade_f)
        img = svg(lw + 6, lh, f'<rect x="3" y="3" width="{lw}" height="{lh-6}" rx="{lw/2}" {st(lc)}/>'
                              f'<ellipse cx="{lw/2+4}" cy="{lh-7}" rx="{lw/2+1}" ry="4" fill="{belly if shade_f == 0 else shade(belly, -0.2)}"/>')
        A("default", leg, leg, part(f"{n}_leg{'_far' if shade_f else ''}", img), (lw + 6) / 100, lh / 100, (0.5, 1 - 6 / lh), 0, 0)
    tw, th = int(k["tailW"] * 100), int(k["tail"] * 100 + 10)
    for seg in ("tail1", "tail2"):
        tip = seg == "tail2"
        img = svg(tw + 6, th, f'<rect x="3" y="3" width="{tw}" height="{th-6}" rx="{tw/2}" {st(col)}/>'
                              + (f'<rect x="4.5" y="4.5" width="{tw-3}" height="{th*0.35}" rx="{tw/2-1.5}" fill="{c["tip"]}"/>' if tip else ""))
        A("default", seg, seg, part(f"{n}_{seg}", img), (tw + 6) / 100, th / 100, (0.5, 5 / th))
    hw, hh = int(k["headW"] * 100), int(k["headH"] * 100)
    head = f'<rect x="3" y="3" width="{hw-6}" height="{hh-6}" rx="{(hh-6)/2}" {st(col)}/>'
    head += f'<ellipse cx="{hw*0.32}" cy="{hh*0.66}" rx="6" ry="3.5" fill="#ff7a9a" opacity="0.45"/>'
    if c.get("collar"):
        head += f'<path d="M{hw*0.2} {hh-6} Q{hw*0.5} {hh+2} {hw*0.8} {hh-6}" fill="none" stroke="{c["collar"]}" stroke-width="6" stroke-linecap="round"/>'
        head += f'<circle cx="{hw*0.5}" cy="{hh-2}" r="4" fill="#ffd23f" stroke="{OUTLINE}" stroke-width="1.5"/>'
    A("default", "head", "head", part(f"{n}_head", svg(hw, hh + 4, head)), k["headW"], (hh + 4) / 100, (0.5, 0.45))
    # Eyes look right; closed eyes are happy arcs.
    A("default", "eyes", "eyes", part("pet_eyes", svg(34, 16, "".join(
        f'<ellipse cx="{x}" cy="8" rx="4.5" ry="6" fill="{OUTLINE}"/><circle cx="{x+1.8}" cy="5.5" r="1.8" fill="#fff"/>' for x in (7, 26)))), 0.34, 0.16, (0.5, 0.5), 0.02, 0.06)
    A("default", "eyes", "eyes-closed", part("pet_eyes_closed", svg(34, 16, "".join(
        f'<path d="M{x-5} 10 Q{x} 3 {x+5} 10" fill="none" stroke="{OUTLINE}" stroke-width="3" stroke-linecap="round"/>' for x in (7, 26)))), 0.34, 0.16, (0.5, 0.5), 0.02, 0.06)
    A("default", "eyes", "eyes-sad", part("pet_eyes_sad", svg(34, 16, "".join(
        f'<path d="M{x-5} 5 L{x+5} {5 + (2 if x < 10 else -2)}" stroke="{OUTLINE}" stroke-width="2.5" stroke-linecap="round"/><ellipse cx="{x}" cy="11" rx="4" ry="3.5" fill="{OUTLINE}"/>' for x in (7, 26)))), 0.34, 0.16, (0.5, 0.5), 0.02, 0.06)
    A("default", "muzzle", "muzzle", part(f"{n}_muzzle", c["muzzle"](belly)), 0.32, 0.22, (0.5, 0.5), 0.12, -0.08)
    A("default", "earBack", "earBack", part(f"{n}_ear_far", c["ear"](shade(col, -0.22))), k["earW"], k["earH"], c["earPivot"])
    A("default", "earFront", "earFront", part(f"{n}_ear", c["ear"](col)), k["earW"], k["earH"], c["earPivot"])
    for fx in ("fx", "fx2", "fx3"):
        A("default", fx, "heart", part("heart", gen_player.heart_svg()), 0.22, 0.20)


def dog_muzzle(belly):
    return svg(32, 22, f'<ellipse cx="15" cy="12" rx="14" ry="9" {st(belly, OUTLINE, 3)}/>'
                       f'<ellipse cx="24" cy="8" rx="5" ry="4" fill="{OUTLINE}"/>'
                       f'<path d="M12 15 Q16 19 21 15" fill="none" stroke="{OUTLINE}" stroke-width="2" stroke-linecap="round"/>')


def cat_muzzle(belly):
    return svg(32, 22, f'<ellipse cx="15" cy="12" rx="11" ry="7" fill="{belly}"/>'
                       f'<path d="M16 8 L22 8 L19 12Z" fill="#ff7a9a" stroke="{OUTLINE}" stroke-width="1.5" stroke-linejoin="round"/>'
                       f'<path d="M13 15 Q16 18 19 14 Q22 18 25 15" fill="none" stroke="{OUTLINE}" stroke-width="1.8" stroke-linecap="round"/>'
                       f'<path d="M26 12 L31 10 M26 15 L31 16" stroke="{OUTLINE}" stroke-width="1.2"/>')


def dog_ear(c):
    return svg(22, 34, f'<path d="M6 3 Q18 2 19 14 Q20 30 11 31 Q3 30 3 16 Q3 4 6 3Z" {st(c, OUTLINE, 3)}/>')


def cat_ear(c):
    return svg(22, 24, f'<path d="M3 21 L8 3 L19 19Z" {st(c, OUTLINE, 3)}/><path d="M8 17 L9 9 L14 16Z" fill="#ff9ab0"/>')


def bunny_ear(c):
    return svg(20, 46, f'<path d="M10 44 Q2 30 3 14 Q4 3 10 3 Q16 3 17 14 Q18 30 10 44Z" {st(c, OUTLINE, 3)}/>'
                       f'<path d="M10 38 Q6 28 7 16 Q8 9 10 9 Q12 9 13 16 Q14 28 10 38Z" fill="#ffb3c6"/>')


def bunny_muzzle(belly):
    return svg(32, 22, f'<ellipse cx="15" cy="12" rx="10" ry="7" fill="{belly}"/>'
                       f'<ellipse cx="21" cy="9" rx="3.5" ry="2.6" fill="#ff7a9a" stroke="{OUTLINE}" stroke-width="1.2"/>'
                       f'<path d="M21 12 L21 15 M17 16 Q21 19 25 16" fill="none" stroke="{OUTLINE}" stroke-width="1.8" stroke-linecap="round"/>'
                       f'<rect x="19" y="15" width="4" height="4" rx="1" fill="#ffffff" stroke="{OUTLINE}" stroke-width="1"/>')


DOG = dict(scale=1.25, leg=0.28, legX=0.24, legW=0.13, bodyW=0.80, bodyH=0.44, tail=0.22, tailW=0.10,
           headW=0.56, headH=0.50, earW=0.22, earH=0.34)
KITTEN = dict(scale=0.95, leg=0.22, legX=0.18, legW=0.10, bodyW=0.60, bodyH=0.34, tail=0.26, tailW=0.08,
              headW=0.50, headH=0.44, earW=0.22, earH=0.24)
# A round bunny: short legs, a stub of a tail, tall ears.
BUNNY = dict(scale=1.05, leg=0.16, legX=0.18, legW=0.13, bodyW=0.62, bodyH=0.44, tail=0.06, tailW=0.14,
             headW=0.48, headH=0.44, earW=0.20, earH=0.46)
CAT = dict(scale=1.15, leg=0.24, legX=0.20, legW=0.10, bodyW=0.66, bodyH=0.36, tail=0.28, tailW=0.08,
           headW=0.50, headH=0.44, earW=0.22, earH=0.24)


def animations(rig, dog):
    tail_amp = 14 if dog else 10
    a = rig.anim("idle", 3.0)
    a.sc("body", [(0, 1, 1), (1.5, 1.01, 1.04), (3, 1, 1)])
    a.rot("tail1", [(0, -tail_amp), (1.5, tail_amp), (3, -tail_amp)])
    a.rot("tail2", [(0, tail_amp * 1.4), (0.75, 0), (1.5, -tail_amp * 1.4), (2.25, 0), (3, tail_amp * 1.4)])
    a.rot("head", [(0, 0), (1.5, 4), (3, 0)])
    a.rot("earFront", [(0, 0), (2.1, 0), (2.2, -16 if not dog else 10), (2.35, 0), (3, 0)])
    a.attach("eyes", [(0, "eyes"), (1.2, "eyes-closed"), (1.32, "eyes")])

    a = rig.anim("walk", 0.6)
    sw = 24
    for leg, ph in (("legFR", 0), ("legBL", 0), ("legFL", 1), ("legBR", 1)):
        s = sw if ph == 0 else -sw
        a.rot(leg, [(0, s), (0.3, -s), (0.6, s)])
    a.tr("body", [(0, 0, 0), (0.15, 0, 0.025), (0.3, 0, 0), (0.45, 0, 0.025), (0.6, 0, 0)])
    a.rot("head", [(0, 0), (0.15, -3), (0.3, 0), (0.45, -3), (0.6, 0)])
    a.rot("tail1", [(0, -tail_amp), (0.3, tail_amp), (0.6, -tail_amp)])
    a.rot("tail2", [(0, tail_amp), (0.3, -tail_amp), (0.6, tail_amp)])
    a.rot("earFront", [(0, 0), (0.15, 8), (0.3, 0), (0.45, 8), (0.6, 0)])
    a.rot("earBack", [(0, 0), (0.15, 8), (0.3, 0), (0.45, 8), (0.6, 0)])

    a = rig.anim("love", 1.5)
    wag = 30 if dog else 18
    a.rot("tail1", [(i * 0.125, wag if i % 2 == 0 else -wag) for i in range(12)] + [(1.5, wag)])
    a.rot("tail2", [(i * 0.125, -wag if i % 2 == 0 else wag) for i in range(12)] + [(1.5, -wag)])
    a.rot("head", [(0, 10), (0.75, 16), (1.5, 10)])
    a.rot("body", [(0, 0), (0.375, 2), (0.75, 0), (1.125, 2), (1.5, 0)])
    a.sc("body", [(0, 1, 1), (0.375, 1.02, 0.98), (0.75, 1, 1), (1.125, 1.02, 0.98), (1.5, 1, 1)])
    a.attach("eyes", [(0, "eyes-closed")])
    gen_player.zz(a, 1.5, "heart", start=(0.3, 0.95 if dog else 0.8), rise=0.6, drift=0.15)

    a = rig.anim("sad", 3.0)
    a.rot("head", [(0, -14), (1.5, -18), (3, -14)])
    a.tr("head", [(0, 0, -0.06), (3, 0, -0.06)])
    a.rot("tail1", [(0, 110), (3, 110)]).rot("tail2", [(0, 10), (1.5, 16), (3, 10)])
    a.rot("earFront", [(0, -30 if not dog else 20), (3, -30 if not dog else 20)])
    a.rot("earBack", [(0, -30 if not dog else 20), (3, -30 if not dog else 20)])
    a.attach("eyes", [(0, "eyes-sad")])


def generate():
    dog = build("Dog", DOG)
    pet_art(dog, DOG, dict(fur="#e9a55b", belly="#fff1dc", tip="#fff1dc", collar="#ff5d5d",
                           muzzle=dog_muzzle, ear=dog_ear, earPivot=(0.5, 0.9)))
    animations(dog, True)
    put("Skeletons/Dog.json", dog.to_json())
    cat = build("Cat", CAT)
    pet_art(cat, CAT, dict(fur="#a99bc9", belly="#f3eefc", tip="#6f5f94", collar="#4dd6ff", stripes=True,
                           muzzle=cat_muzzle, ear=cat_ear, earPivot=(0.5, 0.1)))
    animations(cat, False)
    put("Skeletons/Cat.json", cat.to_json())
    kitten = build("Kitten", KITTEN)
    pet_art(kitten, KITTEN, dict(fur="#f3a05a", belly="#fff3e4", tip="#c96a2c", collar="#4dd67a", stripes=True,
                                 muzzle=cat_muzzle, ear=cat_ear, earPivot=(0.5, 0.1)))
    animations(kitten, False)
    put("Skeletons/Kitten.json", kitten.to_json())
    bunny = build("Bunny", BUNNY)
    pet_art(bunny, BUNNY, dict(fur="#f4f0fa", belly="#ffffff", tip="#ffffff", collar="#8b5cf6",
                               muzzle=bunny_muzzle, ear=bunny_ear, earPivot=(0.5, 0.06)))
    animations(bunny, False)
    put("Skeletons/Bunny.json", bunny.to_json())
