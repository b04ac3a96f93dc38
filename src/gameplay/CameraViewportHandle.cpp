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
    scaleheight = CameraUI::ScaleHeight(engine::Camera::screenPixels);
    CameraUI::FitCamera(mainCamera.Get(), scaleheight);
}

void CameraViewportHandle::Punch() {
    for (auto& tween : _punchTween)
        if (tween) tween->DORestart();
}

LR_REGISTER_COMPONENT(CameraViewportHandle, Behaviour, [](engine::OpBinder<CameraViewportHandle>& o) {
    o("Punch", &CameraViewportHandle::Punch);
});
