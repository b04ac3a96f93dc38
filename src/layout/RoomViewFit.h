// Sideways, the room (drawn upright, for the band between the top bar and the item panel) goes
// to the part of the screen the room screen leaves it: the object this is on (the room's parent
// in the world) is scaled and moved so the room's `interest` rectangle (world units, as the
// upright layout shows it) fits the canvas less the given insets, centred. Upright it stays
// where the template puts it.
#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/ui/Ui.h"

class RoomViewFit : public engine::Behaviour {
    LR_COMPONENT(RoomViewFit)
public:
    engine::Handle<engine::CanvasScaler> canvas;  // the room screen's canvas
    engine::Vec2 interestMin{-5.4f, -3.5f}, interestMax{5.4f, 7.1f};
    float insetLeft = 0, insetRight = 0, insetTop = 0, insetBottom = 0;  // canvas units, sideways

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void LateUpdate() override;

private:
    void Apply();
    engine::Vec3 _uprightPos{0, 0, 0}, _uprightScale{1, 1, 1};
    engine::Vec2 _appliedFor{0, 0};
    float _appliedSize = 0, _appliedScale = 0;
};
