"""Templates of the mixing levels and the gameplay screen, written as JSON under resources/:

  Beats/Default.json, Beats/Level<n>/B<nn>.json   skeleton data assets (the dancer of a slot)
  Cards/BeatCard.json                               one tray card (nested 12 times per level)
  Cards/StageSlot.json                              one stage slot (nested 6 or 7 times)
  Levels/Level_<n>.json                             the levels
  Levels/Combos/Level_<n>.json                      each level's bonus combos (a ComboList asset)
  Screens/GamePlay.json                             the screen over a level

Everything is laid out in reference pixels of the 1080 x 1920 canvas. A level's root is stretched
over its parent (the game controller's level parent inside the main canvas): the stage hangs from
the top edge, below the gameplay screen's top bar, and the tray stands on the bottom edge.

Beat data comes from resources/Music/levels.json (clip, name, family per beat).

  python3 tools/art/gen_level_templates.py
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
from rigkit import RES  # noqa: E402
import rigkit  # noqa: E402

CARD_W, CARD_H = 230, 280
PIC_W, PIC_H = 206, 110  # as the card art draws them
SLOTS = {1: 6, 2: 7, 3: 7, 4: 6, 5: 7, 6: 6, 7: 7, 8: 6}
# Beats that wait for a rewarded video: the last voice and one melody in every level.
VIDEO_BEATS = {1: (9, 12), 2: (8, 12), 3: (9, 12), 4: (8, 12), 5: (9, 12), 6: (8, 12), 7: (9, 12), 8: (8, 12)}
GLOW = {1: "#ffe27a", 2: "#ffffff", 3: "#3dd8ff", 4: "#ffd89a", 5: "#ffd23f", 6: "#c45dff", 7: "#fff3c4", 8: "#ff3df2"}
TOP_BAR = 200      # height of the gameplay screen's top bar
TRAY_TOP = 460     # tray height above the bottom edge; the stage fills what lies between
# Cards sit in the tray at this scale: six to a row keeps the stage tall enough for rows of slots
# whose controls are thumb-sized (132 px touch areas, 24 px apart at 1080 px width).
CARD_SCALE = 0.68
# Sideways: the tray is a column at the right edge below the top bar, cards three to a row; the
# stage takes the rest of the width.
TRAY_W_SIDE = 560
SIDE_COLUMNS = 3

_out = {}


def put(rel, doc):
    text = json.dumps(doc, indent=1)
    # Short arrays of numbers on one line keep the files readable.
    text = re.sub(r"\[\s*(-?[0-9.e+-]+(?:,\s*-?[0-9.e+-]+)*)\s*\]",
                  lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
    _out[rel] = text + "\n"


def write_all():
    rigkit.write_files(_out)


def rt(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=(0.5, 0.5), anchor_max=None, **extra):
    t = {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor), "anchoredPosition": list(pos),
         "sizeDelta": list(size), "pivot": list(pivot)}
    t.update(extra)
    return t


def landscape(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=(0.5, 0.5), anchor_max=None, scale=1):
    """Where an element goes on a screen held sideways (see LandscapeLayout): the canvas is then
    1080 units tall and at least 1920 wide."""
    fields = {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor), "anchoredPosition": list(pos),
              "sizeDelta": list(size), "pivot": list(pivot)}
    if scale != 1:
        fields["scale"] = scale
    return comp("LandscapeLayout", **fields)


def stretch():
    return rt((0, 0), (0, 0), (0, 0), (0.5, 0.5), (1, 1))


def obj(name, transform, components=(), children=(), active=True):
    o = {"name": name, "rect": True, "transform": transform}
    if not active:
        o["active"] = False
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(type_, **fields):
    return {"type": type_, "fields": fields}


def image(sprite, raycast=False, **fields):
    return comp("Image", sprite=sprite, raycastTarget=raycast, **fields)


def click(target, component, method):
    return [{"target": target, "component": component, "method": method}]


# ---- data assets ---------------------------------------------------------------------------------

def skeleton_assets(levels):
    put("Beats/Default.json", {"type": "SkeletonDataAsset",
                               "fields": {"skeletonJson": "Skeletons/Dancer", "skin": "default", "scale": 1}})
    for lv in levels:
        for i, _ in enumerate(lv["beats"], start=1):
            skin = f"L{lv['level']}_B{i:02d}"
            put(f"Beats/Level{lv['level']}/B{i:02d}.json",
                {"type": "SkeletonDataAsset",
                 "fields": {"skeletonJson": f"Skeletons/Beats/{skin}", "skin": skin, "scale": 1}})


def combo_assets(levels):
    for lv in levels:
        put(f"Levels/Combos/Level_{lv['level']}.json",
            {"type": "ComboList", "fields": {"LevelID": lv["level"], "Tempo": lv["tempo"], "Meter": lv["meter"], "Combos": [
                {"Name": c["name"], "Description": c["description"], "Beats": c["beats"],
                 "Look": {"Wash": c["look"]["wash"], "Lights": c["look"]["lights"], "Camera": c["look"]["camera"],
                          "Move": c["look"]["move"]}} for c in lv.get("combos", [])]}})


# ---- card ----------------------------------------------------------------------------------------

def beat_card():
    pic_y = CARD_H / 2 - 12 - PIC_H / 2
    root = obj("BeatCard", rt(size=(CARD_W, CARD_H)), [
        # Its own canvas: the level raises the sorting order of the card being dragged.
        comp("Canvas", overrideSorting=True, sortingOrder=0),
        comp("LandscapeLayout"),  # its place in the sideways tray, given by the level
        # Only the frame takes pointer hits, so a tap anywhere on the card reaches its button.
        image("Art/Cards/Frame_drums", raycast=True),
        comp("BoxCollider2D", size=[CARD_W, CARD_H]),
        comp("BaseButton", isSound=False, onClick=click("", "BeatItemView", "OnItemClick")),
        comp("BeatItemView",
             BeatData={"LevelID": 0, "ID": 0, "SkeletonDataAsset": "Beats/Default", "AudioSource": "Audio",
                       "UnlockByAds": False},
             _frameImage="", _frameDisableSprite="Art/Cards/Frame_drums",
             _frameEnableSprite="Art/Cards/Frame_drums_Placed", _image="Picture",
             _lockObj="Lock", _adsObj="Ads", _canvas=""),
    ], [
        obj("Picture", rt((0, pic_y), (PIC_W, PIC_H)), [image(None)]),
        obj("Lock", rt((0, pic_y), (PIC_W, PIC_H)), [image("Art/Cards/Lock")], active=False),
        # The name band below the picture: two lines at the smallest text size on the tray's scale.
        obj("Name", rt((0, (CARD_H / 2 - 12 - PIC_H - 8 - CARD_H / 2 + 12) / 2), (CARD_W - 28, CARD_H - 24 - PIC_H - 12)), [
            comp("Text", text="Beat", fontSize=44, bold=True, alignment="MiddleCenter",
                 color="#ffffff", outlineColor="#3b2d4f", raycastTarget=False)]),
        obj("Ads", rt((CARD_W / 2 - 40, CARD_H / 2 - 26), (96, 74)), [image("Art/Cards/Video")], active=False),
        # The family by shape as well as by colour: circle, square, triangle, star.
        obj("Mark", rt((-CARD_W / 2 + 34, CARD_H / 2 - 34), (48, 48)), [image("Art/Access/Mark_drums")]),
        {"name": "Audio", "components": [comp("AudioSource", volume=0, loop=True, mute=False, playOnAwake=False, group=1)]},
    ])
    put("Cards/BeatCard.json", root)


# ---- slot ----------------------------------------------------------------------------------------

SLOT_W, SLOT_H = 300, 400
FEET = 0.34  # the dancer's feet, as a fraction of the slot's height from its bottom
TOUCH = 132  # touch area (48 CSS px on a 390 px phone) of the mute and solo buttons; their pictures are smaller
GAP = 24     # least distance between two touch areas
# Around the feet: the removal hit over the dancer's body, the buttons below the feet.
HIT_Y, HIT_W, HIT_H = 130, 150, 230
BUTTON_X, BUTTON_Y = (TOUCH + GAP) // 2, -75


def stage_slot():
    at = (0.5, FEET)

    def slot_button(name, x, sprite, method):
        # A transparent touch area around a smaller picture: a near miss still reaches the button.
        # The change is heard at the tap, before the punch.
        return obj(name, rt((x, BUTTON_Y), (TOUCH, TOUCH), (0.5, 0.5)), [
            comp("Image", sprite=None, color="#ffffff00", raycastTarget=True),
            comp("InstantButton", onClick=click("", "BeatItemGameplay", method))], [
            obj("Icon", rt((0, 0), (84, 84)), [image(sprite)])])

    root = obj("StageSlot", rt(size=(SLOT_W, SLOT_H), pivot=at), [
        comp("LandscapeLayout"),  # its place on the sideways stage, given by the level
        # The drop target: the whole slot, buttons included.
        comp("BoxCollider2D", size=[SLOT_W - 20, SLOT_H - 20], offset=[0, SLOT_H * (0.5 - FEET)]),
        comp("Button", onClick=click("", "BeatItemGameplay", "OnItemClick")),
        comp("BeatItemGameplay", _vfx="Glow", _skeletonGraphic="Dancer", _defaultBeatAsset="Beats/Default",
             _enableAnim="dance", _disableAnim="muted", _enableObj="Occupied",
             _muteButtonImage="Occupied/Mute/Icon", _aloneButtonImage="Occupied/Solo/Icon"),
        comp("SlotGuide", _highlight="Highlight", _countdown="Countdown", _ring="Countdown/Ring"),
    ], [
        # Lit while a dragged card is over the free slot.
        obj("Highlight", rt((0, 110), (300, 380), at), [image("Art/Level/Slot_Glow", color="#7dffb0")], active=False),
        # Hit area of the slot's own click (removes the placed beat), drawn fully transparent: the
        # dancer's body, kept GAP clear of the buttons below the feet.
        obj("Hit", rt((0, HIT_Y), (HIT_W, HIT_H), at), [comp("Image", sprite=None, color="#ffffff00", raycastTarget=True)]),
        obj("Spot", rt((0, 0), (220, 100), at, (0.5, 64 / 110)), [image("Art/Level/L1_Spot")]),
        obj("Glow", rt((0, 140), (280, 340), at), [image("Art/Level/Slot_Glow", color="#ffe27a")], active=False),
        obj("Dancer", rt((0, 4), (180, 270), at, (0.5, 0)), [
            comp("SkeletonGraphic", skeletonDataAsset="Beats/Default", startingAnimation="idle-1",
                 startingLoop=True, pixelsPerUnit=106, raycastTarget=False)]),
        # The time left to the boundary where a beat placed mid-loop is first heard.
        obj("Countdown", rt((92, 236), (96, 96), at), [], [
            obj("Track", rt((0, 0), (96, 96)), [image("Art/UI/Loop_Track")]),
            obj("Ring", rt((0, 0), (96, 96)), [image("Art/UI/Loop_Ring", type="Filled", fillMethod="Radial360",
                                                     fillOrigin=2, fillClockwise=False, fillAmount=1)]),
        ], active=False),
        # A point on the feet: the marker and the buttons are placed around it.
        obj("Occupied", rt((0, 0), (0, 0), at), [], [
            obj("Rim", rt((0, -6), (220, 74), (0.5, 0.5)), [image("Art/Level/Slot_Occupied")]),
            slot_button("Mute", -BUTTON_X, "Art/UI/Slot_Unmute", "OnMuteButtonClick"),
            slot_button("Solo", BUTTON_X, "Art/UI/Slot_Together", "PlayOnlyButtonClick"),
            # The placed beat's family by shape (the game sets it from the card's mark).
            obj("Mark", rt((0, -6), (56, 56), (0.5, 0.5)), [image("Art/Access/Mark_drums")]),
        ], active=False),
    ])
    put("Cards/StageSlot.json", root)


# Rows of slots, top row first: (feet height as a fraction of the stage, x of each slot). The
# stage stretches between the top bar and the tray, so taller screens spread the rows apart.
ROWS = {6: [(0.64, (-340, 0, 340)), (0.18, (-340, 0, 340))],
        7: [(0.79, (-200, 200)), (0.45, (-340, 0, 340)), (0.11, (-200, 200))]}


def slot_positions(n):
    return [(x, fy) for fy, xs in ROWS[n] for x in xs]


# Sideways the stage is about 1360 x 880: two rows, the feet of the top row high enough that its
# buttons keep clear of the heads below. Thumb-sized buttons need 312 units between slots.
ROWS_SIDE = {6: [(0.68, (-340, 0, 340)), (0.17, (-340, 0, 340))],
             7: [(0.68, (-480, -160, 160, 480)), (0.17, (-340, 0, 340))]}


def slot_positions_side(n):
    return [(x, fy) for fy, xs in ROWS_SIDE[n] for x in xs]


# ---- level ---------------------------------------------------------------------------------------

def card_positions():
    """Card centres below the tray's top edge (the panel reaches 30 px below the screen): 6 columns,
    2 rows, GAP apart at CARD_SCALE."""
    w, h = CARD_W * CARD_SCALE, CARD_H * CARD_SCALE
    xs = [(c - 2.5) * (w + GAP) for c in range(6)]
    ys = [-28 - h / 2 - r * (h + GAP) for r in range(2)]
    return [(round(x, 1), round(y, 1)) for y in ys for x in xs]


def card_positions_side():
    """Sideways: SIDE_COLUMNS to a row, four rows, below the tray column's top edge."""
    w, h = CARD_W * CARD_SCALE, CARD_H * CARD_SCALE
    xs = [(c - (SIDE_COLUMNS - 1) / 2) * (w + GAP) - 15 for c in range(SIDE_COLUMNS)]
    ys = [-28 - h / 2 - r * (h + GAP) for r in range(4)]
    return [(round(x, 1), round(y, 1)) for y in ys for x in xs]


