/*
 * Decides at loop boundaries when a bonus starts and ends, keeping for each combo the boundary it
 * has been whole since and whether it may play again. OnStageChanged has to be called for changes
 * between boundaries: it is what notices a short break and re-arms a combo. Breaking a combo
 * doesn't cut off its bonus, which runs to bonusEnd_ unless a restart or Stop ends it.
 */
#include "progression/ComboRule.h"

ComboRule::ComboRule(std::vector<std::vector<int>> combos, int64_t loopSamples, int bonusLoops)
    : combos_(std::move(combos)),
      loopSamples_(loopSamples),
      bonusLoops_(bonusLoops),
      heldSince_(combos_.size()),
      armed_(combos_.size(), true) {}

bool ComboRule::Whole(const Stage& stage, int index) const {
    // An index out of range is not whole, while a combo without beats is.
    if (index < 0 || index >= static_cast<int>(combos_.size())) return false;
    for (int beat : combos_[index])
        if (!stage.Audible(beat)) return false;
    return true;
}

void ComboRule::OnStageChanged(const Stage& stage) {
    for (size_t i = 0; i < combos_.size(); ++i) {
        if (Whole(stage, static_cast<int>(i))) continue;
        heldSince_[i].reset();
        armed_[i] = true;
    }
}

ComboRule::Step ComboRule::OnBoundary(const Stage& stage, int64_t sample, bool restart) {
    Step step;
    if (restart) {
        // Every track starts again from here: a bonus in progress ends, holds count from now.
        step.end = playing_ >= 0;
        // Cleared only after step.end has read it. armed_ is left alone, so a combo that has
        // played must still be broken before it plays again.
        playing_ = -1;
        for (size_t i = 0; i < combos_.size(); ++i)
            heldSince_[i] = Whole(stage, static_cast<int>(i)) ? std::optional<int64_t>(sample) : std::nullopt;
        return step;
    }
    // Done before the combos are looked at, so another bonus can start at the boundary where this
    // one ends.
    if (playing_ >= 0 && sample >= bonusEnd_) {
        step.end = true;
        playing_ = -1;
    }
    for (size_t i = 0; i < combos_.size(); ++i) {
        if (!Whole(stage, static_cast<int>(i))) {
            heldSince_[i].reset();
            continue;
        }
        // The first whole boundary only notes the time. With loops of 96000 samples, whole at 0
        // and still at 96000, the bonus starts at 96000; with bonusLoops 2 it ends at 288000. Half
        // a loop is enough for the test, which leaves room for uneven boundaries but refuses two
        // close together.
        if (!heldSince_[i]) {
            heldSince_[i] = sample;
            continue;
        }
        // Whole from the previous boundary to this one: one loop held.
        if (sample - *heldSince_[i] >= loopSamples_ / 2 && armed_[i] && playing_ < 0) {
            // Setting playing_ also stops later combos in this pass, so of several that are ready
            // the lowest index plays.
            armed_[i] = false;
            playing_ = static_cast<int>(i);
            bonusEnd_ = sample + bonusLoops_ * loopSamples_;
            step.start = playing_;
        }
    }
    return step;
}
