/*
 * Compares an orthographic camera's conversions between world, screen and viewport points, its
 * pick ray and its draw matrix with values worked out by hand. Most tests start from the same
 * portrait view, each on a copy of its own, so changing a field in one cannot affect another. The
 * last test starts from a default camera and gives it zero sizes.
 */
#include <gtest/gtest.h>

#include "platform/render/OrthoCamera.h"

using namespace engine;

namespace {

// One absolute tolerance serves both world units and pixels, so a pixel result must also be right
// to a thousandth.
void ExpectVec3(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
}

// A 1080x1920 portrait screen showing 10 world units of height around (2, 1).
OrthoCamera Portrait() {
    OrthoCamera cam;
    cam.position = {2, 1, -10};
    // Half the visible height: 10 units over 1920 pixels gives 192 pixels a unit.
    cam.orthographicSize = 5;
    cam.pixelSize = {1080, 1920};
    return cam;
}

}  // namespace

TEST(OrthoCamera, WorldToScreenMapsTheViewToPixelsFromBottomLeft) {
    OrthoCamera cam = Portrait();
    struct Case { Vec3 world, screen; };
    const Case cases[] = {
        {{2, 1, 0}, {540, 960, 10}},          // centre; z is the distance in front of the camera
        {{2 - 2.8125f, 1 - 5, 0}, {0, 0, 10}},  // bottom-left corner: half width = 5 * 1080/1920
        {{2 + 2.8125f, 1 + 5, 0}, {1080, 1920, 10}},
        {{2, 1 + 2.5f, 3}, {540, 1440, 13}},
    };
    // Each pair is checked both ways. In the last one, 2.5 units above the centre is 480 pixels,
    // so y is 960 + 480 = 1440, and depth is 3 - (-10) = 13.
    for (const Case& c : cases) {
        ExpectVec3(cam.WorldToScreenPoint(c.world), c.screen);
        ExpectVec3(cam.ScreenToWorldPoint(c.screen), c.world);
    }
}

TEST(OrthoCamera, ViewportAndScreenAgree) {
    OrthoCamera cam = Portrait();
    ExpectVec3(cam.ViewportToWorldPoint({0.5f, 0.5f, 10}), {2, 1, 0});
    ExpectVec3(cam.ViewportToWorldPoint({1, 0, 10}), {2 + 2.8125f, -4, 0});
    ExpectVec3(cam.WorldToViewportPoint({2, 6, 0}), {0.5f, 1, 10});
    ExpectVec3(cam.ScreenToViewportPoint({270, 480, 0}), {0.25f, 0.25f, 0});
    ExpectVec3(cam.ViewportToScreenPoint({0.25f, 0.25f, 0}), {270, 480, 0});
}

TEST(OrthoCamera, AspectOverrideWidensTheViewNotThePixels) {
    OrthoCamera cam = Portrait();
    cam.aspect = 1;  // square view squeezed onto the portrait screen
    EXPECT_FLOAT_EQ(cam.HalfExtents().x, 5);
    // The half width is now 5, so x = 7 lands on the right edge: 108 pixels a unit across, still
    // 192 up.
    ExpectVec3(cam.WorldToScreenPoint({2 + 5, 1, 0}), {1080, 960, 10});
}

TEST(OrthoCamera, RayStartsUnderThePointAndLooksIntoTheScene) {
    OrthoCamera cam = Portrait();
    Ray ray = cam.ScreenPointToRay({1080, 0});
    // The origin lies in the camera's own plane, z = -10, so 10 units along the ray reach z = 0.
    ExpectVec3(ray.origin, {2 + 2.8125f, -4, -10});
    ExpectVec3(ray.direction, {0, 0, 1});
    ExpectVec3(ray.GetPoint(10), {2 + 2.8125f, -4, 0});
}

TEST(OrthoCamera, DrawTransformMatchesPointConversion) {
    OrthoCamera cam = Portrait();
    Affine2 m = cam.WorldToScreen();
    for (Vec2 p : {Vec2{0, 0}, Vec2{-3, 7}, Vec2{2.5f, -1}}) {
        Vec3 s = cam.WorldToScreenPoint(p);
        Vec2 q = m.Apply(p);
        EXPECT_NEAR(q.x, s.x, 1e-3f);
        EXPECT_NEAR(q.y, s.y, 1e-3f);
    }
    EXPECT_FLOAT_EQ(cam.PixelsPerUnit(), 192);
}

TEST(OrthoCamera, DegenerateSizesDoNotDivideByZero) {
    OrthoCamera cam;
    cam.orthographicSize = 0;
    cam.pixelSize = {0, 0};
    // Only finiteness is asserted: with no view and no pixels there is no meaningful position to
    // expect.
    Vec3 s = cam.WorldToScreenPoint({1, 1, 0});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    Vec3 w = cam.ScreenToWorldPoint({10, 10, 0});
    EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y));
}
