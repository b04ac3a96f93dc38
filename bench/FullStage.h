// A level's stage filled as drops would fill it, for the frame benchmarks.
#pragma once
#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/Level.h"
#include "platform/scene/SkeletonComponents.h"
#include "platform/ui/SkeletonGraphic.h"
#include "screens/GamePlay.h"
#include "screens/UIController.h"

namespace bench {

// Every slot takes a beat, in tray order; the loop starts with the first.
inline int FillEverySlot(Level* level) {
    int filled = 0;
    const auto& beats = level->BeatItemViews();
    for (auto& slot : level->BeatItemGameplays()) {
        if (!slot || filled >= static_cast<int>(beats.size())) continue;
        BeatItemView* beat = beats[filled].Get();
        beat->Enable();
        slot->Enable(beat);
        ++filled;
    }
    if (auto* gp = UIController::Instance()->GamePlay.Get()) gp->RunReload();
    return filled;
}

// Slots whose dancer plays its "dance" animation.
inline int DancingSlots(Level* level) {
    int dancing = 0;
    for (auto& s : level->BeatItemGameplays())
        if (auto* sg = s ? s->SkeletonGraphic() : nullptr)
            if (auto* st = sg->AnimationState())
                if (auto* e = st->GetCurrent(0); e && e->Animation() && e->Animation()->name == "dance") ++dancing;
    return dancing;
}

}  // namespace bench
