// Skeleton-animation lookups, delays, pointer-over-interface tests and scroll-view centring.
#pragma once
#include <string>
#include <vector>

#include "foundation/Callback.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Tween.h"
#include "platform/scene/SkeletonComponents.h"
#include "platform/ui/SkeletonGraphic.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Ui.h"

class Utility {
public:
    // Seconds; 0 when the skeleton has no data or no such animation.
    static float GetAnimationDuration(engine::SkeletonAnimation* skeleton, const std::string& animationName);
    static float GetAnimationDuration(engine::SkeletonGraphic* skeleton, const std::string& animationName);
    // Time of the first event of that name in the animation; 0 when there is none (which reads the
    // same as an event at time 0).
    static float GetAnimationEventTime(engine::SkeletonAnimation* skeleton, const std::string& animationName,
                                       const std::string& eventName);
    static float GetAnimationEventTime(engine::SkeletonGraphic* skeleton, const std::string& animationName,
                                       const std::string& eventName);
    // Tween of the skeleton's tint, targeted at its object.
    static engine::TweenHandle DOColor(engine::SkeletonAnimation* skeleton, engine::Color endValue, float duration);
    static engine::TweenHandle DOColor(engine::SkeletonGraphic* skeleton, engine::Color endValue, float duration);

    static engine::RoutineHandle Delay(engine::Behaviour* component, Callback action, float time);
    // Runs `action` at the end of the current frame, after it is drawn (the routine starts at
    // once and its end-of-frame wait is resumed in the same frame).
    static engine::RoutineHandle DelayToNextFrame(engine::Behaviour* component, Callback action);
    static engine::Routine IEDelay(float time, Callback action);
    static engine::Routine IEDelayToNextFrame(Callback action);

    // Whether bit `layer` (mod 32) is set in the mask.
    static bool IsLayerInMask(int layerMask, int layer);
    // Built-in layer names ("Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5);
    // -1 for an unknown name.
    static int NameToLayer(const std::string& layerName);

    // True when the pointer is over at least one interface element that takes pointer hits.
    static bool CheckTouchUI();
    // Interface elements under the single touch, or under the pointer, topmost first.
    static std::vector<engine::RaycastResult> GetEventSystemRaycastResults();
    static bool IsPointerOverUIElement(const std::vector<engine::RaycastResult>& results, const std::string& layerName);
    static bool IsPointerOverLayerElement(const std::string& layerName);

    // Moves the view so that the centre of `target` sits at the centre of the viewport.
    static void ScrollRectCenterOnItem(engine::ScrollRect* view, engine::RectTransform* target);
};
