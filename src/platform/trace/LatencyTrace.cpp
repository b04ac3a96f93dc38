#include "platform/trace/LatencyTrace.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>

namespace engine {

bool LatencyTrace::Open(const std::string& path) {
    Close();
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void LatencyTrace::Close() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
}

int64_t LatencyTrace::NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void LatencyTrace::MarkAt(int64_t ns, std::string_view what, int64_t a, int64_t b) {
    if (!file_) return;
    std::fprintf(file_, "%" PRId64 " %.*s %" PRId64 " %" PRId64 "\n", ns, static_cast<int>(what.size()), what.data(), a, b);
    // Written as it goes: the measuring script reads it while the game runs, and may kill it.
    std::fflush(file_);
}

}  // namespace engine
