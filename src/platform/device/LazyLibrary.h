// System libraries opened at their first use instead of at start-up. FFmpeg and librsvg bring some
// eighty libraries between them whose touched pages stay resident for the whole run, though most
// sessions never play a video or draw an SVG that was not baked.
//
// A user keeps its functions in a table of pointers (declared from the library's own headers with
// decltype), filled once from a function-local static so the first use on any thread loads it.
#pragma once
#include <string>
#include <vector>

namespace engine {

struct LazyLibrary {
    std::vector<void*> handles;
    std::string error;  // why it could not be loaded; empty when loaded

    bool Loaded() const { return error.empty(); }
    // The address of `name` in any of the libraries; null when absent. A loaded library that lacks
    // one becomes unloaded, with the name as the reason, so a table is never half filled.
    void* Symbol(const char* name);
};

// Opens `sonames` in order for the rest of the run; a failure names the library and the reason.
LazyLibrary OpenLazyLibrary(const std::vector<std::string>& sonames);

}  // namespace engine
