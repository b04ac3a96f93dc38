// Scenario fixture of the screens: a headless host (fixed 1/60 s step, own data folder), either
// with the game's main scene or with a small scene built from JSON, and helpers to run time.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "host/HostLoop.h"
#include "foundation/LaunchRequest.h"
#include "host/Script.h"
#include "services/AdsManager.h"
#include "services/Bridge.h"
#include "services/CrossAdsManager.h"
#include "services/ServicesManager.h"

namespace screens_test {

namespace fs = std::filesystem;

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::path(LOOPROOM_TEST_TMP) / "screens" / name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Each test is a fresh run: the service layer may hand out instances again.
        Bridge::ResetForTests();
        TORVALE::AdsManager::ResetForTests();
        TORVALE::ServicesManager::ResetForTests();
        TORVALE::CrossAdsManager::ResetForTests();
        sink = engine::Log::AddSink([this](engine::Log::Level level, std::string_view m) {
            std::lock_guard lock(mutex);
            if (level == engine::Log::Level::Error) errors.emplace_back(m);
        });
    }
    void TearDown() override {
        host.reset();
        engine::Log::RemoveSink(sink);
    }

    // `mainScene` "" gives an empty scene to build on. The network is forced as asked.
    void Begin(const std::string& mainScene = "", bool online = true, int startLevel = 0) {
        engine::HostConfig cfg;
        cfg.headless = true;
        cfg.dataDir = (dir / "data").string();
        cfg.mainScene = mainScene;
        cfg.online = online;
        cfg.launch = LaunchRequest{.startLevel = startLevel};
        host = std::make_unique<engine::HostLoop>(cfg);
        std::string error;
        ASSERT_TRUE(host->Begin(&error)) << error;
    }

    void Script(const std::string& text) {
        std::string error;
        auto s = engine::Script::Parse(text, "test", &error);
        ASSERT_TRUE(s) << error;
        host->SetScript(std::move(*s));
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) host->Step();
    }
    // Runs until the game clock has advanced by `seconds` (whole frames).
    void RunFor(double seconds) { Step(static_cast<int>(std::lround(seconds * 60.0))); }
    // Runs until `pred` holds or `seconds` have passed; true when it held.
    template <class P>
    bool RunUntil(P pred, double seconds) {
        const int frames = static_cast<int>(std::lround(seconds * 60.0));
        for (int i = 0; i < frames; ++i) {
            if (pred()) return true;
            host->Step();
        }
        return pred();
    }

    engine::GameObject* Find(const std::string& path) { return engine::Scene::Current().Find(path); }

    // Builds a tree from JSON text at the scene root (or under `parent`); fails on template errors.
    engine::GameObject* Build(const std::string& json, engine::Transform* parent = nullptr) {
        engine::InstantiateResult r = engine::Templates::InstantiateJson(engine::Json::parse(json), "test", parent);
        EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
        return r.root;
    }
    engine::GameObject* Instantiate(const std::string& path, engine::Transform* parent = nullptr) {
        engine::InstantiateResult r = engine::Templates::Instantiate(path, parent);
        EXPECT_TRUE(r.errors.empty()) << path << ": " << (r.errors.empty() ? "" : r.errors.front());
        return r.root;
    }

    std::vector<std::string> Errors() {
        std::lock_guard lock(mutex);
        return errors;
    }

    fs::path dir;
    std::unique_ptr<engine::HostLoop> host;
    std::mutex mutex;
    std::vector<std::string> errors;
    int sink = 0;
};

// A camera and a 1080x1920 canvas, the frame every screen template expects.
inline const char* kCanvasScene = R"({"name": "Root", "children": [
  {"name": "Main Camera", "transform": {"localPosition": [0, 0, -10]},
   "components": [{"type": "Camera", "fields": {"orthographicSize": 9.6, "isMain": true}}]},
  {"name": "Canvas", "rect": true, "transform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
   "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "fields": {"matchWidthOrHeight": 1}}]}]})";

}  // namespace screens_test
