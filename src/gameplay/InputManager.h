// The pointer (mouse or the single touch) as world positions, objects under it and per-frame
// pointer and swipe events. Every conversion uses GameController::Instance()->UICamera.
#pragma once
#include <chrono>
#include <vector>

#include "gameplay/GameController.h"
#include "platform/input/Input.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Physics2D.h"

class InputManager : public engine::Behaviour {
    LR_COMPONENT(InputManager)
public:
    using TimePoint = std::chrono::system_clock::time_point;

    float swipeThreshold = 10;  // screen pixels along one axis between two held frames
    float timeThreshold = 0.3f; // seconds after the press during which swipes count
    engine::ControlEvent OnSwipeLeft, OnSwipeRight, OnSwipeUp, OnSwipeDown;
    engine::ControlEvent OnMouseDown;   // the frame the pointer goes down
    engine::ControlEvent OnMouseEnter;  // every frame it is held
    engine::ControlEvent OnMouseUp;     // the frame it goes up
    engine::Vec3 fingerDown;            // screen position in the latest press or held frame
    TimePoint fingerDownTime;           // wall clock of the latest press
    engine::Vec2 fingerUp;              // where the next swipe test measures from
    TimePoint fingerUpTime;             // wall clock of the latest held frame
    engine::Vec3 initialWorldFingerDown;
    engine::Vec3 runtimeWorldFingerDown;

    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;

    // The pointer in world space, z = 0.
    engine::Vec3 MousePosToWorld() const;

    // The first component of kind T on a collider under the pointer, or none. One physics query:
    // for press and release frames, not every frame.
    template <class T>
    T* GetTouchObject() const {
        engine::Camera* cam = GameController::Instance()->UICamera.Get();
        if (!cam) return nullptr;
        engine::Ray ray = cam->ScreenPointToRay(engine::Input::mousePosition());
        std::vector<engine::RaycastHit2D> hits;
        engine::RayQuery2D q;
        q.origin = {ray.origin.x, ray.origin.y};
        q.direction = {ray.direction.x, ray.direction.y};
        engine::Physics2D::RaycastAll(q, hits);
        return FirstOfKind<T>(hits);
    }
    // The same at a world point (a zero-length line cast).
    template <class T>
    T* GetTouchObject(engine::Vec3 worldPos) const {
        std::vector<engine::RaycastHit2D> hits;
        engine::Physics2D::LinecastAll(worldPos.xy(), worldPos.xy(), hits);
        return FirstOfKind<T>(hits);
    }

private:
    template <class T>
    static T* FirstOfKind(const std::vector<engine::RaycastHit2D>& hits) {
        for (const auto& h : hits)
            if (h.collider && h.collider->gameObject())
                if (T* t = h.collider->gameObject()->GetComponent<T>()) return t;
        return nullptr;
    }
    void SwipeTest();
    engine::Vec3 ScreenToWorld(engine::Vec3 screen) const;
};
