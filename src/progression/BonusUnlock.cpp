/*
 * Links a cell to one combo by list and index, and asks the ComboList for the name and found state
 * instead of keeping its own copy of either.
 */
#include "progression/BonusUnlock.h"

void BonusUnlock::VisitFields(engine::FieldVisitor& v) {
    v("Combos", Combos);
    v("ComboIndex", ComboIndex);
    v("_label", _label);
    v("_tag", _tag);
    v.Runtime("granted", IsGranted());
}

void BonusUnlock::OnEnable() {
    if (auto* t = _label.Get()) t->text = ComboName();
}

// Ignores whether the combo is found, so Discover can match cells before the find is committed.
bool BonusUnlock::Names(int level, int index) const {
    const ComboList* list = Combos.get();
    return list && list->LevelID == level && ComboIndex == index;
}

bool BonusUnlock::IsGranted() const {
    const ComboList* list = Combos.get();
    return list && ComboIndex >= 0 && ComboIndex < static_cast<int>(list->Combos.size()) && list->IsFound(ComboIndex);
}

// An unset list or an index out of range gives an empty label.
std::string BonusUnlock::ComboName() const {
    const ComboList* list = Combos.get();
    if (!list || ComboIndex < 0 || ComboIndex >= static_cast<int>(list->Combos.size())) return {};
    return list->Combos[ComboIndex].Name;
}

void BonusUnlock::ShowCombo(bool locked) {
    if (auto* tag = _tag.Get()) tag->SetActive(locked);
    if (auto* t = _label.Get()) t->text = ComboName();
}

LR_REGISTER_COMPONENT(BonusUnlock, Behaviour, [](engine::OpBinder<BonusUnlock>&) {});
