// Shared pieces of the game benchmarks: the real game in-process on a fresh data folder, and the
// process's memory figures.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/LaunchRequest.h"
#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "platform/device/Log.h"
#include "host/HostLoop.h"

namespace bench {

// Resident set now, in bytes (second field of /proc/self/statm, in pages).
inline size_t ResidentBytes() {
    std::ifstream in("/proc/self/statm");
    size_t size = 0, resident = 0;
    in >> size >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// A "Vm...:" line of /proc/self/status in bytes (VmHWM: the peak resident set).
inline size_t StatusBytes(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') return std::strtoull(line.c_str() + n + 1, nullptr, 10) * 1024;
    return 0;
}

inline double MiB(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The looproom binary: the benchmark binaries sit in <build>/bench, the game in <build>.
inline std::filesystem::path GameBinary() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "looproom";
}

// The whole game in this process, headless, launched straight into a level (no loading bar), or
// with start level 0 as a player starts it.
class InProcessGame {
public:
    // `dir` is the data folder (emptied first); empty: one under the system's temp folder.
    // `width` > 0: a screen of that width at 9:16 instead of the headless 1080x1920.
    explicit InProcessGame(const std::string& name, int startLevel = 1, bool drawEveryFrame = false,
                           std::filesystem::path dir = {}, int width = 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        engine::Log::SetLevel(engine::Log::Level::Warning);
        dir_ = dir.empty() ? std::filesystem::temp_directory_path() / ("looproom_bench_" + name) : dir;
        std::filesystem::remove_all(dir_);
        engine::HostConfig cfg;
        cfg.headless = true;
        cfg.dataDir = dir_.string();
        cfg.launch = LaunchRequest{.startLevel = startLevel};
        cfg.drawEveryFrame = drawEveryFrame;
        if (width > 0) {
            cfg.width = width;
            cfg.height = width * 16 / 9;
        }
        host_ = std::make_unique<engine::HostLoop>(cfg);
        if (!host_->Begin(&error_)) return;
        if (startLevel <= 0) return;  // the loading bar, then the room screen: the caller steps
        // The launch flow loads the level on its first frames.
        for (int i = 0; i < 10 && !Controller()->CurrentLevel; ++i) host_->Step();
        if (!Controller()->CurrentLevel) error_ = "the start level did not load";
    }
    ~InProcessGame() {
        host_->End();
        std::filesystem::remove_all(dir_);
    }

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    engine::HostLoop& Host() { return *host_; }
    GameController* Controller() { return GameController::Instance(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) host_->Step();
    }

private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::HostLoop> host_;
    std::string error_;
};

}  // namespace bench
