// Every screen on the phone and tablet shapes players own, read back from the game's own dumps:
// the room screen (each room, each slot tab), the vehicle shop, the level list with its settings
// out, and every level with its stage full. On each, every shown control's touch area lies inside
// the screen less its safe-area insets, is at least 132 px square at 1080 px width (the canvas
// scale beyond), and keeps 24 px from every other control; every background keeps its art's
// proportions. Screenshots land in
// test_tmp/e2e/shapes/ to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/GameRun.h"

namespace {

using namespace game_run;

// One screen to run the game on. The name becomes the run folder under shapes/ as well as part of
// the gtest name, so two shapes of the same size need different names, as 1080x2400 and
// 1080x2400_notch have. The insets are pixels of the same w x h screen.
struct Shape {
    const char* name;
    int w, h;
    int insetLeft, insetTop, insetRight, insetBottom;  // a notch and a home bar on some
};

// Edges are half-open: two rectangles that merely touch do not intersect. Anything under 1 px in
// either direction counts as empty, which is how folded-away and fully clipped controls are told
// apart from real ones.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // screen pixels, top-left origin
    float Right() const { return x + w; }
    float Bottom() const { return y + h; }
    bool Empty() const { return w < 1 || h < 1; }
    // Moves each of the four edges out by d, so width and height grow by 2 * d.
    Rect Grown(float d) const { return {x - d, y - d, w + 2 * d, h + 2 * d}; }
    bool Intersects(const Rect& o) const { return x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom(); }
    // Rectangles that do not meet give a width or height clamped to 0, never a negative one, so
    // Empty() is true for the result.
    Rect Intersect(const Rect& o) const {
        float l = std::max(x, o.x), t = std::max(y, o.y), r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
        return {l, t, std::max(0.0f, r - l), std::max(0.0f, b - t)};
    }
    // An empty left side is replaced rather than merged, so a default Rect can start an
    // accumulation; otherwise its 0,0 corner would stretch the result to the top left of the
    // screen.
    Rect Union(const Rect& o) const {
        if (Empty()) return o;
        float l = std::min(x, o.x), t = std::min(y, o.y), r = std::max(Right(), o.Right()), b = std::max(Bottom(), o.Bottom());
        return {l, t, r - l, b - t};
    }
};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "[" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << "]";
}

// Text that does not parse comes back as a null Json instead of an exception, so a test can fail
// on is_object() with its own message.
Json ReadJson(const fs::path& p) {
    Json j = Json::parse(ReadFile(p), nullptr, false);
    return j.is_discarded() ? Json() : j;
}

bool HasComponent(const Json& o, std::initializer_list<const char*> types) {
    for (auto& c : o["components"])
        for (const char* t : types)
            if (c["type"] == t) return true;
    return false;
}

// Only a drawn component with raycastTarget set makes an object catch the pointer; a component
// without that field counts as not catching it.
bool TakesPointer(const Json& o) {
    for (auto& c : o["components"]) {
        const std::string t = c["type"];
        if ((t == "Image" || t == "RawImage" || t == "Text") && c["fields"].value("raycastTarget", false)) return true;
    }
    return false;
}

