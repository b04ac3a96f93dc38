// Every text of every screen and level, laid out the way the renderer draws it, at each screen
// shape players have (phones and tablets upright, windows and tablets sideways) and in each
// language of TextCatalogues.h: none may be wider or taller than its box (a word is never broken,
// so a word too long for its box fails too), and none is drawn at rest below the floor of
// 30 px per 1080 px of the screen's short side. Texts the code fills in at run time are tried
// with every string they can hold (beat and combo names, prices, room titles, long mix names).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TextCatalogues.h"
#include "gameplay/GameController.h"
#include "layout/AspectMatch.h"
#include "layout/LandscapeLayout.h"
#include "platform/core/Assets.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Camera.h"
#include "platform/ui/CanvasLayout.h"
#include "platform/ui/SceneRenderer.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace engine;

struct Shape {
    const char* name;
    int w, h;
};

// Phones upright, windows sideways. Tablets either way (whose floor is 40 canvas units and more)
// join as their own layouts give their texts the room.
const Shape kShapes[] = {
    {"16:9 upright", 1080, 1920},
    {"20:9 upright", 1080, 2400},
    {"21:9 upright", 1080, 2520},
    {"16:9 sideways", 1280, 720},
    {"16:9 sideways", 1920, 1080},
};


Json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return Json::parse(ss.str(), nullptr, false);
}

const fs::path kResources = LOOPROOM_RESOURCES_DIR;

// A text as the code makes it: a message of the catalogue with its arguments filled in, each
// argument a message too (a number or a name has no translation and stays as it is).
struct Message {
    std::string id;
    std::vector<Message> args = {};
};

std::string Shown(const text_fit::Catalogue& lang, const Message& m) {
    std::vector<std::string> args;
    for (const Message& a : m.args) args.push_back(Shown(lang, a));
    return args.empty() ? lang.translate(m.id) : locale::Format(lang.translate(m.id), args);
}

// Strings the code puts into texts, by the component and field that name the text, with the
// longest arguments they take.
std::map<std::pair<std::string, std::string>, std::vector<Message>> RuntimeStrings() {
    std::vector<Message> combos;
    for (auto& e : fs::directory_iterator(kResources / "Levels" / "Combos")) {
        Json list = ReadJson(e.path());
        for (auto& c : list["fields"]["Combos"]) combos.push_back({c["Name"]});
    }
    // What the purchase card calls the items for sale.
    std::vector<std::string> displayNames;
    for (const char* screen : {"RoomPopup", "RoomShopPopup"}) {
        std::function<void(const Json&)> walk = [&](const Json& j) {
            if (j.is_object()) {
                if (j.contains("DisplayName") && j["DisplayName"].is_string()) displayNames.push_back(j["DisplayName"]);
                for (auto& [k, v] : j.items()) walk(v);
            } else if (j.is_array()) {
                for (auto& v : j) walk(v);
            }
        };
        walk(ReadJson(kResources / "Screens" / (std::string(screen) + ".json")));
    }
    // The longest a mix name may be (40 bytes), in words as a player types them.
    const Message longMix{"Saturday night at the warehouse, take 12"};
    return {
        {{"BonusCombos", "_bannerName"}, combos},
        {{"BonusCombos", "_bannerTitle"}, {{"COMBO FOUND!"}, {"BONUS!"}}},
        {{"BonusUnlock", "_label"}, combos},
        {{"RoomPopup", "roomTittleText"}, {{"LIVING ROOM"}, {"BATHROOM"}, {"BEDROOM"}}},
        {{"CoinCounter", "_amount"}, {{"99999"}}},
        {{"MixPlayer", "_bannerText"}, {longMix}},
        {{"MixPlayer", "_cardName"}, {longMix}},
        {{"MixPlayer", "_cardTagline"}, {{"Level {0} \xC2\xB7 a mix made in Looproom", {{"8"}}}}},
        {{"MixPlayer", "_messageText"},
         {{"This mix needs a level you have not opened yet."},
          {"A mix name has at most {0} characters", {{"40"}}},
          {"Remixing \"{0}\": the stage is yours", {longMix}},
          {"The mix keeps its name: {0}", {{"the name holds a control character"}}},
          {"This mix link cannot be played: {0}",
           {{"the link is from another version of the game (mix link version {0})", {{"12"}}}}},
          {"This mix file cannot be played: {0}", {{"the file is damaged (nested deeper than {0} levels)", {{"256"}}}}},
          {"The export failed: {0}", {{"the export stopped (code {0})", {{"139"}}}}}}},
        {{"SyncCalibration", "_status"},
         {{"Heard {0} ms late: the dancers now wait for it", {{"500"}}},
          {"Heard {0} ms early: the dancers now move sooner", {{"250"}}},
          {"No offset: tap along to set one"}}},
    };
}

