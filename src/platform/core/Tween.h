// The tween system: float, vector and colour tweens with eases, delay, loops and callbacks,
// updated once per frame after the components' updates. Tweens started during a frame take their
// first step in the next frame's update.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Curve.h"
#include "platform/core/Object.h"

namespace engine {

class Transform;

enum class Ease {
    Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart, InBack, OutBack, InOutBack, InElastic, OutElastic, OutBounce
};
enum class LoopType { Restart, Yoyo };

float EaseValue(Ease e, float t);  // t in 0..1 → eased progress

struct TweenHandle {
    uint32_t index = 0, generation = 0;

    bool IsActive() const;
    void Kill(bool complete = false) const;
    explicit operator bool() const { return IsActive(); }

    // Settings (chainable, apply before the first step).
    TweenHandle SetEase(Ease e) const;
    TweenHandle SetEase(AnimationCurve c) const;
    TweenHandle SetDelay(float seconds) const;
    TweenHandle SetLoops(int loops, LoopType type = LoopType::Restart) const;  // -1: forever
    TweenHandle SetUpdate(bool unscaledTime) const;
    TweenHandle SetTarget(ObjectId target) const;  // killed with it, and by Tweens::Kill(target)
    TweenHandle SetId(int id) const;
    TweenHandle OnComplete(std::function<void()> f) const;
    TweenHandle OnStepComplete(std::function<void()> f) const;  // each loop's end
    TweenHandle OnUpdate(std::function<void()> f) const;
    float ElapsedInLoop() const;
    int CompletedLoops() const;
};

class Tweens {
public:
    static TweenHandle To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    static TweenHandle To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
    static TweenHandle To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
    static TweenHandle To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
    // A call after `delay` seconds (scaled time unless ignoreTimeScale).
    static TweenHandle DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = false);

    // Transform shortcuts; the transform's object is the tween's target.
    static TweenHandle DOMove(Transform* t, Vec3 end, float duration);
    static TweenHandle DOLocalMove(Transform* t, Vec3 end, float duration);
    static TweenHandle DOScale(Transform* t, Vec3 end, float duration);
    static TweenHandle DOScale(Transform* t, float end, float duration) { return DOScale(t, Vec3{end, end, end}, duration); }
    static TweenHandle DOLocalRotate(Transform* t, Vec3 endEuler, float duration);

    static int Kill(ObjectId target, bool complete = false);
    static bool IsTweening(ObjectId target);
    static void Update();
    static size_t ActiveCount();
    static void Clear();
    static void Reserve(size_t n);
    // The player asked for less motion: overshooting eases (back, elastic, bounce) run as their
    // cubic ones, and game code skips its camera moves, confetti and flashes (Tweens::ReducedMotion).
    static void SetReducedMotion(bool on);
    static bool ReducedMotion();

private:
    friend struct TweenHandle;
    struct Tween {
        uint32_t generation = 1;
        bool active = false;
        bool started = false;
        bool unscaled = false;
        bool useCurve = false;
        Ease ease = Ease::OutQuad;
        AnimationCurve curve;
        LoopType loopType = LoopType::Restart;
        int loops = 1;
        int completedLoops = 0;
        int id = 0;
        float duration = 0;
        float delay = 0;
        double delayElapsed = 0;
        double elapsed = 0;  // within the current loop
        int64_t createdFrame = 0;
        ObjectId target;
        std::function<void()> capture;     // reads the start value when the tween starts
        std::function<void(float)> apply;  // writes the value at eased progress
        std::function<void()> onComplete, onStepComplete, onUpdate;
    };
    static TweenHandle Add(std::function<void()> capture, std::function<void(float)> apply, float duration);
    static Tween* Find(TweenHandle h);
    static void Finish(uint32_t index, bool complete);
    static void ApplyAt(Tween& t, float progress);
    static std::vector<Tween>& Pool();
    static std::vector<uint32_t>& Free();
};

}  // namespace engine
