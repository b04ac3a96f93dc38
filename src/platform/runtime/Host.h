// What the game may ask of whatever runs it (the host loop, a browser page): to stop with an exit
// code, to be handed drawn frames (a video export), to know how far back the back key goes, the
// links the program is given (a page's address when it opens and when it changes) and what the
// program was started to do. A link means nothing to the host: it hands each one over and the game
// decides what it opens. The state is the current Runtime's. Main thread only.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// Hands drawn frames to whoever records a video of the game (the mix exporter). The host draws
// every `everyNthFrame`th frame while a capture runs, headless too, and passes its pixels on.
class FrameCapture {
public:
    // rgba: width*4 bytes a row, top row first; valid during the call only.
    using Sink = std::function<void(const uint8_t* rgba, int width, int height)>;

    static void Begin(int everyNthFrame, Sink sink);
    static void End();
    static bool Active();

    // Host side: whether this frame is to be captured (counts the frame).
    static bool DueThisFrame();
    static void Deliver(const uint8_t* rgba, int width, int height);
};

// The game asks the host to stop (after a headless render, say) with an exit code.
class Application {
public:
    static void Quit(int exitCode);
    // Host side.
    static bool QuitRequested();
    static int ExitCode();
    static void Reset();  // a new run in the same runtime
};

// Links given to the program. One given before the game has a handler waits for it.
class HostLinks {
public:
    using Handler = std::function<void(const std::string& link)>;
    // Game side: links are handed to `handler` from now on (none: they wait again).
    static void SetHandler(Handler handler);
    // Game side: the link that waits (given at start, before any handler), once; "" when none.
    static std::string TakeWaiting();
    // Host side.
    static void Give(const std::string& link);
};

// What this run was started to do, in the game's own type: its entry point fills one from the
// command line, the host puts it in the runtime as the run begins, the game reads it back.
class Launch {
public:
    // Host side.
    static void Set(std::any request);
    // Game side: the run's request when one of type T was given; nullptr otherwise.
    template <class T>
    static const T* Get() {
        return std::any_cast<T>(&Request());
    }

private:
    static const std::any& Request();
};

// How many presses of the back key lead out of what the game shows (its screen and the popups in
// front), for a host that keeps a history of its own: a page keeps a browser history entry a step,
// so that browser back and the back gesture are the back key.
class BackSteps {
public:
    static void Set(int steps);  // game side, whenever it may have changed
    static int Get();            // host side
};

// The host's mailboxes as the runtime keeps them.
struct HostState {
    FrameCapture::Sink captureSink;
    int captureEvery = 1;
    int64_t captureCount = 0;
    bool quit = false;
    int exitCode = 0;
    HostLinks::Handler linkHandler;
    std::string waitingLink;
    std::any launch;
    int backSteps = 0;
};

}  // namespace engine
