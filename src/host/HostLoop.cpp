#include "host/HostLoop.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/storage/Prefs.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Assets.h"
#include "platform/core/Frame.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/runtime/Runtime.h"
#include "host/FramePacer.h"
#include "platform/input/Input.h"
#include "platform/render/RenderDevice.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Physics2D.h"
#include "standins/Services.h"
#include "platform/trace/LatencyTrace.h"
#include "platform/ui/CanvasLayout.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/SceneRenderer.h"

namespace engine {
namespace {

// Engine key names are SDL's, lower case ("space", "escape", "a", "left ctrl"); Android's back
// key is the game's escape.
std::string KeyName(SDL_Keycode key) {
    if (key == SDLK_AC_BACK) return "escape";
    std::string name = SDL_GetKeyName(key);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// What ends the pacing wait: a press or release must not wait for the next frame's turn. Motion
// does not, or a moving pointer would run frames as fast as it reports.
bool EndsFrameWait(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_KEYUP:
        case SDL_QUIT: return true;
        case SDL_KEYDOWN: return !e.key.repeat;
        default: return false;
    }
}

}  // namespace

HostLoop::HostLoop(HostConfig config) : config_(std::move(config)) {
    sizeGiven_ = config_.width > 0 && config_.height > 0;
    if (!sizeGiven_) {
        config_.width = config_.headless ? 1080 : 540;
        config_.height = config_.headless ? 1920 : 960;
    }
    width_ = config_.width;
    height_ = config_.height;
}

HostLoop::~HostLoop() { End(); }

bool HostLoop::Begin(std::string* error) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        End();
        return false;
    };
    begun_ = true;
    quit_ = false;
    if (!Runtime::Running()) runtime_ = std::make_unique<Runtime>();
    Application::Reset();

    if (!config_.latencyTracePath.empty() && !LatencyTrace::Open(config_.latencyTracePath))
        return fail("--trace-latency " + config_.latencyTracePath + ": cannot be written");
    if (!config_.logPath.empty()) {
        // spdlog would fall back to the console on its own; a log the caller asked for must exist.
        if (!std::ofstream(config_.logPath, std::ios::trunc)) return fail("--log " + config_.logPath + ": cannot be written");
        Log::Init(config_.logPath);
    } else {
        Log::Init();
    }

    // The rendered music stays in the build tree: a copy of the content needs only resources/.
    const std::string resources = config_.resourcesDir.empty() ? std::string(LOOPROOM_RESOURCES_DIR) : config_.resourcesDir;
    if (!config_.resourcesDir.empty()) {
        if (!std::filesystem::is_directory(resources)) return fail("--resources " + resources + ": not a folder");
        Assets::SetRoots({resources, LOOPROOM_GENERATED_DIR});
    } else {
        Assets::AddRoot(resources);
        Assets::AddRoot(LOOPROOM_GENERATED_DIR);
    }
    Device::SetResourcesRoot(resources);

    if (!config_.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(config_.dataDir, ec);
        if (!std::filesystem::is_directory(config_.dataDir))
            return fail("--data-dir " + config_.dataDir + ": cannot be created");
        Device::SetDataPath(config_.dataDir);
    }
    const std::string dataDir = Device::DataPath();
    if (config_.openPrefs) Prefs::Open((std::filesystem::path(dataDir) / "prefs.sqlite").string());

    uint64_t seed = config_.seed ? *config_.seed
                    : config_.headless ? 1
                                       : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                             std::random_device{}();
    Random::Seed(seed);

    Time::Reset();
    Input::Reset();
    frameIndex_ = 0;
    if (config_.headless) {
        WallClock::SetUtcOffsetOverride(std::chrono::seconds(0));
        WallClock::SetProvider([] {
            auto since = std::chrono::duration<double>(Time::unscaledTime);
            return WallClock::TimePoint(std::chrono::seconds(kEpochUnixSeconds)) +
                   std::chrono::duration_cast<WallClock::TimePoint::duration>(since);
        });
        // No browser for a headless run: the address goes to the log instead.
        Device::SetUrlOpenerHook([](const std::string& url) { Log::Info("open url {}", url); });
    }
    std::optional<bool> online = config_.online;
    if (!online && config_.headless) online = true;  // the machine's network must not change a run
    Device::SetReachabilityOverride(online);

    if (config_.startServices) {
        ServicesOptions so;
        so.dataDir = dataDir;
        so.overridesPath = config_.servicesPath;
        so.deterministic = config_.headless;
        std::string err;
        Services* services = Services::Begin(so, &err);
        if (!services) return fail(config_.servicesPath.empty() ? err : "--services " + err);
        if (online) services->SetOnline(*online);
    }

    render_ = std::make_unique<RenderDevice>();
    RenderDeviceConfig rc;
    rc.headless = config_.headless;
    rc.width = config_.width;
    rc.height = config_.height;
