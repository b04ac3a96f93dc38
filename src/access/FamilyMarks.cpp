/*
 * Every frame, copies the mark sprite of the card in each occupied slot of the current level to
 * the slot's own mark image, finding both by their path under the object.
 */
#include "access/FamilyMarks.h"

#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "platform/ui/Ui.h"

using namespace engine;

namespace {
// Gives null if either the child or its Image is absent; the caller then leaves that slot as it
// is.
Image* ImageAt(Component* c, const char* path) {
    Transform* t = c->transform()->Find(path);
    return t ? t->gameObject()->GetComponent<Image>() : nullptr;
}
}  // namespace

void FamilyMarks::Update() {
    GameController* gc = GameController::Instance();
    Level* level = gc ? gc->CurrentLevel.Get() : nullptr;
    if (!level) return;
    for (const auto& s : level->BeatItemGameplays()) {
        BeatItemGameplay* slot = s.Get();
        BeatItemView* beat = slot ? slot->BeatItemView.Get() : nullptr;
        if (!beat) continue;
        Image* mark = ImageAt(slot, "Occupied/Mark");
        Image* own = ImageAt(beat, "Mark");
        // SetSprite runs only when the paths differ, not on every frame.
        if (mark && own && mark->sprite.path != own->sprite.path) mark->SetSprite(own->sprite);
    }
}

LR_REGISTER_COMPONENT(FamilyMarks, Behaviour);
