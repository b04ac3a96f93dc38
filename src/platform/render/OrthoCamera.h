// Orthographic camera maths: pure functions, no drawing state.
#pragma once
#include "platform/core/Math.h"
#include "platform/render/RenderTypes.h"

namespace engine {

struct Ray {
    Vec3 origin;
    Vec3 direction;
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Looks down +z at the xy plane. Screen points are pixels from the bottom-left of the screen
// (y up); viewport points are 0..1 over the screen. A point's z is its distance in front of the
// camera (world z minus camera z), as in the usual engine conventions.
struct OrthoCamera {
    Vec3 position{0, 0, -10};
    float orthographicSize = 5;  // half of the visible height, world units
    float aspect = 0;            // width / height; 0 follows the pixel size
    Vec2 pixelSize{540, 960};    // size of the screen it draws to, pixels

    float Aspect() const;
    Vec2 HalfExtents() const { return {orthographicSize * Aspect(), orthographicSize}; }
    float PixelsPerUnit() const { return orthographicSize > 0 ? pixelSize.y / (2 * orthographicSize) : 0; }

    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
    // Origin on the camera plane under the screen point, direction (0, 0, 1).
    Ray ScreenPointToRay(Vec2 screen) const;
    // World xy to screen pixels, for drawing world objects: screen = WorldToScreen() * objectToWorld.
    Affine2 WorldToScreen() const;
};

}  // namespace engine
