// Keeps a background's proportions on every screen shape: its rectangle covers the parent's at
// the art's own aspect, and what lies past the parent's edges is cut. `focus` is the point of the
// art that stays where it is in the parent (0.5, 0.5: cut evenly; y 0: the bottom stays whole).
// Applied again whenever the parent's size changes (a resize, a rotation).
#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Math.h"

class AspectCover : public engine::Behaviour {
    LR_COMPONENT(AspectCover)
public:
    engine::Vec2 focus{0.5f, 0.5f};

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    /// The size that covers `parent` at `aspect` (width / height), in the parent's units.
    static engine::Vec2 CoverSize(engine::Vec2 parent, float aspect);

private:
    void Apply();
    engine::Vec2 _appliedFor{0, 0};  // the parent's size the rectangle was last set for
};
