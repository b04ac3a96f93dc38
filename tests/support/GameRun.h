// Running the built game (LOOPROOM_BINARY) in a folder of its own, headless, and reading back what
// it wrote: its files, its state dumps and its recordings.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game_run {

namespace fs = std::filesystem;
using Json = nlohmann::json;

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const fs::path& p, const std::string& text) {
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// An emptied folder for the running test under the test folder: `area`/<test name>.
inline fs::path FreshTestDir(const std::string& area) {
    const fs::path dir = fs::path(LOOPROOM_TEST_TMP) / area / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The shell line that runs the game in `cwd` with `args`, its output in stdout.txt and stderr.txt
// there. The game replaces the shell (exec), so a signal to the child reaches the game itself.
inline std::string GameCommand(const fs::path& cwd, const std::string& args) {
    return "cd '" + cwd.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec '" + std::string(LOOPROOM_BINARY) +
           "' " + args + " >stdout.txt 2>stderr.txt";
}

// The game's exit code, or -1 when it did not exit by itself.
inline int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

inline RunResult RunGame(const fs::path& cwd, const std::string& args) {
    fs::create_directories(cwd);
    RunResult r;
    r.exitCode = RunCommand(GameCommand(cwd, args));
    r.out = ReadFile(cwd / "stdout.txt");
    r.err = ReadFile(cwd / "stderr.txt");
    return r;
}

// The arguments of a scripted headless run: script.txt and log.txt in the run's folder, the data
// folder given (several runs share one to see what a restart keeps).
inline std::string ScriptArgs(const fs::path& dataDir, const std::string& extra = "") {
    return "--headless --seed 7 --data-dir '" + dataDir.string() + "' --script script.txt --log log.txt " + extra;
}

// Writes `script` into `run` and plays it; returns the exit code.
inline int RunScript(const fs::path& run, const fs::path& dataDir, const std::string& script, const std::string& extra = "") {
    fs::create_directories(run);
    WriteFile(run / "script.txt", script);
    return RunCommand(GameCommand(run, ScriptArgs(dataDir, extra)));
}

// One dump of the running game, looked up by object path.
class Dump {
public:
    explicit Dump(const fs::path& file) {
        const std::string text = ReadFile(file);
        if (text.empty()) return;
        json_ = Json::parse(text, nullptr, false);
        if (json_.is_discarded() || !json_.contains("objects")) return;
        for (auto& o : json_["objects"]) index_[o["path"].get<std::string>()] = &o;
    }
    bool Loaded() const { return !index_.empty(); }
    const Json& Whole() const { return json_; }
    const std::map<std::string, const Json*>& Objects() const { return index_; }
    const Json* Object(const std::string& path) const {
        auto it = index_.find(path);
        return it == index_.end() ? nullptr : it->second;
    }
    bool Active(const std::string& path) const {
        const Json* o = Object(path);
        return o && (*o)["activeInHierarchy"].get<bool>();
    }
    bool ActiveSelf(const std::string& path) const {
        const Json* o = Object(path);
        return o && (*o)["active"].get<bool>();
    }
    // The fields of the first component of that type on the object; null when absent.
    Json Fields(const std::string& path, const std::string& type) const {
        const Json* o = Object(path);
        if (!o) return nullptr;
        for (auto& c : (*o)["components"])
            if (c["type"] == type) return c["fields"];
        return nullptr;
    }
    // A field of the first component of that type that has it; null when absent.
    Json Field(const std::string& path, const std::string& type, const std::string& field) const {
        const Json* o = Object(path);
        if (!o) return nullptr;
        for (auto& c : (*o)["components"])
            if (c["type"] == type && c["fields"].contains(field)) return c["fields"][field];
        return nullptr;
    }
    std::string Text(const std::string& path) const {
        Json t = Field(path, "Text", "text");
        return t.is_string() ? t.get<std::string>() : "";
    }
    // [x, y, width, height] in screen pixels from the top-left; null when not drawn.
    Json Rect(const std::string& path) const {
        const Json* o = Object(path);
        return o && o->contains("screenRect") ? (*o)["screenRect"] : Json();
    }
    // The first object whose path starts with `prefix` and carries a component of `type`.
    std::string FindWith(const std::string& prefix, const std::string& type) const {
        for (auto& [path, o] : index_) {
            if (path.rfind(prefix, 0) != 0) continue;
            for (auto& c : (*o)["components"])
                if (c["type"] == type) return path;
        }
        return "";
    }

private:
    Json json_;
    std::map<std::string, const Json*> index_;
};

// A 16-bit WAV as the game records it.
struct Wav {
    std::vector<int16_t> samples;  // interleaved
    int rate = 44100, channels = 2;

    static std::optional<Wav> Load(const fs::path& p) {
        const std::string d = ReadFile(p);
        if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0) return std::nullopt;
        Wav w;
        size_t pos = 12;
        while (pos + 8 <= d.size()) {
            uint32_t size;
            std::memcpy(&size, d.data() + pos + 4, 4);
            if (d.compare(pos, 4, "fmt ") == 0 && pos + 16 <= d.size()) {
                uint16_t channels;
                uint32_t rate;
                std::memcpy(&channels, d.data() + pos + 10, 2);
                std::memcpy(&rate, d.data() + pos + 12, 4);
                w.channels = channels;
                w.rate = static_cast<int>(rate);
            } else if (d.compare(pos, 4, "data") == 0) {
                size = std::min<uint32_t>(size, static_cast<uint32_t>(d.size() - pos - 8));
                w.samples.resize(size / 2);
                std::memcpy(w.samples.data(), d.data() + pos + 8, w.samples.size() * 2);
                return w;
            }
            pos += 8 + size + (size & 1);
        }
        return std::nullopt;
    }
    // RMS (full scale 1) between two times in seconds.
    double Rms(double from, double to) const {
        const size_t a = static_cast<size_t>(from * rate) * channels;
        const size_t b = std::min(static_cast<size_t>(to * rate) * channels, samples.size());
        if (a >= b) return 0;
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / double(b - a)) / 32768.0;
    }
    // RMS of loop `b` minus loop `a`, loops of `frames` counted from frame `start` (stereo): every
    // track of a level loops on the same 4 s, so two loops of one mix cancel and what is left is
    // what changed. -1 when the recording is too short.
    double DiffRms(int64_t start, int64_t frames, int a, int b) const {
        double sum = 0;
        for (int64_t i = 0; i < frames * 2; ++i) {
            const size_t ia = static_cast<size_t>((start + a * frames) * 2 + i);
            const size_t ib = static_cast<size_t>((start + b * frames) * 2 + i);
            if (ib >= samples.size()) return -1;
            const double d = (double(samples[ib]) - double(samples[ia])) / 32768.0;
            sum += d * d;
        }
        return std::sqrt(sum / double(frames * 2));
    }
};

}  // namespace game_run
