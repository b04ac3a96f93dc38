/*
 * Turns pointer button 0 into events and stored positions, taking one branch per frame: press,
 * held or release. A press sets the start time and the swipe reference; a held frame updates
 * position and time, fires OnMouseEnter and then runs SwipeTest against that reference.
 * Conversions go through the game controller, which must exist before a pointer is handled.
 */
#include "gameplay/InputManager.h"

#include "platform/device/Device.h"

using namespace engine;

void InputManager::VisitFields(FieldVisitor& v) {
    v("swipeThreshold", swipeThreshold);
    v("timeThreshold", timeThreshold);
    v("OnSwipeLeft", OnSwipeLeft);
    v("OnSwipeRight", OnSwipeRight);
    v("OnSwipeUp", OnSwipeUp);
    v("OnSwipeDown", OnSwipeDown);
    v("OnMouseDown", OnMouseDown);
    v("OnMouseEnter", OnMouseEnter);
    v("OnMouseUp", OnMouseUp);
    v.Runtime("fingerDown", fingerDown);
    v.Runtime("fingerDownTime", std::chrono::duration<double>(fingerDownTime.time_since_epoch()).count());
    v.Runtime("fingerUp", fingerUp);
    v.Runtime("fingerUpTime", std::chrono::duration<double>(fingerUpTime.time_since_epoch()).count());
    v.Runtime("initialWorldFingerDown", initialWorldFingerDown);
    v.Runtime("runtimeWorldFingerDown", runtimeWorldFingerDown);
}

Vec3 InputManager::ScreenToWorld(Vec3 screen) const {
    Camera* cam = GameController::Instance()->UICamera.Get();
    // With no camera the screen pixels come back unconverted, so callers get a position that is
    // not in world units.
    if (!cam) return {screen.x, screen.y, 0};
    return cam->ScreenToWorldPoint(screen);
}

Vec3 InputManager::MousePosToWorld() const {
    Vec3 p = Input::mousePosition();
    p.z = 0;
    Vec3 w = ScreenToWorld(p);
    // Cleared again because the conversion can return a depth of its own.
    w.z = 0;
    return w;
}

void InputManager::Update() {
    if (Input::GetMouseButtonDown(0)) {
        Vec3 p = Input::mousePosition();
        p.z = 0;
        initialWorldFingerDown = ScreenToWorld(p);
        fingerDown = Input::mousePosition();
        // The first held frame measures its swipe from the press position.
        fingerUp = fingerDown.xy();
        fingerDownTime = WallClock::Now();
        OnMouseDown.Invoke();
    } else if (Input::GetMouseButton(0) && !Input::GetMouseButtonUp(0)) {  // held, not in its release frame
        Vec3 p = Input::mousePosition();
        p.z = 0;
        runtimeWorldFingerDown = ScreenToWorld(p);
        fingerDown = Input::mousePosition();
        // Must be set before SwipeTest, which takes the elapsed time from it.
        fingerUpTime = WallClock::Now();
        OnMouseEnter.Invoke();
        SwipeTest();
    } else if (Input::GetMouseButtonUp(0)) {
        OnMouseUp.Invoke();
    }
}

void InputManager::SwipeTest() {
    const double elapsed = std::chrono::duration<double>(fingerUpTime - fingerDownTime).count();
    if (elapsed > timeThreshold) return;
    const float dx = fingerDown.x - fingerUp.x;
    // Each axis is tested on its own: with a threshold of 10, a move of +14 in x and -12 in y
    // fires OnSwipeRight and then OnSwipeDown.
    if (std::abs(dx) > swipeThreshold) {
        if (dx > 0) OnSwipeRight.Invoke();
        else OnSwipeLeft.Invoke();
    }
    const float dy = fingerDown.y - fingerUp.y;
    if (std::abs(dy) > swipeThreshold) {
        if (dy > 0) OnSwipeUp.Invoke();
        else OnSwipeDown.Invoke();
    }
    // The reference moves on after each tested frame, swipe or not, so short steps do not add up:
    // three frames of 6 pixels fire nothing at a threshold of 10.
    fingerUp = fingerDown.xy();
}

LR_REGISTER_COMPONENT(InputManager, Behaviour);
