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

}  // namespace
