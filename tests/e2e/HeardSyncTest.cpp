// On headphones that lag (a reported output latency), the loop indicator and the dancers move with
// what is heard: the same session with and without 0.2 s of latency, compared on one frame.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "../support/GameRun.h"

namespace fs = std::filesystem;
using namespace game_run;

namespace {

struct Seen {
    double loopFill = -1;     // the loop indicator's fill, 0..1 of a 4 s loop
    double dancerTime = -1;   // the first slot's dancer, seconds into its track
};

Seen RunWith(const fs::path& dir, const std::string& extra) {
    const std::string level = "Main/Canvas/LevelRoot/Level_1";
    WriteFile(dir / "sync.txt", "at 1 drag-object " + level + "/Tray/Beat01 " + level + "/Stage/Slot01 0.4\n"
                                "at 7 dump state.json\nat 7.1 quit\n");
    const RunResult r = RunGame(dir, "--headless --data-dir data --level 1 --script sync.txt " + extra);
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

}  // namespace
