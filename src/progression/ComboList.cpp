/*
 * Names the fields of the combo data for loading and keeps the found marks in Prefs by level and
 * position, so a combo moved to another place in Combos takes on the mark of that place.
 */
#include "progression/ComboList.h"

void ComboLook::VisitFields(engine::FieldVisitor& v) {
    v("Wash", Wash);
    v("Lights", Lights);
    v("Camera", Camera);
    v("Move", Move);
}

void Combo::VisitFields(engine::FieldVisitor& v) {
    v("Name", Name);
    v("Description", Description);
    v("Beats", Beats);
    v("Look", Look);
}

void ComboList::VisitFields(engine::FieldVisitor& v) {
    v("LevelID", LevelID);
    v("Tempo", Tempo);
    v("Meter", Meter);
    v("Combos", Combos);
}

// Level 2, index 0 gives "ComboFoundKey2_1".
std::string ComboList::FoundKeyOf(int level, int index) {
    return std::string(FoundKey) + std::to_string(level) + "_" + std::to_string(index + 1);
}

bool ComboList::IsFound(int index) const { return engine::Prefs::Get().GetBool(FoundKeyOf(LevelID, index), false); }

int ComboList::FoundCount() const {
    int n = 0;
    for (size_t i = 0; i < Combos.size(); ++i) n += IsFound(static_cast<int>(i)) ? 1 : 0;
    return n;
}

// Stores nothing by itself: IsFound answers as before until the caller commits the batch, so the
// mark can be stored together with a reward.
void ComboList::MarkFound(int index, engine::Prefs::Batch& batch) const { batch.SetBool(FoundKeyOf(LevelID, index), true); }

LR_REGISTER_DATA_ASSET(ComboList);
