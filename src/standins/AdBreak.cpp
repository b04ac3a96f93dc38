#include "standins/AdBreak.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

struct BreakData {
    bool active = false;
    bool finished = false;
    double startTime = 0;
    double now = 0;
    AdBreak::Request request;
    std::function<void()> onOpen;
    std::function<void()> onClose;
};

BreakData& Data() {
    static BreakData data;
    return data;
}

void Finish(BreakData& d) {
    if (!d.active || d.finished) return;
    d.finished = true;
    if (d.request.completed) d.request.completed();
}

void End(BreakData& d) {
    if (!d.active) return;
    bool watched = d.finished;
    auto closed = std::move(d.request.closed);
    d.active = false;
    d.finished = false;
    d.request = {};
    if (d.onClose) d.onClose();
    if (closed) closed(watched);
}

}  // namespace

AdBreakState AdBreak::State() {
    const BreakData& d = Data();
    AdBreakState s;
    if (!d.active) return s;
    s.active = true;
    s.networkName = d.request.networkName;
    s.adUnit = d.request.adUnit;
    s.secondsRemaining = d.finished ? 0.0 : std::max(0.0, d.request.videoSeconds - (d.now - d.startTime));
    s.canSkip = !d.finished;
    s.canClose = d.finished;
    return s;
}

bool AdBreak::Active() { return Data().active; }

void AdBreak::Watch() {
    BreakData& d = Data();
    Finish(d);
    End(d);
}

void AdBreak::Skip() { End(Data()); }

void AdBreak::Close() {
    BreakData& d = Data();
    if (d.finished) End(d);
}

void AdBreak::SetHooks(std::function<void()> onOpen, std::function<void()> onClose) {
    Data().onOpen = std::move(onOpen);
    Data().onClose = std::move(onClose);
}

bool AdBreak::Begin(Request request, double now) {
    BreakData& d = Data();
    if (d.active) return false;
    d.active = true;
    d.finished = false;
    d.startTime = d.now = now;
    d.request = std::move(request);
    if (d.onOpen) d.onOpen();
    if (d.request.videoSeconds <= 0) Finish(d);
    return true;
}

void AdBreak::Tick(double now) {
    BreakData& d = Data();
    d.now = now;
    // The slack keeps rounding of the subtraction from pushing the end to the next frame.
    if (d.active && !d.finished && now - d.startTime >= d.request.videoSeconds - 1e-7) Finish(d);
}

void AdBreak::Abort(const void* owner) {
    BreakData& d = Data();
    if (!d.active || (owner && d.request.owner != owner)) return;
    d.active = false;
    d.finished = false;
    d.request = {};
    if (d.onClose) d.onClose();
}

}  // namespace engine
