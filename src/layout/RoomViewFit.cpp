/*
 * Places its transform so that a rectangle of the world fills the free part of a landscape screen,
 * and restores the placement recorded in Awake otherwise. LateUpdate compares the screen, the
 * camera's size and the canvas scale with those of the last Apply and runs it again when one
 * differs. Apply works from the recorded placement and the fields, not from the present transform,
 * so repeated runs do not add up.
 */
#include "layout/RoomViewFit.h"

#include <algorithm>

#include "layout/LandscapeLayout.h"
#include "platform/scene/Camera.h"

using namespace engine;

void RoomViewFit::VisitFields(FieldVisitor& v) {
    v("canvas", canvas);
    v("interestMin", interestMin);
    v("interestMax", interestMax);
    v("insetLeft", insetLeft);
    v("insetRight", insetRight);
    v("insetTop", insetTop);
    v("insetBottom", insetBottom);
}

void RoomViewFit::Awake() {
    _uprightPos = transform()->localPosition();
    _uprightScale = transform()->localScale();
    Apply();
}

// After the canvas and the camera are fitted for this frame's screen.
void RoomViewFit::LateUpdate() {
    Camera* cam = Camera::main();
    CanvasScaler* scaler = canvas.Get();
    const float scale = scaler ? scaler->ScaleFactorFor(Camera::screenPixels) : 1;
    if (Camera::screenPixels.x != _appliedFor.x || Camera::screenPixels.y != _appliedFor.y ||
        (cam && cam->orthographicSize != _appliedSize) || scale != _appliedScale)
        Apply();
}

void RoomViewFit::Apply() {
    const Vec2 screen = Camera::screenPixels;
    Camera* cam = Camera::main();
    CanvasScaler* scaler = canvas.Get();
    _appliedFor = screen;
    _appliedSize = cam ? cam->orthographicSize : 0;
    _appliedScale = scaler ? scaler->ScaleFactorFor(screen) : 0;
    if (!cam || !scaler || !LandscapeLayout::IsLandscape(screen) || screen.y <= 0) {
        transform()->SetLocalPosition(_uprightPos);
        transform()->SetLocalScale(_uprightScale);
        return;
    }
    // World units per canvas unit, and the free rectangle in world units about the camera.
    const float worldPerPixel = 2 * cam->orthographicSize / screen.y;
    // With an orthographic size of 10 on a screen 1000 pixels high, a pixel is 0.02 world units;
    // at a canvas scale of 2, an inset of 100 takes 4.
    const float perUnit = worldPerPixel * _appliedScale;
    const Vec3 c = cam->transform()->position();
    const float halfW = screen.x * worldPerPixel / 2, halfH = cam->orthographicSize;
    const float left = c.x - halfW + insetLeft * perUnit, right = c.x + halfW - insetRight * perUnit;
    const float bottom = c.y - halfH + insetBottom * perUnit, top = c.y + halfH - insetTop * perUnit;
    const Vec2 size{interestMax.x - interestMin.x, interestMax.y - interestMin.y};
    // Keeps the divisions below off zero; the transform stays as it last was.
    if (size.x <= 0 || size.y <= 0 || right <= left || top <= bottom) return;
    // The smaller ratio lets both axes fit: 16 by 8 free for 10.8 by 10.6 gives about 0.75, from
    // the height.
    const float k = std::min((right - left) / size.x, (top - bottom) / size.y);
    const Vec2 mid{(interestMin.x + interestMax.x) / 2, (interestMin.y + interestMax.y) / 2};
    transform()->SetLocalScale({_uprightScale.x * k, _uprightScale.y * k, _uprightScale.z});
    // Scaling carries the interest's middle to k * mid, so that is taken off the free centre.
    transform()->SetLocalPosition({(left + right) / 2 - k * mid.x, (bottom + top) / 2 - k * mid.y, _uprightPos.z});
}

LR_REGISTER_COMPONENT(RoomViewFit, Behaviour);