// An object with a missing or null screenRect has no rectangle, which callers treat differently
// from an empty one. The four numbers are x, y, width and height.
std::optional<Rect> ScreenRect(const Json& o) {
    if (!o.contains("screenRect") || o["screenRect"].is_null()) return std::nullopt;
    auto& r = o["screenRect"];
    return Rect{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}

// The two rectangles serve different checks: size is judged on the full one, so a half-scrolled
// card is not called too small, while screen edges and gaps are judged on what is visible.
struct Control {
    std::string path;
    Rect full;     // the whole touch area
    Rect visible;  // what a scroll view's viewport leaves of it
};

// The shown controls under `prefixes`: buttons, toggles and beat cards, each with its touch area
// (its own pointer-taking rectangle, else those of its parts that are not controls themselves).
std::vector<Control> ShownControls(const Json& dump, const std::vector<std::string>& prefixes) {
    // The map holds pointers into `dump`, so it must not outlive it. Its sorted keys matter too:
    // everything below a path shares the prefix "path/" and so forms one unbroken run, which the
    // search for parts further down walks from upper_bound until the prefix ends.
    std::map<std::string, const Json*> byPath;
    for (auto& o : dump["objects"]) byPath[o["path"].get<std::string>()] = &o;
    auto under = [&](const std::string& path) {
        for (auto& p : prefixes)
            if (path.rfind(p, 0) == 0) return true;
        return false;
    };
    auto isControl = [](const Json& o) {
        return o["activeInHierarchy"].get<bool>() && HasComponent(o, {"Button", "BaseButton", "InstantButton", "Toggle", "BeatItemView"});
    };
    std::vector<Control> out;
    for (auto& [path, o] : byPath) {
        if (!under(path) || !isControl(*o)) continue;
        Rect touch;
        // A control that catches the pointer itself is measured by its own rectangle alone; its
        // parts are joined up only when it does not.
        if (TakesPointer(*o)) {
            if (auto r = ScreenRect(*o)) touch = *r;
        } else {
            for (auto it = byPath.upper_bound(path + "/"); it != byPath.end() && it->first.rfind(path + "/", 0) == 0; ++it) {
                const Json& part = *it->second;
                if (!part["activeInHierarchy"].get<bool>() || !TakesPointer(part)) continue;
                // Parts that are (or lie inside) another control belong to that one.
                bool inner = false;
                // Climbs from the part to just below the control, whose own path is no longer than
                // `path` and so ends the loop before it can count as its own inner control. For
                // the control A/Card and the part A/Card/Mute/Icon it looks at the icon and then
                // at Mute; if Mute is an active button, the icon belongs to Mute and adds nothing
                // to the card.
                for (std::string p = it->first; p.size() > path.size(); p = p.substr(0, p.rfind('/')))
                    if (auto f = byPath.find(p); f != byPath.end() && isControl(*f->second)) inner = true;
                if (inner) continue;
                if (auto r = ScreenRect(part)) touch = touch.Union(*r);
            }
        }
        if (touch.Empty()) continue;  // folded away (scale 0) or nothing to press
        Rect visible = touch;
        // Climbs from the parent to the root and cuts by every mask on the way, so nested scroll
        // views each take their share. The path is shortened before the first lookup, so a mask on
        // the control itself does not cut it.
        for (std::string p = path; p.find('/') != std::string::npos;) {
            p = p.substr(0, p.rfind('/'));
            auto f = byPath.find(p);
            if (f != byPath.end() && HasComponent(*f->second, {"RectMask2D", "Mask"}))
                if (auto r = ScreenRect(*f->second)) visible = visible.Intersect(*r);
        }
        if (visible.Empty()) continue;  // scrolled out of view
        out.push_back({path, touch, visible});
    }
    return out;
}

// The art's own width / height, from its SVG's size; 0 when it has none or is one plain
// rectangle (a dim or a flat colour, which has no proportions to keep).
float ArtAspect(const std::string& sprite) {
    const std::string svg = ReadFile(fs::path(LOOPROOM_RESOURCES_DIR) / (sprite + ".svg"));
    const size_t open = svg.find("<svg");
    if (open == std::string::npos) return 0;
    // Counts opening tags, passing over closing tags, the XML declaration and comments. The svg
    // element is one of them, so a count of 2 with a rect present means that the rectangle is the
    // whole drawing.
    size_t elements = 0;
    for (size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1))
        if (svg[at + 1] != '/' && svg[at + 1] != '?' && svg[at + 1] != '!') ++elements;
    if (elements == 2 && svg.find("<rect") != std::string::npos) return 0;
    const std::string head = svg.substr(open, svg.find('>', open) - open);
    // The leading space keeps " width" from matching inside a name such as stroke-width. The
    // offset of name.size() + 3 skips the space, the equals sign and the opening quote, so for
    // width it is 8 characters to the first digit. strtof stops at a unit, reading 1080px as 1080,
    // and a missing attribute gives 0.
    auto attr = [&](const std::string& name) {
        size_t at = head.find(" " + name + "=\"");
        return at == std::string::npos ? 0.0f : std::strtof(head.c_str() + at + name.size() + 3, nullptr);
    };
    const float w = attr("width"), h = attr("height");
    return w > 0 && h > 0 ? w / h : 0;
}

