/*
 * Turns pointer and key events into per-frame state held in static members. Pointer events pass
 * through Feed, which applies them at once or queues them when the frame already has a press or
 * release; BeginFrame clears the one-frame flags, then replays the queue. It must therefore run
 * before the frame's new events are fed.
 */
#include "platform/input/Input.h"

namespace engine {

Touch Input::GetTouch(int) {
    Touch t;
    t.position = position_;
    t.phase = down_ ? Touch::Phase::Began : up_ ? Touch::Phase::Ended : moved_ ? Touch::Phase::Moved : Touch::Phase::Stationary;
    return t;
}

void Input::BeginFrame() {
    typed_.clear();
    down_ = false;
    moved_ = false;
    if (up_) {
        up_ = false;
        held_ = false;
    }
    keysDown_.clear();
    scroll_ = {0, 0};
    // Stops after a press or release. Down, Move, Up fed in one step: Down applies at once, and
    // the next frame takes Move and Up together.
    while (!pending_.empty() && !FrameTaken()) {
        const PointerEvent e = pending_.front();
        pending_.pop_front();
        Apply(e);
    }
}

void Input::BeginTextInput(Box screen) {
    if (textInputHook_) textInputHook_(true, screen);
}

void Input::EndTextInput() {
    if (textInputHook_) textInputHook_(false, {});
}

void Input::PointerDown(Vec2 screen, bool touch) { Feed({PointerEvent::Kind::Down, screen, touch}); }
void Input::PointerMove(Vec2 screen) { Feed({PointerEvent::Kind::Move, screen}); }
void Input::PointerUp(Vec2 screen) { Feed({PointerEvent::Kind::Up, screen}); }

void Input::Feed(const PointerEvent& e) {
    // A non-empty queue also forces queuing, so a new event never overtakes older ones.
    if (pending_.empty() && !FrameTaken()) return Apply(e);
    // Moves in a row only need their last place: a flood of them while frames are slow keeps
    // the queue to a few entries.
    if (e.kind == PointerEvent::Kind::Move && !pending_.empty() && pending_.back().kind == PointerEvent::Kind::Move) {
        pending_.back() = e;
        return;
    }
    pending_.push_back(e);
}

void Input::Apply(const PointerEvent& e) {
    switch (e.kind) {
        case PointerEvent::Kind::Down:
            position_ = pressPosition_ = e.screen;
            down_ = held_ = true;
            up_ = false;
            touch_ = e.touch;
            break;
        case PointerEvent::Kind::Move:
            // Sticky: moving away and back within one frame still counts as moved.
            moved_ = moved_ || !(e.screen == position_);
            position_ = e.screen;
            break;
        case PointerEvent::Kind::Up:
            position_ = e.screen;
            up_ = true;
            held_ = false;  // as usual, a button is not held in the frame it goes up
            break;
    }
}

void Input::KeyDown(const std::string& key) {
    // A repeat of a key still held is not a new press.
    if (!keysHeld_.count(key)) keysDown_.insert(key);
    keysHeld_.insert(key);
}
// keysDown_ is left alone, so a tap shorter than a frame is still seen.
void Input::KeyUp(const std::string& key) { keysHeld_.erase(key); }

void Input::Reset() {
    position_ = pressPosition_ = {0, 0};
    down_ = held_ = up_ = touch_ = moved_ = false;
    pending_.clear();
    keysDown_.clear();
    keysHeld_.clear();
    typed_.clear();
    scroll_ = {0, 0};
}

}  // namespace engine
