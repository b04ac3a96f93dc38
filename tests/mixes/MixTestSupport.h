// Running the looproom binary in a folder of its own and reading what it wrote.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mixes_test {

namespace fs = std::filesystem;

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

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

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

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

// The samples of a 16-bit stereo WAV as the game writes it (44-byte header).
inline std::vector<int16_t> ReadWav(const fs::path& p) {
    const std::string bytes = ReadFile(p);
    if (bytes.size() < 44) return {};
    std::vector<int16_t> s((bytes.size() - 44) / 2);
    std::memcpy(s.data(), bytes.data() + 44, s.size() * 2);
    return s;
}

inline std::vector<int16_t> ReadRaw(const fs::path& p) {
    const std::string bytes = ReadFile(p);
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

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
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void Write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    RunResult Run(const fs::path& cwd, const std::string& args) {
        fs::create_directories(cwd);
        const std::string cmd = "cd '" + cwd.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                std::string(LOOPROOM_BINARY) + "' " + args + " >stdout.txt 2>stderr.txt";
        const int status = std::system(cmd.c_str());
        RunResult r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadFile(cwd / "stdout.txt");
        r.err = ReadFile(cwd / "stderr.txt");
        return r;
    }
    fs::path dir;
};

}  // namespace mixes_test
