// Timestamps along the way from a tap to the first changed sample, to see where the time goes
// (bench/audio_latency.py reads them). Off unless a file is opened; main thread only.
// Each line is "<ns> <what> <a> <b>", ns on the steady clock (CLOCK_MONOTONIC on Linux, the clock
// Python's time.monotonic reads, so a measuring script can line its own times up with these).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace engine {

class LatencyTrace {
public:
    // False (and nothing traced) when the file cannot be created.
    static bool Open(const std::string& path);
    static void Close();
    static bool On() { return file_ != nullptr; }
    static int64_t NowNs();
    static void Mark(std::string_view what, int64_t a = 0, int64_t b = 0) { MarkAt(NowNs(), what, a, b); }
    static void MarkAt(int64_t ns, std::string_view what, int64_t a = 0, int64_t b = 0);

private:
    static inline std::FILE* file_ = nullptr;
};

}  // namespace engine
