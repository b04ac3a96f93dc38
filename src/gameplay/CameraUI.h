// Fits an orthographic camera to tall screens: narrower than 1:2, the view grows so the
// reference width stays visible.
#pragma once
#include "platform/core/Fields.h"
#include "platform/scene/Camera.h"

class CameraUI : public engine::Behaviour {
    LR_COMPONENT(CameraUI)
public:
    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;

    /// Screen width / height x 2: 1 for a 1:2 screen, below 1 for taller ones.
    static float ScaleHeight(engine::Vec2 screenPixels);
    /// Divides the size by the scale height when the screen is taller than 1:2.
    static void FitCamera(engine::Camera* camera, float scaleheight);

private:
    engine::Handle<engine::Camera> _camera;
    float scaleheight = 1;
};
