// Starts the app's outside services and carries analytics and attribution events for game code:
// the services-platform check, analytics, remote configuration (applied to AdsManager and
// CrossAdsManager), push messaging and the social SDK. Analytics events sent before the platform
// is ready wait in LogEventFirebaseQueue and go out in order in the first frame after it.
#pragma once
#include <string>
#include <vector>

#include "standins/Analytics.h"

#include "platform/core/Fields.h"
#include "standins/ServiceTask.h"
#include "standins/ServicesPlatform.h"
#include "foundation/Singleton.h"
#include "services/ServiceSupport.h"

namespace engine {
class Services;
struct PushMessage;
}

namespace TORVALE {

class ServicesManager : public Singleton<ServicesManager> {
    LR_COMPONENT(ServicesManager)
public:
    engine::DependencyStatus dependencyStatus = engine::DependencyStatus::UnavailableOther;
    bool isFirebaseInitialized = false;
    MainThreadQueue ExecuteOnMainThread;
    MainThreadQueue LogEventFirebaseQueue;
    std::string topic;  // push topic: always the application identifier

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void LogEventFirebase(const std::string& eventName);
    void LogEventFirebase(const std::string& eventName, const std::vector<engine::AnalyticsParam>& params);
    void LogEventAdjust(const std::string& eventToken);
    void TrackLevelCompletion(int level);
    bool IsFirebaseInitialized() const { return isFirebaseInitialized; }
    void InitializeFirebaseRemoteConfig();
    void FetchDataAsync();
    virtual void OnMessageReceived(const std::string& sender, const engine::PushMessage& message);
    virtual void OnTokenReceived(const std::string& sender, const std::string& token);
    bool LogTaskCompletion(const engine::TaskResult& task, const std::string& operation);
    // Whole days since the first call (which stores today's date and gives 0).
    int GetDaySinceFirstPlay();

private:
    void InitializeFirebase();
    void InitializeMessaging();
    void FetchComplete(const engine::TaskResult& task);
    void ActivateRetrievedRemoteConfigValues();
    // Applies one remote key; false ends the pass (a value that must be a whole number is not).
    bool ApplyRemoteValue(const std::string& key, const std::string& value);

    engine::Services* messagingOwner_ = nullptr;  // the services the handlers were added to
    int messageHandler_ = 0, tokenHandler_ = 0;
};

}  // namespace TORVALE
