// The first-time hint: until the player has placed a beat for the first time, a hand shows the
// drag from a tray card to a free slot. Placing a beat stores that it was learnt, so it never
// comes back, also after a restart. The hand is drawn beneath popups and hidden while one is open,
// and a replay someone else recorded teaches nothing.
#pragma once
#include <string>

#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"

class DragHint : public engine::Behaviour {
    LR_COMPONENT(DragHint)
public:
    static constexpr const char* kLearntKey = "DragHintLearnt";
    static constexpr float kCycleSeconds = 1.8f;  // press, glide, lift, pause

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    bool Showing() const { return _hand && _hand->activeSelf(); }

private:
    engine::Handle<engine::GameObject> _hand;
    engine::Handle<engine::Image> _handImage;
    float _t = 0;
    bool learnt_ = false;  // read once true: the store is not asked again every frame
};
