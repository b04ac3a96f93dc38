// A yellow frame drawn around an interface element: the keyboard's focus, or the card picked up
// to be placed with a tap. Four bars in a child object of the element, so it moves and scales with
// it; it takes no pointer presses.
#pragma once
#include <string>

#include "platform/core/GameObject.h"

class FocusRing {
public:
    explicit FocusRing(std::string name) : name_(std::move(name)) {}
    // Around `target` (none: hidden). Cheap when the target does not change.
    void Show(engine::GameObject* target);
    engine::GameObject* Target() const;

private:
    std::string name_;
    engine::Handle<engine::GameObject> ring_, target_;
};
