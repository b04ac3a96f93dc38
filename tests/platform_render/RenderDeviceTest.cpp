/*
 * Opens the render device with a window and headless, draws a frame, and checks it by saving a
 * screenshot and loading the pixels back. The two modes differ in when a screenshot works: a
 * window must be read between BeginFrame and EndFrame, while a headless device still gives its
 * last frame afterwards. The window size computed for a desktop is checked without opening a
 * device.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"

using namespace engine;
using render_test::Near;
using render_test::PixelAt;

// With SDL_VIDEODRIVER=dummy a window exists without a display, drawn by the software renderer.
TEST(RenderDevice, WindowReadsBackOnlyWhileAFrameIsDrawn) {
    RenderDevice device;
    ASSERT_TRUE(device.Open({false, 540, 960, "test"}));
    EXPECT_FALSE(device.IsHeadless());
    EXPECT_EQ(device.Width(), 540);
    EXPECT_EQ(device.Height(), 960);
    std::string path = render_test::TmpDir() + "/window.png";
    device.BeginFrame({1, 1, 1, 1});
    device.Draw().FillRect({0, 0, 100, 50}, {0, 0, 1, 1});
    ASSERT_TRUE(device.Screenshot(path));
    device.EndFrame();
    RasterImage shot;
    ASSERT_TRUE(LoadImagePixels(path, shot));
    EXPECT_TRUE(Near(PixelAt(shot, 50, 25), {0, 0, 1, 1}));  // bottom-left origin
    // The rect is 50 high, so y = 75 is above it and shows the clear colour.
    EXPECT_TRUE(Near(PixelAt(shot, 50, 75), {1, 1, 1, 1}));
    EXPECT_FALSE(device.Screenshot(path));  // a presented frame cannot be read back
    device.ToggleFullscreen();
    EXPECT_TRUE(device.IsFullscreen());
    device.ToggleFullscreen();
    EXPECT_FALSE(device.IsFullscreen());
}

TEST(RenderDevice, HeadlessKeepsTheLastFrameAndRejectsBadSizes) {
    RenderDevice device;
    // A zero width makes Open return false, and the same device can still be opened afterwards
    // with a valid size.
    EXPECT_FALSE(device.Open({true, 0, 100, "bad"}));
    ASSERT_TRUE(device.Open({true, 64, 32, "small"}));
    EXPECT_EQ(device.Width(), 64);
    device.BeginFrame({1, 0, 0, 1});
    device.EndFrame();
    std::string path = render_test::TmpDir() + "/last.png";
    ASSERT_TRUE(device.Screenshot(path));
    RasterImage shot;
    ASSERT_TRUE(LoadImagePixels(path, shot));
    EXPECT_EQ(shot.width, 64);
    EXPECT_TRUE(Near(PixelAt(shot, 10, 10), {1, 0, 0, 1}));
    EXPECT_FALSE(device.Screenshot("/nonexistent-dir/x.png"));
}

TEST(RenderDevice, AWindowFittedToTheDesktopIsUprightAndLeavesRoomForItsFrame) {
    // The expected heights are nine tenths of the usable height and the widths 9/16 of that, each
    // rounded down to an even number: 728 gives 655.2, so 654, then 367.9, so 366. At 500 wide the
    // whole width is used, and 500 * 16/9 = 888.9 gives 888.
    struct Case {
        Vec2 usable, window;
    } cases[] = {
        {{1920, 1040}, {526, 936}},    // a 1080p desktop less its panel
        {{2560, 1400}, {708, 1260}},
        {{1366, 728}, {366, 654}},     // a small laptop
        {{500, 1800}, {500, 888}},     // narrower than the upright shape: the width decides
    };
    for (const Case& c : cases) {
        Vec2 w = RenderDevice::WindowSizeFor(c.usable);
        EXPECT_EQ(w.x, c.window.x) << c.usable.x << "x" << c.usable.y;
        EXPECT_EQ(w.y, c.window.y) << c.usable.x << "x" << c.usable.y;
    }
}
