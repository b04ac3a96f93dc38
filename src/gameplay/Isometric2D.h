// Draws lower objects in front: the renderer's order follows the object's height on screen.
#pragma once
#include "platform/core/Fields.h"
#include "platform/scene/Renderer.h"

class Isometric2D : public engine::Behaviour {
    LR_COMPONENT(Isometric2D)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;

    /// 5000 - world y + offset, truncated toward zero.
    static int OrderFor(float worldY, float offset);

private:
    void Apply();

    engine::Handle<engine::Renderer> thisRenderer;  // the renderer on the same object
    float offset = 0;
    bool runOnUpdate = false;
};
