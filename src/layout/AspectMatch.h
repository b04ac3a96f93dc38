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
    /// The canvas has a sideways layout (LandscapeLayout on its elements): on landscape screens
    /// its reference resolution turns.
    bool turns = false;

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    /// The smallest text at rest, per pixel of the screen's short side: 30 px at 1080, which is
    /// 11 CSS px on a 390 px wide phone.
    static constexpr float kTextFloorPerShortSide = 30.0f / 1080.0f;
    /// Width / height rounded to two digits, as the game controller reads the aspect.
    static float RoundedAspect(engine::Vec2 screenPixels);
    /// Sets `scaler` for `screen`: `upright` is its own reference resolution, `turns` whether the
    /// canvas has a sideways layout.
    static void Fit(engine::CanvasScaler& scaler, engine::Vec2 screen, engine::Vec2 upright, bool turns);

private:
    void Apply();
    engine::Vec2 _appliedFor{0, 0};  // screen size the match was last set for
    engine::Vec2 _upright{0, 0};     // the scaler's own reference resolution
    bool _uprightKept = false;
    float _match = -1;                // what the match and reference were last set to
    engine::Vec2 _reference{0, 0};
};
