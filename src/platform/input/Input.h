// Pointer (mouse or single touch) and keyboard state for the current frame. The host feeds it
// (SDL events or script lines) before the frame's updates; game code reads it.
// Screen positions are pixels from the bottom-left corner, y up.
#pragma once
#include <deque>
#include <set>
#include <string>

#include "platform/core/Math.h"

namespace engine {

struct Touch {
    int fingerId = 0;
    Vec2 position;
    enum class Phase { Began, Moved, Stationary, Ended, Canceled } phase = Phase::Began;
};

class Input {
public:
    // Game side.
    static bool GetMouseButtonDown(int button) { return button == 0 && down_; }
    static bool GetMouseButton(int button) { return button == 0 && held_; }
    static bool GetMouseButtonUp(int button) { return button == 0 && up_; }
    static Vec3 mousePosition() { return {position_.x, position_.y, 0}; }
    static int touchCount() { return (held_ || up_) && touch_ ? 1 : 0; }
    static Touch GetTouch(int index);
    static bool GetKeyDown(const std::string& key) { return keysDown_.count(key) > 0; }
    static bool GetKey(const std::string& key) { return keysHeld_.count(key) > 0; }
    static inline bool multiTouchEnabled = true;
    static bool PressedThisFrame() { return down_; }
    // Pointer events wait for a later frame: each frame shows at most one press or release, with
    // the moves between them, so a press, drag and release in one host step still reads as one.
    static bool ReleasePending() { return !pending_.empty(); }
    // Text typed this frame (UTF-8), as the keyboard or an input method produced it.
    static const std::string& TypedText() { return typed_; }
    // Wheel or trackpad scrolling this frame, in wheel notches (x right, y up; a trackpad gives
    // fractions).
    static Vec2 ScrollDelta() { return scroll_; }
    // The game wants typed text for a field at `screen` (as SceneRenderer::ScreenRectOf gives
    // it): the host brings up what types it (a browser's on-screen keyboard) until EndTextInput.
    struct Box {
        float x = 0, y = 0, width = 0, height = 0;  // top-left corner and size, pixels from the top-left
    };
    static void BeginTextInput(Box screen);
    static void EndTextInput();
    using TextInputHook = void (*)(bool on, Box screen);
    static void SetTextInputHook(TextInputHook hook) { textInputHook_ = hook; }

    // Host side: call BeginFrame once per frame, then feed the frame's events.
    static void BeginFrame();
    static void PointerDown(Vec2 screen, bool touch = false);
    static void PointerMove(Vec2 screen);
    static void PointerUp(Vec2 screen);
    static void KeyDown(const std::string& key);
    static void KeyUp(const std::string& key);
    static void TextTyped(const std::string& text) { typed_ += text; }
    static void Scrolled(Vec2 notches) { scroll_ = scroll_ + notches; }
    static void Reset();
    static Vec2 PressPosition() { return pressPosition_; }

private:
    struct PointerEvent {
        enum class Kind { Down, Move, Up } kind;
        Vec2 screen;
        bool touch = false;
    };
    static void Feed(const PointerEvent& e);
    static void Apply(const PointerEvent& e);
    static bool FrameTaken() { return down_ || up_; }

    static inline std::deque<PointerEvent> pending_;
    static inline Vec2 position_{0, 0};
    static inline Vec2 pressPosition_{0, 0};
    static inline bool down_ = false, held_ = false, up_ = false, touch_ = false, moved_ = false;
    static inline std::set<std::string> keysDown_, keysHeld_;
    static inline std::string typed_;
    static inline Vec2 scroll_{0, 0};
    static inline TextInputHook textInputHook_ = nullptr;
};

}  // namespace engine
