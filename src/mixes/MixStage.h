// Reads the live level's stage as a StageState and brings the stage to a StageState through the
// level's own operations, so a replay sounds as the session did: a placed beat is heard from the
// next loop boundary, mutes, solo changes and removals act at once.
#pragma once
#include <string>

#include "mixes/Mix.h"

class Level;
class BeatItemView;

class MixStage {
public:
    static StageState Read(const Level& level);
    // Whether every slot count and beat of `mix` exists in `level`; `error` says which does not.
    static bool Fits(const Mix& mix, const Level& level, std::string* error);
    // Never stops the loop, also when the stage ends up empty.
    static void Apply(Level& level, const StageState& target);
    static BeatItemView* FindBeat(const Level& level, int beat);
};