// Each test runs once per Shape. SetUp derives the folder and the canvas scale from it, Run plays
// a script in that folder, and CheckScreen measures the dumps the run left there.
class ScreenShapes : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        const Shape& s = GetParam();
        dir = fs::path(LOOPROOM_TEST_TMP) / "e2e" / "shapes" / s.name;
        fs::create_directories(dir);
        // Canvas units to pixels under the scaler's rule: upright, width matched below 1:2, height
        // above; sideways (from 4:3) the canvas turns to 1920 x 1080, width matched below 16:9.
        const float aspect = static_cast<float>(s.w) / s.h;
        // The pixel limits in CheckScreen are multiplied by this, so it has to follow the same
        // rule as the game's canvas. Worked through: 1080x2400 has aspect 0.45 and gives 1080 /
        // 1080 = 1; 1536x2048 has 0.75 and gives 2048 / 1920 = 1.07; 1280x720 is sideways at 16:9
        // and gives 720 / 1080 = 0.67.
        if (aspect >= 1.3f) scale = aspect < 1920.0f / 1080.0f ? s.w / 1920.0f : s.h / 1080.0f;
        else scale = aspect < 0.5f ? s.w / 1080.0f : s.h / 1920.0f;
    }

    // The run folder is wiped first, so no dump or log of an earlier run can be mistaken for this
    // one's. Within a shape, two runs therefore need different names or the later one deletes the
    // earlier one's screenshots. Returns the command's result, 0 on success.
    int Run(const std::string& name, const std::string& script, const std::string& extra = "") {
        const Shape& s = GetParam();
        fs::path run = dir / name;
        fs::remove_all(run);
        fs::create_directories(run);
        WriteFile(run / "script.txt", script);
        std::ostringstream args;
        args << "--headless --seed 7 --size " << s.w << "x" << s.h << " --safe-area " << s.insetLeft << "," << s.insetTop << ","
             << s.insetRight << "," << s.insetBottom << " --data-dir data --script script.txt --log log.txt " << extra;
        return RunCommand(GameCommand(run, args.str()));
    }

    // Every check of one dump, over the controls under `prefixes`. `menu` names a panel whose
    // controls lie over the ones beneath it (a dropped-down menu): those pairs are not a clash.
    void CheckScreen(const fs::path& file, const std::vector<std::string>& prefixes, const std::string& menu = "") {
        // Adds the dump's file name to every failure below. An ASSERT here leaves only this
        // method, so the calling test still goes on to its next dump.
        SCOPED_TRACE(file.filename().string());
        Json dump = ReadJson(file);
        ASSERT_TRUE(dump.is_object()) << "no dump at " << file;
        const Shape& s = GetParam();
        // For 1080x2400_notch, with 130 px above and 70 px below, this runs from y = 130 to 2330.
        const Rect safe{static_cast<float>(s.insetLeft), static_cast<float>(s.insetTop),
                        static_cast<float>(s.w - s.insetLeft - s.insetRight), static_cast<float>(s.h - s.insetTop - s.insetBottom)};
        // 132 px per 1080 px of a phone's short side (48 CSS px on a 390 px phone). Upright
        // tablets lay the phone's canvas out by its height, so there it is 132 canvas units.
        const float thumb = 132 * scale - 0.5f, gap = 24 * scale - 0.5f;
        std::vector<Control> controls = ShownControls(dump, prefixes);
        // Without this a wrong prefix or a screen that never opened would pass, as every loop over
        // the controls would have nothing to check.
        ASSERT_FALSE(controls.empty());
        std::optional<Rect> menuRect;
        if (!menu.empty())
            for (auto& o : dump["objects"])
                if (o["path"] == menu) menuRect = ScreenRect(o);
        for (const Control& c : controls) {
            // A scroll view may cut a control at its viewport; the screen edge may not.
            EXPECT_GE(c.visible.x, safe.x - 0.5f) << c.path << " " << c.visible << " cut by the left edge";
            EXPECT_GE(c.visible.y, safe.y - 0.5f) << c.path << " " << c.visible << " cut by the top edge";
            EXPECT_LE(c.visible.Right(), safe.Right() + 0.5f) << c.path << " " << c.visible << " cut by the right edge";
            EXPECT_LE(c.visible.Bottom(), safe.Bottom() + 0.5f) << c.path << " " << c.visible << " cut by the bottom edge";
            EXPECT_GE(std::min(c.full.w, c.full.h), thumb) << c.path << " " << c.full << " smaller than a thumb";
        }
        // Coin counters lie inside the screen less its insets and over no text but their own.
        for (auto& o : dump["objects"]) {
            const std::string path = o["path"];
            if (!o["activeInHierarchy"].get<bool>() || !HasComponent(o, {"CoinCounter"}) ||
                std::none_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return path.rfind(p, 0) == 0; }))
                continue;
            auto counter = ScreenRect(o);
            if (!counter || counter->Empty()) continue;
            EXPECT_TRUE(counter->x >= safe.x - 0.5f && counter->y >= safe.y - 0.5f && counter->Right() <= safe.Right() + 0.5f &&
                        counter->Bottom() <= safe.Bottom() + 0.5f)
                << path << " " << *counter << " outside the screen less its insets";
            // Texts come from the whole dump, not just from the prefixes, because a counter may
            // cover text of another screen part. The counter's own texts are left out by their
            // path, and empty or disabled ones are ignored.
            for (auto& t : dump["objects"]) {
                const std::string tp = t["path"];
                if (tp.rfind(path + "/", 0) == 0 || !t["activeInHierarchy"].get<bool>()) continue;
                bool shown = false;
                for (auto& c : t["components"])
                    if (c["type"] == "Text" && !c["fields"].value("text", std::string()).empty() && c["enabled"] != false) shown = true;
                if (!shown) continue;
                if (auto r = ScreenRect(t); r && !r->Empty())
                    EXPECT_FALSE(counter->Intersects(*r)) << path << " " << *counter << " covers " << tp << " " << *r;
            }
        }
        // Backgrounds (art over at least 40 % of the screen) keep their proportions within 1 %.
        const Rect screen{0, 0, static_cast<float>(s.w), static_cast<float>(s.h)};
        for (auto& o : dump["objects"]) {
            const std::string path = o["path"];
            if (!o["activeInHierarchy"].get<bool>() ||
                std::none_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return path.rfind(p, 0) == 0; }))
                continue;
            auto r = ScreenRect(o);
            if (!r || r->Empty()) continue;
            // The size test uses only the part on screen, but the proportions further down use the
            // whole rectangle, since art that overhangs the screen is stretched or not as a whole.
            // At 1080x1920 the 40 % limit is 829,440 square pixels.
            const Rect shown = r->Intersect(screen);
            if (shown.w * shown.h < 0.4f * screen.w * screen.h) continue;
            for (auto& c : o["components"]) {
                if (c["type"] != "Image" || c["fields"].value("preserveAspect", false) || !c["fields"]["sprite"].is_string()) continue;
                const std::string sprite = c["fields"]["sprite"];
                const float art = sprite.empty() ? 0 : ArtAspect(sprite);
                if (art <= 0) continue;
                // Dividing the drawn ratio by the art's makes the tolerance relative. Art of 1080
                // x 2400 (0.45) drawn at 1080 x 2340 gives 0.4615 / 0.45 = 1.026 and fails.
                EXPECT_NEAR(r->w / r->h / art, 1.0f, 0.01f) << path << " draws " << sprite << " at " << *r << ", its art is "
                                                            << art << ":1";
            }
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const Control &a = controls[i], &b = controls[j];
                if (menuRect) {
                    // The menu's parent path decides who belongs to the menu: for
                    // .../SettingGroup/Backing, everything under .../SettingGroup. A pair is
                    // passed over only when exactly one of the two belongs to it and the other
                    // lies at least partly under the panel; two menu controls, or one beside the
                    // panel, must still keep their distance.
                    const bool inA = a.path.rfind(menu.substr(0, menu.rfind('/')), 0) == 0;
                    const bool inB = b.path.rfind(menu.substr(0, menu.rfind('/')), 0) == 0;
                    if (inA != inB && (inA ? b.visible : a.visible).Intersects(*menuRect)) continue;
                }
                // Each side grows by half the gap, so the pair fails only when it is too close
                // both across and down. At scale 1 each edge moves 11.75 px: controls 23 px apart
                // then overlap by 0.5 px, while 24 px apart leaves 0.5 px free.
                EXPECT_FALSE(a.visible.Grown(gap / 2).Intersects(b.visible.Grown(gap / 2)))
                    << a.path << " " << a.visible << " and " << b.path << " " << b.visible << " closer than 24 px";
            }
    }

    fs::path dir;
    float scale = 1;
};

