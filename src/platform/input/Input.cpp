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
    if (pendingRelease_) {  // a press and release in one host step: release on the next frame
        pendingRelease_ = false;
        up_ = true;
        held_ = false;
    }
    keysDown_.clear();
    scroll_ = {0, 0};
}

void Input::BeginTextInput(Box screen) {
    if (textInputHook_) textInputHook_(true, screen);
}

void Input::EndTextInput() {
    if (textInputHook_) textInputHook_(false, {});
}

void Input::PointerDown(Vec2 screen, bool touch) {
    position_ = screen;
    pressPosition_ = screen;
    down_ = true;
    held_ = true;
    up_ = false;
    touch_ = touch;
}

void Input::PointerMove(Vec2 screen) {
    moved_ = moved_ || !(screen == position_);
    position_ = screen;
}

void Input::PointerUp(Vec2 screen) {
    position_ = screen;
    if (down_) {
        pendingRelease_ = true;  // keep the press visible for this frame
    } else {
        up_ = true;
        held_ = false;  // as usual, a button is not held in the frame it goes up
    }
}

void Input::KeyDown(const std::string& key) {
    if (!keysHeld_.count(key)) keysDown_.insert(key);
    keysHeld_.insert(key);
}
void Input::KeyUp(const std::string& key) { keysHeld_.erase(key); }

void Input::Reset() {
    position_ = pressPosition_ = {0, 0};
    down_ = held_ = up_ = touch_ = moved_ = pendingRelease_ = false;
    keysDown_.clear();
    keysHeld_.clear();
    typed_.clear();
    scroll_ = {0, 0};
}

}  // namespace engine
