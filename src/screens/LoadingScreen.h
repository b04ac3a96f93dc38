// The launch screen: the animated title and a bar that fills over 7 seconds of real time (a slow
// frame does not stretch it), after which the rest of start-up runs and the screen goes away for good.
#pragma once
#include <functional>
#include <string>

#include "foundation/Callback.h"
#include "platform/core/Curve.h"
#include "platform/scene/SkeletonComponents.h"
#include "platform/ui/SkeletonGraphic.h"
#include "platform/ui/Ui.h"

class LoadingScreen : public engine::Behaviour {
    LR_COMPONENT(LoadingScreen)
public:
    static constexpr float duration = 7.0f;  // seconds of real time (Time::realtimeSinceStartup)
    static constexpr const char* kDefaultBeat = "Beats/Default";  // the beat a stage slot shows empty

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // Fills the bar along `animationCurve`; when full, runs `onCompleteLoadingScreen` and hides the
    // screen. Called once, by the game controller's start. With a launch level (host --level N) the
    // bar is skipped and the game opens on that level instead.
    void Run(Callback onCompleteLoadingScreen);

    // What the run was launched to open in place of the bar (host --open-mix, a page's mix link),
    // as an action to run; an empty one when the game starts as usual. Set by the app, which knows
    // what such a link holds.
    static inline std::function<std::function<void()>()> launchOpener;

    engine::Image* Slider() const { return slider.Get(); }
    engine::GameObject* Container() const { return container.Get(); }

private:
    engine::Handle<engine::SkeletonGraphic> _tittleSkeleton;
    engine::Handle<engine::GameObject> container;
    engine::Handle<engine::Image> slider;
    engine::AnimationCurve animationCurve;
    bool filling_ = false;
    double startedAt_ = 0;
    Callback onComplete_;
};
