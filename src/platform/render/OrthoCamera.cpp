/*
 * Converts points between world, viewport and screen, with the viewport as the middle step that
 * the world-to-screen calls chain through; WorldToScreen gives the same xy mapping as one
 * transform.
 */
#include "platform/render/OrthoCamera.h"

namespace engine {

float OrthoCamera::Aspect() const {
    if (aspect > 0) return aspect;
    return pixelSize.y > 0 ? pixelSize.x / pixelSize.y : 1.0f;
}

Vec3 OrthoCamera::WorldToViewportPoint(Vec3 w) const {
    Vec2 half = HalfExtents();
    // A camera with no extent would divide by zero, so every point lands in the centre of the
    // view.
    if (half.x == 0 || half.y == 0) return {0.5f, 0.5f, w.z - position.z};
    return {(w.x - position.x) / (2 * half.x) + 0.5f, (w.y - position.y) / (2 * half.y) + 0.5f, w.z - position.z};
}

Vec3 OrthoCamera::ViewportToWorldPoint(Vec3 v) const {
    Vec2 half = HalfExtents();
    return {position.x + (v.x - 0.5f) * 2 * half.x, position.y + (v.y - 0.5f) * 2 * half.y, position.z + v.z};
}

Vec3 OrthoCamera::ScreenToViewportPoint(Vec3 s) const {
    return {pixelSize.x > 0 ? s.x / pixelSize.x : 0, pixelSize.y > 0 ? s.y / pixelSize.y : 0, s.z};
}

Vec3 OrthoCamera::ViewportToScreenPoint(Vec3 v) const { return {v.x * pixelSize.x, v.y * pixelSize.y, v.z}; }

Vec3 OrthoCamera::WorldToScreenPoint(Vec3 w) const { return ViewportToScreenPoint(WorldToViewportPoint(w)); }

Vec3 OrthoCamera::ScreenToWorldPoint(Vec3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray OrthoCamera::ScreenPointToRay(Vec2 s) const { return {ScreenToWorldPoint({s.x, s.y, 0}), {0, 0, 1}}; }

Affine2 OrthoCamera::WorldToScreen() const {
    Vec2 half = HalfExtents();
    float sx = half.x > 0 ? pixelSize.x / (2 * half.x) : 0;
    float sy = half.y > 0 ? pixelSize.y / (2 * half.y) : 0;
    // The offsets put the camera's position at the screen's centre. By default sx is 540 / 5.625 =
    // 96, so world x = 1 lands at 270 + 96 = 366.
    return {sx, 0, 0, sy, pixelSize.x * 0.5f - position.x * sx, pixelSize.y * 0.5f - position.y * sy};
}

}  // namespace engine
