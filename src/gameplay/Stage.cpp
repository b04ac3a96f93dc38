/*
 * Answers questions about a stage by scanning its slots, where beat 0 marks a free one.
 */
#include "gameplay/Stage.h"

int Stage::Placed() const {
    int n = 0;
    for (const SlotState& s : slots) n += s.beat ? 1 : 0;
    return n;
}

int Stage::FirstFree() const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (!slots[i].beat) return static_cast<int>(i);
    return -1;
}

bool Stage::Audible(int beat) const {
    for (const SlotState& s : slots)
        if (s.beat == beat && s.audible) return true;
    return false;
}

// An index past the end excludes nothing, so the whole stage is then searched.
bool Stage::AudibleBesides(size_t slot) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (i != slot && slots[i].audible) return true;
    return false;
}
