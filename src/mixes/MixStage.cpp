/*
 * Converts between the running level's stage and the plain StageState values a mix holds. Slots
 * are matched by index and beats by ID, with 0 meaning an empty slot or no solo. Fits tells the
 * caller what the level lacks, while Apply passes over what it cannot find without reporting it.
 * No state is kept here between calls: the level holds it.
 */
#include "mixes/MixStage.h"

#include <set>

#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/Level.h"

StageState MixStage::Read(const Level& level) {
    const Stage stage = level.ReadStage();
    StageState s;
    for (const SlotState& slot : stage.slots) s.slots.push_back({slot.beat, slot.muted});
    s.solo = stage.solo;
    return s;
}

BeatItemView* MixStage::FindBeat(const Level& level, int beat) {
    for (const auto& b : level.BeatItemViews())
        if (b && b->BeatData.ID == beat) return b.Get();
    return nullptr;
}

bool MixStage::Fits(const Mix& mix, const Level& level, std::string* error) {
    const size_t slots = level.BeatItemGameplays().size();
    if (mix.loops.empty() || mix.loops[0].stage.slots.size() != slots) {
        if (error)
            *error = "the mix has " + std::to_string(mix.loops.empty() ? 0 : mix.loops[0].stage.slots.size()) +
                     " stage slots, level " + std::to_string(mix.level) + " has " + std::to_string(slots);
        return false;
    }
    // Beats are gathered from the loops' opening stages and from the changes inside them, so one
    // that appears only mid-loop is checked too. The set is ordered, so the error names the lowest
    // missing ID.
    std::set<int> beats;
    for (const MixLoop& l : mix.loops) {
        auto add = [&](const StageState& s) {
            for (const StageSlot& slot : s.slots)
                if (slot.beat) beats.insert(slot.beat);
            if (s.solo) beats.insert(s.solo);
        };
        add(l.stage);
        for (const MixChange& c : l.changes) add(c.stage);
    }
    for (int beat : beats)
        if (!FindBeat(level, beat)) {
            if (error) *error = "level " + std::to_string(mix.level) + " has no beat " + std::to_string(beat);
            return false;
        }
    return true;
}

// Compares slot by slot and changes only what differs. To move beat 5 from slot 0 to slot 1, the
// first pass disables it and empties slot 0; the second finds slot 1 empty and the beat free, and
// places it there.
void MixStage::Apply(Level& level, const StageState& target) {
    const auto& slots = level.BeatItemGameplays();
    // Removals first, so a beat can move to another slot; as the slot's own removal does, minus
    // stopping the loop when the stage empties.
    for (size_t i = 0; i < slots.size() && i < target.slots.size(); ++i) {
        BeatItemGameplay* g = slots[i].Get();
        BeatItemView* b = g ? g->BeatItemView.Get() : nullptr;
        if (!b || b->BeatData.ID == target.slots[i].beat) continue;
        b->Disable();
        g->BeatItemView = nullptr;
        g->UpdateUI();
    }
    // New beats arrive unmuted (a solo would mute them) and are heard from the next boundary.
    level.CurrentAloneItem = nullptr;
    std::set<BeatItemView*> placed;
    for (size_t i = 0; i < slots.size() && i < target.slots.size(); ++i) {
        BeatItemGameplay* g = slots[i].Get();
        if (!g || target.slots[i].beat == 0 || g->BeatItemView) continue;
        BeatItemView* b = FindBeat(level, target.slots[i].beat);
        // A beat that is still enabled stands in another slot, so it is not placed twice.
        if (!b || b->IsEnable()) continue;
        b->Enable();
        g->Enable(b);
        placed.insert(b);
    }
    level.CurrentAloneItem = target.solo ? FindBeat(level, target.solo) : nullptr;
    for (size_t i = 0; i < slots.size() && i < target.slots.size(); ++i) {
        BeatItemGameplay* g = slots[i].Get();
        BeatItemView* b = g ? g->BeatItemView.Get() : nullptr;
        if (!b) continue;
        // The placed set keeps UnMute away from beats added in this call, which must wait for the
        // boundary.
        if (target.slots[i].muted && !b->IsMuted()) b->Mute();
        else if (!target.slots[i].muted && b->IsMuted() && !placed.count(b)) b->UnMute();
    }
    for (const auto& s : slots)
        if (s && s->BeatItemView) s->UpdateUIPlayAlone();
}