# Sideways rectangles shared by the level and the gameplay screen over it.
def stage_side():
    return landscape((0, 0), (-TRAY_W_SIDE, -TOP_BAR), (0, 0), (0, 0), (1, 1))


# Sideways a banner shrinks to the tray column's width, where no dancer stands, keeping its art's
# proportions. Its scale is the celebration's to tween, so the sizes shrink, not the scale.
BANNER_SIDE = 0.6


def banner_side():
    return landscape((-TRAY_W_SIDE / 2 - 15, -TOP_BAR / 2), (900 * BANNER_SIDE, 270 * BANNER_SIDE), (1, 0.5))


def in_banner_side(pos, size):
    # A line of text at the floor (30 units) needs 44 units of height.
    w, h = (v * BANNER_SIDE for v in size)
    return landscape(tuple(v * BANNER_SIDE for v in pos), (w, max(h, 44)))


def level(lv):
    n = lv["level"]
    beats = lv["beats"]
    slots = []
    side = slot_positions_side(SLOTS[n])
    for i, (x, fy) in enumerate(slot_positions(SLOTS[n]), start=1):
        sx, sfy = side[i - 1]
        s = {"template": "Cards/StageSlot", "name": f"Slot{i:02d}",
             "transform": rt((x, 0), (SLOT_W, SLOT_H), (0.5, fy), (0.5, FEET)),
             "overrides": {"": {"LandscapeLayout": landscape((sx, 0), (SLOT_W, SLOT_H), (0.5, sfy), (0.5, FEET))["fields"]},
                           "Spot": {"Image": {"sprite": f"Art/Level/L{n}_Spot"}},
                           "Glow": {"Image": {"color": GLOW[n]}}}}
        slots.append(s)
    cards = []
    for i, ((x, y), (lx, ly), beat) in enumerate(zip(card_positions(), card_positions_side(), beats), start=1):
        fam = beat["family"]
        skin = f"L{n}_B{i:02d}"
        cards.append({
            "template": "Cards/BeatCard", "name": f"Beat{i:02d}",
            "transform": rt((x, y), (CARD_W, CARD_H), (0.5, 1), localScale=[CARD_SCALE, CARD_SCALE, 1]),
            "overrides": {
                "": {"LandscapeLayout": landscape((lx, ly), (CARD_W, CARD_H), (0.5, 1))["fields"],
                     "Image": {"sprite": f"Art/Cards/Frame_{fam}"},
                     "BeatItemView": {
                         "BeatData": {"LevelID": n, "ID": i, "SkeletonDataAsset": f"Beats/Level{n}/B{i:02d}",
                                      "UnlockByAds": i in VIDEO_BEATS[n]},
                         "_frameDisableSprite": f"Art/Cards/Frame_{fam}",
                         "_frameEnableSprite": f"Art/Cards/Frame_{fam}_Placed",
                         "_disableSprite": f"Art/Cards/Portraits/{skin}",
                         "_enableSprite": f"Art/Cards/Portraits/{skin}_Placed"}},
                "Picture": {"Image": {"sprite": f"Art/Cards/Portraits/{skin}"}},
                "Mark": {"Image": {"sprite": f"Art/Access/Mark_{fam}"}},
                "Name": {"Text": {"text": beat["name"]}},
                "Audio": {"AudioSource": {"clip": beat["resource"]}},
            }})
    combos = lv.get("combos", [])
    # Each combo's bonus track starts silent with the level's tracks, so it is in step when raised.
    bonus_tracks = [{"name": f"Track{i + 1}", "components": [
        comp("AudioSource", clip=c["bonus"], volume=0, loop=True, mute=False, playOnAwake=False, group=1)]}
        for i, c in enumerate(combos)]
    root = obj(f"Level_{n}", stretch(), [
        comp("Level", _inputManager="Input",
             _beatItemViews=[f"Tray/{c['name']}" for c in cards],
             _beatItemGameplays=[f"Stage/{s['name']}" for s in slots]),
        comp("BonusCombos", Combos=f"Levels/Combos/Level_{n}",
             _bonusSources=[f"Bonus/{t['name']}" for t in bonus_tracks], _scene="BonusScene",
             _banner="BonusBanner", _bannerTitle="BonusBanner/Title", _bannerName="BonusBanner/Name"),
        comp("DragHint", _hand="Hint", _handImage="Hint"),
    ], [
        obj("Input", rt(size=(0, 0)), [comp("InputManager")]),
        {"name": "Bonus", "children": bonus_tracks},
        # Drawn for 1080 x 1920: kept at that shape on every screen, cut evenly past its edges.
        obj("Background", stretch(), [image(f"Art/Level/L{n}_Stage"), comp("AspectCover")]),
        obj("Stage", rt((0, (TRAY_TOP - TOP_BAR) / 2), (0, -(TRAY_TOP + TOP_BAR)), (0, 0), (0.5, 0.5), (1, 1)),
            [stage_side(), comp("SafeAreaFit", top=True, bottom=True)], slots),
        # The scene of a bonus over the dancers, coloured and moved as the combo's look says: a wash of
        # its colour, beams hung from the top edge, confetti.
        obj("BonusScene", rt((0, (TRAY_TOP - TOP_BAR) / 2), (0, -(TRAY_TOP + TOP_BAR)), (0, 0), (0.5, 0.5), (1, 1)), [
            stage_side(), comp("ComboScene", _wash="BonusScene/Wash", _beams="BonusScene/Beams", _confetti="BonusScene/Confetti",
                 _stage="Stage", _background="Background")], [
            obj("Wash", stretch(), [image("Art/Progression/Bonus_Wash")]),
            obj("Beams", rt((0, 0), (1240, 0), (0.5, 0), (0.5, 1), (0.5, 1)),
                [image("Art/Progression/Bonus_Beams")]),
            obj("Confetti", stretch(), [image("Art/Progression/Bonus_Confetti")]),
        ], active=False),
        obj("Tray", rt((0, -30), (0, TRAY_TOP + 30), (0, 0), (0.5, 0), (1, 0)),
            [landscape((30, -30), (TRAY_W_SIDE + 30, 30 - TOP_BAR), (1, 0), (1, 0), (1, 1)),
             image(f"Art/Level/L{n}_Tray"), comp("SafeAreaFit", bottom=True)], cards),
        # Over the tray, where no dancer stands (the stage's top row reaches the top bar on seven-slot
        # stages) and clear of a replay's banner at the top.
        obj("BonusBanner", rt((0, TRAY_TOP / 2), (900, 270), (0.5, 0)), [banner_side(), image("Art/Progression/Bonus_Banner")], [
            obj("Title", rt((0, 62), (700, 60)), [in_banner_side((0, 62), (700, 60)),
                comp("Text", text="COMBO FOUND!", fontSize=40, bold=True, alignment="MiddleCenter",
                     color="#ffd23f", outlineColor="#3b2d4f", raycastTarget=False)]),
            obj("Name", rt((0, -6), (700, 90)), [in_banner_side((0, -6), (700, 90)),
                comp("Text", text="", fontSize=64, bold=True, alignment="MiddleCenter",
                     color="#ffffff", outlineColor="#3b2d4f", raycastTarget=False)]),
        ], active=False),
        # The first-time hint's hand, its fingertip on the point it shows: above the cards (it comes
        # after the tray at their order), beneath any popup over the level.
        obj("Hint", rt((0, 0), (150, 170), (0.5, 0.5), (0.36, 0.95)),
            [comp("Canvas", overrideSorting=True, sortingOrder=0), image("Art/UI/Hint_Hand")], active=False),
    ])
    put(f"Levels/Level_{n}.json", root)


