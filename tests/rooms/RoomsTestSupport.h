// A small game scene for the room tests: the shared test scene (camera, game controller, screen
// hub, gameplay screen) with a room screen with cells for the three test rooms of
// tests/rooms/data/Room/, the vehicle shop with the real vehicle data, and a parked level. Frames
// run as the host runs them; taps go through engine::Input.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/SceneFixture.h"
#include "foundation/SectionSettings.h"
#include "gameplay/GameController.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/storage/Prefs.h"
#include "platform/core/Assets.h"
#include "platform/core/Frame.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/ui/SceneRenderer.h"
#include "platform/input/Input.h"
#include "platform/scene/Camera.h"
#include "standins/Services.h"
#include "platform/ui/CanvasLayout.h"
#include "platform/ui/EventSystem.h"
#include "rooms/Room.h"
#include "rooms/RoomPopup.h"
#include "screens/GamePlay.h"
#include "screens/UIController.h"
#include "services/Bridge.h"
#include "shop/RoomShopPopup.h"

namespace rooms_test {

using Json = nlohmann::json;

// A cell of the test room screen: {CellID, RoomID, IsDefault, UnlockType}.
struct CellSpec {
    // The id also forms the object name "Cell" plus id and is what CellPath searches by, so it
    // must be unique in the table: a duplicate would resolve to the first entry's room.
    int id;
    // Must be 1, 2 or 3. RoomPopupObject builds tabs for those rooms only, so a cell of another
    // room would get a path from CellPath but no object in the scene.
    int room;
    bool isDefault;
    // Goes unchanged into the UnlockType field. Only the pointer is held, so it needs to be a
    // string literal or something else that outlives the table.
    const char* unlock;
};

// Room 1: sofas 101 (focus, default) / 102 (video), TV 103 (focus, default), lamp 104 (plain,
// default), cat 105 (pet, default). Room 2: tubs 201 / 202 (both bonus), sink 203 (default).
// Room 3: beds 301 (default) / 302 (coin).
inline const std::vector<CellSpec>& Cells() {
    // Built on the first call and shared by reference afterwards. The order matters: within a room
    // it sets the screen position, and across rooms it sets the order of roomsCellView, which the
    // expected lists in the tests follow (defaults 101, 103, 104, 105, 203, 301).
    static const std::vector<CellSpec> cells = {
        {101, 1, true, "Video"},  {102, 1, false, "Video"}, {103, 1, true, "Video"}, {104, 1, true, "Video"},
        {105, 1, true, "Video"},  {201, 2, false, "Bonus"}, {202, 2, false, "Bonus"}, {203, 2, true, "Video"},
        {301, 3, true, "Video"},  {302, 3, false, "Coin"},
    };
    return cells;
}

// JSON for one interface object. Positions have y pointing up from the centre, so on the 1920-high
// canvas 850 is near the top and -800 near the bottom. Left to its defaults, the object is active
// and has no components or children.
inline Json Rect(const std::string& name, engine::Vec2 pos, engine::Vec2 size, Json components = Json::array(),
                 Json children = Json::array(), bool active = true) {
    // A braced list made up only of pairs that start with a string becomes a JSON object, while
    // the number pairs such as {pos.x, pos.y} become arrays. Keep a string key first in each pair
    // or the shape changes.
    return {{"name", name},
            {"rect", true},
            {"active", active},
            {"transform", {{"anchoredPosition", {pos.x, pos.y}}, {"sizeDelta", {size.x, size.y}}}},
            {"components", components},
            {"children", children}};
}

inline Json ClickTo(const std::string& target, const std::string& component, const std::string& method) {
    // The explicit array gives a list holding one call, whose three pairs form an object. The
    // target is a scene path written without the leading "Main/" that Find adds.
    return Json::array({{{"target", target}, {"component", component}, {"method", method}}});
}

// Canvas position of cell `index` (0-based within its room) in the bottom band.
inline engine::Vec2 CellPos(int index) { return {-450.0f + 150.0f * index, -800.0f}; }

// `path` must be the place where the caller really puts the cell, because the cell's components
// refer to their own object and to its markers by full path. `index` counts within the room and
// only sets the position.
inline Json CellObject(const CellSpec& c, int index, const std::string& path) {
    Json markers = Json::array();
    // The names must match the lockObj, currentObj, videoObj, coinObj and bonusObj paths below.
    // All of them start inactive, so a marker a test finds active was switched on by the code
    // under test.
    for (const char* m : {"Lock", "Current", "Video", "Coin", "Bonus"})
        markers.push_back(Rect(m, {0, 0}, {40, 40}, Json::array(), Json::array(), false));
    // Each state has its own sprite, so a test can read the state from the image: "Test/off" for
    // locked, "Test/active" for unlocked but not placed, "Test/on" for placed. The image itself
    // starts as locked.
    Json comps = Json::array(
        {{{"type", "Image"}, {"fields", {{"sprite", "Test/off"}}}},
         {{"type", "Button"}, {"fields", {{"onClick", ClickTo(path, "RoomCellView", "OnCellClick")}}}},
         {{"type", "RoomCellView"},
          {"fields",
           {{"CellID", c.id}, {"RoomID", c.room}, {"IsDefault", c.isDefault}, {"UnlockType", c.unlock},
            {"image", path}, {"lockSprite", "Test/off"}, {"unlockSprite", "Test/active"}, {"currentSprite", "Test/on"},
            {"lockObj", path + "/Lock"}, {"currentObj", path + "/Current"}, {"videoObj", path + "/Video"},
            {"coinObj", path + "/Coin"}, {"bonusObj", path + "/Bonus"}}}}});
    // Cells are 130 wide and 150 apart, which leaves a gap of 20, so a tap at one cell's centre
    // cannot land on its neighbour. Room 1's five cells run from x -450 to x 150.
    return Rect("Cell" + std::to_string(c.id), CellPos(index), {130, 130}, comps, markers);
}

// Repeats the layout that RoomPopupObject builds, so a change of nesting or names there has to be
// made here too. For example, 201 gives "RoomPopup/UI/Room2Tab/Cells/Cell201".
inline std::string CellPath(int id) {
    for (const auto& c : Cells())
        if (c.id == id) return "RoomPopup/UI/Room" + std::to_string(c.room) + "Tab/Cells/Cell" + std::to_string(id);
    // Reached only for an id that is not in the table.
    return "";
}

// As the game's screen: a world object holding the screen's own canvas ("UI") and the world-space
// parent of the room, so the room is not scaled by a canvas.
inline Json RoomPopupObject() {
    const std::string root = "RoomPopup/UI";
    Json children = Json::array();
    children.push_back(Rect("Title", {0, 850}, {600, 100}, Json::array({{{"type", "Text"}}})));
    // The clicks go to the RoomPopup component on the root object "RoomPopup", not to the canvas
    // "UI" that the buttons sit on.
    auto button = [&](const std::string& name, engine::Vec2 pos, const std::string& method) {
        return Rect(name, pos, {120, 120},
                    Json::array({{{"type", "Image"}},
                                 {{"type", "Button"}, {"fields", {{"onClick", ClickTo("RoomPopup", "RoomPopup", method)}}}}}));
    };
    children.push_back(button("Left", {-450, 850}, "OnLeftButtonClick"));
    children.push_back(button("Right", {450, 850}, "OnRightButtonClick"));
    children.push_back(button("Play", {0, -600}, "OnClickGamePlay"));
    children.push_back(button("Close", {450, 700}, "OnClickClose"));
    children.push_back(button("Shop", {-450, 700}, "ClickShop"));
    Json groups = Json::array(), cells = Json::array();
    // Each pass makes one tab with two children: "Group", the toggle, and "Cells", which holds the
    // room's cells. Cell and group paths are also collected here for the popup's own lists.
    for (int room = 1; room <= 3; ++room) {
        const std::string tab = "Room" + std::to_string(room) + "Tab";
        Json cellObjs = Json::array();
        int index = 0;
        for (const auto& c : Cells()) {
            // Skipping before index++ keeps the index local to the room: 201 is the sixth entry of
            // the table but gets index 0 and so sits at the left end of its row.
            if (c.room != room) continue;
            cellObjs.push_back(CellObject(c, index++, root + "/" + tab + "/Cells/Cell" + std::to_string(c.id)));
            // The same string that was passed to CellObject. Rooms are visited in ascending order
            // and the table is sorted by room, so this list ends up in table order.
            cells.push_back(root + "/" + tab + "/Cells/Cell" + std::to_string(c.id));
        }
        // The toggle controls the sibling "Cells" and not the whole tab, so the toggle button does
        // not lie inside the object it refers to as its tab. It starts on, in line with "Cells"
        // being active.
        Json tabButton = Rect(
            "Group", {0, -650}, {200, 80},
            Json::array({{{"type", "Image"}},
                         {{"type", "Toggle"},
                          {"fields", {{"isOn", true}, {"onValueChanged",
                                                        Json::array({{{"target", "RoomPopup"},
                                                                      {"component", "RoomPopup"},
                                                                      {"method", "OnToggleChange"},
                                                                      {"dynamic", true}}})}}}},
                         {{"type", "RoomGroupCellView"},
                          {"fields",
                           {{"toggle", root + "/" + tab + "/Group"},
                            {"tab", root + "/" + tab + "/Cells"},
                            {"toggleOnObj", root + "/" + tab + "/Group/On"}}}}}),
            Json::array({Rect("On", {0, 0}, {10, 10})}));
        groups.push_back(root + "/" + tab + "/Group");
        // Only room 1's tab starts active, which agrees with room 1 being the one open on a first
        // launch.
        children.push_back(Rect(tab, {0, 0}, {1080, 1920}, Json::array(),
                                Json::array({tabButton, Rect("Cells", {0, 0}, {1080, 1920}, Json::array(), cellObjs)}), room == 1));
    }
    // The canvas group starts at alpha 0, so the screen is transparent until the popup raises it.
    // Sorting order 10 is below the vehicle shop's 20.
    Json ui = Rect("UI", {0, 0}, {1080, 1920},
                   Json::array({{{"type", "Canvas"}, {"fields", {{"sortingOrder", 10}}}},
                                {{"type", "CanvasScaler"}},
                                {{"type", "CanvasGroup"}, {"fields", {{"alpha", 0.0}}}}}),
                   children);
    // The root starts inactive, as a closed screen. "UI" and "RoomParent" are siblings, and the
    // component finds both, along with its buttons, tabs and cells, through the paths in its
    // fields.
    return {{"name", "RoomPopup"},
            {"active", false},
            {"children", Json::array({ui, {{"name", "RoomParent"}}})},
            {"components", Json::array({
                             {{"type", "RoomPopup"},
                              {"fields",
                               {{"_container", root},
                                {"roomParent", "RoomPopup/RoomParent"},
                                {"_btnGameplay", root + "/Play"},
                                {"roomTittleText", root + "/Title"},
                                {"room1Tab", root + "/Room1Tab"},
                                {"room2Tab", root + "/Room2Tab"},
                                {"room3Tab", root + "/Room3Tab"},
                                {"roomGroups", groups},
                                {"roomsCellView", cells},
                                {"leftButton", root + "/Left"},
                                {"rightButton", root + "/Right"}}}}})}};
}

// The vehicle cells, in scene order: Normal first.
inline const std::vector<std::string>& Vehicles() {
    // The names serve as object names and as the last part of the data path "Shop/Data/". The
    // first entry matters most: the shop gives its vehicle to a player whose stored list lacks it.
    static const std::vector<std::string> v = {"Normal", "Skateboard", "Scooter", "Car"};
    return v;
}

// Must agree with the paths built in RoomShopPopupObject, where each cell is a child of "Tab".
inline std::string VehicleCellPath(const std::string& name) { return "Canvas/RoomShopPopup/Tab/" + name; }

inline Json RoomShopPopupObject() {
    const std::string root = "Canvas/RoomShopPopup";
    Json cells = Json::array(), list = Json::array();
    int i = 0;
    for (const auto& name : Vehicles()) {
        const std::string path = root + "/Tab/" + name;
        Json markers = Json::array();
        // Inactive at first, and named to match the icon paths in the ShopItem fields below.
        for (const char* m : {"Ads", "Tick", "Coin", "Bonus"})
            markers.push_back(Rect(m, {0, 0}, {40, 40}, Json::array(), Json::array(), false));
        // Four cells at x -300, -100, 100 and 300, each 180 wide, so they do not touch. Unlike the
        // room cells, no unlock type is written here; the ShopItem only gets a path to its data.
        cells.push_back(Rect(
            name, {-300.0f + 200.0f * i++, -700}, {180, 180},
            Json::array({{{"type", "Image"}},
                         {{"type", "Button"}, {"fields", {{"onClick", ClickTo(path, "ShopItem", "OnItemClick")}}}},
                         {{"type", "ShopItem"},
                          {"fields",
                           {{"Data", "Shop/Data/" + name},
                            {"_image", path},
                            {"_spriteLock", "Test/off"},
                            {"_spriteUse", "Test/on"},
                            {"_spriteActive", "Test/active"},
                            {"_adsIcon", path + "/Ads"},
                            {"_tickIcon", path + "/Tick"},
                            {"_coinIcon", path + "/Coin"},
                            {"_bonusIcon", path + "/Bonus"}}}}}),
            markers));
        // Same order as the cell objects, so the first entry of ShopVehicleItems is Normal.
        list.push_back(path);
    }
    // The listener's _skeletonGraphic points back at this same object, so the vehicle preview it
    // drives is the graphic beside it.
    Json preview = Rect("Preview", {0, 200}, {400, 600},
                        Json::array({{{"type", "SkeletonGraphic"}, {"fields", {{"skeletonDataAsset", "Room/Skeletons/Player"}}}},
                                     {{"type", "ShopEventListener"},
                                      {"fields", {{"_dataType", "Vehicle"}, {"_isUIPreview", true}, {"_skeletonGraphic", root + "/Preview"}}}}}));
    // Starts on because the tab and the preview both start active; tests switch it off and on
    // again through SetIsOn.
    Json toggle = Rect("VehicleToggle", {0, 800}, {200, 80},
                       Json::array({{{"type", "Image"}},
                                    {{"type", "Toggle"},
                                     {"fields", {{"isOn", true},
                                                 {"onValueChanged", Json::array({{{"target", root},
                                                                                  {"component", "RoomShopPopup"},
                                                                                  {"method", "OnToggleChange"},
                                                                                  {"dynamic", true}}})}}}}}));
    // The shop opens over the room screen and their cell rows overlap between y -790 and -735, so
    // its sorting order of 20 has to stay above the room canvas's 10. Here the canvas group sits
    // on the popup itself, hence _container is the popup's own path.
    return Rect("RoomShopPopup", {0, 0}, {1080, 1920},
                Json::array({{{"type", "Canvas"}, {"fields", {{"sortingOrder", 20}, {"overrideSorting", true}}}},
                             {{"type", "CanvasGroup"}, {"fields", {{"alpha", 0.0}}}},
                             {{"type", "RoomShopPopup"},
                              {"fields",
                               {{"_container", root},
                                {"ShopVehicleItems", list},
                                {"_vehicleToggle", root + "/VehicleToggle"},
                                {"_vehivleTab", root + "/Tab"},
                                {"_vehiclePreview", root + "/Preview"}}}}}),
                Json::array({toggle, Rect("Tab", {0, 0}, {1080, 1920}, Json::array(), cells), preview}), false);
}

// A parked level with one beat source, so muting can be seen.
inline Json LevelObject() {
    // Two references lead to the sound: Level lists the Beat object's view, and that view's
    // BeatData names the AudioSource on the same object. Break either and the level has no path to
    // the source whose mute flag is tested.
    return {{"name", "Level_1"},
            {"components", Json::array({{{"type", "Level"}, {"fields", {{"_beatItemViews", Json::array({"Levels/Level_1/Beat"})}}}}})},
            {"children",
             Json::array({{{"name", "Beat"},
                           {"components", Json::array({{{"type", "AudioSource"}},
                                                       {{"type", "BeatItemView"},
                                                        {"fields", {{"BeatData", {{"AudioSource", "Levels/Level_1/Beat"}}}}}}})}}})}};
}

// The hub keys are the UIController fields that Popup() and Shop() read, and each path must fit
// the place the object is put: the room screen is a root, the shop a child of "Canvas". The
// gameplay screen starts hidden, so a test of a visit from a level shows it first.
inline Json SceneJson() {
    scene_test::ScenePieces p;
    p.hub = {{"RoomPopup", "RoomPopup"}, {"RoomShopPopup", "Canvas/RoomShopPopup"}};
    p.gamePlayShown = false;
    p.canvasChildren = Json::array({RoomShopPopupObject()});
    p.levels = Json::array({LevelObject()});
    p.roots = Json::array({RoomPopupObject()});
    return scene_test::MainScene(p);
}

// Stored lists have to be written before BuildScene, which is when they are read. After Relaunch,
// call BuildScene again before using the accessors, and do not keep pointers from the earlier
// scene.
class RoomsTest : public scene_test::SceneTest {
protected:
    RoomsTest() : SceneTest("rooms") {}

