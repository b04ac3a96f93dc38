#include "platform/runtime/Runtime.h"

#include "platform/audio/AudioMixer.h"
#include "platform/core/Assets.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/EventSystem.h"

namespace engine {

namespace {
Runtime* g_current = nullptr;
Runtime* g_process = nullptr;  // made when something asks outside any host or test
}  // namespace

// Start-up: the clocks and input first (everything after may read them), then the pointer's
// targets. The scene, the mixer, assets, preferences and the device start empty because the last
// runtime's teardown left them so; the host then opens what its run needs, in HostLoop::Begin.
Runtime::Runtime() : outer_(g_current) {
    g_current = this;
    Time::Reset();
    Input::Reset();
    EventSystem::Reset();
}

// Teardown, the reverse of what runs on top: components' OnDestroy may still use routines, tweens,
// sounds, assets and preferences, so the scene goes first; then what it left waiting (routines,
// tweens, the pointer's targets); then the mixer's voices and the loaded assets (data assets are
// objects: they go while the engine is whole, not among the statics); then the stores and the
// device's overrides; the clocks and input last.
Runtime::~Runtime() {
    Scene::Current().Clear();
    RoutineRunner::Clear();
    Tweens::Clear();
    EventSystem::Reset();
    AudioMixer::Get().Reset();
    Assets::ClearCache();
    Assets::SetRoots({});
    Templates::screenRectProvider = nullptr;
    Prefs::Close();
    Device::ResetOverrides();
    Time::Reset();
    Input::Reset();
    g_current = outer_;
}

// The process's own touches nothing: it is made in the middle of whatever asked.
Runtime::Runtime(ForProcess) : outer_(nullptr) { g_current = this; }

Runtime& Runtime::Current() {
    if (!g_current) g_process = new Runtime(ForProcess{});  // never torn down: it outlives every static
    return *g_current;
}

bool Runtime::Running() { return g_current && g_current != g_process; }

// ---------------------------------------------------------------- the host's mailboxes

void FrameCapture::Begin(int everyNthFrame, Sink sink) {
    HostState& h = Runtime::Current().host;
    h.captureEvery = everyNthFrame < 1 ? 1 : everyNthFrame;
    h.captureCount = 0;
    h.captureSink = std::move(sink);
}
void FrameCapture::End() { Runtime::Current().host.captureSink = nullptr; }
bool FrameCapture::Active() { return static_cast<bool>(Runtime::Current().host.captureSink); }
bool FrameCapture::DueThisFrame() {
    HostState& h = Runtime::Current().host;
    return h.captureSink && (h.captureCount++ % h.captureEvery) == 0;
}
void FrameCapture::Deliver(const uint8_t* rgba, int width, int height) {
    // A copy: the sink may end the capture while it runs.
    if (Sink sink = Runtime::Current().host.captureSink) sink(rgba, width, height);
}

void Application::Quit(int exitCode) {
    HostState& h = Runtime::Current().host;
    h.quit = true;
    h.exitCode = exitCode;
}
void Application::Reset() {
    HostState& h = Runtime::Current().host;
    h.quit = false;
    h.exitCode = 0;
}
bool Application::QuitRequested() { return Runtime::Current().host.quit; }
int Application::ExitCode() { return Runtime::Current().host.exitCode; }

void HostLinks::SetHandler(Handler handler) { Runtime::Current().host.linkHandler = std::move(handler); }
std::string HostLinks::TakeWaiting() { return std::exchange(Runtime::Current().host.waitingLink, std::string()); }
void HostLinks::Give(const std::string& link) {
    HostState& h = Runtime::Current().host;
    if (h.linkHandler) h.linkHandler(link);
    else h.waitingLink = link;
}

void Launch::Set(std::any request) { Runtime::Current().host.launch = std::move(request); }
const std::any& Launch::Request() { return Runtime::Current().host.launch; }
void BackSteps::Set(int steps) { Runtime::Current().host.backSteps = steps; }
int BackSteps::Get() { return Runtime::Current().host.backSteps; }

}  // namespace engine
