// The host's frame driver: start-up of the engine services, one frame in the engine's order, and
// the loop around it. Used by the looproom binary and by scenario tests that want the real frame.
//
//   HostConfig cfg;  cfg.headless = true;  cfg.dataDir = tmp;  cfg.mainScene = "";  // test builds its own
//   HostLoop host(cfg);
//   if (!host.Begin(&error)) ...;
//   host.SetScript(*Script::Parse("at 0.5 tap-object Canvas/Play\nat 1 quit\n", "test", &error));
//   int exitCode = host.Run();           // or host.Step() frame by frame
//
// One frame (Step):
//   audio BeginFrame(frame sample) → [Time advances] → Input::BeginFrame, script lines and SDL events
//   → web results, SDK jobs and main-thread continuations (Services::Update) → canvas layout
//   → pointer event routing → starts, updates, routines, tweens, late updates → draw (scene,
//   screenshots, present) → end-of-frame routines, deferred destruction → Physics2D::Step
//   → headless: 735 audio frames rendered offline → dumps of the frame.
//
// Headless, every clock derives from the frame count: the step is 1/60 s, the wall clock is
// kEpoch + unscaled game time (local offset forced to UTC), the mixer renders 735 frames a step
// and web results and SDK notifications arrive on frames fixed by game time.
#pragma once
#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/Device.h"
#include "host/Script.h"
#include "host/ScriptPlayer.h"

union SDL_Event;

namespace engine {

class RenderDevice;
class Runtime;
class SceneRenderer;
class TextRenderer;
class TextureCache;

struct HostConfig {
    bool headless = true;
    int width = 0, height = 0;       // screen pixels; 0: fitted to the desktop windowed, 1080x1920 headless
    std::string dataDir;             // empty: Device::DataPath()
    std::string resourcesDir;        // the content (templates, art, settings); empty: the source tree's resources/
    std::optional<uint64_t> seed;    // empty: 1 headless, from the clock windowed
    double seconds = 0;              // stop after this much unscaled game time; 0: see Run()
    std::string recordAudioPath;     // master mix as WAV; empty: none
    std::string logPath;             // every log line; empty: console only
    std::string latencyTracePath;    // LatencyTrace's file; empty: no trace
    double outputLatency = -1;       // seconds the audio output is said to lag (--output-latency); < 0: as the device reports
    std::optional<bool> online;      // forced reachability; empty: forced online headless, real windowed
    std::string servicesPath;        // --services overrides; empty: settings assets only
    std::any launch;                 // what the run was started to do, in the game's type (engine::Launch)
    std::string link;                // a link the program starts with (a page's address): HostLinks
    SafeAreaInsets safeArea;         // notch and corner insets in screen pixels (desktop: none)
    std::string mainScene = "Scenes/Main";  // template loaded at start; empty: none
    bool startServices = true;       // false: leave Services alone (a test may run its own)
    bool openPrefs = true;           // false: leave the preference store alone
    std::string title = "Looproom";
    // Headless, only frames whose pixels are read (screenshots) and the first frame are drawn:
    // nothing else sees them and the software renderer is the dearest part of a frame.
    bool drawEveryFrame = false;
};

class HostLoop {
public:
    static constexpr double kFixedStep = 1.0 / 60.0;
    static constexpr double kLongestStep = 0.25;
    static constexpr int kSamplesPerStep = 735;  // 44 100 Hz / 60
    // Headless wall clock at game time 0: 2026-01-01T12:00:00 (UTC, which is also local then).
    static constexpr int64_t kEpochUnixSeconds = 1767268800;
    // Headless runs without --seconds and without a quit line stop after this much game time.
    static constexpr double kDefaultHeadlessSeconds = 60;

    explicit HostLoop(HostConfig config);
    ~HostLoop();  // End()
    HostLoop(const HostLoop&) = delete;
    HostLoop& operator=(const HostLoop&) = delete;

    // Builds the engine runtime (a test's, when one runs, is used instead), then sets up log, resource roots, data folder, preferences, seed, clocks, network, services,
    // screen and audio, then loads the main scene. False with `error` set when an option's file
    // cannot be used (log, resources, data folder, --services, recording) or no window opens; a missing main
    // scene is only logged (the frames stay empty).
    // Resets the engine clocks and input: call it before building a scene of one's own.
    bool Begin(std::string* error);
    // Clears the scene, then stops services, recording and devices, then tears the runtime down.
    // Safe to call twice.
    void End();

    void SetScript(Script script) { player_.Load(std::move(script)); }
    // Called in every frame's input step, after Input::BeginFrame and the script's lines: the place
    // for a test to feed Input itself (input fed between frames is cleared by BeginFrame).
    void SetInputHook(std::function<void()> hook) { inputHook_ = std::move(hook); }
    ScriptPlayer& Player() { return player_; }

    // One frame: the fixed step headless, the time since the last frame windowed (paced to
    // Time::targetFrameRate; a press or release starts the frame early, see FramePacer).
    void Step();
    // One frame of `dt` unscaled seconds.
    void RunFrame(double dt);
    // A frame `realDt` seconds after the last, as a window's or a page's come: a long stall counts
    // as one step of at most kLongestStep so the game does not jump; the real clock counts it whole.
    void RunRealFrame(double realDt);
    // Steps until the script quits, the window closes, RequestQuit, or the time limit: --seconds,
    // else (headless, no quit line in the script) kDefaultHeadlessSeconds. Returns the exit code:
    // 0, or 1 when script lines failed.
    int Run();
    // What Run() loops on and returns, for a host that runs the frames itself (a browser worker).
    bool Done() const;
    int ExitCode() const;

    void RequestQuit() { quit_ = true; }
    bool QuitRequested() const;

    bool Headless() const { return config_.headless; }
    int64_t FrameIndex() const { return frameIndex_; }  // frames run since Begin
    int Width() const { return width_; }
    int Height() const { return height_; }
    RenderDevice* Render() { return render_.get(); }
    const TextureCache* Textures() const { return textures_.get(); }
    // HostConfig::drawEveryFrame from the next frame on.
    void SetDrawEveryFrame(bool on) { config_.drawEveryFrame = on; }
    const HostConfig& Config() const { return config_; }

private:
    void PumpEvents();
    void HandleEvent(const SDL_Event& e);
    void Draw();

    HostConfig config_;
    std::unique_ptr<Runtime> runtime_;  // the engine's state, unless a test's runtime holds it
    ScriptPlayer player_;
    std::function<void()> inputHook_;
    std::unique_ptr<RenderDevice> render_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<SceneRenderer> sceneRenderer_;
    bool begun_ = false;
    bool quit_ = false;
    bool paused_ = false;
    int width_ = 0, height_ = 0;
    bool sizeGiven_ = false;  // --size: the window opens at it, else at a size the desktop suits
    int64_t frameIndex_ = 0;
    int64_t sampleBase_ = 0;  // mixer clock at Begin: headless frame samples count from here
    std::optional<int64_t> touchFinger_;  // the finger acting as the pointer while it is down
    std::chrono::steady_clock::time_point lastFrame_{};
    std::vector<uint8_t> capturePixels_;
    std::vector<SDL_Event> heldEvents_;  // taken while pacing (FramePacer), handled first by PumpEvents
    int64_t tracedImmediateChanges_ = 0;  // latency trace: the mixer's changes already traced
    bool pacedHere_ = false;              // windowed frames come from Step, not from a browser
};

}  // namespace engine
