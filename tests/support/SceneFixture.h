// The small game scene that the screen and gameplay tests build in code, and the engine state
// around it: reset before and after each test, a preferences store of the test's own, the suite's
// data folder (tests/<area>/data) searched before the game's resources, a fixed random seed, a
// 1080x1920 screen and the log lines kept for the test to read (a data asset that does not load
// fails the test).
//
// The scene, "Main": "Main Camera"; "GameController", whose levels go under "Levels"; the screen
// hub on "UIController"; "Canvas" with the gameplay screen at "Canvas/GamePlay". A suite adds its
// own pieces (more screens, a level, the sound manager) through ScenePieces.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FreshRuntime.h"
#include "platform/core/Assets.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/scene/Camera.h"
#include "platform/storage/Prefs.h"
#include "services/Bridge.h"

namespace scene_test {

using Json = nlohmann::json;

struct ScenePieces {
    Json gameController = Json::object();        // more fields of the game controller
    Json gameControllerObject = Json::array();   // more components on its object
    Json hub = Json::object();                   // more fields of the screen hub
    Json canvasScaler = Json::object();          // the canvas scaler's fields
    Json gamePlay = Json::object();              // the gameplay screen's fields
    bool gamePlayShown = true;                   // as a level test starts; hidden behind other screens
    Json gamePlayChildren = Json::array();
    Json canvasChildren = Json::array();         // more screens on the canvas, after the gameplay screen
    Json levels = Json::array();                 // objects under "Levels"
    Json roots = Json::array();                  // more objects at the scene root
};

inline Json MainScene(const ScenePieces& p) {
    Json controller = {{"UICamera", "Main Camera"}, {"_parent", "Levels"}};
    controller.update(p.gameController);
    Json hub = {{"GamePlay", "Canvas/GamePlay"}};
    hub.update(p.hub);
    Json controllerComponents = Json::array({{{"type", "GameController"}, {"fields", controller}}});
    for (const Json& c : p.gameControllerObject) controllerComponents.push_back(c);
    Json canvasChildren = Json::array({{{"name", "GamePlay"},
                                        {"rect", true},
                                        {"active", p.gamePlayShown},
                                        {"transform", {{"sizeDelta", {1080, 1920}}}},
                                        {"components", Json::array({{{"type", "GamePlay"}, {"fields", p.gamePlay}}})},
                                        {"children", p.gamePlayChildren}}});
    for (const Json& c : p.canvasChildren) canvasChildren.push_back(c);
    Json roots = Json::array(
        {{{"name", "Main Camera"},
          {"transform", {{"localPosition", {0, 0, -10}}}},
          {"components", Json::array({{{"type", "Camera"}, {"fields", {{"orthographicSize", 9.6}}}}})}},
         {{"name", "GameController"}, {"components", controllerComponents}},
         {{"name", "Levels"}, {"children", p.levels}},
         {{"name", "UIController"}, {"components", Json::array({{{"type", "UIController"}, {"fields", hub}}})}},
         {{"name", "Canvas"},
          {"rect", true},
          {"components", Json::array({{{"type", "Canvas"}}, {{"type", "CanvasScaler"}, {"fields", p.canvasScaler}}})},
          {"children", canvasChildren}}});
    for (const Json& r : p.roots) roots.push_back(r);
    return {{"name", "Main"}, {"children", roots}};
}

class SceneTest : public ::testing::Test {
protected:
    // `area`: the suite's folder under tests/ (for its data) and under the test folder.
    explicit SceneTest(std::string area) : area_(std::move(area)) {}

    void SetUp() override {
        Bridge::ResetForTests();
        engine::Random::Seed(7);
        engine::Camera::screenPixels = {1080, 1920};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(LOOPROOM_TEST_TMP) / area_ / (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        OpenStores();
        sink_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view line) {
            log_.emplace_back(line);
            // A data asset whose fields do not load (the loader names it "file: (root): ...") is
            // a fault in the test's data, not something to read past.
            if (level == engine::LogLevel::Error && line.find(": (root): ") != std::string_view::npos) ADD_FAILURE() << line;
        });
    }
    // The runtime's teardown clears the scene first, then closes the preferences.
    void TearDown() override { engine::Log::RemoveSink(sink_); }

    // The next launch of the game: the engine torn down and started again on the same stored data.
    void Relaunch() {
        engine_test::RestartRuntime();
        Bridge::ResetForTests();
        OpenStores();
    }

    void OpenStores() {
        engine::Assets::AddRoot(DataDir());
        engine::Assets::AddRoot(LOOPROOM_RESOURCES_DIR);
        engine::Assets::AddRoot(LOOPROOM_GENERATED_DIR);
        ASSERT_TRUE(engine::Prefs::Open((dir_ / "prefs.sqlite").string()));
    }
    std::string DataDir() const { return (std::filesystem::path(LOOPROOM_TESTS_DIR) / area_ / "data").string(); }
    bool Logged(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }

    std::filesystem::path dir_;  // the test's own folder, emptied first
    std::vector<std::string> log_;

private:
    std::string area_;
    int sink_ = 0;
};

}  // namespace scene_test
