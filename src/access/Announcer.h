// Tells a screen reader where the player is and what changed: the screen shown (room, level list,
// a level), the popup in front (by its title), beats placed, removed, muted or played alone, and
// combos found. It watches rather
// than being told, so the game's own classes need not know it.
#pragma once
#include <string>

#include "mixes/Mix.h"
#include "platform/core/Fields.h"

class Announcer : public engine::Behaviour {
    LR_COMPONENT(Announcer)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;
    const std::string& Last() const { return last_; }

private:
    std::string screen_;
    engine::Handle<engine::GameObject> popup_;
    engine::Handle<engine::GameObject> level_;
    StageState stage_;
    int combo_ = -1;
    std::string last_;
};
