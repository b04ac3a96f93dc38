// The camera component: an orthographic camera looking along +z onto the 2D play field.
#pragma once
#include "platform/core/Fields.h"
#include "platform/render/OrthoCamera.h"

namespace engine {

class Camera : public Behaviour {
    LR_COMPONENT(Camera)
public:
    float orthographicSize = 9.6f;  // half the visible height, world units
    Color backgroundColor{0.1f, 0.1f, 0.15f, 1};
    int depth = 0;                  // cameras draw in increasing depth
    bool isMain = true;

    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    // Screen size in pixels the camera draws to (set by the host each frame).
    static inline Vec2 screenPixels{1080, 1920};
    static Camera* main();

    float aspect() const;
    OrthoCamera Ortho() const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const { return Ortho().ScreenToWorldPoint(screen); }
    Vec3 WorldToScreenPoint(Vec3 world) const { return Ortho().WorldToScreenPoint(world); }
    Vec3 ViewportToWorldPoint(Vec3 vp) const { return Ortho().ViewportToWorldPoint(vp); }
    Vec3 WorldToViewportPoint(Vec3 w) const { return Ortho().WorldToViewportPoint(w); }
    Ray ScreenPointToRay(Vec3 screen) const { return Ortho().ScreenPointToRay({screen.x, screen.y}); }

private:
    static inline Handle<Camera> main_;
};

}  // namespace engine
