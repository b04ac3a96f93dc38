#include "host/BrowserHost.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <SDL.h>

#include "platform/core/Template.h"
#include "platform/runtime/Host.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/input/Input.h"
#include "platform/render/RenderDevice.h"
#include "platform/storage/Prefs.h"

namespace engine {
namespace {

HostConfig g_config;
std::unique_ptr<HostLoop> g_host;
double g_lastFrameMs = 0;
bool g_firstFrameDrawn = false;
int g_backSteps = 0;

// The page's side: data folder on IndexedDB (copied back after changes, one copy at a time),
// canvas size, the audio context woken by the first touch, window.looproom.
EM_JS(void, lr_browser_mount, (const char* dir), {
    const path = UTF8ToString(dir);
    FS.mkdirTree(path);
    FS.mount(IDBFS, {}, path);
    let syncing = false, again = false;
    Module.lrSync = function() {
        if (syncing) { again = true; return; }
        syncing = true;
        FS.syncfs(false, function(err) {
            syncing = false;
            if (err) console.error('looproom: saving the data folder failed: ' + err);
            else if (Module.lrSaved) Module.lrSaved();
            if (again) { again = false; Module.lrSync(); }
        });
    };
    document.addEventListener('visibilitychange', function() { if (document.visibilityState === 'hidden') Module.lrSync(); });
    window.addEventListener('pagehide', function() { Module.lrSync(); });
    FS.syncfs(true, function(err) {
        if (err) console.error('looproom: the saved data folder could not be read: ' + err);
        _lr_browser_data_ready();
    });
});

// Overrides of the services' settings, as JSON text, when a script that ran before the page's own
// set window.looproomServices (the browser test does); a link cannot set them.
EM_JS(char*, lr_browser_services, (), {
    const services = Module.lrServices;
    return services ? stringToNewUTF8(JSON.stringify(services)) : 0;
});

// The address fragment, which carries a shared mix ("#mix=...").
EM_JS(char*, lr_browser_fragment, (), { return stringToNewUTF8(location.hash || ''); });

// The whole window, whatever its shape: the game lays itself out for it. The canvas's box on the
// page follows too (SDL sizes only its pixels, at the pixel ratio of the start).
EM_JS(void, lr_browser_canvas_size, (int* width, int* height), {
    const vw = Math.max(1, window.innerWidth), vh = Math.max(1, window.innerHeight);
    setValue(width, vw, 'i32');
    setValue(height, vh, 'i32');
    const canvas = Module.canvas;
    if (canvas) { canvas.style.width = vw + 'px'; canvas.style.height = vh + 'px'; }
});

EM_JS(void, lr_browser_started, (), {
    const looproom = window.looproom = window.looproom || {};
    looproom.timings = looproom.timings || {};
    looproom.dump = function() { return JSON.parse(UTF8ToString(_lr_browser_dump())); };
    const resize = function() { requestAnimationFrame(function() { _lr_browser_resize(); }); };
    window.addEventListener('resize', resize);
    window.addEventListener('orientationchange', resize);
    // A mix link opened in the running page (pasted into the address bar, or a link on the page).
    window.addEventListener('hashchange', function() {
        // A step between the page's own history entries brings back the fragment each had: no new link.
        if (Module.lrOwnHash && Module.lrOwnHash()) return;
        const text = stringToNewUTF8(location.hash || '');
        _lr_browser_open_link(text);
        _free(text);
    });
    // Browser back and the back gesture are the game's back key (the page keeps a history entry
    // a step of it).
    looproom.back = function() { _lr_browser_key(0); };
    looproom.key = function(which) { _lr_browser_key(which); };
    looproom.type = function(text) {
        const t = stringToNewUTF8(text);
        _lr_browser_type(t);
        _free(t);
    };
    if (Module.lrStarted) Module.lrStarted();
});

// The game asked to quit: the page leaves it if it can, or says why not.
EM_JS(void, lr_browser_quit, (), {
    if (Module.lrQuit) Module.lrQuit();
});

// How far back the back key goes now: the page keeps a history entry a step.
EM_JS(void, lr_browser_back_steps, (int steps), {
    if (Module.lrBackSteps) Module.lrBackSteps(steps);
});

EM_JS(void, lr_browser_first_frame, (), {
    window.looproom.timings.firstFrame = performance.now();
    window.looproom.ready = true;
    if (Module.lrFirstFrame) Module.lrFirstFrame();
});

// The game's field for typed text: the page lays its own over it, which brings up a phone's
// on-screen keyboard.
EM_JS(void, lr_browser_text_field, (int on, float x, float y, float w, float h), {
    if (Module.lrTextField) Module.lrTextField(on, x, y, w, h);
});

void TextField(bool on, Input::Box box) { lr_browser_text_field(on ? 1 : 0, box.x, box.y, box.width, box.height); }

void Frame() {
    double now = emscripten_get_now();
    double dt = g_lastFrameMs > 0 ? (now - g_lastFrameMs) / 1000.0 : HostLoop::kFixedStep;
    g_lastFrameMs = now;
    // A tab in the background gets no frames: the first one back counts as at most 1/4 s.
    g_host->RunRealFrame(dt);
    if (const int steps = BackSteps::Get(); steps != g_backSteps) {
        g_backSteps = steps;
        lr_browser_back_steps(steps);
    }
    if (Application::QuitRequested()) {
        // A page cannot end itself: the game goes on in case the page stays.
        Application::Reset();
        lr_browser_quit();
    }
    if (!g_firstFrameDrawn) {
        g_firstFrameDrawn = true;
        lr_browser_first_frame();
    }
}

// A run of the game's own module in a Web Worker (ChildProcessBrowser): headless frames, as many
// as fit in a slice of time before the worker's event loop gets a turn (its threads' file and
// log calls are answered there).
std::function<int(int)> g_programFinish;

EM_JS(void, lr_browser_program_exit, (int code), {
    if (Module.lrProgramExit) Module.lrProgramExit(code);
});

void ProgramSlice() {
    const double until = emscripten_get_now() + 40;
    while (!g_host->Done() && emscripten_get_now() < until) g_host->Step();
    if (!g_host->Done()) return;
    emscripten_cancel_main_loop();
    int code = g_host->ExitCode();
    g_host->End();
    g_host.reset();
    if (g_programFinish) code = g_programFinish(code);
    BrowserHost::EndProgram(code);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void lr_browser_data_ready() {
    if (char* fragment = lr_browser_fragment()) {
        g_config.link = fragment;
        std::free(fragment);
    }
    int w = 0, h = 0;
    lr_browser_canvas_size(&w, &h);
    g_config.headless = false;
    g_config.width = w;
    g_config.height = h;
    g_host = std::make_unique<HostLoop>(g_config);
    std::string error;
    if (!g_host->Begin(&error)) {
        Log::Error("The game could not start: {}", error);
        EM_ASM({ if (Module.lrFailed) Module.lrFailed(UTF8ToString($0)); }, error.c_str());
        return;
    }
    Input::SetTextInputHook(TextField);
    // Writes come from any thread; the copy to IndexedDB is the page's, on the main thread.
    Prefs::SetCommitObserver([] { MAIN_THREAD_ASYNC_EM_ASM({ Module.lrSync(); }); });
    lr_browser_started();
    emscripten_set_main_loop(Frame, 0, 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void lr_browser_resize() {
    if (!g_host || !g_host->Render()) return;
    int w = 0, h = 0;
    lr_browser_canvas_size(&w, &h);
    g_host->Render()->Resize(w, h);
}

// A key from the page (0 Escape, the back key; 1 Backspace; 2 Return), as a keyboard's comes:
// pressed and released within the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void lr_browser_key(int which) {
    static const SDL_Keycode keys[] = {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_RETURN};
    if (which < 0 || which > 2) return;
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = keys[which];
        e.key.keysym.scancode = SDL_GetScancodeFromKey(keys[which]);
        SDL_PushEvent(&e);
    }
}

// Text typed into the page's field (UTF-8), in events of SDL's size, whole characters each.
extern "C" EMSCRIPTEN_KEEPALIVE void lr_browser_type(const char* text) {
    std::string rest = text ? text : "";
    while (!rest.empty()) {
        size_t n = std::min(rest.size(), sizeof(SDL_TextInputEvent::text) - 1);
        while (n < rest.size() && n > 0 && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80) --n;
        if (n == 0) break;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        rest.copy(e.text.text, n);
        SDL_PushEvent(&e);
        rest.erase(0, n);
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE void lr_browser_open_link(const char* fragment) {
    HostLinks::Give(fragment ? fragment : "");
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* lr_browser_dump() {
    static std::string text;
    text = Templates::DumpScene(Time::time, Time::frameCount).dump();
    return text.c_str();
}

void BrowserHost::RunProgram(HostConfig config, std::function<int(int)> finish) {
    g_programFinish = std::move(finish);
    g_host = std::make_unique<HostLoop>(std::move(config));
    std::string error;
    if (!g_host->Begin(&error)) {
        std::fprintf(stderr, "looproom: %s\n", error.c_str());
        g_host.reset();
        EndProgram(2);
        return;
    }
    // setTimeout rather than animation frames: a worker has no screen to pace it.
    emscripten_set_main_loop(ProgramSlice, 1000, 0);
}

void BrowserHost::EndProgram(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    lr_browser_program_exit(code);
}

void BrowserHost::Start(HostConfig config) {
    g_config = std::move(config);
    if (g_config.dataDir.empty()) g_config.dataDir = "/data";
    // The page's services overrides (what --services names natively) go through a file as there.
    if (char* services = lr_browser_services()) {
        const std::string path = "/tmp/services.json";
        if (*services && Files::WriteAll(path, services)) g_config.servicesPath = path;
        std::free(services);
    }
    lr_browser_mount(g_config.dataDir.c_str());
}

}  // namespace engine
