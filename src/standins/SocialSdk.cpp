/*
 * Completes initialisation by a timed job and a post to the main thread; activations count only
 * after that.
 */
#include "standins/SocialSdk.h"

#include "standins/ServiceScheduler.h"

namespace engine {

void SocialSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity) {
    // Stored before the guard, so a repeated Init replaces this callback although its
    // `onInitComplete` is dropped.
    onHide_ = std::move(onHideUnity);
    if (initRequested_) return;
    initRequested_ = true;
    ServiceScheduler& s = scheduler_;
    // Both jobs hold `this`, so the object has to live until they have run.
    s.ScheduleAfter(0.3, [this, &s, done = std::move(onInitComplete)] {
        s.PostToMain([this, done] {
            initialized_ = true;
            if (done) done();
        });
    });
}

void SocialSdk::ActivateApp() {
    if (initialized_) ++activations_;
}

void SocialSdk::InjectHideUnity(bool gameShown) {
    ServiceScheduler& s = scheduler_;
    s.PostToMain([this, gameShown] {
        if (onHide_) onHide_(gameShown);
    });
}

}  // namespace engine
