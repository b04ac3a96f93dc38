/*
 * A level's state lives in the preferences under a key made from its id; LevelState::Null marks a
 * state not read yet, so the first State() call does the lookup and stores nothing.
 */
#include "gameplay/LevelData.h"

#include "foundation/SectionSettings.h"
#include "platform/storage/Prefs.h"


static std::string Key(int id) { return std::string(SectionSettings::LevelStatusKey) + std::to_string(id); }

LevelState LevelData::State() {
    if (state == LevelState::Null)
        state = static_cast<LevelState>(engine::Prefs::Get().GetInt(Key(id), static_cast<int>(LevelState::Lock)));
    return state;
}

void LevelData::SetState(LevelState value) {
    state = value;
    engine::Prefs::Get().SetInt(Key(id), static_cast<int>(value));
}

void LevelData::VisitFields(engine::FieldVisitor& v) {
    v("id", id);
    v("state", state);
}
