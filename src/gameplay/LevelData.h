// One stored record per level (ids 0..3), its state cached after the first read or write.
#pragma once
#include "gameplay/GameState.h"
#include "platform/core/Fields.h"

class LevelData {
public:
    explicit LevelData(int id_ = 0) : id(id_) {}
    int id = 0;
    // Reads "LevelStatusKey<id>" (default Lock) the first time; cached afterwards.
    LevelState State();
    // Caches and stores at once.
    void SetState(LevelState value);
    void VisitFields(engine::FieldVisitor& v);

private:
    LevelState state = LevelState::Null;
};
