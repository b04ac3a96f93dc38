// The allocator settings of a game process: called first thing in main() (and by benchmarks that
// run the game in a child process, so they measure what the game does).
#pragma once
#include <malloc.h>

namespace engine {

inline void ConfigureProcessHeap() {
    // Clips decode on worker threads; per-thread heaps would keep their freed pages for good.
    mallopt(M_ARENA_MAX, 2);
    // Textures and rasters are megabytes each: a fixed threshold keeps them in mappings of their
    // own, handed back to the system when freed. The default threshold climbs to 32 MB after the
    // first such free, and from then on the heap keeps whatever they leave.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
}

}  // namespace engine
