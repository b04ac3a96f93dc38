// The coin counter of a screen (room screen, level list, gameplay). While it is shown it is where
// earned coins fly to and where bought items' coins fly from; it shows the balance less the coins
// still in flight, so it counts up as they land.
#pragma once
#include <cstdint>

#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"

class CoinCounter : public engine::Behaviour {
    LR_COMPONENT(CoinCounter)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;

    /// Flies `amount` coins from world point `from` into the counter shown now, if any.
    static void FlyIn(int amount, engine::Vec3 from);
    /// Flies up to eight coins out of the counter shown now onto `target`.
    static void FlyOut(int amount, engine::Transform* target);
    /// The counter shown now (the one enabled last), or none.
    static CoinCounter* Shown();

    int Shown_() const { return shown_; }
    engine::Transform* Icon() const { return _icon.Get(); }

private:
    void Redraw();

    engine::Handle<engine::Text> _amount;
    engine::Handle<engine::Transform> _icon;
    int shown_ = -1;
    uint64_t version_ = 0;
    double inFlight_ = -1;

    static inline engine::Handle<CoinCounter> current_;
};
