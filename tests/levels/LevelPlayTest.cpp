// A player fills each level's stage: the host loop runs headless with the real frame, a script drags
// every unlocked beat from the tray onto a free slot by the objects' on-screen places, and the
// stage must end with every slot dancing. Screenshots of the empty and the full stage land in the
// test folder (test_tmp/levels/) for a look at the art.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "foundation/SectionSettings.h"
#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "host/HostLoop.h"
#include "host/Script.h"
#include "platform/scene/SkeletonComponents.h"
#include "platform/ui/SkeletonGraphic.h"
#include "screens/GamePlay.h"
#include "screens/UIController.h"

using namespace engine;

namespace {

// The least of a main scene a level needs: camera, main canvas with the level parent, the game
// controller and the screen hub with the gameplay screen and the slot button sprites.
const char* kMiniScene = R"({
  "name": "Main", "children": [
    {"name": "Main Camera", "transform": {"localPosition": [0, 0, -10]},
     "components": [{"type": "Camera", "fields": {"orthographicSize": 9.6, "isMain": true}}]},
    {"name": "Canvas", "rect": true,
     "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "fields": {"matchWidthOrHeight": 1}}],
     "children": [
       {"name": "Levels", "rect": true,
        "transform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
       {"template": "Screens/GamePlay", "name": "GamePlay"}
     ]},
    {"name": "GameController", "components": [{"type": "GameController", "fields": {
       "_parent": "Canvas/Levels", "UICamera": "Main Camera"}}]},
    {"name": "UIController", "components": [{"type": "UIController", "fields": {
       "GamePlay": "Canvas/GamePlay",
       "LevelUnmuteSprite": "Art/UI/Slot_Unmute", "LevelMuteSprite": "Art/UI/Slot_Mute",
       "LevelPlayAloneSprite": "Art/UI/Slot_Alone", "LevelPlayTogethorSprite": "Art/UI/Slot_Together"}}]}
  ]})";

std::string ShotDir() {
    auto dir = std::filesystem::path(LOOPROOM_TEST_TMP) / "levels";
    std::filesystem::create_directories(dir);
    return dir.string();
}

class FullStage : public ::testing::TestWithParam<int> {};

TEST_P(FullStage, EveryUnlockedBeatCanBeDraggedOntoItsOwnSlot) {
    const int n = GetParam();
    const std::string dir = ShotDir();
    HostConfig cfg;
    cfg.headless = true;
    cfg.dataDir = dir + "/data_" + std::to_string(n);
    std::filesystem::remove_all(cfg.dataDir);
    cfg.mainScene = "";
    cfg.startServices = false;
    HostLoop host(cfg);
    std::string error;
    ASSERT_TRUE(host.Begin(&error)) << error;

    InstantiateResult scene = Templates::InstantiateJson(Json::parse(kMiniScene), "mini scene");
    for (const std::string& e : scene.errors) ADD_FAILURE() << e;
    ASSERT_NE(scene.root, nullptr);
    UIController::Instance()->StartAtLevel(n);
    Level* level = GameController::Instance()->CurrentLevel.Get();
    ASSERT_NE(level, nullptr);

    // One drag a second, each from a tray card to the next free slot, by object path.
    const std::string levelPath = "Main/Canvas/Levels/Level_" + std::to_string(n);
    std::ostringstream script;
    script << "at 0.5 screenshot " << dir << "/Level_" << n << "_empty.png\n";
    std::vector<std::pair<BeatItemView*, BeatItemGameplay*>> expected;
    size_t slot = 0;
    double t = 1;
    for (const auto& h : level->BeatItemViews()) {
        if (slot == level->BeatItemGameplays().size()) break;
        if (!h->IsUnlock()) continue;
        BeatItemGameplay* target = level->BeatItemGameplays()[slot++].Get();
        script << "at " << t << " drag-object " << levelPath << "/Tray/" << h->gameObject()->name() << " " << levelPath
               << "/Stage/" << target->gameObject()->name() << " 0.3\n";
        expected.emplace_back(h.Get(), target);
        t += 1;
    }
    // Past the next 4-second boundary every placed beat is audible and dancing.
    const double full = t + 4.5;
    script << "at " << full << " screenshot " << dir << "/Level_" << n << "_full.png\n";
    // Then the slots' own controls, through the interface: mute the first, remove the second.
    const std::string first = levelPath + "/Stage/" + expected.front().second->gameObject()->name();
    const std::string second = levelPath + "/Stage/" + expected[1].second->gameObject()->name();
    script << "at " << full + 0.5 << " tap-object " << first << "/Occupied/Mute\n";
    script << "at " << full + 1.0 << " tap-object " << second << "\n";
    script << "at " << full + 1.5 << " quit\n";
    auto parsed = Script::Parse(script.str(), "fill the stage", &error);
    ASSERT_TRUE(parsed) << error;
    host.SetScript(*parsed);
    EXPECT_EQ(host.Run(), 0);

    ASSERT_EQ(expected.size(), level->BeatItemGameplays().size()) << "fewer unlocked beats than slots";
    // The two taps after the screenshot.
    EXPECT_TRUE(expected[0].first->IsMuted()) << "the mute button did not reach its slot";
    EXPECT_EQ(expected[1].second->BeatItemView.Get(), nullptr) << "a tap on the slot did not remove its beat";
    EXPECT_FALSE(expected[1].first->IsEnable());
    expected.erase(expected.begin(), expected.begin() + 2);
    for (auto& [card, target] : expected) {
        SCOPED_TRACE(card->gameObject()->name() + " -> " + target->gameObject()->name());
        EXPECT_EQ(target->BeatItemView.Get(), card);
        EXPECT_TRUE(card->IsEnable());
        Transform* dancer = target->transform()->Find("Dancer");
        ASSERT_NE(dancer, nullptr);
        auto* g = dancer->gameObject()->GetComponent<SkeletonGraphic>();
        ASSERT_NE(g, nullptr);
        ASSERT_NE(g->skeleton(), nullptr);
        EXPECT_EQ(g->skeleton()->SkinName(), card->BeatData.SkeletonDataAsset->skin);
        const TrackEntry* e = g->AnimationState()->GetCurrent(0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Animation()->name, "dance");
        // Snapped back to its tray place.
        EXPECT_NEAR(card->transform()->position().x, card->OriginalPosition().x, 1e-3);
        EXPECT_NEAR(card->transform()->position().y, card->OriginalPosition().y, 1e-3);
    }
    EXPECT_TRUE(std::filesystem::exists(dir + "/Level_" + std::to_string(n) + "_full.png"));
    host.End();
}

INSTANTIATE_TEST_SUITE_P(Levels, FullStage, ::testing::Range(1, SectionSettings::TotalLevel + 1));

}  // namespace
