// Monkey runs: the looproom binary plays minutes of game time of random, valid input (taps and
// drags anywhere, keys, the network going away and back, ads watched or skipped) for several
// seeds. A run must end by itself with exit code 0 and no error line, within a wall-clock bound
// (no stall) and a bound on its resident memory. In the sanitizer build every sanitizer report
// ends the run with an error, so these runs are also the sanitizers' tour of the game.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/RandomPlay.h"
#include "mixes/Mix.h"
#include "mixes/MixLink.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr double kGameSeconds = 300;       // of game time per seed
constexpr double kWallSecondsLimit = 900;  // far above a sanitizer run's pace: only a stall gets here
constexpr long kMaxResidentMegabytes = 2500;

struct Outcome {
    int exitCode = -1;
    double wallSeconds = 0;
    long maxResidentMegabytes = 0;
};

Outcome RunBinary(const std::vector<std::string>& args, const fs::path& cwd) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(LOOPROOM_BINARY));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Outcome o;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, LOOPROOM_BINARY, &actions, nullptr, argv.data(), environ) != 0) return o;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    // Polled, so that a stalled run is ended rather than waited for.
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > kWallSecondsLimit) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        usleep(50'000);
    }
    o.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.maxResidentMegabytes = usage.ru_maxrss / 1024;
    return o;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class MonkeyRun : public ::testing::TestWithParam<unsigned> {};

TEST_P(MonkeyRun, RandomInputForMinutesEndsCleanly) {
    const unsigned seed = GetParam();
    const fs::path dir = fs::path(LOOPROOM_TEST_TMP) / "monkey" / std::to_string(seed);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "monkey.txt") << test_support::RandomPlayScript(seed, kGameSeconds);
    std::ofstream(dir / "services.json") << test_support::kRandomPlayServices;
    const Outcome o = RunBinary({"--headless", "--seed", std::to_string(seed), "--data-dir", "data",
                                 "--script", "monkey.txt", "--services", "services.json", "--seconds",
                                 std::to_string(kGameSeconds), "--log", "run.log"},
                                dir);
    const std::string log = ReadFile(dir / "run.log");
    EXPECT_EQ(o.exitCode, 0) << ReadFile(dir / "stderr.txt").substr(0, 4000);
    EXPECT_LT(o.wallSeconds, kWallSecondsLimit) << "stalled";
    EXPECT_LT(o.maxResidentMegabytes, kMaxResidentMegabytes);
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("ERROR ", 0), 0u) << line;
    RecordProperty("wall_seconds", std::to_string(o.wallSeconds));
    RecordProperty("max_resident_mb", std::to_string(o.maxResidentMegabytes));
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyRun, ::testing::Values(1u, 2u, 3u, 4u, 5u));

// The same for My mixes and recording: each run begins with fixed steps that reach them (a
// recording on a level; a saved mix renamed with text of other scripts, exported and its link
// copied; a link opened at the start, whole or damaged), then random input with typing.
struct MixesMonkey {
    unsigned seed;
    const char* start;  // what the fixed steps do
};

class MonkeyMixesRun : public ::testing::TestWithParam<MixesMonkey> {};

TEST_P(MonkeyMixesRun, RandomInputAfterMixStepsEndsCleanly) {
    const MixesMonkey m = GetParam();
    const fs::path dir = fs::path(LOOPROOM_TEST_TMP) / "monkey" / (std::string(m.start) + std::to_string(m.seed));
    fs::remove_all(dir);
    fs::create_directories(dir / "data" / "mixes");
    const std::string evening =
        R"({"format": "looproom-mix", "version": 1, "name": "Evening", "level": 1, "created": "2026-01-01T12:00:00Z",)"
        R"( "countIn": [], "loops": [{"slots": "1 2 - - - -"}, {"slots": "1 2 3 - - -"}]})";
    std::ofstream(dir / "data" / "mixes" / "Evening.mix.json") << evening;
    const std::string level = "Main/Canvas/LevelRoot/Level_1", panel = "Main/Canvas/Mixes/MyMixes";
    std::vector<std::string> args = {"--headless", "--seed", std::to_string(m.seed), "--data-dir", "data",
                                     "--script", "monkey.txt", "--services", "services.json", "--seconds",
                                     std::to_string(kGameSeconds), "--log", "run.log"};
    std::string steps;
    double from = 8.5;
    const std::string start = m.start;
    if (start == "record") {
        args.insert(args.end(), {"--level", "1"});
        for (int beat = 1; beat <= 3; ++beat)
            steps += "at " + std::to_string(beat) + " drag-object " + level + "/Tray/Beat0" + std::to_string(beat) + " " + level +
                     "/Stage/Slot0" + std::to_string(beat) + " 0.4\n";
        steps += "at 1.5 tap-object Main/Canvas/GamePlay/Top/Record\nat 14 tap-object Main/Canvas/GamePlay/Top/Record\n";
        from = 20;
    } else if (start == "mymixes") {
        steps = "at 8.5 tap-object Main/RoomPopup/UI/TopBar/Close\nat 10.5 tap-object Main/Canvas/ListLevel/Container/MyMixes\n"
                "at 11 tap-object " + panel + "/Actions/Rename\nat 11.2 type \"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC and more than forty characters\"\n"
                "at 11.4 key return\nat 12 tap-object " + panel + "/Actions/Ogg\nat 12.2 tap-object " + panel + "/Actions/Link\n";
        from = 13;
    } else {
        std::string link = MixLink::Link(*Mix::Parse(evening, nullptr));
        if (start == "badlink") link[link.size() - 5] ^= 0x01;  // its check sum no longer matches
        args.insert(args.end(), {"--open-mix", link});
    }
    std::ofstream(dir / "monkey.txt") << steps << test_support::RandomPlayScript(m.seed, kGameSeconds, true, true, from);
    std::ofstream(dir / "services.json") << test_support::kRandomPlayServices;
    // Exports stay in the run's folder.
    fs::create_directories(dir / "Music");
    setenv("XDG_MUSIC_DIR", (dir / "Music").c_str(), 1);
    setenv("XDG_VIDEOS_DIR", (dir / "Music").c_str(), 1);
    const Outcome o = RunBinary(args, dir);
    unsetenv("XDG_MUSIC_DIR");
    unsetenv("XDG_VIDEOS_DIR");
    const std::string log = ReadFile(dir / "run.log");
    EXPECT_EQ(o.exitCode, 0) << ReadFile(dir / "stderr.txt").substr(0, 4000) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    if (start == "mymixes") EXPECT_NE(log.find("Mixes: exporting to"), std::string::npos) << "the steps reached My mixes";
    EXPECT_LT(o.wallSeconds, kWallSecondsLimit) << "stalled";
    EXPECT_LT(o.maxResidentMegabytes, kMaxResidentMegabytes);
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // The damaged link is refused, saying why; that is the one error expected.
        if (start == "badlink" && line.find("This mix link cannot be played: the link is damaged") != std::string::npos) continue;
        EXPECT_NE(line.rfind("ERROR ", 0), 0u) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyMixesRun,
                         ::testing::Values(MixesMonkey{6, "record"}, MixesMonkey{7, "mymixes"}, MixesMonkey{8, "link"},
                                           MixesMonkey{9, "badlink"}),
                         [](const testing::TestParamInfo<MixesMonkey>& info) {
                             return std::string(info.param.start) + std::to_string(info.param.seed);
                         });

}  // namespace
