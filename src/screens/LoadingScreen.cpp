#include "screens/LoadingScreen.h"

#include "foundation/LaunchRequest.h"
#include "platform/device/Log.h"
#include "screens/UIController.h"

using namespace engine;

void LoadingScreen::VisitFields(FieldVisitor& v) {
    v("_tittleSkeleton", _tittleSkeleton);
    v("container", container);
    v("slider", slider);
    v("animationCurve", animationCurve);
    v.Runtime("duration", duration);
    v.Runtime("filling", static_cast<bool>(_fill));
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
    Handle<GameObject> root = container;
    if (!bar) {
        Log::Warning("LoadingScreen: no progress bar; finishing at once");
        onCompleteLoadingScreen.Invoke();
        if (auto* c = root.Get()) c->SetActive(false);
        return;
    }
    bar->fillAmount = 0;
    Handle<Image> img = slider;
    TweenHandle t = Tweens::To(std::function<float()>([img] { return img ? img->fillAmount : 0.0f; }),
                               std::function<void(float)>([img](float f) {
                                   if (auto* i = img.Get()) i->fillAmount = f;
                               }),
                               1.0f, duration);
    if (!animationCurve.keys.empty()) t.SetEase(animationCurve);
    else t.SetEase(Ease::Linear);
    _fill = t.SetTarget(bar->gameObject()->Id()).OnComplete([onCompleteLoadingScreen, root] {
        onCompleteLoadingScreen.Invoke();
        if (auto* c = root.Get()) c->SetActive(false);
    });
}

LR_REGISTER_COMPONENT(LoadingScreen, Behaviour);
