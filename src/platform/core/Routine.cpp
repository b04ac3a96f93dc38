#include "platform/core/Routine.h"

#include <algorithm>

#include "platform/device/Log.h"
#include "platform/core/Time.h"

namespace engine {

using P = Routine::promise_type;

P::Suspend P::await_transform(WaitSeconds w) {
    wait = Wait::Seconds;
    resumeAt = Time::time + w.seconds;
    suspendedFrame = Time::frameCount;
    return {};
}
P::Suspend P::await_transform(WaitSecondsRealtime w) {
    wait = Wait::Realtime;
    resumeAt = Time::unscaledTime + w.seconds;
    suspendedFrame = Time::frameCount;
    return {};
}
P::Suspend P::await_transform(NextFrame) {
    wait = Wait::NextFrame;
    suspendedFrame = Time::frameCount;
    return {};
}
P::Suspend P::await_transform(EndOfFrame) {
    wait = Wait::EndOfFrame;
    suspendedFrame = Time::frameCount;
    return {};
}
P::Suspend P::await_transform(WaitUntil w) {
    wait = Wait::Until;
    until = std::move(w.predicate);
    suspendedFrame = Time::frameCount;
    return {};
}

bool P::ChildAwait::await_ready() noexcept {
    auto h = child;
    if (!h) return true;
    h.resume();  // a nested routine starts at once, as a started one does
    if (h.done()) return true;
    parent->wait = Wait::Child;
    parent->child = h;
    return false;
}

void P::ChildAwait::await_resume() {
    parent->child = {};
    parent->wait = Wait::None;
    if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

std::vector<RoutineRunner::Entry>& RoutineRunner::Entries() {
    // Routines still waiting when the process ends are freed with the list (frames hold
    // callbacks and assets); HostLoop::End clears them earlier, while the engine is whole.
    struct List {
        std::vector<Entry> entries;
        ~List() {
            for (auto& e : entries) e.root.destroy();
        }
    };
    static List list;
    return list.entries;
}

static void LogRoutineError(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        Log::Error(std::string("routine failed: ") + ex.what());
    } catch (...) {
        Log::Error("routine failed");
    }
}

RoutineHandle RoutineRunner::Start(ObjectId owner, Routine r) {
    auto h = r.Release();
    if (!h) return {};
    ++running_;
    h.resume();
    --running_;
    if (h.done()) {
        if (h.promise().error) LogRoutineError(h.promise().error);
        h.destroy();
        return {};
    }
    uint32_t id = nextId_++;
    Entries().push_back({id, owner, h});
    return {id};
}

void RoutineRunner::Stop(RoutineHandle handle) {
    for (auto& e : Entries())
        if (e.id == handle.id) e.stopped = true;
}

void RoutineRunner::StopAllOwnedBy(ObjectId owner) {
    for (auto& e : Entries())
        if (e.owner == owner) e.stopped = true;
}

bool RoutineRunner::IsRunning(RoutineHandle handle) {
    for (auto& e : Entries())
        if (e.id == handle.id) return !e.stopped;
    return false;
}

size_t RoutineRunner::Count() {
    size_t n = 0;
    for (auto& e : Entries()) n += !e.stopped;
    return n;
}

void RoutineRunner::Clear() {
    for (auto& e : Entries()) e.stopped = true;
    if (running_ == 0) {
        for (auto& e : Entries()) e.root.destroy();
        Entries().clear();
    }
}

bool RoutineRunner::Step(Routine::Handle root, bool endOfFrame) {
    // Walk to the innermost nested routine: that is the one waiting. `root` is a copy: a resumed
    // routine may start others, which can move the entry list.
    Routine::Handle h = root;
    while (h.promise().wait == Routine::Wait::Child && h.promise().child) h = h.promise().child;
    auto& p = h.promise();
    // Never twice in one frame; a wait for the end of the frame ends in the frame it began.
    if (p.wait != Routine::Wait::EndOfFrame && p.suspendedFrame >= Time::frameCount) return true;
    bool ready = false;
    switch (p.wait) {
        case Routine::Wait::EndOfFrame: ready = endOfFrame; break;
        case Routine::Wait::NextFrame:
        case Routine::Wait::None: ready = !endOfFrame; break;
        case Routine::Wait::Seconds: ready = !endOfFrame && Time::time + 1e-9 >= p.resumeAt; break;
        case Routine::Wait::Realtime: ready = !endOfFrame && Time::unscaledTime + 1e-9 >= p.resumeAt; break;
        case Routine::Wait::Until: ready = !endOfFrame && (!p.until || p.until()); break;
        case Routine::Wait::Child: ready = false; break;
    }
    if (!ready) return true;
    p.wait = Routine::Wait::None;
    h.resume();
    // A finished nested routine hands control back to its parent in the same pass.
    while (h.done() && h != root) {
        Routine::Handle parent = root;
        while (parent.promise().child != h) parent = parent.promise().child;
        parent.resume();  // await_resume clears the link and rethrows the child's failure
        h = parent;
        while (h.promise().wait == Routine::Wait::Child && h.promise().child) h = h.promise().child;
        if (!h.done()) break;
    }
    if (root.done()) {
        if (root.promise().error) LogRoutineError(root.promise().error);
        return false;
    }
    return true;
}

void RoutineRunner::ResumePhase(bool endOfFrame) {
    auto& entries = Entries();
    ++running_;
    // Routines started during the pass are appended and wait for their own next frame.
    size_t count = entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries[i].stopped) continue;
        bool alive;
        try {
            alive = Step(entries[i].root, endOfFrame);
        } catch (const std::exception& ex) {
            Log::Error(std::string("routine failed: ") + ex.what());
            alive = false;
        }
        if (!alive) entries[i].stopped = true;
    }
    --running_;
    if (running_ == 0) {
        auto it = std::remove_if(entries.begin(), entries.end(), [](Entry& e) {
            if (!e.stopped) return false;
            e.root.destroy();
            return true;
        });
        entries.erase(it, entries.end());
    }
}

void RoutineRunner::ResumeFramePhase() { ResumePhase(false); }
void RoutineRunner::ResumeEndOfFramePhase() { ResumePhase(true); }

}  // namespace engine
