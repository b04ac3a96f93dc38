/*
 * Runs the due lines of a script in file order and spreads taps and drags over several frames. In
 * a frame BeginFrame comes first and sends input at once, but only queues screenshots and dumps;
 * TakeScreenshots empties the first queue after drawing, and EndFrame the second. A single gesture
 * slot holds the running tap or drag, and while it is filled the next pointer line, with all that
 * follow it, has to wait. Problems with objects or output files go through Fail, which counts them
 * and lets the run go on.
 */
#include "host/ScriptPlayer.h"

#include <algorithm>
#include <filesystem>

#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/input/Input.h"
#include "standins/AdBreak.h"
#include "standins/Services.h"
#include "platform/ui/SceneRenderer.h"

namespace engine {
namespace {

using Kind = ScriptCommand::Kind;

// Frame times are sums of 1/60 s steps: allow for their rounding.
constexpr double kTimeSlack = 1e-9;

// Script pixels (top-left origin), as the dump shows them.
std::optional<Rect> ScreenRectOf(GameObject* o) {
    // A provider, when set, decides alone: an answer that is not an array of four means no area,
    // and the renderer is not asked.
    if (Templates::screenRectProvider) {
        Json j = Templates::screenRectProvider(o);
        if (!j.is_array() || j.size() != 4) return std::nullopt;
        return Rect{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    }
    auto r = SceneRenderer::ScreenRectOf(o);
    if (!r) return std::nullopt;
    return Rect{r->x, r->y, r->w, r->h};
}

}  // namespace

// Clears the whole run state, so a quit or failures from an earlier script do not carry over.
void ScriptPlayer::Load(Script script) {
    script_ = std::move(script);
    loaded_ = true;
    next_ = 0;
    gesture_.reset();
    keyUps_.clear();
    screenshots_.clear();
    dumps_.clear();
    quit_ = false;
    failures_ = 0;
}

void ScriptPlayer::Fail(const ScriptCommand& cmd, const std::string& message) {
    ++failures_;
    Log::Error("script {}:{}: {}", script_.Label(), cmd.line, message);
}

void ScriptPlayer::BeginFrame(double now, Vec2 screen) {
    // A key is held for one frame. The releases go out before new lines run, so the same key can
    // be pressed again in this frame.
    for (const auto& k : keyUps_) Input::KeyUp(k);
    keyUps_.clear();
    // The slot stays filled for the rest of the frame that released, so a following tap cannot
    // press in that same frame.
    if (gesture_ && gesture_->stage == Gesture::Released) gesture_.reset();  // released last frame: pointer is free
    // Stepped before new lines run, so a gesture started below gets its first step in the next
    // frame and its press lasts at least one frame.
    if (gesture_) StepGesture(now, screen);

    const auto& cmds = script_.Commands();
    while (next_ < cmds.size() && cmds[next_].at <= now + kTimeSlack) {
        const ScriptCommand& cmd = cmds[next_];
        // Stops instead of skipping ahead: even a due key or quit line behind the waiting one is
        // held back.
        if (cmd.UsesPointer() && gesture_) break;
        // Moved on before the line runs, so a line that fails is not tried again.
        ++next_;
        Run(cmd, now, screen);
    }
}

std::optional<Vec2> ScriptPlayer::ObjectCentre(const ScriptCommand& cmd, const std::string& path, Vec2 screen) {
    GameObject* o = Scene::Current().Find(path);
    if (!o) {
        Fail(cmd, std::string(ToString(cmd.kind)) + ": no object \"" + path + "\"");
        return std::nullopt;
    }
    std::optional<Rect> r = ScreenRectOf(o);
    if (!r) {
        Fail(cmd, std::string(ToString(cmd.kind)) + ": \"" + path + "\" has no area on screen");
        return std::nullopt;
    }
    // A rect at 100, 200 of size 50 x 20 has its centre at 125, 210; on a screen 1920 high that
    // becomes 125, 1710 with the origin at the bottom.
    return ToScreen({r->x + r->width * 0.5f, r->y + r->height * 0.5f}, screen);
}

void ScriptPlayer::Run(const ScriptCommand& cmd, double now, Vec2 screen) {
    switch (cmd.kind) {
        // Plain down, move and up lines fill no gesture slot, so several of them due together are
        // all sent in one frame.
        case Kind::Down: Input::PointerDown(ToScreen(cmd.point, screen)); break;
        case Kind::Move: Input::PointerMove(ToScreen(cmd.point, screen)); break;
        case Kind::Up: Input::PointerUp(ToScreen(cmd.point, screen)); break;
        case Kind::Tap:
        case Kind::TapObject: {
            Vec2 p = ToScreen(cmd.point, screen);
            if (cmd.kind == Kind::TapObject) {
                auto c = ObjectCentre(cmd, cmd.path, screen);
                if (!c) return;
                p = *c;
            }
            Input::PointerMove(p);
            Input::PointerDown(p);
            // Start and end are the same point, which is where StepGesture releases the tap.
            gesture_ = Gesture{cmd, now, Gesture::Pressed, p, p};
            break;
        }
        case Kind::DragObject: {
            auto from = ObjectCentre(cmd, cmd.path, screen);
            if (!from) return;
            // Checked before the press, so a drag without a target leaves the pointer untouched.
            // Whether the target has an area is only settled on arrival.
            if (!Scene::Current().Find(cmd.path2)) {
                Fail(cmd, "drag-object: no object \"" + cmd.path2 + "\"");
                return;
            }
            Input::PointerMove(*from);
            Input::PointerDown(*from);
            gesture_ = Gesture{cmd, now, Gesture::Pressed, *from, *from};
            break;
        }
        case Kind::Type: Input::TextTyped(cmd.path); break;
        case Kind::Key:
            Input::KeyDown(cmd.path);
            keyUps_.push_back(cmd.path);
            break;
        case Kind::Network: {
            bool online = cmd.path == "online";
            Device::SetReachabilityOverride(online);
            if (Services* s = Services::Get()) s->SetOnline(online);
            break;
        }
        case Kind::Ad:
            if (!AdBreak::Active()) {
                // A warning only: it does not count in Failures().
                Log::Warning("script {}:{}: ad {}: no ad on screen", script_.Label(), cmd.line, cmd.path);
                break;
            }
            if (cmd.path == "watch") AdBreak::Watch();
            else AdBreak::Skip();
            break;
        case Kind::Screenshot: screenshots_.push_back(cmd); break;
        case Kind::Dump: dumps_.push_back(cmd); break;
        // Only raises the flag; later lines due in this frame still run.
        case Kind::Quit: quit_ = true; break;
    }
}

void ScriptPlayer::StepGesture(double now, Vec2 screen) {
    Gesture& g = *gesture_;
    // A tap is released on its first step. A drag gets here one frame after it arrived, so the
    // pointer rests on the target for a frame before it lets go.
    if (g.cmd.kind != Kind::DragObject || g.stage == Gesture::Arrived) {
        Input::PointerUp(g.to);
        g.stage = Gesture::Released;
        return;
    }
    g.stage = Gesture::Moving;
    // The target is followed while it moves; if it goes away the finger stops where it was heading.
    GameObject* target = Scene::Current().Find(g.cmd.path2);
    std::optional<Rect> r = target ? ScreenRectOf(target) : std::nullopt;
    if (r) g.to = ToScreen({r->x + r->width * 0.5f, r->y + r->height * 0.5f}, screen);
    // Measured from the time of the press: a drag of 0.5 s started at 2 is halfway at 2.25. A
    // duration of 0 counts as complete and avoids the division.
    double progress = g.cmd.seconds > 0 ? (now - g.start) / g.cmd.seconds : 1.0;
    if (progress >= 1.0 - kTimeSlack) {
        // The failure is only reported; the drag still goes on to its release, so the pointer does
        // not stay down.
        if (!r) Fail(g.cmd, "drag-object: \"" + g.cmd.path2 + "\" has no area on screen");
        Input::PointerMove(g.to);
        g.stage = Gesture::Arrived;
        return;
    }
    float t = static_cast<float>(progress);
    Input::PointerMove({Lerp(g.from.x, g.to.x, t), Lerp(g.from.y, g.to.y, t)});
}

bool ScriptPlayer::PrepareOutput(const ScriptCommand& cmd) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(cmd.path).parent_path();
    // A bare file name has no parent folder and needs none created. Passing `ec` reports a failure
    // through it instead of throwing a filesystem error.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) {
        Fail(cmd, std::string(ToString(cmd.kind)) + ": cannot create folder \"" + parent.string() + "\"");
        return false;
    }
    return true;
}

void ScriptPlayer::TakeScreenshots(const std::function<bool(const std::string&)>& capture) {
    for (const auto& cmd : screenshots_) {
        if (!PrepareOutput(cmd)) continue;
        if (!capture(cmd.path)) Fail(cmd, "screenshot: cannot write \"" + cmd.path + "\"");
    }
    screenshots_.clear();
}

void ScriptPlayer::EndFrame(double time, int64_t frame) {
    if (dumps_.empty()) return;
    // One dump serves every dump line of the frame.
    std::string text = Templates::DumpScene(time, frame).dump(2) + "\n";
    for (const auto& cmd : dumps_) {
        if (!PrepareOutput(cmd)) continue;
        if (!Files::WriteAll(cmd.path, text)) Fail(cmd, "dump: cannot write \"" + cmd.path + "\"");
    }
    // Emptied even when a write failed, so a dump is tried once.
    dumps_.clear();
}

}  // namespace engine
