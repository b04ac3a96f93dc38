// Keeps a canvas scaler's width/height match right for the screen's shape, also after the window
// is resized: narrower than 1:2 matches width, so nothing laid out for 1080 units runs off the
// sides; wider matches height. The rule is the game controller's, which applies it once at start.
// It also sets the floor under every text's size (Text::floorPerShortSide).
#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/ui/Ui.h"

class AspectMatch : public engine::Behaviour {
    LR_COMPONENT(AspectMatch)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    /// The smallest text at rest, per pixel of the screen's short side: 30 px at 1080, which is
    /// 11 CSS px on a 390 px wide phone.
    static constexpr float kTextFloorPerShortSide = 30.0f / 1080.0f;
    /// Width / height rounded to two digits, as the game controller reads the aspect.
    static float RoundedAspect(engine::Vec2 screenPixels);

private:
    void Apply();
    engine::Vec2 _appliedFor{0, 0};  // screen size the match was last set for
};
