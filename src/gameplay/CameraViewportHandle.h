// The camera fit of CameraUI, plus the camera's punch: authored tween animations replayed on demand.
#pragma once
#include <vector>

#include "platform/core/Fields.h"
#include "platform/scene/Camera.h"
#include "platform/ui/TweenAnimation.h"

class CameraViewportHandle : public engine::Behaviour {
    LR_COMPONENT(CameraViewportHandle)
public:
    static inline engine::Handle<CameraViewportHandle> instance;  // the last one created

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    // A resized window is fitted again from the size the camera had before the first fit.
    void Update() override;

    /// Plays every configured punch again from its start, in list order.
    void Punch();

private:
    engine::Handle<engine::Camera> mainCamera;
    std::vector<engine::Handle<engine::TweenAnimation>> _punchTween;
    float scaleheight = 1;
    float originalOrthor = 0;
    engine::Vec3 originalPos{0, 0, 0};
    engine::Vec2 _fittedFor{0, 0};
};
