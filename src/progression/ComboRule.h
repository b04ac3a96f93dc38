// When a combo's bonus plays, worked out on stage values alone: a combo is whole while every beat
// of it is on stage and audible; whole from one loop boundary to the next, its bonus starts at that
// second boundary and plays for `bonusLoops` loops. One bonus at a time; a combo plays again only
// after it was broken. A combo broken on any frame between boundaries starts over.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "gameplay/Stage.h"

class ComboRule {
public:
    // What a boundary does: the bonus in progress ends first, then one may start.
    struct Step {
        bool end = false;
        int start = -1;
    };

    ComboRule(std::vector<std::vector<int>> combos, int64_t loopSamples, int bonusLoops);

    bool Whole(const Stage& stage, int index) const;
    // The stage changed between boundaries.
    void OnStageChanged(const Stage& stage);
    // A loop boundary at mixer sample `sample`; every track starts again there when `restart`.
    Step OnBoundary(const Stage& stage, int64_t sample, bool restart);
    // Ends a bonus in progress at once (the level goes away).
    void Stop() { playing_ = -1; }

    int Playing() const { return playing_; }
    int64_t BonusEnd() const { return bonusEnd_; }

private:
    std::vector<std::vector<int>> combos_;
    int64_t loopSamples_;
    int bonusLoops_;
    std::vector<std::optional<int64_t>> heldSince_;  // boundary from which each combo is whole
    std::vector<bool> armed_;                          // broken since its bonus last played
    int playing_ = -1;
    int64_t bonusEnd_ = 0;
};