# ---- gameplay screen -----------------------------------------------------------------------------

def coin_counter(name, pos, anchor, path, scale=1.0, side=None):
    """The coin counter pill: coins fly into its icon; `path` is its path from the screen root. On the
    tray's edge, it moves up with the tray over a home bar."""
    return obj(name, rt(pos, (320, 110), anchor, localScale=[scale, scale, 1]),
               ([side] if side else []) + [image("Art/Screens/Coin_Counter"), comp("CoinCounter", _amount=path + "/Amount", _icon=path + "/Icon"),
                comp("SafeAreaFit", bottom=True)], [
        obj("Icon", rt((50, 4), (96, 96), (0, 0.5)), [image("Art/UI/Coin", preserveAspect=True)]),
        obj("Amount", rt((40, 2), (200, 80)), [
            comp("Text", text="0", fontSize=52, bold=True, alignment="MiddleCenter", color="#ffd23f",
                 outlineColor="#3b2d4f", raycastTarget=False)]),
    ])

def record_button():
    """Starts and stops a recording; its own click sound would be heard in the mix."""
    label = comp("Text", text="", fontSize=40, color="#ffffff", alignment="MiddleCenter", bold=True,
                 raycastTarget=False, outlineColor="#3b2d4fff")
    return obj("Record", rt((270, 0), (140, 140), (0, 0.5)), [
        image("Art/UI/Btn_Record", raycast=True),
        comp("BaseButton", isSound=False, onClick=click("Top/Record", "MixRecorder", "OnRecordButtonClick")),
        comp("MixRecorder", _button="Top/Record", _recordSprite="Art/UI/Btn_Record",
             _stopSprite="Art/UI/Btn_Record_Stop", _ring="Top/Record/Ring", _label="Top/Record/Label")], [
        obj("Ring", rt((0, -2), (176, 176)), [image("Art/UI/Rec_Ring")], active=False),
        obj("Label", rt((0, -24), (220, 56), (0.5, 0)), [label], active=False),
    ])


