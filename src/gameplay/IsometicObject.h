// Raises its renderers' drawing order once a sorting trigger (tag "Sort") touches it; OnInit
// re-arms it.
#pragma once
#include <vector>

#include "platform/core/Fields.h"
#include "platform/scene/Renderer.h"

class IsometicObject : public engine::Behaviour {
    LR_COMPONENT(IsometicObject)
public:
    std::vector<int> order;  // the renderers' orders when the object started

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    // The scene's sorting triggers are 2-D colliders; the physics world reports their contacts.
    void OnTriggerEnter2D(engine::Collider2D* other) override;

    void OnInit();

private:
    engine::Renderer* RendererAt(size_t i) const;
    void SetColliderOn(bool on);

    // Objects whose renderers are sorted (a renderer is referred to by its object).
    std::vector<engine::Handle<engine::GameObject>> _renderer;
    bool isSpring = false;
};