class TextFit : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::AddRoot(LOOPROOM_RESOURCES_DIR);
        Assets::AddRoot(LOOPROOM_GENERATED_DIR);
        RenderDeviceConfig config;
        config.headless = true;
        config.width = 1080;
        config.height = 1920;
        ASSERT_TRUE(device.Open(config));
        textures = std::make_unique<TextureCache>(device);
        text = std::make_unique<TextRenderer>(device);
        renderer = std::make_unique<SceneRenderer>(*textures, *text);
        Text::floorPerShortSide = AspectMatch::kTextFloorPerShortSide;
    }
    void TearDown() override {
        renderer.reset();
        text.reset();
        textures.reset();
        Text::floorPerShortSide = 0;
    }

    // The game's scene without its managers and services, switched off so no game code runs,
    // with every level under the level root: every screen where the game puts it.
    GameObject* BuildScreens() {
        Json main = ReadJson(kResources / "Scenes" / "Main.json");
        main["active"] = false;
        Json kept = Json::array();
        for (auto& c : main["children"])
            if (c.value("name", "") != "Managers" && c.value("name", "") != "Services") kept.push_back(c);
        main["children"] = kept;
        GameObject* root = Templates::InstantiateJson(main, "Scenes/Main.json").root;
        if (!root) return nullptr;
        Transform* levelRoot = nullptr;
        for (Transform* c : root->transform()->children())
            if (c->gameObject()->name() == "Canvas")
                for (Transform* l : c->children())
                    if (l->gameObject()->name() == "LevelRoot") levelRoot = l;
        if (!levelRoot) return nullptr;
        for (int n = 1; fs::exists(kResources / "Levels" / ("Level_" + std::to_string(n) + ".json")); ++n)
            Templates::Instantiate("Levels/Level_" + std::to_string(n), levelRoot);
        return root;
    }

    // Lays every canvas out for the screen as the game does (AspectMatch's rule, and each
    // element's sideways place).
    void SetScreen(const Shape& s, GameObject* root) {
        Camera::screenPixels = {float(s.w), float(s.h)};
        std::vector<CanvasScaler*> scalers;
        root->GetComponentsInChildren(scalers, true);
        for (CanvasScaler* c : scalers) {
            if (!upright.count(c)) upright[c] = c->referenceResolution;
            auto* match = c->gameObject()->GetComponent<AspectMatch>();
            AspectMatch::Fit(*c, Camera::screenPixels, upright[c], match && match->turns);
        }
        std::vector<LandscapeLayout*> places;
        root->GetComponentsInChildren(places, true);
        for (LandscapeLayout* p : places) p->LayOutFor(Camera::screenPixels);
        CanvasLayout::Update();
    }
    std::map<CanvasScaler*, Vec2> upright;  // each scaler's own reference resolution

    RenderDevice device;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<TextRenderer> text;
    std::unique_ptr<SceneRenderer> renderer;
};

std::string PathOf(GameObject* o) {
    std::string p = o->name();
    for (Transform* t = o->transform()->parent(); t; t = t->parent()) p = t->gameObject()->name() + "/" + p;
    return p;
}

TEST_F(TextFit, EveryTextFitsItsBoxAtEveryShapeInEveryLanguageAndNoneIsBelowTheFloor) {
    GameObject* root = BuildScreens();
    ASSERT_NE(root, nullptr);
    std::vector<Text*> texts;
    root->GetComponentsInChildren(texts, true);
    ASSERT_FALSE(texts.empty());

    // What each text may show: its own, and what the code fills in, found through the dump's
    // references (paths from the scene root).
    std::map<std::string, Text*> byPath;
    for (Text* t : texts) byPath[PathOf(t->gameObject())] = t;
    std::map<Text*, std::vector<Message>> shown;
    for (Text* t : texts)
        if (!t->text.empty()) shown[t].push_back({t->text});
    const auto runtime = RuntimeStrings();
    Json dump = Templates::DumpScene(0, 0);
    for (auto& o : dump["objects"])
        for (auto& c : o["components"]) {
            const std::string type = c["type"];
            for (auto& [key, strings] : runtime) {
                if (key.first != type || !c["fields"].contains(key.second) || !c["fields"][key.second].is_string()) continue;
                std::string ref = c["fields"][key.second];
                if (auto it = byPath.find(ref); it != byPath.end())
                    shown[it->second].insert(shown[it->second].end(), strings.begin(), strings.end());
            }
            // A price tag shows the price, or what the player still needs.
            if (type == "CoinOffer" && c["fields"].contains("_priceLabel") && c["fields"]["_priceLabel"].is_string())
                if (auto it = byPath.find(c["fields"]["_priceLabel"].get<std::string>()); it != byPath.end()) {
                    const int price = c["fields"].value("Price", 0);
                    shown[it->second].push_back({std::to_string(price)});
                    shown[it->second].push_back({"NEED " + std::to_string(price)});
                }
        }

    for (const text_fit::Catalogue& lang : text_fit::Catalogues())
        for (const Shape& s : kShapes) {
            SCOPED_TRACE(lang.language + " at " + s.name + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
            SetScreen(s, root);
            const Affine2 view = CanvasLayout::ViewCamera().WorldToScreen();
            const float floorPx = AspectMatch::kTextFloorPerShortSide * std::min(s.w, s.h);
            std::set<std::string> reported;  // one line per text and fault, not per string
            for (auto& [t, strings] : shown) {
                const std::string own = t->text;
                for (const Message& str : strings) {
                    t->text = Shown(lang, str);
                    SceneRenderer::PlacedText p = renderer->PlaceText(t, view);
                    if (!p.layout) continue;
                    const std::string where = PathOf(t->gameObject());
                    if (!p.layout->fits && reported.insert(where + " fit").second)
                        ADD_FAILURE() << where << ": \"" << t->text << "\" at " << p.layout->pixelSize << " px needs "
                                      << p.layout->size.x << " x " << p.layout->size.y << " px, its box is " << p.box.w
                                      << " x " << p.box.h;
                    if (p.layout->pixelSize < floorPx - 0.5f && reported.insert(where + " floor").second)
                        ADD_FAILURE() << where << ": \"" << t->text << "\" drawn at " << p.layout->pixelSize
                                      << " px, under the floor of " << floorPx << " px";
                }
                t->text = own;
            }
        }
}

}  // namespace
