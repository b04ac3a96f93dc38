/*
 * Brings up the social SDK and Firebase and passes game events, push tokens and remote settings
 * between the game and those services. Start begins a chain in which each step launches the next:
 * dependency check, InitializeFirebase, default values, fetch, activation, then ApplyRemoteValue
 * on the keys; messaging starts beside it. Two queues drained in Update carry the work:
 * ExecuteOnMainThread is emptied each time, while LogEventFirebaseQueue holds its events until
 * isFirebaseInitialized is true. Callbacks look the services up again when they need them, since
 * these can be gone by then.
 */
#include "services/ServicesManager.h"

#include <chrono>

#include "foundation/SectionSettings.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/storage/Prefs.h"
#include "standins/Services.h"
#include "services/AdsManager.h"
#include "services/CrossAdsManager.h"

namespace TORVALE {

namespace {

// Game seconds of the services' clock as local date-and-time text.
std::string GameTimeText(double gameSeconds) {
    auto* s = engine::Services::Get();
    const double now = s ? s->Scheduler().Now() : 0;
    // The offset from the services' clock is applied to the present wall time: with the clock at
    // 100, game second 160 becomes a minute from now and 40 a minute ago.
    auto at = engine::WallClock::Now() + std::chrono::duration_cast<engine::WallClock::TimePoint::duration>(
                                             std::chrono::duration<double>(gameSeconds - now));
    return SectionSettings::FormatDateO(at);
}

}  // namespace

void ServicesManager::VisitFields(engine::FieldVisitor& v) {
    v.Runtime("dependencyStatus", std::string(engine::ToString(dependencyStatus)));
    v.Runtime("isFirebaseInitialized", isFirebaseInitialized);
    v.Runtime("topic", topic);
    // Edited or not, the topic is the application identifier.
    if (v.Loading()) topic = engine::Device::ApplicationIdentifier();
}

void ServicesManager::Awake() {
    Singleton<ServicesManager>::Awake();
    // A duplicate stops here, so it neither sets a topic nor initializes the social SDK.
    if (instance.Get() != this) return;
    topic = engine::Device::ApplicationIdentifier();
    auto* s = engine::Services::Get();
    if (!s) {
        engine::Log::Warning("ServicesManager: no outside services in this run");
        return;
    }
    engine::SocialSdk& social = s->Social();
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    // The callbacks capture nothing and fetch the services again, so they may run after this
    // object is gone.
    social.Init(
        [] {
            auto* services = engine::Services::Get();
            if (services && services->Social().IsInitialized()) services->Social().ActivateApp();
            else engine::Log::Debug("Failed to Initialize the Facebook SDK");
        },
        [](bool gameShown) { engine::Log::Debug(gameShown ? "Facebook: game shown" : "Facebook: game hidden"); });
}

void ServicesManager::Start() {
    auto* s = engine::Services::Get();
    if (!s) return;
    engine::Handle<ServicesManager> self(this);
    s->Platform().CheckAndFixDependenciesAsync([self](engine::DependencyStatus status) {
        auto* m = self.Get();
        if (!m) return;
        m->dependencyStatus = status;
        if (status == engine::DependencyStatus::Available) m->InitializeFirebase();
        else engine::Log::Error("Could not resolve all Firebase dependencies: {}", engine::ToString(status));
    });
}

void ServicesManager::InitializeFirebase() {
    engine::Log::Debug("Firebase is ready");
    // Setting this opens LogEventFirebaseQueue: events logged during the dependency check are sent
    // by Update from now on, in the order they were logged.
    isFirebaseInitialized = true;
    auto* s = engine::Services::Get();
    if (!s) return;
    s->GetAnalytics().SetCollectionEnabled(true);
    InitializeFirebaseRemoteConfig();
    InitializeMessaging();
}

void ServicesManager::InitializeFirebaseRemoteConfig() {
    auto* s = engine::Services::Get();
    if (!s) return;
    const std::map<std::string, std::string> defaults = {
        {"ad_inhouse", ""},
        {"ad_timeout", "15"},
        {"backup_network", "0"},
    };
    engine::Handle<ServicesManager> self(this);
    // The fetch waits for this callback so that it does not overtake the defaults. The result is
    // not examined; the fetch goes ahead even if setting them failed.
    s->GetRemoteConfig().SetDefaultsAsync(defaults, [self](const engine::TaskResult&) {
        engine::Log::Debug("RemoteConfig configured and ready!");
        if (auto* m = self.Get()) m->FetchDataAsync();
    });
}

void ServicesManager::FetchDataAsync() {
    auto* s = engine::Services::Get();
    if (!s) return;
    engine::Log::Debug("Fetching data...");
    engine::Handle<ServicesManager> self(this);
    s->GetRemoteConfig().FetchAsync(0, [self](const engine::TaskResult& task) {
        if (auto* m = self.Get()) m->FetchComplete(task);
    });
}

// The task is used for logging only; the next step depends on the fetch status the config itself
// reports. Cancelled and faulted are tested before completed, so a task that answers yes to more
// than one is logged by its failure.
void ServicesManager::FetchComplete(const engine::TaskResult& task) {
    if (task.IsCanceled()) engine::Log::Debug("Fetch canceled.");
    else if (task.IsFaulted())
        engine::Log::Debug("Fetch encountered an error" + (task.errors.empty() ? std::string(".") : ": " + task.errors[0].message));
    else if (task.IsCompleted()) engine::Log::Debug("Fetch completed successfully!");

    auto* s = engine::Services::Get();
    if (!s) return;
    const engine::ConfigInfo info = s->GetRemoteConfig().Info();
    switch (info.lastFetchStatus) {
        case engine::LastFetchStatus::Success: {
            engine::Handle<ServicesManager> self(this);
            ExecuteOnMainThread.Enqueue([self] {
                if (auto* m = self.Get()) m->ActivateRetrievedRemoteConfigValues();
            });
            break;
        }
        case engine::LastFetchStatus::Failure:
            switch (info.lastFetchFailureReason) {
                case engine::FetchFailureReason::Throttled:
                    engine::Log::Debug("Fetch throttled until " + GameTimeText(info.throttledEndTime));
                    break;
                case engine::FetchFailureReason::Error: engine::Log::Debug("Fetch failed for unknown reason"); break;
                default: break;
            }
            break;
        case engine::LastFetchStatus::Pending: engine::Log::Debug("Latest Fetch call still pending."); break;
        default: engine::Log::Debug("Default"); break;
    }
}

void ServicesManager::ActivateRetrievedRemoteConfigValues() {
    auto* s = engine::Services::Get();
    if (!s) return;
    engine::Handle<ServicesManager> self(this);
    s->GetRemoteConfig().ActivateAsync([self](const engine::TaskResult&, bool) {
        auto* m = self.Get();
        auto* services = engine::Services::Get();
        if (!m || !services) return;
        engine::RemoteConfig& config = services->GetRemoteConfig();
        engine::Log::Debug("Remote data loaded and ready (last fetch time {}).", GameTimeText(config.Info().fetchTime));
        for (const std::string& key : config.GetKeys()) {
            const std::string value = config.GetValue(key);
            engine::Log::Debug("key: " + key + " - " + value);
            // The first false ends the loop, and values applied before it stay in force. If
            // ad_timeout is "x" and GetKeys lists it before backup_network, the latter is not set
            // in this pass.
            if (!m->ApplyRemoteValue(key, value)) return;
        }
    });
}

// Answers whether the caller may go on to the next key. Only an unreadable number gives false; an
// unknown key or an absent manager gives true. For ad_timeout, "15" reaches SetAdTimeOut as 15.0,
// while "15.5" is refused because ParseWholeNumber takes no fraction.
bool ServicesManager::ApplyRemoteValue(const std::string& key, const std::string& value) {
    if (key == "ad_inhouse") {
        if (!value.empty())
            if (auto* cross = CrossAdsManager::Instance()) cross->InitCrossAds(value);
        return true;
    }
    if (key == "ad_timeout" || key == "backup_network") {
        int number = 0;
        if (!ParseWholeNumber(value, number)) {
            engine::Log::Error("Remote value of " + key + " is not a whole number: '" + value +
                               "'; the remaining keys are not applied");
            return false;
        }
        auto* ads = AdsManager::Instance();
        if (!ads) return true;
        if (key == "ad_timeout") ads->SetAdTimeOut(static_cast<float>(number));
        else ads->SetBackupNetwork(number);
    }
    return true;
}

void ServicesManager::InitializeMessaging() {
    auto* s = engine::Services::Get();
    if (!s) return;
    engine::Messaging& messaging = s->GetMessaging();
    // Handlers run on the messaging thread while the main thread waits for it; they only log or
    // post to ExecuteOnMainThread, and are removed when this object goes.
    messageHandler_ = messaging.AddMessageHandler([this](const engine::PushMessage& message) {
        OnMessageReceived(message.from, message);
    });
    tokenHandler_ = messaging.AddTokenHandler([this](const std::string& token) { OnTokenReceived("", token); });
    // Kept so that OnDestroy can tell whether the services object holding these handlers is still
    // the current one.
    messagingOwner_ = s;
    // The two task callbacks below are not unregistered in OnDestroy, so they use a handle where
    // the handlers above capture this.
    engine::Handle<ServicesManager> self(this);
    messaging.SubscribeAsync(topic, [self](const engine::TaskResult& task) {
        if (auto* m = self.Get()) m->LogTaskCompletion(task, "SubscribeAsync");
    });
    engine::Log::Debug("Firebase Messaging Initialized");
    messaging.SetTokenRegistrationOnInitEnabled(false);
    messaging.RequestPermissionAsync([self](const engine::TaskResult& task) {
        if (auto* m = self.Get()) m->LogTaskCompletion(task, "RequestPermissionAsync");
    });
}

// Called on the messaging thread, so it works only on the message it is given and touches no
// member. The notification and its channel id are both optional and are tested before use.
void ServicesManager::OnMessageReceived(const std::string& sender, const engine::PushMessage& message) {
    engine::Log::Debug("Received a new message");
    if (message.notification) {
        engine::Log::Debug("title: " + message.notification->title);
        engine::Log::Debug("body: " + message.notification->body);
        if (message.notification->androidChannelId)
            engine::Log::Debug("android channel_id: " + *message.notification->androidChannelId);
    }
    if (!sender.empty()) engine::Log::Debug("from: " + sender);
    if (!message.link.empty()) engine::Log::Debug("link: " + message.link);
    if (!message.data.empty()) {
        engine::Log::Debug("data:");
        for (const auto& [k, val] : message.data) engine::Log::Debug(" " + k + ": " + val);
    }
}

void ServicesManager::OnTokenReceived(const std::string&, const std::string& token) {
    engine::Log::Debug("Received Registration Token: ");
    ExecuteOnMainThread.Enqueue([token] {
        if (auto* s = engine::Services::Get()) s->GetAttribution().SetPushToken(token);
    });
}

// True only for a task that completed without being cancelled or faulted; one still pending gives
// false without a log line.
bool ServicesManager::LogTaskCompletion(const engine::TaskResult& task, const std::string& operation) {
    if (task.IsCanceled()) {
        engine::Log::Debug(operation + " canceled.");
        return false;
    }
    if (task.IsFaulted()) {
        engine::Log::Debug(operation + " encounted an error.");
        for (const engine::ServiceError& e : task.errors) {
            // Code "7" with message "timeout" logs as "Error.7: timeout"; without a code the
            // message stands alone.
            std::string prefix = e.code.empty() ? std::string() : "Error." + e.code + ": ";
            engine::Log::Debug(prefix + e.message);
        }
        return false;
    }
    if (task.IsCompleted()) {
        engine::Log::Debug(operation + " completed");
        return true;
    }
    return false;
}

// An event logged before Firebase is ready waits in its own queue instead of being sent at once.
// Both overloads share that queue, so their calls keep their order.
void ServicesManager::LogEventFirebase(const std::string& eventName) {
    LogEventFirebaseQueue.Enqueue([eventName] {
        if (auto* s = engine::Services::Get()) s->GetAnalytics().LogEvent(eventName);
    });
}

void ServicesManager::LogEventFirebase(const std::string& eventName, const std::vector<engine::AnalyticsParam>& params) {
    LogEventFirebaseQueue.Enqueue([eventName, params] {
        if (auto* s = engine::Services::Get()) s->GetAnalytics().LogEvent(eventName, params);
    });
}

// Does not wait for Firebase: the event goes to the queue that Update empties unconditionally.
void ServicesManager::LogEventAdjust(const std::string& eventToken) {
    ExecuteOnMainThread.Enqueue([eventToken] {
        if (auto* s = engine::Services::Get()) s->GetAttribution().TrackEvent(eventToken);
    });
}

// Level 12 finished two whole days after the stored first date is sent as completed_level_12 with
// day_of_play_level_12 = D2. The day is worked out when the action runs, not when this is called,
// and the event does not pass through LogEventFirebaseQueue.
void ServicesManager::TrackLevelCompletion(int level) {
    engine::Handle<ServicesManager> self(this);
    ExecuteOnMainThread.Enqueue([self, level] {
        auto* m = self.Get();
        auto* s = engine::Services::Get();
        if (!m || !s) return;
        const int day = m->GetDaySinceFirstPlay();
        const std::string n = std::to_string(level);
        s->GetAnalytics().LogEvent("completed_level_" + n, "day_of_play_level_" + n, "D" + std::to_string(day));
        engine::Log::Debug("Logged: Level {} completed on day {}", level, day);
    });
}

// Not a plain read: the first call stores the current date as the first play date, and later calls
// count from it. An unreadable stored date gives 0 and is left as it is.
int ServicesManager::GetDaySinceFirstPlay() {
    engine::Prefs& prefs = engine::Prefs::Get();
    const std::string stored = prefs.GetString(SectionSettings::FirstPlayDateKey, "");
    const auto now = engine::WallClock::Now();
    if (stored.empty()) {
        prefs.SetString(SectionSettings::FirstPlayDateKey, SectionSettings::FormatDate(now));
        return 0;
    }
    auto first = SectionSettings::ParseDate(stored);
    if (!first) {
        engine::Log::Error("The stored first play date cannot be read: '" + stored + "'");
        return 0;
    }
    // Whole days, cut toward zero: 47 hours give 1 and 48 give 2. With the clock set back to 30
    // hours before the stored date the result is -1.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::days>(now - *first).count());
}

void ServicesManager::Update() {
    // Runs first, so an event that one of these actions logs through LogEventFirebase can still be
    // sent in the same Update.
    ExecuteOnMainThread.RunAll();
    while (isFirebaseInitialized && LogEventFirebaseQueue.RunOne()) {
    }
}

void ServicesManager::OnDestroy() {
    // The pointer is compared with the current services before it is used, since the object it
    // names may have been replaced or destroyed. The handlers capture this, so they must not
    // outlive it.
    if (messagingOwner_ && messagingOwner_ == engine::Services::Get()) {
        messagingOwner_->GetMessaging().RemoveMessageHandler(messageHandler_);
        messagingOwner_->GetMessaging().RemoveTokenHandler(tokenHandler_);
    }
    messagingOwner_ = nullptr;
    Singleton<ServicesManager>::OnDestroy();
}

LR_REGISTER_COMPONENT(ServicesManager, Behaviour);

}  // namespace TORVALE