#ifndef __EMSCRIPTEN__
    rc.fitDesktop = !config_.headless && !sizeGiven_;  // a browser's page decides its canvas
#endif
    rc.title = config_.title;
    if (!render_->Open(rc)) {
        // A window nobody sees could not even be closed: refuse, rather than run blind.
        if (!config_.headless) return fail("no window could be opened (no display? --headless runs without one)");
        Log::Error("No screen: the game runs without drawing");
    }
    if (render_->IsOpen()) {
        width_ = render_->Width();
        height_ = render_->Height();
        textures_ = std::make_unique<TextureCache>(*render_, std::vector<std::string>{resources, LOOPROOM_GENERATED_DIR});
        text_ = std::make_unique<TextRenderer>(*render_);
        sceneRenderer_ = std::make_unique<SceneRenderer>(*textures_, *text_);
    }
    Camera::screenPixels = {static_cast<float>(width_), static_cast<float>(height_)};
    SceneRenderer::InstallScreenRectProvider();
    EventSystem::Reset();

    AudioMixer& mixer = AudioMixer::Get();
    mixer.SetReportedOutputLatency(config_.outputLatency);
    if (!config_.headless && !mixer.IsDeviceOpen() && !mixer.OpenDevice())
        Log::Warning("No audio device: the game plays silently");
    sampleBase_ = mixer.SamplesPlayed();
    if (!config_.recordAudioPath.empty() && !mixer.StartRecording(config_.recordAudioPath))
        return fail("--record-audio " + config_.recordAudioPath + ": cannot be written");
    mixer.BeginFrame(config_.headless ? sampleBase_ : mixer.SuggestFrameSample());

    Launch::Set(config_.launch);
    if (!config_.link.empty()) HostLinks::Give(config_.link);
    Device::SetSafeArea(config_.safeArea);
    if (!config_.mainScene.empty()) {
        InstantiateResult r = Templates::Instantiate(config_.mainScene);
        if (!r.root) Log::Error("Main scene {} could not be loaded: showing an empty screen", config_.mainScene);
    }
    lastFrame_ = std::chrono::steady_clock::now();
    return true;
}

void HostLoop::End() {
    if (!begun_) return;
    begun_ = false;
    // Components' OnDestroy may still use services and preferences: the scene goes first, then
    // the routines its components left waiting.
    Scene::Current().Clear();
    RoutineRunner::Clear();
    if (config_.startServices) Services::End();
    AudioMixer& mixer = AudioMixer::Get();
    mixer.StopRecording();
    if (!config_.headless) mixer.CloseDevice();
    sceneRenderer_.reset();
    text_.reset();
    textures_.reset();
    if (render_) render_->Close();
    render_.reset();
    if (config_.openPrefs) Prefs::Close();
    // Cached assets (data assets are objects) go while the engine is whole, not among the statics.
    Assets::ClearCache();
    Templates::screenRectProvider = nullptr;
    EventSystem::Reset();
    if (config_.headless) {
        WallClock::SetProvider(nullptr);
        WallClock::SetUtcOffsetOverride(std::nullopt);
        Device::SetUrlOpenerHook(nullptr);
    }
    Device::SetReachabilityOverride(std::nullopt);
    heldEvents_.clear();
    LatencyTrace::Close();
    runtime_.reset();
}

