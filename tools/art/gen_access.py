#!/usr/bin/env python3
"""The settings panel (language, music and effects volumes, reduced motion), its buttons, and the
family marks that tell the four beat families apart by shape as well as colour.

    python3 tools/art/gen_access.py      (LOOPROOM_ART_OUT=DIR writes there instead of resources/)
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_screens as S  # noqa: E402
from gen_screens import OL, obj, rt, comp, image, text, bind, button, back_closes, STRETCH  # noqa: E402
from rigkit import svg, shade  # noqa: E402
from gen_level_art import lingrad  # noqa: E402

# Family -> (colour of its card frame, mark). Each mark is a filled shape of its own, readable at
# 40 px and without colour: drums a circle (a drum head), bass a square, melody a triangle, voice a
# four-pointed star.
FAMILIES = {"drums": "circle", "bass": "square", "melody": "triangle", "voice": "star"}


def mark_shape(kind, c, fill):
    if kind == "circle":
        return f'<circle cx="{c}" cy="{c}" r="{c * 0.62:.1f}" fill="{fill}"/>'
    if kind == "square":
        h = c * 0.56
        return f'<rect x="{c - h:.1f}" y="{c - h:.1f}" width="{2 * h:.1f}" height="{2 * h:.1f}" rx="{c * 0.12:.1f}" fill="{fill}"/>'
    if kind == "triangle":
        r = c * 0.74
        return (f'<path d="M{c} {c - r:.1f} L{c + r * 0.87:.1f} {c + r * 0.5:.1f} L{c - r * 0.87:.1f} {c + r * 0.5:.1f} Z" '
                f'fill="{fill}" stroke="{fill}" stroke-width="{c * 0.1:.1f}" stroke-linejoin="round"/>')
    r, q = c * 0.8, c * 0.26
    return (f'<path d="M{c} {c - r:.1f} L{c + q:.1f} {c - q:.1f} L{c + r:.1f} {c} L{c + q:.1f} {c + q:.1f} '
            f'L{c} {c + r:.1f} L{c - q:.1f} {c + q:.1f} L{c - r:.1f} {c} L{c - q:.1f} {c - q:.1f} Z" fill="{fill}"/>')


def family_marks():
    s, c = 64, 32
    for fam, kind in FAMILIES.items():
        # White on a dark outline: the shape, not its colour, carries the family.
        body = (f'<circle cx="{c}" cy="{c}" r="{c - 1}" fill="{OL}"/>'
                f'<g transform="translate(0,1)">{mark_shape(kind, c, "#ffffff")}</g>')
        S.put(f"Art/Access/Mark_{fam}.svg", svg(s, s, body))


def round_face(colour, glyph, size=120):
    c, r = size / 2, size / 2 - 5
    gid = "s" + colour.lstrip("#")
    return svg(size, size,
               f'<defs>{lingrad(gid, [(0, shade(colour, 0.18)), (1, shade(colour, -0.08))])}</defs>'
               f'<circle cx="{c}" cy="{c + 3}" r="{r}" fill="{OL}"/>'
               f'<circle cx="{c}" cy="{c + 3}" r="{r - 5}" fill="{shade(colour, -0.32)}"/>'
               f'<circle cx="{c}" cy="{c - 2}" r="{r - 5}" fill="url(#{gid})"/>'
               f'<g transform="translate({c - 50},{c - 52})">{glyph}</g>')


def buttons_art():
    sw = 'stroke="#ffffff" stroke-width="14" stroke-linecap="round" stroke-linejoin="round" fill="none"'
    glyphs = {
        "Btn_Step_Left": f'<path d="M58 28 L36 50 L58 72" {sw}/>',
        "Btn_Step_Right": f'<path d="M42 28 L64 50 L42 72" {sw}/>',
        "Btn_Step_Minus": f'<path d="M28 50 L72 50" {sw}/>',
        "Btn_Step_Plus": f'<path d="M28 50 L72 50 M50 28 L50 72" {sw}/>',
    }
    for name, glyph in glyphs.items():
        S.put(f"Art/UI/{name}.svg", round_face("#7b5cff", glyph))
    # The settings group's way into the panel: three sliders.
    sliders = ('<path d="M26 30 L74 30 M26 50 L74 50 M26 70 L74 70" stroke="#ffffff" stroke-width="9" stroke-linecap="round"/>'
               f'<circle cx="40" cy="30" r="10" fill="#ffffff" stroke="{OL}" stroke-width="4"/>'
               f'<circle cx="62" cy="50" r="10" fill="#ffffff" stroke="{OL}" stroke-width="4"/>'
               f'<circle cx="46" cy="70" r="10" fill="#ffffff" stroke="{OL}" stroke-width="4"/>')
    S.put("Art/UI/Btn_Access.svg", round_face("#22c7a9", sliders, 140))
    w, h = 900, 1090
    S.put("Art/Screens/Settings_Card.svg", svg(w, h,
          f'<rect x="8" y="20" width="{w - 16}" height="{h - 28}" rx="64" fill="{OL}" opacity="0.4"/>'
          f'<rect x="8" y="8" width="{w - 16}" height="{h - 28}" rx="64" fill="#fff6e8" stroke="{OL}" stroke-width="10"/>'
          f'<rect x="8" y="8" width="{w - 16}" height="170" rx="64" fill="#7b5cff" stroke="{OL}" stroke-width="10"/>'
          f'<rect x="18" y="120" width="{w - 36}" height="58" fill="#7b5cff"/>'
          f'<path d="M8 178 L{w - 8} 178" stroke="{OL}" stroke-width="10"/>'))
    S.put("Art/Screens/Settings_Row.svg", svg(800, 190,
          '<rect x="4" y="4" width="792" height="182" rx="40" fill="#f1e4d0"/>'))


PANEL = "Panel/Card/"


def step_row(name, y, label, value_path_name, minus_op, plus_op, left="Btn_Step_Minus", right="Btn_Step_Plus"):
    return obj(name, rt((0.5, 1), pos=(0, y), size=(800, 190)), [image("Art/Screens/Settings_Row")], [
        obj("Label", rt((0, 1), (1, 1), pos=(0, -42), size=(-60, 60)), [text(label, 40, "#3b2d4f", None, bold=True)]),
        obj("Down", rt((0, 0), pos=(90, 68), size=(110, 110)),
            [image(f"Art/UI/{left}", raycast=True, preserveAspect=True), button(bind("", "SettingsPanel", minus_op))]),
        obj(value_path_name, rt((0.5, 0), pos=(0, 68), size=(480, 90)), [text("", 44, "#ffffff", OL + "ff")]),
        obj("Up", rt((1, 0), pos=(-90, 68), size=(110, 110)),
            [image(f"Art/UI/{right}", raycast=True, preserveAspect=True), button(bind("", "SettingsPanel", plus_op))]),
    ])


def settings_template():
    rows = [
        step_row("Language", -250, "Language", "Value", "OnPreviousLanguage", "OnNextLanguage", "Btn_Step_Left", "Btn_Step_Right"),
        step_row("Music", -460, "Music", "Value", "OnMusicDown", "OnMusicUp"),
        step_row("Effects", -670, "Effects", "Value", "OnEffectsDown", "OnEffectsUp"),
        obj("Motion", rt((0.5, 1), pos=(0, -880), size=(800, 190)), [image("Art/Screens/Settings_Row")], [
            obj("Label", rt((0, 1), (1, 1), pos=(0, -42), size=(-60, 60)), [text("Reduced motion", 40, "#3b2d4f", None)]),
            obj("Switch", rt((0.5, 0), pos=(0, 62), size=(300, 100)),
                [image("Art/UI/Btn_Wide_Blue", raycast=True), button(bind("", "SettingsPanel", "OnMotionToggle"))],
                [obj("Value", rt(**STRETCH), [text("", 44, "#ffffff", OL + "ff")])]),
        ]),
    ]
    card = obj("Card", rt((0.5, 0.5), pos=(0, 0), size=(900, 1090)), [image("Art/Screens/Settings_Card", raycast=True)], [
        obj("Title", rt((0.5, 1), pos=(0, -92), size=(640, 100)), [text("SETTINGS", 60, "#ffffff", OL + "ff")]),
        obj("Close", rt((1, 1), pos=(-80, -90), size=(120, 120)),
            [image("Art/UI/Btn_Close", raycast=True, preserveAspect=True), button(bind("", "SettingsPanel", "OnClose"))]),
    ] + rows)
    return obj("Settings", rt(**STRETCH), [
        comp("SettingsPanel", _panel="Panel", _language=PANEL + "Language/Value", _music=PANEL + "Music/Value",
             _effects=PANEL + "Effects/Value", _motion=PANEL + "Motion/Switch/Value"),
    ], [obj("Panel", rt(**STRETCH), [back_closes("SettingsPanel", "OnClose")], [
        obj("Dim", rt(**STRETCH), [image(color="#1b1430d8", raycast=True)]),
        card,
    ], active=False)])


def main():
    family_marks()
    buttons_art()
    S.put("Screens/Settings.json", json.dumps(settings_template(), indent=1) + "\n")
    S.write_all()
    print(f"{len(S._out)} files")


if __name__ == "__main__":
    main()
