/*
 * Turns the stored found flags of a combo list into the card's count text and badge sprites.
 * Refresh does the work and runs on each enable, so a card shown again picks up combos found in
 * between.
 */
#include "progression/LevelComboBadges.h"

void LevelComboBadges::VisitFields(engine::FieldVisitor& v) {
    v("Combos", Combos);
    v("_count", _count);
    v("_badges", _badges);
    v("_foundSprite", _foundSprite);
    v("_hiddenSprite", _hiddenSprite);
}

void LevelComboBadges::OnEnable() { Refresh(); }

void LevelComboBadges::Refresh() {
    const ComboList* list = Combos.get();
    // Without a list the total is 0: the badges hide and the text reads "0/0".
    const int total = list ? static_cast<int>(list->Combos.size()) : 0;
    int found = 0;
    for (size_t i = 0; i < _badges.size(); ++i) {
        engine::Image* badge = _badges[i].Get();
        if (!badge) continue;
        const bool exists = static_cast<int>(i) < total;
        // Five badges and three combos leave badges 0 to 2 active.
        badge->gameObject()->SetActive(exists);
        if (!exists) continue;
        const bool isFound = list->IsFound(static_cast<int>(i));
        found += isFound ? 1 : 0;
        badge->SetSprite(isFound ? _foundSprite : _hiddenSprite);
    }
    if (auto* t = _count.Get()) t->text = std::to_string(found) + "/" + std::to_string(total);
}

LR_REGISTER_COMPONENT(LevelComboBadges, Behaviour, [](engine::OpBinder<LevelComboBadges>&) {});
