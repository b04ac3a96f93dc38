/*
 * Opens the FFmpeg shared libraries and fills the table of function pointers by symbol name,
 * keeping either the table or the reason for failure in one static result that both public
 * functions read.
 */
#include "platform/video/FFmpegLibrary.h"

#include <cassert>

#include "platform/device/LazyLibrary.h"

namespace engine {
namespace {

// AV_STRINGIFY expands the version macro before quoting it: avutil with a major of 9 would give
// "libavutil.so.9".
#define LOOPROOM_SONAME(lib, major) "lib" #lib ".so." AV_STRINGIFY(major)

struct Loaded {
    FFmpegLibrary functions;
    std::string error;
};

Loaded Load() {
    // The versions the game was built against; libavformat brings libavcodec and libavutil.
    LazyLibrary lib = OpenLazyLibrary({LOOPROOM_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),
                                       LOOPROOM_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
                                       LOOPROOM_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),
                                       LOOPROOM_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR)});
    Loaded out;
#define LOOPROOM_FFMPEG_RESOLVE(name) \
    out.functions.name = reinterpret_cast<decltype(&::name)>(lib.Symbol(#name));
    LOOPROOM_FFMPEG_FUNCTIONS(LOOPROOM_FFMPEG_RESOLVE)
#undef LOOPROOM_FFMPEG_RESOLVE
    if (!lib.Loaded()) out.error = "FFmpeg is not available (" + lib.error + ")";
    return out;
}

const Loaded& Instance() {
    // Initialised once, with concurrent first callers waiting for it. A failure is kept too, so
    // later calls report the same error without trying again.
    static const Loaded loaded = Load();
    return loaded;
}

}  // namespace

const FFmpegLibrary* LoadFFmpeg(std::string* error) {
    const Loaded& l = Instance();
    if (!l.error.empty()) {
        if (error) *error = l.error;
        return nullptr;
    }
    return &l.functions;
}

const FFmpegLibrary& Ff() {
    assert(Instance().error.empty());
    return Instance().functions;
}

}  // namespace engine
