// The camera fit of CameraUI, plus the camera's punch: a set of short tweens replayed on demand.
#pragma once
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Tween.h"
#include "platform/scene/Camera.h"

// One configured punch: the target's local position is pushed by `strength` and springs back
// over `duration` seconds.
struct PunchTween {
    engine::Handle<engine::Transform> target;
    engine::Vec3 strength{0, 0.2f, 0};
    float duration = 0.2f;
    void VisitFields(engine::FieldVisitor& v) {
        v("target", target);
        v("strength", strength);
        v("duration", duration);
    }
};

class CameraViewportHandle : public engine::Behaviour {
    LR_COMPONENT(CameraViewportHandle)
public:
    static inline engine::Handle<CameraViewportHandle> instance;  // the last one created

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;

    /// Plays every configured punch again from its start, in list order.
    void Punch();

private:
    engine::Handle<engine::Camera> mainCamera;
    std::vector<PunchTween> _punchTween;
    float scaleheight = 1;
    float originalOrthor = 0;
    engine::Vec3 originalPos{0, 0, 0};
    std::vector<engine::Vec3> restPositions_;  // where each punch springs back to
};
