// Plays a Script against the running scene, one frame at a time, driven by the host's frame loop.
//
// A line runs at the first frame whose time reaches its `at`, in file order. A tap presses in one
// frame and releases in the next; a drag presses, moves over the frames of its duration and
// releases in the frame after it arrives. A pointer line that comes due while a tap or drag still
// runs waits for it (and the lines after it wait too, keeping file order).
// Run-time problems (an object that is not there, a file that cannot be written) are logged as
// "script FILE:LINE: ..." errors and counted in Failures(); the run goes on.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/Script.h"

namespace engine {

class ScriptPlayer {
public:
    void Load(Script script);
    bool Loaded() const { return loaded_; }

    // Input step of a frame, after Input::BeginFrame: feeds the due pointer, key, network and ad
    // lines. `now` is the frame's unscaled game time, `screen` the screen size in pixels.
    void BeginFrame(double now, Vec2 screen);
    // Screenshots due this frame, to take after the frame is drawn.
    bool ScreenshotDue() const { return !screenshots_.empty(); }
    // Takes them with `capture(path)` (false: not written).
    void TakeScreenshots(const std::function<bool(const std::string&)>& capture);
    // End of the frame: writes the due dumps (the frame's final state).
    void EndFrame(double time, int64_t frame);

    // A quit line ran.
    bool QuitRequested() const { return quit_; }
    // Every line ran and no gesture is still under way.
    bool Finished() const { return next_ >= script_.Commands().size() && !gesture_; }
    bool HasQuit() const { return script_.HasQuit(); }
    int Failures() const { return failures_; }

    // Script pixels (top-left origin) to engine screen pixels (bottom-left origin).
    static Vec2 ToScreen(Vec2 scriptPixels, Vec2 screen) { return {scriptPixels.x, screen.y - scriptPixels.y}; }

private:
    struct Gesture {
        ScriptCommand cmd;
        double start = 0;
        // A tap goes Pressed -> Released; a drag Pressed -> Moving -> Arrived -> Released. The
        // pointer is free again in the frame after the release.
        enum Stage { Pressed, Moving, Arrived, Released } stage = Pressed;
        Vec2 from, to;       // engine screen pixels
    };

    void Run(const ScriptCommand& cmd, double now, Vec2 screen);
    void StepGesture(double now, Vec2 screen);
    std::optional<Vec2> ObjectCentre(const ScriptCommand& cmd, const std::string& path, Vec2 screen);
    void Fail(const ScriptCommand& cmd, const std::string& message);
    bool PrepareOutput(const ScriptCommand& cmd);

    Script script_;
    bool loaded_ = false;
    size_t next_ = 0;
    std::optional<Gesture> gesture_;
    std::vector<std::string> keyUps_;
    std::vector<ScriptCommand> screenshots_;
    std::vector<ScriptCommand> dumps_;
    bool quit_ = false;
    int failures_ = 0;
};

}  // namespace engine
