// Levels 1..4 loaded and destroyed in turn, the resident set read after every round. Shared by the
// benchmark and the memory test so both measure the same thing.
#pragma once
#include <vector>

#include "GameBench.h"

namespace bench {

struct LevelCycleOptions {
    int cycles = 20;
    int framesPlayed = 8;     // drawn frames with the level up: starts, first draws, music decode
    int framesAfterDestroy = 3;  // deferred destruction, then the unload a frame later
};

// Resident bytes after each round of the four levels. Needs a game launched with drawing on every
// frame, so each level's art goes through the texture cache too.
inline std::vector<size_t> RunLevelCycles(InProcessGame& game, const LevelCycleOptions& o = {}) {
    std::vector<size_t> rss;
    GameController* gc = game.Controller();
    gc->DestroyLevel();
    game.Frames(o.framesAfterDestroy);
    for (int c = 0; c < o.cycles; ++c) {
        for (int n = 1; n <= 4; ++n) {
            gc->LoadLevel(n);
            game.Frames(o.framesPlayed);
            gc->DestroyLevel();
            game.Frames(o.framesAfterDestroy);
        }
        rss.push_back(ResidentBytes());
    }
    return rss;
}

}  // namespace bench