const std::string kRoom = "Main/RoomPopup/UI";
const std::string kShop = "Main/Canvas/RoomShopPopup";
const std::string kList = "Main/Canvas/ListLevel";
const std::string kGamePlay = "Main/Canvas/GamePlay";

// Plays one run that visits every slot tab, the shop and the level list, dumping at each stop, and
// measures all the dumps after the game has quit. The tab names are read from the template, so a
// tab added there is checked without a change here.
TEST_P(ScreenShapes, RoomsShopAndLevelListKeepEveryControlWholeThumbSizedAndApart) {
    // The rooms and their slot tabs, as the room screen's template lays them out.
    Json popup = ReadJson(fs::path(LOOPROOM_RESOURCES_DIR) / "Screens" / "RoomPopup.json");
    ASSERT_TRUE(popup.is_object());
    // Each room's tab page name with the names of its slot tabs. The template's order is kept,
    // because the script moves from one entry to the next by a tap on Right.
    std::vector<std::pair<std::string, std::vector<std::string>>> rooms;
    for (auto& ui : popup["children"])
        if (ui["name"] == "UI")
            for (auto& part : ui["children"])
                if (part["name"] == "Panel")
                    for (auto& tab : part["children"]) {
                        std::vector<std::string> groups;
                        for (auto& t : tab["children"])
                            if (t["name"] == "Tabs")
                                for (auto& g : t["children"]) groups.push_back(g["name"]);
                        rooms.push_back({tab["name"], groups});
                    }
    // Also catches a template whose nesting no longer matches the loops above, which would
    // otherwise leave the script with no room to visit.
    ASSERT_EQ(rooms.size(), 3u);

    std::ostringstream script;
    std::vector<std::string> roomDumps;
    double t = 8.5;  // loading bar and fade done: the room screen is open
    for (size_t r = 0; r < rooms.size(); ++r) {
        for (const std::string& g : rooms[r].second) {
            const std::string name = "room" + std::to_string(r + 1) + "_" + g;
            script << "at " << t << " tap-object " << kRoom << "/Panel/" << rooms[r].first << "/Tabs/" << g << "\n";
            script << "at " << t + 0.3 << " dump " << name << ".json\n";
            roomDumps.push_back(name + ".json");
            // Taps are 0.5 s apart with the dump 0.3 s after each. A first room with two tabs is
            // tapped at 8.5 and 9.0, shot at 9.5 and left by Right at 9.6; the next room's first
            // tap comes at 10.3.
            t += 0.5;
        }
        script << "at " << t << " screenshot room" << r + 1 << ".png\n";
        if (r + 1 < rooms.size()) script << "at " << t + 0.1 << " tap-object " << kRoom << "/TopBar/Right\n";
        t += 0.8;
    }
    // The order follows what covers what: the shop is closed before the room screen, and the room
    // screen before the settings on the level list are tapped, 1.4 s later.
    script << "at " << t << " tap-object " << kRoom << "/TopBar/Shop\n";
    script << "at " << t + 0.8 << " dump shop.json\nat " << t + 0.8 << " screenshot shop.png\n";
    script << "at " << t + 1.0 << " tap-object " << kShop << "/Panel/Close\n";
    script << "at " << t + 1.4 << " tap-object " << kRoom << "/TopBar/Close\n";
    script << "at " << t + 2.8 << " tap-object " << kList << "/Container/Top/Settings\n";
    script << "at " << t + 3.6 << " dump list.json\nat " << t + 3.6 << " screenshot list.png\n";
    script << "at " << t + 3.8 << " quit\n";
    ASSERT_EQ(Run("screens", script.str()), 0) << ReadFile(dir / "screens" / "log.txt");

    // The prefix keeps each check to the screen in front, so controls lying beneath the shop or
    // the list are not measured against it.
    for (const std::string& d : roomDumps) CheckScreen(dir / "screens" / d, {kRoom});
    CheckScreen(dir / "screens" / "shop.json", {kShop});
    CheckScreen(dir / "screens" / "list.json", {kList}, kList + "/Container/Top/SettingGroup/Backing");
}

