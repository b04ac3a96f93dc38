/*
 * Decides how the game starts and, in the usual case, fills the progress bar. Run tries the launch
 * opener first, then a start level, and otherwise arms the fill that Update advances. The two
 * launch paths hide the screen and return without running the completion callback.
 */
#include "screens/LoadingScreen.h"

#include <algorithm>

#include "foundation/LaunchRequest.h"
#include "platform/core/Time.h"
#include "platform/device/Log.h"
#include "screens/UIController.h"

using namespace engine;

void LoadingScreen::VisitFields(FieldVisitor& v) {
    v("_tittleSkeleton", _tittleSkeleton);
    v("container", container);
    v("slider", slider);
    v("animationCurve", animationCurve);
    v.Runtime("duration", duration);
    v.Runtime("filling", filling_);
}

void LoadingScreen::Start() {
    if (auto* s = slider.Get()) s->fillAmount = 0;
}

void LoadingScreen::Run(Callback onCompleteLoadingScreen) {
    // Every beat character is a variant of the default beat's rig: parsed while the bar fills,
    // not when the first level opens.
    if (auto beat = Assets::LoadData<SkeletonDataAsset>(kDefaultBeat)) beat->PreloadRig();
    if (std::function<void()> open = launchOpener ? launchOpener() : nullptr) {
        if (auto* c = container.Get()) c->SetActive(false);
        open();
        return;
    }
    if (const int level = LaunchRequest::Current().startLevel; level > 0) {
        if (auto* c = container.Get()) c->SetActive(false);
        UIController::Instance()->StartAtLevel(level);
        return;
    }
    Image* bar = slider.Get();
    // Copied so that hiding the screen after the callback does not read this component again.
    Handle<GameObject> root = container;
    if (!bar) {
        Log::Warning("LoadingScreen: no progress bar; finishing at once");
        onCompleteLoadingScreen.Invoke();
        if (auto* c = root.Get()) c->SetActive(false);
        return;
    }
    bar->fillAmount = 0;
    onComplete_ = std::move(onCompleteLoadingScreen);
    startedAt_ = Time::realtimeSinceStartup;
    filling_ = true;
}

void LoadingScreen::Update() {
    if (!filling_) return;
    // Taken from the clock and not summed per frame: 3.5 s after the start gives 0.5. The clamp
    // makes a late frame land on exactly 1, which ends the fill.
    const float t = static_cast<float>(std::clamp((Time::realtimeSinceStartup - startedAt_) / duration, 0.0, 1.0));
    if (auto* bar = slider.Get()) bar->fillAmount = animationCurve.keys.empty() ? t : animationCurve.Evaluate(t);
    if (t < 1) return;
    // Cleared before the callback, so the completion runs once.
    filling_ = false;
    onComplete_.Invoke();
    if (auto* c = container.Get()) c->SetActive(false);
}

LR_REGISTER_COMPONENT(LoadingScreen, Behaviour);
