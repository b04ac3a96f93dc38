#include "services/Bridge.h"

#include "platform/Log.h"
#include "platform/core/Scene.h"

namespace TORVALE {

Bridge* Bridge::Instance() {
    if (applicationIsQuitting) {
        engine::Log::Error("[Singleton] Instance 'Bridge' already destroyed on application quit. Won't create again - returning null.");
        return nullptr;
    }
    if (!instance) {
        std::lock_guard<std::mutex> lock(lockObject);
        if (!instance) {
            Bridge* found = engine::Scene::Current().FindObjectOfType<Bridge>();
            if (!found) found = engine::Scene::Current().CreateObject("Bridge")->AddComponent<Bridge>();
            instance = found;
            found->gameObject()->DontDestroyOnLoad();
        }
    }
    return instance.Get();
}

void Bridge::Awake() {
    if (instance) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    instance = this;
    gameObject()->DontDestroyOnLoad();
}

void Bridge::OnDestroy() { applicationIsQuitting = true; }

void Bridge::ShowRewardedAd(Callback onCompleted) { engine::Log::Info("Bridge: no rewarded video in this build"); }

void Bridge::SendEventToFirebase(const std::string& eventName) { engine::Log::Info("Bridge: event " + eventName); }

void Bridge::SendEventLoadLevel(int level) { engine::Log::Info("Load Level " + std::to_string(level)); }

void Bridge::SendEventShowHint(int level) { engine::Log::Info("Show Hint " + std::to_string(level)); }

LR_REGISTER_COMPONENT(Bridge, Behaviour);

}  // namespace TORVALE
