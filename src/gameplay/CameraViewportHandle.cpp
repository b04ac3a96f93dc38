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
    restPositions_.resize(_punchTween.size());
    for (size_t i = 0; i < _punchTween.size(); ++i) {
        engine::Transform* t = _punchTween[i].target.Get();
        if (!t) continue;
        // Restarting: a punch still running goes back to its rest first.
        if (engine::Tweens::IsTweening(t->gameObject()->Id())) {
            engine::Tweens::Kill(t->gameObject()->Id());
            t->SetLocalPosition(restPositions_[i]);
        } else {
            restPositions_[i] = t->localPosition();
        }
        const engine::Vec3 rest = restPositions_[i];
        const engine::Vec3 s = _punchTween[i].strength;
        engine::Tweens::DOLocalMove(t, {rest.x + s.x, rest.y + s.y, rest.z + s.z}, _punchTween[i].duration * 0.5f)
            .SetLoops(2, engine::LoopType::Yoyo)
            .SetEase(engine::Ease::OutQuad);
    }
}

LR_REGISTER_COMPONENT(CameraViewportHandle, Behaviour, [](engine::OpBinder<CameraViewportHandle>& o) {
    o("Punch", &CameraViewportHandle::Punch);
});
