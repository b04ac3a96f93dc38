// The social-network SDK started at launch: initialisation, app activation and the "game hidden"
// callback (which only the host triggers, with InjectHideUnity).
#pragma once
#include <functional>

namespace engine {

class ServiceScheduler;

class SocialSdk {
public:
    explicit SocialSdk(ServiceScheduler& scheduler) : scheduler_(scheduler) {}  // not retained

    // Asynchronous; `onInitComplete` runs on the main thread 0.3 s of game time later.
    void Init(std::function<void()> onInitComplete, std::function<void(bool gameShown)> onHideUnity);
    bool IsInitialized() const { return initialized_; }
    // Counted only when initialised.
    void ActivateApp();
    int Activations() const { return activations_; }

    // Host: the SDK covers (false) or uncovers (true) the game view.
    void InjectHideUnity(bool gameShown);

private:
    ServiceScheduler& scheduler_;
    bool initialized_ = false;
    bool initRequested_ = false;
    int activations_ = 0;
    std::function<void(bool)> onHide_;
};

}  // namespace engine
