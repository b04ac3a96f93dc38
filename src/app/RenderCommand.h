// looproom --render-mix FILE --out OUT: the checks before the run and the clean-up after it, shared
// by the desktop binary and the browser's worker run of the game (an export from My mixes there).
#pragma once
#include <optional>
#include <string>

#include "app/HostOptions.h"

class RenderCommand {
public:
    // Sets `options` up to render headless on a data folder of its own (nothing of the player's, a
    // sound switched off say, changes what it writes), or to open --open-mix; either way the run's
    // LaunchRequest goes into its host config. nullopt: go on and run the host; a number: exit with
    // it now (the message is printed).
    static std::optional<int> Prepare(HostOptions& options);
    // After the host has run: removes the render's data folder and turns a render that wrote no
    // file into a failure. Returns the process's exit code.
    static int Finish(const HostOptions& options, int code);

private:
    static inline std::string dataDir_;
};
