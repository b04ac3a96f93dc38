// looproom: the game in a window, or headless for tests (see HostOptions::Usage).
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/HostOptions.h"
#include "mixes/MixLibrary.h"
#include "platform/host/LaunchOptions.h"
#include "platform/video/MediaEncoder.h"
#include "platform/host/HostLoop.h"
#include "platform/host/ProcessHeap.h"
#include "platform/host/Script.h"

int main(int argc, char** argv) {
    engine::ConfigureProcessHeap();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<HostOptions> options = HostOptions::Parse(args, &error);
    if (!options) {
        std::fprintf(stderr, "looproom: %s\n(looproom --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(HostOptions::Usage(), stdout);
        return 0;
    }
    // A malformed script stops the run before anything starts.
    std::optional<engine::Script> script;
    if (!options->scriptPath.empty()) {
        script = engine::Script::Load(options->scriptPath, &error);
        if (!script) {
            std::fprintf(stderr, "looproom: %s\n", error.c_str());
            return 2;
        }
    }

    // A render runs headless on a data folder of its own: nothing of the player's (a sound switched
    // off, say) changes what it writes.
    std::string renderDataDir;
    if (!options->renderMix.empty()) {
        engine::MediaKind kind;
        if (!engine::MediaEncoder::KindFor(options->renderOut, kind)) {
            std::fprintf(stderr, "looproom: --out %s: the file name must end in .wav, .ogg or .mp4\n", options->renderOut.c_str());
            return 2;
        }
        std::optional<Mix> mix = MixLibrary::Load(options->renderMix, &error);
        if (!mix) {
            std::fprintf(stderr, "looproom: %s: %s\n", options->renderMix.c_str(), error.c_str());
            return 2;
        }
        engine::HostConfig& c = options->config;
        c.headless = true;
        // The software renderer draws every video frame: at 540x960 a video renders faster than it
        // plays; a larger --size takes longer.
        if (!options->sizeGiven && kind == engine::MediaKind::Mp4) c.width = 540, c.height = 960;
        c.seconds = mix->Seconds() + 4 + 30;  // the count-in loop, the title card, loading
        if (c.dataDir.empty()) {
            char pattern[] = "/tmp/looproom-render-XXXXXX";
            if (!mkdtemp(pattern)) {
                std::fprintf(stderr, "looproom: no temporary folder for the render\n");
                return 2;
            }
            renderDataDir = c.dataDir = pattern;
        }
        engine::LaunchOptions::openMix = options->renderMix;
        engine::LaunchOptions::renderMixOut = options->renderOut;
    } else if (!options->openMix.empty()) {
        engine::LaunchOptions::openMix = options->openMix;
    }

    engine::HostLoop host(options->config);
    if (!host.Begin(&error)) {
        std::fprintf(stderr, "looproom: %s\n", error.c_str());
        return 2;
    }
    if (script) host.SetScript(std::move(*script));
    int code = host.Run();
    host.End();
    if (!renderDataDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(renderDataDir, ec);
    }
    if (!options->renderMix.empty() && code == 0 && !std::filesystem::exists(options->renderOut)) {
        std::fprintf(stderr, "looproom: the render did not finish\n");
        return 1;
    }
    return code;
}
