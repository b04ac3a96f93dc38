// World renderers: drawn by the camera in sorting layer, then sorting order, then creation order.
#pragma once
#include "platform/core/Fields.h"

namespace engine {

class Renderer : public Behaviour {
public:
    static constexpr const char* kTypeName = "Renderer";  // for fields that take any renderer
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
    void VisitFields(FieldVisitor& v) override {
        v("sortingOrder", sortingOrder);
        v("sortingLayerName", sortingLayerName);
    }
};

class SpriteRenderer : public Renderer {
    LR_COMPONENT(SpriteRenderer)
public:
    AssetRef<Sprite> sprite;
    Color color = Color::White();
    bool flipX = false, flipY = false;
    Vec2 size{0, 0};  // world size; zero means the sprite's native size
    void VisitFields(FieldVisitor& v) override {
        Renderer::VisitFields(v);
        v("sprite", sprite);
        v("color", color);
        v("flipX", flipX);
        v("flipY", flipY);
        v("size", size);
    }
};

}  // namespace engine