def gameplay_screen():
    def button(name, x, anchor_x, sprite, method, size=140):
        return obj(name, rt((x, 0), (size, size), (anchor_x, 0.5)), [
            image(sprite, raycast=True),
            comp("BaseButton", onClick=click("", "GamePlay", method))])
    root = obj("GamePlay", stretch(), [comp("GamePlay", _reloadImage="Top/Loop/Fill"), comp("PlayRewards"),
                                       comp("FullStageCelebration", _show="FullStage", _banner="FullStage/Banner")], [
        # A full stage's celebration: quick lights over the dancers and a banner over the tray, where
        # a combo's banner shows; beneath the buttons.
        obj("FullStage", stretch(), [], [
            obj("Lights", rt((0, (TRAY_TOP - TOP_BAR) / 2), (0, -(TRAY_TOP + TOP_BAR)), (0, 0), (0.5, 0.5), (1, 1)), [
                stage_side(), image("Art/Progression/Bonus_Lights", preserveAspect=True, color="#ffe7a0"),
                comp("TweenAnimation", id="Pulse", animationType="Fade", endFloat=0.45, duration=0.25, ease="InOutSine",
                     loops=-1, loopType="Yoyo", autoPlay=True)]),
            obj("Banner", rt((0, TRAY_TOP / 2), (900, 270), (0.5, 0)), [banner_side(), image("Art/Progression/Bonus_Banner")], [
                obj("Title", rt((0, 0), (760, 110)), [in_banner_side((0, 0), (760, 110)),
                    comp("Text", text="FULL STAGE!", fontSize=72, bold=True, alignment="MiddleCenter",
                         color="#ffd23f", outlineColor="#3b2d4f", raycastTarget=False)]),
            ]),
        ], active=False),
        obj("Top", rt((0, 0), (0, TOP_BAR), (0, 1), (0.5, 1), (1, 1)), [comp("SafeAreaFit", top=True, left=True, right=True)], [
            button("Back", 100, 0, "Art/UI/Btn_Back", "OnClickSelectLevel"),
            record_button(),
            obj("Loop", rt((0, -6), (200, 200)), [], [
                obj("Track", rt((0, 0), (200, 200)), [image("Art/UI/Loop_Track")]),
                # Shown only while the loop runs; fills clockwise from the top every 4 seconds.
                obj("Fill", rt((0, 0), (200, 200)), [
                    image("Art/UI/Loop_Ring", type="Filled", fillMethod="Radial360", fillOrigin=2,
                          fillClockwise=True, fillAmount=0)], active=False),
                obj("Center", rt((0, 0), (140, 140)), [image("Art/UI/Loop_Center")]),
            ]),
            button("Clear", -270, 1, "Art/UI/Btn_Clear", "OnDisableAllButtonClick"),
            button("Room", -100, 1, "Art/UI/Btn_Room", "OnClickBtnRoom"),
        ]),
        # Over the tray's top edge, clear of the buttons above and the dancers.
        coin_counter("Coins", (0, TRAY_TOP + 12), (0.5, 0), "Coins", scale=0.7,
                     side=landscape((600, -TOP_BAR / 2), (320, 110), (0, 1))),
    ])
    put("Screens/GamePlay.json", root)


def main():
    levels = json.load(open(os.path.join(RES, "Music", "levels.json"), encoding="utf-8"))["levels"]
    skeleton_assets(levels)
    combo_assets(levels)
    beat_card()
    stage_slot()
    for lv in levels:
        level(lv)
    gameplay_screen()
    write_all()
    print(f"{len(_out)} files")


if __name__ == "__main__":
    main()
