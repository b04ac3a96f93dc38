/*
 * Widens the camera's view once, in Awake, by dividing its orthographic size by a scale taken from
 * the screen's proportions.
 */
#include "gameplay/CameraUI.h"

void CameraUI::VisitFields(engine::FieldVisitor& v) {
    v("_camera", _camera);
    v.Runtime("scaleheight", scaleheight);
}

float CameraUI::ScaleHeight(engine::Vec2 screenPixels) {
    if (screenPixels.y <= 0) return 1;
    return screenPixels.x / screenPixels.y * 2.0f;
}

void CameraUI::FitCamera(engine::Camera* camera, float scale) {
    // A 1080x2400 screen scales to 0.9, so a size of 5 becomes about 5.56.
    if (camera && scale < 1 && scale > 0) camera->orthographicSize /= scale;
}

void CameraUI::Awake() {
    scaleheight = ScaleHeight(engine::Camera::screenPixels);
    FitCamera(_camera.Get(), scaleheight);
}

LR_REGISTER_COMPONENT(CameraUI, Behaviour);
