// A level played through its pointer, each frame drawn twice: with unchanging items composed once
// and with every item drawn. The pixels must be the same in every frame: beats placed and
// dancing, a card dragged, the room screen opened over the level and closed, and a window resized.
// The frame drawn whole by our own rasteriser must also be the one SDL's software renderer draws
// by itself, headless and in the (software-rendered) window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LaunchRequest.h"
#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "platform/core/Time.h"
#include "platform/device/Log.h"
#include "host/HostLoop.h"
#include "host/Script.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/TextureCache.h"
#include "platform/ui/SceneRenderer.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 360, kHeight = 640;  // small: every frame is drawn four times
const std::string kLevel = "Main/Canvas/LevelRoot/Level_1";

// A drawing of the game's scene of its own.
struct View {
    View(bool headless, bool layers, bool ownRasterizer = true) {
        RenderDeviceConfig config;
        config.headless = headless;
        config.width = kWidth;
        config.height = kHeight;
        device.SetOwnRasterizer(ownRasterizer);
        ok = device.Open(config);
        if (!ok) return;
        device.Draw().Layers().SetEnabled(layers);
        textures = std::make_unique<TextureCache>(device);
        text = std::make_unique<TextRenderer>(device);
        scene = std::make_unique<SceneRenderer>(*textures, *text);
    }
    ~View() {
        scene.reset();
        text.reset();
        textures.reset();
    }
    // Draws the scene and reads the frame back.
    DrawStats Draw(std::vector<uint8_t>& pixels) {
        device.BeginFrame(SceneRenderer::ClearColor());
        scene->Draw(device);
        EXPECT_TRUE(device.ReadPixels(pixels));
        DrawStats stats = device.Draw().Stats();
        device.EndFrame();
        return stats;
    }
    bool ok = false;
    RenderDevice device;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<TextRenderer> text;
    std::unique_ptr<SceneRenderer> scene;
};

// The first pixel that differs, for the message.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width) {
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            const size_t px = i / 4;
            return "pixel " + std::to_string(px % width) + "," + std::to_string(px / width);
        }
    return "none";
}

}  // namespace

TEST(ComposedFrames, APlayedLevelDrawsTheSamePixelsAsDrawingEverything) {
    const fs::path dir = fs::path(LOOPROOM_TEST_TMP) / "e2e" / "composed_frames";
    fs::remove_all(dir);
    Log::SetLevel(Log::Level::Warning);
    HostConfig cfg;
    cfg.headless = true;
    cfg.width = kWidth;
    cfg.height = kHeight;
    cfg.dataDir = dir.string();
    cfg.launch = LaunchRequest{.startLevel = 1};
    HostLoop host(cfg);
    std::string error;
    ASSERT_TRUE(host.Begin(&error)) << error;
    for (int i = 0; i < 10 && !GameController::Instance()->CurrentLevel; ++i) host.Step();
    ASSERT_TRUE(GameController::Instance()->CurrentLevel) << "level 1 did not load";

    const std::string tray = kLevel + "/Tray/", stage = kLevel + "/Stage/";
    auto script = Script::Parse(
        "at 0.3 drag-object " + tray + "Beat01 " + stage + "Slot01 0.2\n"
        "at 0.6 drag-object " + tray + "Beat02 " + stage + "Slot02 0.2\n"
        "at 0.9 drag-object " + tray + "Beat03 " + stage + "Slot05 0.2\n"
        "at 1.4 drag-object " + tray + "Beat04 " + stage + "Slot03 1.0\n"  // slow: the card crosses the stage
        "at 3.2 tap-object Main/Canvas/GamePlay/Top/Room\n"
        "at 4.6 key escape\n",  // the room screen opened from a level goes back to it
        "composed", &error);
    ASSERT_TRUE(script) << error;
    const double start = Time::unscaledTime;
    host.SetScript(std::move(*script));

    // Declared after the host, so they go before it ends (its text renderer closes the font library).
    View headlessComposed(true, true), headlessWhole(true, false), headlessBySdl(true, false, false);
    View windowComposed(false, true), windowWhole(false, false), windowBySdl(false, false, false);
    ASSERT_TRUE(headlessComposed.ok && headlessWhole.ok && headlessBySdl.ok && windowComposed.ok && windowWhole.ok &&
                windowBySdl.ok);
    std::vector<uint8_t> got, want;
    int headlessCached = 0, windowCached = 0, resizedCached = 0;
    auto compare = [&](View& composed, View& whole, int& cachedFrames, const char* what) {
        const DrawStats stats = composed.Draw(got);
        whole.Draw(want);
        if (stats.cachedItems > 0) ++cachedFrames;
        return ::testing::AssertionResult(got == want)
               << what << " at " << (Time::unscaledTime - start) << " s: " << FirstDifference(got, want, composed.device.Width());
    };
    std::vector<uint8_t> bySdl;
    int headlessOwn = 0, windowOwn = 0;
    auto compareWithSdl = [&](View& whole, View& sdl, int& own, const char* what) {
        own += whole.device.Draw().Stats().ownTriangles;
        sdl.Draw(bySdl);
        return ::testing::AssertionResult(want == bySdl)
               << what << ", ours and SDL's at " << (Time::unscaledTime - start)
               << " s: " << FirstDifference(want, bySdl, whole.device.Width());
    };
    while (Time::unscaledTime - start < 6.0) {
        host.Step();
        ASSERT_TRUE(compare(headlessComposed, headlessWhole, headlessCached, "headless"));
        ASSERT_TRUE(compareWithSdl(headlessWhole, headlessBySdl, headlessOwn, "headless"));
        ASSERT_TRUE(compare(windowComposed, windowWhole, windowCached, "window"));
        ASSERT_TRUE(compareWithSdl(windowWhole, windowBySdl, windowOwn, "window"));
    }
    EXPECT_EQ(host.Player().Failures(), 0);
    EXPECT_GT(headlessOwn, 0);
    EXPECT_GT(windowOwn, 0);
    // Most frames come from the composite, the stage dancing on top.
    EXPECT_GT(headlessCached, 200);
    EXPECT_GT(windowCached, 200);

    // A narrower window: the composite follows the new size.
    for (View* v : {&windowComposed, &windowWhole, &windowBySdl}) v->device.Resize(kWidth - 60, kHeight);
    ASSERT_EQ(windowComposed.device.Width(), kWidth - 60);
    for (int i = 0; i < 40; ++i) {
        host.Step();
        ASSERT_TRUE(compare(windowComposed, windowWhole, resizedCached, "resized window"));
        ASSERT_TRUE(compareWithSdl(windowWhole, windowBySdl, windowOwn, "resized window"));
    }
    EXPECT_GT(resizedCached, 20);
}
