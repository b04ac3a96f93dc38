// The looproom command line (host options, not game configuration).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/host/HostLoop.h"

struct HostOptions {
    engine::HostConfig config;
    std::string scriptPath;  // empty: no script
    bool help = false;

    // nullopt with `error` set on an unknown option, a missing or bad value.
    static std::optional<HostOptions> Parse(const std::vector<std::string>& args, std::string* error);
    static const char* Usage();
};
