// The facade through which game code reaches outside services. Minimal version; the services'
// owner replaces it.
#pragma once
#include <string>

#include "foundation/Callback.h"
#include "foundation/Singleton.h"

namespace TORVALE {

class Bridge : public engine::Behaviour {
    LR_COMPONENT(Bridge)
public:
    static Bridge* Instance();
    void Awake() override;
    void OnDestroy() override;

    // Calls `onCompleted` when the video's reward is earned; never otherwise.
    void ShowRewardedAd(Callback onCompleted);
    bool IsRewardedAdReady() { return false; }
    void SendEventToFirebase(const std::string& eventName);
    void SendEventLoadLevel(int level);
    void SendEventShowHint(int level);
    void OpenRate() {}
    void TermsOfService() {}
    void PrivacyPolicy() {}

private:
    static inline engine::Handle<Bridge> instance;
    static inline std::mutex lockObject;
    static inline std::atomic<bool> applicationIsQuitting{false};
};

}  // namespace TORVALE
