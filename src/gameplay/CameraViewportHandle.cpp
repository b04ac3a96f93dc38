/*
 * Keeps the camera's orthographic size matched to the screen shape and replays the punch tweens on
 * request. Awake records the authored size and makes the first fit; Update fits again from that
 * recorded size when the screen's pixel size changes.
 */
#include "gameplay/CameraViewportHandle.h"

#include "gameplay/CameraUI.h"

void CameraViewportHandle::VisitFields(engine::FieldVisitor& v) {
    v("mainCamera", mainCamera);
    v("_punchTween", _punchTween);
    v.Runtime("scaleheight", scaleheight);
    v("originalOrthor", originalOrthor);
    v("originalPos", originalPos);
}

void CameraViewportHandle::Awake() {
    instance = this;
    if (engine::Camera* cam = mainCamera.Get()) {
        originalOrthor = cam->orthographicSize;
        originalPos = cam->transform()->position();
    }
    _fittedFor = engine::Camera::screenPixels;
    scaleheight = CameraUI::ScaleHeight(_fittedFor);
    CameraUI::FitCamera(mainCamera.Get(), scaleheight);
}

void CameraViewportHandle::Update() {
    const engine::Vec2 screen = engine::Camera::screenPixels;
    engine::Camera* cam = mainCamera.Get();
    if (!cam || (screen.x == _fittedFor.x && screen.y == _fittedFor.y)) return;
    _fittedFor = screen;
    // FitCamera divides whatever size it finds, so the original goes back first. At scale 0.8 a
    // size of 5 becomes 6.25; fitting again without this reset would give about 7.8.
    cam->orthographicSize = originalOrthor;
    scaleheight = CameraUI::ScaleHeight(screen);
    CameraUI::FitCamera(cam, scaleheight);
}

void CameraViewportHandle::Punch() {
    if (engine::Tweens::ReducedMotion()) return;  // the camera stays still for players who asked
    for (auto& tween : _punchTween)
        if (tween) tween->DORestart();
}

LR_REGISTER_COMPONENT(CameraViewportHandle, Behaviour, [](engine::OpBinder<CameraViewportHandle>& o) {
    o("Punch", &CameraViewportHandle::Punch);
});