    // Builds the scene; the hub's creation step loads or makes the item lists.
    void BuildScene() {
        auto r = engine::Templates::InstantiateJson(SceneJson(), "rooms test scene");
        // A failure here ends BuildScene only, not the calling test. The message, and with it
        // front(), is evaluated only on failure, when the list has an entry.
        ASSERT_TRUE(r.errors.empty()) << r.errors.front();
        Step();
    }

    // These accessors go through the hub on every call and store nothing, so they follow the scene
    // built last. They need a hub to exist, so they are for use after BuildScene.
    UIController* Hub() const { return UIController::Instance(); }
    RoomPopup* Popup() const { return Hub()->RoomPopup.Get(); }
    RoomShopPopup* Shop() const { return Hub()->RoomShopPopup.Get(); }
    Room* CurrentRoom() const { return Popup()->CurrentRoom(); }
    // `path` from the scene template's root, as the template's references are written.
    engine::GameObject* Find(const std::string& path) const { return engine::Scene::Current().Find("Main/" + path); }
    // Searches only the room now on view. Gives null when no room is shown, the item belongs to
    // another room or it has no RoomItem, so open the right room before dereferencing the result.
    RoomItem* Item(const std::string& name) const {
        engine::GameObject* root = Popup()->RoomObject();
        engine::Transform* t = root ? root->transform()->Find("Items/" + name) : nullptr;
        return t ? t->gameObject()->GetComponent<RoomItem>() : nullptr;
    }
    // Needs a room on view: CurrentRoom() is null after the screen closes, and this dereferences
    // it.
    engine::SkeletonAnimation* Player() const { return CurrentRoom()->Player.Get(); }
    // The name of the animation on track 0, or an empty string while that track has no entry.
    std::string PlayerAnim() const {
        auto* e = Player()->AnimationState()->GetCurrent(0);
        return e && e->Animation() ? e->Animation()->name : "";
    }
    engine::Vec3 PlayerPos() const { return Player()->transform()->position(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine::FrameHooks hooks;
            // Layout runs before the event system so that taps are matched against this frame's
            // rectangles. Services may be absent, hence the null test.
            hooks.beforeUpdate = [] {
                if (auto* services = engine::Services::Get()) services->Update(engine::Time::unscaledTime);
                engine::CanvasLayout::Update();
                engine::EventSystem::Process();
            };
            engine::Frame::Run(1.0 / 60, hooks);
            // Comes after the frame, so a PointerDown or PointerUp made just before Step is not
            // followed by another BeginFrame until a frame has processed it.
            engine::Input::BeginFrame();
        }
    }
    // Rounds to whole frames at 60 per second: 2.5 s gives 150 frames. Adding 0.5 keeps a product
    // that falls just short of a whole number from losing a frame.
    void StepSeconds(float s) { Step(static_cast<int>(s * 60 + 0.5f)); }

