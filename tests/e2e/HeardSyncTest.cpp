// On headphones that lag (a reported output latency), the loop indicator and the dancers move with
// what is heard: the same session with and without 0.2 s of latency, compared on one frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "../support/GameRun.h"

namespace fs = std::filesystem;
using namespace game_run;

namespace {

struct Seen {
    double loopFill = -1;     // the loop indicator's fill, 0..1 of a 4 s loop
    double dancerTime = -1;   // the first slot's dancer, seconds into its track
};

Seen RunWith(const fs::path& dir, const std::string& extra, const std::string& dataDir = "data") {
    const std::string level = "Main/Canvas/LevelRoot/Level_1";
    WriteFile(dir / "sync.txt", "at 1 drag-object " + level + "/Tray/Beat01 " + level + "/Stage/Slot01 0.4\n"
                                "at 7 dump state.json\nat 7.1 quit\n");
    const RunResult r = RunGame(dir, "--headless --data-dir " + dataDir + " --level 1 --script sync.txt " + extra);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    Seen seen;
    const nlohmann::json dump = nlohmann::json::parse(ReadFile(dir / "state.json"));
    for (const auto& o : dump["objects"])
        for (const auto& c : o["components"]) {
            if (o["path"] == "Main/Canvas/GamePlay/Top/Loop/Fill" && c["type"] == "Image") seen.loopFill = c["fields"]["fillAmount"];
            if (o["path"] == level + "/Stage/Slot01/Dancer" && c["type"] == "SkeletonGraphic") seen.dancerTime = c["fields"]["trackTime"];
        }
    return seen;
}

TEST(HeardSync, TheLoopIndicatorAndTheDancersLagByTheReportedOutputLatency) {
    const fs::path dir = FreshTestDir("heard_sync");
    fs::create_directories(dir / "wired");
    fs::create_directories(dir / "wireless");
    const Seen wired = RunWith(dir / "wired", "");
    const Seen wireless = RunWith(dir / "wireless", "--output-latency 0.2");
    ASSERT_GE(wired.loopFill, 0);
    ASSERT_GE(wired.dancerTime, 0);
    EXPECT_NEAR((wired.loopFill - wireless.loopFill) * 4.0, 0.2, 1e-3) << "the indicator shows the heard loop";
    // Dances loop in 2 or 4 s, so their poses repeat every 2 s.
    EXPECT_NEAR(std::fmod(wired.dancerTime - wireless.dancerTime + 4.0, 2.0), 0.2, 1e-3) << "the dancer is 0.2 s behind the mix";
}

// The calibration in the settings: a player tapping 0.1 s later along to the click gets an offset
// 0.1 s larger, kept for the next session, where the loop indicator waits for it.
TEST(HeardSync, TappingAlongToTheClickStoresAnOffsetTheNextSessionWaitsFor) {
    const fs::path dir = FreshTestDir("heard_sync");
    auto calibrate = [&](const std::string& name, double late) {
        fs::create_directories(dir / name);
        std::string script = "at 8.5 tap-object Main/RoomPopup/UI/TopBar/Close\n"
                             "at 10 tap-object Main/Canvas/ListLevel/Container/Top/Settings\n"
                             "at 11 tap-object Main/Canvas/ListLevel/Container/Top/SettingGroup/Sync\n";
        char line[160];
        for (int k = 2; k <= 10; ++k) {
            std::snprintf(line, sizeof line, "at %.4f tap-object Main/Canvas/Sync/Panel/Card/Tap\n", 11 + 0.5 * k + late);
            script += line;
        }
        WriteFile(dir / name / "calibrate.txt", script + "at 16.6 dump state.json\nat 16.7 quit\n");
        const RunResult r = RunGame(dir / name, "--headless --data-dir data --script calibrate.txt");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const nlohmann::json dump = nlohmann::json::parse(ReadFile(dir / name / "state.json"));
        for (const auto& o : dump["objects"])
            for (const auto& c : o["components"])
                if (c["type"] == "SyncCalibration") return c["fields"]["offsetMs"].get<int>();
        return -1000;
    };
    const int early = calibrate("early", 0.05), late = calibrate("late", 0.15);
    EXPECT_NEAR(late - early, 100, 17) << "one frame either way";  // taps land on whole frames
    EXPECT_GT(late, 0);

    fs::create_directories(dir / "fresh");
    const Seen fresh = RunWith(dir / "fresh", "");
    const Seen calibrated = RunWith(dir / "late", "", "data");  // the calibrated data folder
    EXPECT_NEAR((fresh.loopFill - calibrated.loopFill) * 4.0, late / 1000.0, 1e-3);
}

}  // namespace
