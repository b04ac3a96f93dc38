// Shared set-up for the render tests: a headless device, the test art folder, pixel checks.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/render/RenderDevice.h"
#include "platform/render/SvgRaster.h"

namespace render_test {

inline std::string DataDir() { return (std::filesystem::path(LOOPROOM_TESTS_DIR) / "platform_render" / "data").string(); }

// Creates the folder on every call, so a test can write there without set-up of its own;
// create_directories accepts a folder that already exists.
inline std::string TmpDir() {
    auto dir = std::filesystem::path(LOOPROOM_TEST_TMP) / "platform_render";
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Pixel of a screenshot at screen coordinates (bottom-left origin).
inline engine::Color PixelAt(const engine::RasterImage& shot, int x, int yUp) {
    // Row 0 of the image is its top row, so y is flipped: in a shot 960 high, yUp 0 reads row 959.
    return shot.ColorAt(x, shot.height - 1 - yUp);
}

// Compares red, green and blue only; a difference in alpha passes. By default a channel may be off
// by about 3 steps of 255.
inline ::testing::AssertionResult Near(engine::Color got, engine::Color want, float tol = 3 / 255.0f) {
    auto off = [&](float a, float b) { return std::fabs(a - b) > tol; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b))
        return ::testing::AssertionFailure() << "got (" << got.r * 255 << ", " << got.g * 255 << ", " << got.b * 255
                                             << ") want (" << want.r * 255 << ", " << want.g * 255 << ", "
                                             << want.b * 255 << ")";
    return ::testing::AssertionSuccess();
}

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RenderDeviceConfig config;
        config.headless = true;
        config.width = 540;
        config.height = 960;
        // A fatal failure in SetUp makes gtest skip the test body, so no test draws on a device
        // that did not open.
        ASSERT_TRUE(device.Open(config));
    }
    // Ends the frame, saves it and reads it back.
    engine::RasterImage Capture(const std::string& name) {
        std::string path = TmpDir() + "/" + name;
        // EXPECT, not ASSERT: a failed save is reported, yet the frame is still ended below.
        EXPECT_TRUE(device.Screenshot(path));
        device.EndFrame();
        engine::RasterImage shot;
        EXPECT_TRUE(engine::LoadImagePixels(path, shot));
        return shot;
    }
    engine::RenderDevice device;
};

}  // namespace render_test
