// Running the looproom binary in a folder of its own and reading what it wrote.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../support/GameRun.h"

namespace mixes_test {

namespace fs = std::filesystem;
using game_run::ReadFile;
using game_run::RunResult;

// Level 1: beat 1 alone, then beats 1 and 2, a mute inside loop 3, a solo in loop 4.
inline constexpr const char* kFourLoops = R"({
  "format": "looproom-mix", "version": 1, "name": "First groove", "level": 1, "created": "2026-01-01T12:00:00Z",
  "countIn": [],
  "loops": [
    {"slots": "1 - - - - -"},
    {"slots": "1 2 - - - -"},
    {"slots": "1 2 3 - - -", "changes": [{"at": 88200, "slots": "1 2m 3 - - -"}]},
    {"slots": "1m 2m 3m 4 - -", "solo": 4}
  ]
}
)";

// Runs commands and turns what they print or write into values a test can compare. Shell collects
// standard output and drops the exit status, so an empty string may also mean the command could
// not be started. The readers deliver 16-bit samples, which Rms reduces to a level. BinaryTest
// gives each test an emptied folder to run the game in.
inline std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Blank lines are dropped, so an index counts only the lines that hold text.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

// The samples of a 16-bit WAV as the game writes it.
inline std::vector<int16_t> ReadWav(const fs::path& p) {
    auto wav = game_run::Wav::Load(p);
    return wav ? wav->samples : std::vector<int16_t>{};
}

// Takes the bytes as samples in the machine's own byte order, without a header. An odd last byte
// is ignored: 5 bytes give 2 samples.
inline std::vector<int16_t> ReadRaw(const fs::path& p) {
    const std::string bytes = ReadFile(p);
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

// The sum is divided by count even when the range runs past the end, so absent samples weigh as
// silence: {3, 4} gives about 3.54 for count 2 and 2.5 for count 4. A count of 0 gives 0.
inline double Rms(const std::vector<int16_t>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count && i < s.size(); ++i) sum += double(s[i]) * s[i];
    return count ? std::sqrt(sum / double(count)) : 0;
}

class BinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(LOOPROOM_TEST_TMP) / "mixes_bin" / (std::string(info->test_suite_name()) + "." + info->name());
        // Emptied before the test, not after it, so results stay on disk until the next run.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void Write(const fs::path& p, const std::string& text) { game_run::WriteFile(p, text); }
    RunResult Run(const fs::path& cwd, const std::string& args) { return game_run::RunGame(cwd, args); }
    fs::path dir;
};

}  // namespace mixes_test