TEST_P(ScreenShapes, EveryLevelWithAFullStageKeepsEveryControlWholeThumbSizedAndApart) {
    // Every level there is, found by its template.
    int checked = 0;
    // Levels must be numbered from 1 without a gap, since the first missing template ends the
    // loop.
    for (int n = 1; fs::exists(fs::path(LOOPROOM_RESOURCES_DIR) / "Levels" / ("Level_" + std::to_string(n) + ".json")); ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        Json level = ReadJson(fs::path(LOOPROOM_RESOURCES_DIR) / "Levels" / ("Level_" + std::to_string(n) + ".json"));
        ASSERT_TRUE(level.is_object());
        Json fields;
        for (auto& c : level["components"])
            if (c["type"] == "Level") fields = c["fields"];
        // Cards marked UnlockByAds are left out, so the script fills the stage from the freely
        // placeable ones alone. Every tray card needs its BeatData object in the template, as
        // value() throws on anything else.
        std::vector<std::string> cards;
        for (auto& t : level["children"])
            if (t["name"] == "Tray")
                for (auto& card : t["children"])
                    if (!card["overrides"][""]["BeatItemView"]["BeatData"].value("UnlockByAds", false))
                        cards.push_back("Tray/" + card["name"].get<std::string>());
        const std::string root = "Main/Canvas/LevelRoot/Level_" + std::to_string(n);
        std::ostringstream script;
        double t = 0.5;
        size_t c = 0;
        // One card per slot, in template order; the assert guards the index into `cards`. Seven
        // slots are dragged to at 0.5, 0.9 and so on up to 2.9 s, and the dump follows at 3.6 s.
        for (auto& slot : fields["_beatItemGameplays"]) {
            ASSERT_LT(c, cards.size());
            script << "at " << t << " drag-object " << root << "/" << cards[c++] << " " << root << "/"
                   << slot.get<std::string>() << " 0.2\n";
            t += 0.4;
        }
        script << "at " << t + 0.3 << " dump level.json\nat " << t + 0.3 << " screenshot level.png\nat " << t + 0.5 << " quit\n";
        const std::string run = "level" + std::to_string(n);
        ASSERT_EQ(Run(run, script.str(), "--level " + std::to_string(n)), 0) << ReadFile(dir / run / "log.txt");
        // The level and the GamePlay controls around it are passed together, so they are also held
        // apart from each other.
        CheckScreen(dir / run / "level.json", {root, kGamePlay});
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

TEST_P(ScreenShapes, AComboBannerOnAFullSevenSlotStageCoversNoDancer) {
    // The first level with seven slots, and its first combo whose beats are all free to place.
    for (int n = 1; fs::exists(fs::path(LOOPROOM_RESOURCES_DIR) / "Levels" / ("Level_" + std::to_string(n) + ".json")); ++n) {
        Json level = ReadJson(fs::path(LOOPROOM_RESOURCES_DIR) / "Levels" / ("Level_" + std::to_string(n) + ".json"));
        std::vector<std::string> slots;
        for (auto& c : level["components"])
            if (c["type"] == "Level")
                for (auto& sl : c["fields"]["_beatItemGameplays"]) slots.push_back(sl);
        if (slots.size() != 7) continue;
        // Keyed by beat id to look up a combo's beats, and sorted, so the cards that later fill
        // the spare slots are the same on every run.
        std::map<int, std::string> free;  // beat id -> card
        for (auto& t : level["children"])
            if (t["name"] == "Tray")
                for (auto& card : t["children"]) {
                    const Json& data = card["overrides"][""]["BeatItemView"]["BeatData"];
                    if (!data.value("UnlockByAds", false)) free[data["ID"].get<int>()] = "Tray/" + card["name"].get<std::string>();
                }
        Json combos = ReadJson(fs::path(LOOPROOM_RESOURCES_DIR) / "Levels" / "Combos" / ("Level_" + std::to_string(n) + ".json"));
        std::vector<std::string> cards;
        for (auto& c : combos["fields"]["Combos"]) {
            // Cleared for each combo, so cards of a partly matched one do not leak into the next.
            // Equal sizes mean that every beat of the combo has a free card, and the search stops
            // there.
            cards.clear();
            for (auto& b : c["Beats"])
                if (free.count(b.get<int>())) cards.push_back(free[b.get<int>()]);
            if (cards.size() == c["Beats"].size()) break;
        }
        ASSERT_FALSE(cards.empty());
        // Fills the remaining slots in id order without repeating a card. The combo's cards stay
        // at the front and are dropped first; a combo of three on seven slots gets four more.
        for (auto& [id, card] : free)
            if (cards.size() < slots.size() && std::find(cards.begin(), cards.end(), card) == cards.end()) cards.push_back(card);
        const std::string root = "Main/Canvas/LevelRoot/Level_" + std::to_string(n);
        std::ostringstream script;
        double t = 0.5;
        for (size_t i = 0; i < slots.size() && i < cards.size(); ++i, t += 0.4)
            script << "at " << t << " drag-object " << root << "/" << cards[i] << " " << root << "/" << slots[i] << " 0.2\n";
        // The combo is heard through a whole loop from the boundary after the last drop.
        script << "at 9.5 dump combo.json\nat 9.5 screenshot combo.png\nat 9.7 quit\n";
        ASSERT_EQ(Run("combo", script.str(), "--level " + std::to_string(n)), 0) << ReadFile(dir / "combo" / "log.txt");
        Json dump = ReadJson(dir / "combo" / "combo.json");
        std::optional<Rect> banner;
        std::vector<std::pair<std::string, Rect>> dancers;
        for (auto& o : dump["objects"]) {
            const std::string path = o["path"];
            // The banner is taken only while it is active, so a hidden one leaves the optional
            // empty and fails the assert below. The slots' own rectangles stand for the dancers.
            if (path == root + "/BonusBanner" && o["activeInHierarchy"].get<bool>()) banner = ScreenRect(o);
            for (auto& sl : slots)
                if (path == root + "/" + sl)
                    if (auto r = ScreenRect(o)) dancers.push_back({path, *r});
        }
        ASSERT_TRUE(banner) << "no combo banner on screen";
        const Shape& s = GetParam();
        EXPECT_GE(banner->y, s.insetTop - 0.5f) << *banner;
        EXPECT_LE(banner->Bottom(), s.h - s.insetBottom + 0.5f) << *banner;
        for (auto& [path, r] : dancers) EXPECT_FALSE(banner->Intersects(r)) << "the banner " << *banner << " covers " << path << " " << r;
        return;
    }
    FAIL() << "no level with seven slots";
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreenShapes,
                         ::testing::Values(Shape{"1536x2048", 1536, 2048, 0, 0, 0, 0},            // 4:3
                                           Shape{"1200x1920", 1200, 1920, 0, 0, 0, 0},            // 16:10
                                           Shape{"1080x1920", 1080, 1920, 0, 0, 0, 0},            // 16:9
                                           Shape{"1080x2340", 1080, 2340, 0, 0, 0, 0},
                                           Shape{"1080x2400", 1080, 2400, 0, 0, 0, 0},            // 20:9
                                           Shape{"1080x2400_notch", 1080, 2400, 0, 130, 0, 70},
                                           Shape{"1080x2520", 1080, 2520, 0, 0, 0, 0},            // 21:9
                                           Shape{"1080x2520_notch", 1080, 2520, 0, 130, 0, 70},
                                           Shape{"1440x3200_notch", 1440, 3200, 0, 140, 0, 80},
                                           // Windows and tablets held sideways.
                                           Shape{"1280x720", 1280, 720, 0, 0, 0, 0},
                                           Shape{"1920x1080", 1920, 1080, 0, 0, 0, 0},
                                           Shape{"2048x1536", 2048, 1536, 0, 0, 0, 0}),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in these names
                             // and requires them to be unique. 1080x2400_notch becomes
                             // 1080_2400_notch, while the folder keeps the name with the x.
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), 'x', '_');
                             return n;
                         });

}  // namespace
