// A run of the game's service layer without the rest of the game: a fresh data folder and
// preference store, the SDK stand-ins with a --services file of the test's choosing, the
// "Services/Services" template, and frames in the host's order (services first, then the
// components). Several runs may follow each other on one data folder, as app launches do.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
#include "standins/AdBreak.h"
#include "standins/Services.h"
#include "services/AdsManager.h"
#include "services/Bridge.h"
#include "services/CrossAdsManager.h"
#include "services/ServicesManager.h"

namespace svc_test {

inline std::string FreshDir(const std::string& name) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(LOOPROOM_TEST_TMP) / "services" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

inline void ResetSingletons() {
    Bridge::ResetForTests();
    TORVALE::AdsManager::ResetForTests();
    TORVALE::ServicesManager::ResetForTests();
    TORVALE::CrossAdsManager::ResetForTests();
}

inline void ClearEngine() {
    engine::Scene::Current().Clear();
    engine::Tweens::Clear();
    engine::RoutineRunner::Clear();
    engine::AdBreak::Abort();
}

// Every log line of the test, for checks on the game's messages.
class LogCapture {
public:
    LogCapture() {
        id_ = engine::Log::AddSink([this](engine::LogLevel, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    ~LogCapture() { engine::Log::RemoveSink(id_); }
    bool Contains(const std::string& text) const {
        std::lock_guard lock(mutex_);
        for (auto& l : lines_)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    int Count(const std::string& text) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (auto& l : lines_)
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    int id_ = 0;
};

class ServicesWorld : public ::testing::Test {
protected:
    static constexpr double kStep = 1.0 / 60.0;

    void SetUp() override {
        dir = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        engine::Assets::AddRoot(LOOPROOM_RESOURCES_DIR);
        engine::Device::SetResourcesRoot(LOOPROOM_RESOURCES_DIR);
        engine::Device::SetDataPath(dir);
        engine::Device::SetReachabilityOverride(true);
        engine::Device::SetUrlOpenerHook([this](const std::string& url) { opened.push_back(url); });
        engine::Random::Seed(7);
        // The wall clock follows game time, as in a headless run.
        engine::WallClock::SetUtcOffsetOverride(std::chrono::seconds(0));
        engine::WallClock::SetProvider([this] {
            auto since = std::chrono::duration<double>(engine::Time::unscaledTime + clockOffsetSeconds);
            return engine::WallClock::TimePoint(std::chrono::seconds(1767268800)) +
                   std::chrono::duration_cast<engine::WallClock::TimePoint::duration>(since);
        });
    }

    void TearDown() override {
        EndRun();
        engine::WallClock::SetProvider(nullptr);
        engine::WallClock::SetUtcOffsetOverride(std::nullopt);
        engine::Device::SetUrlOpenerHook(nullptr);
        engine::Device::SetReachabilityOverride(std::nullopt);
    }

    // One launch: services with `overrides` as the --services file, then the services template.
    void StartRun(const nlohmann::json& overrides = nlohmann::json::object(), bool withTemplate = true) {
        EndRun();
        ClearEngine();
        ResetSingletons();
        engine::Time::Reset();
        engine::Prefs::Open(dir + "/prefs.sqlite");
        const std::string path = dir + "/services.json";
        std::ofstream(path) << overrides.dump();
        engine::ServicesOptions options;
        options.resourcesRoot = LOOPROOM_RESOURCES_DIR;
        options.dataDir = dir;
        options.overridesPath = path;
        options.deterministic = true;
        std::string error;
        ASSERT_NE(engine::Services::Begin(options, &error), nullptr) << error;
        running = true;
        if (withTemplate) {
            engine::InstantiateResult r = engine::Templates::Instantiate("Services/Services");
            ASSERT_NE(r.root, nullptr);
            EXPECT_TRUE(r.errors.empty()) << r.errors.front();
        }
    }

    void EndRun() {
        if (!running) return;
        ClearEngine();
        engine::Services::End();
        engine::Prefs::Close();
        running = false;
    }

    void Step(double dt = kStep) {
        engine::FrameHooks hooks;
        hooks.beforeUpdate = [] {
            if (auto* s = engine::Services::Get()) s->Update(engine::Time::unscaledTime);
        };
        engine::Frame::Run(dt, hooks);
    }
    void RunFor(double seconds) {
        const double end = engine::Time::unscaledTime + seconds - 1e-9;
        while (engine::Time::unscaledTime < end) Step();
    }
    // Steps until `done` holds, at most `seconds`; false if it never did.
    template <class F>
    bool RunUntil(F done, double seconds = 10) {
        const double end = engine::Time::unscaledTime + seconds;
        while (!done()) {
            if (engine::Time::unscaledTime >= end) return false;
            Step();
        }
        return true;
    }

    // The records of events.jsonl of one sink, in order.
    std::vector<nlohmann::ordered_json> Records(const std::string& sink) const {
        std::vector<nlohmann::ordered_json> out;
        std::ifstream in(dir + "/events.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            auto j = nlohmann::ordered_json::parse(line, nullptr, false);
            if (!j.is_discarded() && j.value("sink", "") == sink) out.push_back(j);
        }
        return out;
    }
    std::vector<std::string> AnalyticsNames() const {
        std::vector<std::string> names;
        for (auto& r : Records("analytics")) names.push_back(r["name"]);
        return names;
    }

    static TORVALE::AdsManager* Ads() { return TORVALE::AdsManager::Instance(); }
    static TORVALE::ServicesManager* Manager() { return TORVALE::ServicesManager::Instance(); }
    static TORVALE::CrossAdsManager* Cross() { return TORVALE::CrossAdsManager::Instance(); }

    std::string dir;
    std::vector<std::string> opened;  // addresses given to the URL opener
    double clockOffsetSeconds = 0;    // moves the wall clock (days of play)
    bool running = false;
};

}  // namespace svc_test
