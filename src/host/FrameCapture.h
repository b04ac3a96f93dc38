// Hands drawn frames to whoever records a video of the game (the mix exporter). The host draws
// every `everyNthFrame`th frame while a capture runs, headless too, and passes its pixels on.
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>

namespace engine {

class FrameCapture {
public:
    // rgba: width*4 bytes a row, top row first; valid during the call only.
    using Sink = std::function<void(const uint8_t* rgba, int width, int height)>;

    static void Begin(int everyNthFrame, Sink sink) {
        every_ = everyNthFrame < 1 ? 1 : everyNthFrame;
        count_ = 0;
        sink_ = std::move(sink);
    }
    static void End() { sink_ = nullptr; }
    static bool Active() { return static_cast<bool>(sink_); }

    // Host side: whether this frame is to be captured (counts the frame).
    static bool DueThisFrame() { return sink_ && (count_++ % every_) == 0; }
    static void Deliver(const uint8_t* rgba, int width, int height) {
        if (sink_) sink_(rgba, width, height);
    }

private:
    static inline Sink sink_;
    static inline int every_ = 1;
    static inline int64_t count_ = 0;
};

// The game asks the host to stop (after a headless render, say) with an exit code.
class Application {
public:
    static void Quit(int exitCode) {
        quit_ = true;
        exitCode_ = exitCode;
    }
    static bool QuitRequested() { return quit_; }
    static int ExitCode() { return exitCode_; }
    static void Reset() {
        quit_ = false;
        exitCode_ = 0;
    }

private:
    static inline bool quit_ = false;
    static inline int exitCode_ = 0;
};

}  // namespace engine
