// Sets a background renderer's drawing order once, when the object starts.
#pragma once
#include "platform/core/Fields.h"
#include "platform/scene/Renderer.h"

class BackGroundIsometic : public engine::Behaviour {
    LR_COMPONENT(BackGroundIsometic)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;

private:
    engine::Handle<engine::Renderer> rendererBg;  // the renderer on the same object
    int order = 0;
};
