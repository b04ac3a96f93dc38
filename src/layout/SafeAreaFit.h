// Keeps an interface element clear of the screen's notch and rounded corners (Device::SafeArea,
// 0 on the desktop). For each screen edge it is told to respect, an element anchored to a point on
// that axis moves away from the edge by the inset; one stretched along that axis gives up the
// inset on that side. Backgrounds stay full-bleed: only what carries controls gets one of these.
#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/device/Device.h"

class SafeAreaFit : public engine::Behaviour {
    LR_COMPONENT(SafeAreaFit)
public:
    bool top = false, bottom = false, left = false, right = false;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    /// Takes the element's present rectangle as the one to keep clear of the insets (after a
    /// layout for the other orientation moved it).
    void Rebase();
    /// The rectangle before the insets, when it has one.
    bool BaseRect(engine::Vec2& anchored, engine::Vec2& size) const;

private:
    void Apply();
    engine::Vec2 _baseAnchored{0, 0}, _baseSize{0, 0};
    engine::SafeAreaInsets _applied;
    engine::Vec2 _appliedScreen{0, 0};
    float _appliedScale = 0;
    bool _based = false;
};