bool HostLoop::QuitRequested() const { return quit_ || player_.QuitRequested() || Application::QuitRequested(); }

void HostLoop::Step() {
    if (config_.headless) {
        RunFrame(kFixedStep);
        return;
    }
    // Pace to the target rate (vsync may already hold us back); a long stall counts as one step
    // of at most 1/4 s so the game does not jump.
    using clock = std::chrono::steady_clock;
    pacedHere_ = true;
    FramePacer::Source source{clock::now, nullptr, [](clock::time_point t) { std::this_thread::sleep_until(t); }};
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        source.waitEvent = [this](int ms) {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, ms) != 1) return FramePacer::Event::None;
            heldEvents_.push_back(e);
            if (!EndsFrameWait(e)) return FramePacer::Event::Other;
            if (LatencyTrace::On()) LatencyTrace::Mark("wake", e.type);
            return FramePacer::Event::Wakes;
        };
    }
    FramePacer::Wait(lastFrame_, Time::targetFrameRate > 0 ? 1.0 / Time::targetFrameRate : 0, Input::ReleasePending(),
                     source);
    auto now = clock::now();
    double dt = std::chrono::duration<double>(now - lastFrame_).count();
    lastFrame_ = now;
    RunRealFrame(dt);
}

void HostLoop::RunRealFrame(double realDt) {
    const double dt = std::clamp(realDt, 0.0, kLongestStep);
    Time::AddUncountedTime(std::max(0.0, realDt) - dt);
    RunFrame(dt);
}

void HostLoop::RunFrame(double dt) {
    AudioMixer& mixer = AudioMixer::Get();
    mixer.BeginFrame(config_.headless ? sampleBase_ + frameIndex_ * kSamplesPerStep : mixer.SuggestFrameSample());
    if (LatencyTrace::On()) {
        LatencyTrace::Mark("frame");
        const AudioMixer::ImmediateChange change = mixer.LastImmediateChange();
        if (change.count != tracedImmediateChanges_) {
            tracedImmediateChanges_ = change.count;
            LatencyTrace::MarkAt(change.callbackNs, "applied", change.sample, mixer.DeviceBufferFrames());
        }
    }
    const Vec2 screen{static_cast<float>(width_), static_cast<float>(height_)};

    FrameHooks hooks;
    hooks.beforeUpdate = [&] {
        Input::BeginFrame();
        if (!config_.headless) PumpEvents();
        if (player_.Loaded()) player_.BeginFrame(Time::unscaledTime, screen);
        if (inputHook_) inputHook_();
        if (Services* s = Services::Get()) s->Update(Time::unscaledTime);
        CanvasLayout::Update();
        EventSystem::Process();
    };
    // The update's sound goes to the audio thread before drawing, which may take a while.
    hooks.draw = [&] {
        mixer.FlushCommands();
        Draw();
    };
    Frame::Run(dt, hooks);
    mixer.FlushCommands();
    Physics2D::Step();
    // Changes kept while the disk could not take them are saved once it can again.
    if (config_.openPrefs) Prefs::SaveWaiting();
    if (config_.headless) mixer.RenderOffline(kSamplesPerStep);
    // Summed 1/60 s steps drift in the last digits: the dump shows the time to the microsecond.
    if (player_.Loaded()) player_.EndFrame(std::round(Time::time * 1e6) / 1e6, Time::frameCount);
    ++frameIndex_;
}

