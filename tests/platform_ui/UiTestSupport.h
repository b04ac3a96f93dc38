// Shared set-up for the interface tests: a clean scene, a headless 540x960 device, the test art,
// helpers that build canvases and images the way templates do, and frames driven with input.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Frame.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/SvgRaster.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Camera.h"
#include "platform/ui/CanvasLayout.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/SceneRenderer.h"
#include "platform/ui/Ui.h"

namespace ui_test {

inline std::string DataDir() { return (std::filesystem::path(LOOPROOM_TESTS_DIR) / "platform_ui" / "data").string(); }

inline std::string TmpDir() {
    auto dir = std::filesystem::path(LOOPROOM_TEST_TMP) / "platform_ui";
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Screenshot pixel at screen coordinates (bottom-left origin), 0..255 per channel.
struct Rgb {
    int r, g, b;
};
inline Rgb PixelAt(const engine::RasterImage& shot, int x, int yUp) {
    engine::Color c = shot.ColorAt(x, shot.height - 1 - yUp);
    return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
}
inline ::testing::AssertionResult Near(Rgb got, Rgb want, int tol = 4) {
    if (std::abs(got.r - want.r) > tol || std::abs(got.g - want.g) > tol || std::abs(got.b - want.b) > tol)
        return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want ("
                                             << want.r << ", " << want.g << ", " << want.b << ")";
    return ::testing::AssertionSuccess();
}

class UiTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 540, kHeight = 960;  // half the reference size: 0.5 px a canvas unit

    void SetUp() override {
        engine::Assets::AddRoot(LOOPROOM_RESOURCES_DIR);
        engine::Assets::AddRoot(DataDir());
        engine::Camera::screenPixels = {float(kWidth), float(kHeight)};
    }
    void TearDown() override {
        renderer.reset();
        text.reset();
        textures.reset();
    }
    void OpenDevice() {
        engine::RenderDeviceConfig config;
        config.headless = true;
        config.width = kWidth;
        config.height = kHeight;
        ASSERT_TRUE(device.Open(config));
        textures = std::make_unique<engine::TextureCache>(device);
        text = std::make_unique<engine::TextRenderer>(device);
        renderer = std::make_unique<engine::SceneRenderer>(*textures, *text);
    }

    // Main camera: orthographic size 9.6 at the origin, so 50 px a world unit on this screen.
    engine::Camera* MakeCamera(engine::Color background = engine::Color::White()) {
        auto* go = engine::Scene::Current().CreateObject("Main Camera");
        go->transform()->SetLocalPosition({0, 0, -10});
        auto* cam = go->AddComponent<engine::Camera>();
        cam->backgroundColor = background;
        return cam;
    }
    engine::Canvas* MakeCanvas(const std::string& name, int order = 0, engine::Transform* parent = nullptr) {
        auto* go = engine::Scene::Current().CreateObject(name, parent, true);
        auto* c = go->AddComponent<engine::Canvas>();
        c->sortingOrder = order;
        if (!parent) go->AddComponent<engine::CanvasScaler>();
        return c;
    }
    // An image centred at `pos` (canvas units from the parent's centre) of `size` units.
    engine::Image* MakeImage(engine::Transform* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                             engine::Color color = engine::Color::White(), const std::string& sprite = "") {
        auto* go = engine::Scene::Current().CreateObject(name, parent, true);
        auto* rt = go->rectTransform();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        auto* img = go->AddComponent<engine::Image>();
        img->color = color;
        if (!sprite.empty()) img->sprite = engine::AssetRef<engine::Sprite>::Load(sprite);
        return img;
    }
    // Screen pixel of a canvas point (canvas units from the screen centre).
    static engine::Vec2 CanvasToScreen(engine::Vec2 p) { return {kWidth * 0.5f + p.x * 0.5f, kHeight * 0.5f + p.y * 0.5f}; }

    // One frame as the host runs it: input first, then the event system, then the frame.
    void Step(double dt = 1.0 / 60) {
        engine::FrameHooks hooks;
        hooks.beforeUpdate = [] {
            engine::CanvasLayout::Update();
            engine::EventSystem::Process();
        };
        engine::Frame::Run(dt, hooks);
    }
    void PointerDown(engine::Vec2 p) {
        engine::Input::BeginFrame();
        engine::Input::PointerDown(p);
        Step();
    }
    void PointerMove(engine::Vec2 p) {
        engine::Input::BeginFrame();
        engine::Input::PointerMove(p);
        Step();
    }
    void PointerUp(engine::Vec2 p) {
        engine::Input::BeginFrame();
        engine::Input::PointerUp(p);
        Step();
    }
    void Idle(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine::Input::BeginFrame();
            Step();
        }
    }
    void Tap(engine::Vec2 p) {
        PointerDown(p);
        PointerUp(p);
        Idle();
    }

    // Draws a frame, saves it and reads it back.
    engine::RasterImage Render(const std::string& name) {
        device.BeginFrame(engine::SceneRenderer::ClearColor());
        renderer->Draw(device);
        std::string path = TmpDir() + "/" + name;
        EXPECT_TRUE(renderer->Screenshot(device, path));
        device.EndFrame();
        engine::RasterImage shot;
        EXPECT_TRUE(engine::LoadImagePixels(path, shot));
        return shot;
    }

    engine::RenderDevice device;
    std::unique_ptr<engine::TextureCache> textures;
    std::unique_ptr<engine::TextRenderer> text;
    std::unique_ptr<engine::SceneRenderer> renderer;
};

}  // namespace ui_test
