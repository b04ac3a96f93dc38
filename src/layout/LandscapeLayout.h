// A second place for an interface element on screens held sideways (windows, tablets turned):
// the template's own rectangle is the upright one, these fields the sideways one. Applied at
// start and again whenever the screen turns between the two (a resize, a rotation); an element's
// SafeAreaFit then keeps the insets from the rectangle in use.
#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/ui/Ui.h"

class LandscapeLayout : public engine::Behaviour {
    LR_COMPONENT(LandscapeLayout)
public:
    engine::Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    engine::Vec2 anchoredPosition{0, 0};
    engine::Vec2 sizeDelta{100, 100};
    engine::Vec2 pivot{0.5f, 0.5f};
    float scale = 1;  // times the upright scale
    engine::AssetRef<engine::Sprite> sprite;  // the image's art sideways, drawn for that shape (none: the same)

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    /// Sideways from 4:3 on: narrower screens keep the upright layout, its canvas still fits.
    static constexpr float kLandscapeFrom = 1.3f;
    static bool IsLandscape(engine::Vec2 screenPixels);
    /// Lays the element out for a screen of that size now (also before it has woken).
    void LayOutFor(engine::Vec2 screenPixels);

private:
    void Base();
    void Apply(bool landscape);
    struct Placed {
        engine::Vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
        engine::Vec3 scale;
        engine::AssetRef<engine::Sprite> sprite;
    };
    Placed _upright{};
    bool _based = false;
    int _applied = -1;  // -1 never, 0 upright, 1 sideways
};