    // A press and release at a screen point (pixels, bottom-left origin).
    void TapScreen(engine::Vec2 p) {
        engine::Input::BeginFrame();
        engine::Input::PointerDown(p);
        // Press and release are handled in separate frames, so every tap moves the game on by two
        // frames. Allow for that in tests that count time.
        Step();
        engine::Input::PointerUp(p);
        Step();
    }
    void TapWorld(engine::Vec2 world) {
        // The point is taken at z 0 and converted through the main camera, so the target has to be
        // in that camera's view.
        engine::Vec3 s = engine::Camera::main()->WorldToScreenPoint({world.x, world.y, 0});
        TapScreen({s.x, s.y});
    }
    // A canvas point (reference units from the screen centre) on this 1080x1920 screen.
    void TapCanvas(engine::Vec2 p) { TapScreen({540 + p.x, 960 + p.y}); }
    // Taps an interface object at the centre of its rectangle.
    void TapUi(const std::string& path) {
        engine::GameObject* o = Find(path);
        // Stops this helper only; the test that called it carries on after the failure is
        // recorded.
        ASSERT_NE(o, nullptr) << path;
        // Brings rectangles up to date first, since a test may have shown or moved objects by
        // direct calls since the last frame.
        engine::CanvasLayout::Update();
        auto r = engine::SceneRenderer::ScreenRectOf(o);  // script pixels: top-left origin
        ASSERT_TRUE(r.has_value()) << path;
        // Turns the top-left origin into the bottom-left one that TapScreen expects. On the
        // 1920-high screen, a rectangle at y 100 with height 120 has its centre 160 from the top,
        // which becomes 1760.
        TapScreen({r->x + r->w * 0.5f, engine::Camera::screenPixels.y - (r->y + r->h * 0.5f)});
    }

};

}  // namespace rooms_test
