// The looproom command line (host options, not game configuration).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/HostLoop.h"

struct HostOptions {
    engine::HostConfig config;
    std::string scriptPath;  // empty: no script
    bool help = false;
    std::string openMix;      // --open-mix LINK
    std::string renderMix;    // --render-mix FILE.mix.json
    std::string renderOut;    // --out FILE.{wav,ogg,mp3,m4a,mp4}
    std::string videoShape;   // --video-shape portrait|square; empty: not given
    int startLevel = 0;       // --level N; 0: not given
    bool sizeGiven = false;

    // nullopt with `error` set on an unknown option, a missing or bad value.
    static std::optional<HostOptions> Parse(const std::vector<std::string>& args, std::string* error);
    static const char* Usage();
};