void HostLoop::Draw() {
    const bool capture = FrameCapture::DueThisFrame();
    if (config_.headless && !config_.drawEveryFrame && frameIndex_ > 0 && !player_.ScreenshotDue() && !capture) return;
    // A tap whose press and release came together: the frame releasing it follows within a few
    // milliseconds and shows what it did, and drawing this one would hold that frame back.
    // (A browser's frames come when it calls: there the next one would not come sooner.)
    if (pacedHere_ && Input::ReleasePending() && !player_.ScreenshotDue() && !capture) return;
    if (!render_ || !render_->IsOpen()) {
        // Nothing can be captured without a screen; the lines still count as failed.
        if (player_.ScreenshotDue()) player_.TakeScreenshots([](const std::string&) { return false; });
        return;
    }
    render_->BeginFrame(SceneRenderer::ClearColor());
    sceneRenderer_->Draw(*render_);
    if (player_.ScreenshotDue()) player_.TakeScreenshots([&](const std::string& path) { return render_->Screenshot(path); });
    if (capture && render_->ReadPixels(capturePixels_)) FrameCapture::Deliver(capturePixels_.data(), width_, height_);
    render_->EndFrame();
}

bool HostLoop::Done() const {
    if (QuitRequested()) return true;
    double limit = config_.seconds;
    if (limit <= 0 && config_.headless && !(player_.Loaded() && player_.HasQuit())) limit = kDefaultHeadlessSeconds;
    return limit > 0 && Time::unscaledTime >= limit - 1e-9;
}

int HostLoop::ExitCode() const {
    if (Application::QuitRequested() && Application::ExitCode() != 0) return Application::ExitCode();
    return player_.Failures() > 0 ? 1 : 0;
}

int HostLoop::Run() {
    while (!Done()) Step();
    return ExitCode();
}

void HostLoop::PumpEvents() {
    // Events the pacing wait took come first: they arrived first.
    for (const SDL_Event& e : heldEvents_) HandleEvent(e);
    heldEvents_.clear();
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

void HostLoop::HandleEvent(const SDL_Event& e) {
    const float ppp = render_ && render_->IsOpen() ? render_->PixelsPerPoint() : 1.0f;
    auto fromWindow = [&](int x, int y) { return Vec2{x * ppp, height_ - y * ppp}; };
    auto setPaused = [&](bool paused) {
        if (paused == paused_) return;
        paused_ = paused;
        Scene::Current().BroadcastApplicationPause(paused);
    };
    if (LatencyTrace::On() && EndsFrameWait(e) && e.type != SDL_QUIT) LatencyTrace::Mark("input", e.type);
    if (render_ && render_->HandleEvent(e)) return;
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && render_ && render_->IsOpen()) {
                width_ = render_->Width();
                height_ = render_->Height();
                Camera::screenPixels = {static_cast<float>(width_), static_cast<float>(height_)};
            } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                setPaused(true);
            } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                setPaused(false);
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND: setPaused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: setPaused(false); break;
        // Touches arrive as finger events; SDL's mouse copies of them are skipped.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                Input::PointerDown(fromWindow(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                Input::PointerUp(fromWindow(e.button.x, e.button.y));
            break;
        case SDL_MOUSEWHEEL: {
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Input::Scrolled({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) Input::PointerMove(fromWindow(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
            if (!touchFinger_) {
                touchFinger_ = e.tfinger.fingerId;
                Input::PointerDown({e.tfinger.x * width_, (1 - e.tfinger.y) * height_}, true);
            }
            break;
        case SDL_FINGERMOTION:
            if (touchFinger_ == e.tfinger.fingerId)
                Input::PointerMove({e.tfinger.x * width_, (1 - e.tfinger.y) * height_});
            break;
        case SDL_FINGERUP:
            if (touchFinger_ == e.tfinger.fingerId) {
                touchFinger_.reset();
                Input::PointerUp({e.tfinger.x * width_, (1 - e.tfinger.y) * height_});
            }
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat) Input::KeyDown(KeyName(e.key.keysym.sym));
            break;
        case SDL_KEYUP: Input::KeyUp(KeyName(e.key.keysym.sym)); break;
        case SDL_TEXTINPUT: Input::TextTyped(e.text.text); break;
        default: break;
    }
}

}  // namespace engine
