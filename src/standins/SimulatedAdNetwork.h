// A rewarded-video ad network of our own with the call shape of a store ad SDK: start, load an ad
// unit, readiness, show, and notifications. Fill, revenue, timing and failures come from the
// network's settings asset (and the host's --services overrides).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class ServiceScheduler;

enum class NotifyThread {
    Main,    // notifications come through ServiceScheduler::PostToMain (drained by the host each frame)
    Worker,  // notifications come on the scheduler's worker thread, as most ad SDKs do
};

struct AdNetworkBehaviour {
    std::string displayName = "Ad network";  // shown on the ad overlay
    std::string adSource = "Simulated";      // network name reported with each loaded ad
    bool fill = true;                        // false: every load fails with "No fill"
    std::optional<double> revenue = 0.02;    // per ad, in `currency`; none: loads carry no figure
    std::string currency = "USD";
    double loadSeconds = 1.0;                // from Load to its notification
    int failLoads = 0;                       // loads that fail before one succeeds
    bool showFails = false;                  // every Show ends in a display failure
    double videoSeconds = 5.0;               // length of the ad video
    double startSeconds = 0.5;               // from Start to its ready notification
    bool startFails = false;                 // Start reports a failure (no ads this run)
    NotifyThread notifyThread = NotifyThread::Worker;
};

struct AdInfo {
    std::string adUnit;
    std::string networkName;    // the ad source that filled
    std::string format = "REWARDED";
    std::string placement;      // given to Show; empty before
    std::optional<double> revenue;
    std::string currency = "USD";
    std::string responseInfo;   // free text describing the response
};

struct AdError {
    int code = 0;
    std::string message;
};

// Paid-revenue data of one impression.
struct ImpressionData {
    std::string networkName;
    std::string adUnit;
    std::string instanceName;
    std::string format;
    std::string placement;
    double revenue = 0;        // in `currency`
    int64_t valueMicros = 0;   // revenue in millionths of `currency`
    std::string currency;
};

struct AdStartInfo {
    bool ok = true;
    std::string error;                                           // when !ok
    std::vector<std::pair<std::string, std::string>> adapters;   // (adapter name, state)
};

// Every member is optional. They are called on the thread the network notifies on.
struct AdNetworkListener {
    std::function<void(const AdInfo&)> loaded;
    std::function<void(const std::string& adUnit, const AdError&)> loadFailed;
    std::function<void(const AdInfo&)> displayed;
    std::function<void(const AdInfo&, const AdError&)> displayFailed;
    std::function<void(const AdInfo&)> rewarded;                     // only when watched to the end
    std::function<void(const AdInfo&, bool watchedToEnd)> hidden;    // the ad closed
    std::function<void(const ImpressionData&)> revenuePaid;
};

class SimulatedAdNetwork {
public:
    // `key` is "max", "ironSource", "admob" or "videoAds"; not retained: `scheduler` must outlive it.
    SimulatedAdNetwork(std::string key, ServiceScheduler& scheduler, AdNetworkBehaviour behaviour = {});
    ~SimulatedAdNetwork();
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    const std::string& Key() const;
    AdNetworkBehaviour Behaviour() const;
    void SetBehaviour(const AdNetworkBehaviour& behaviour);

    // Any thread; replaces the earlier listener.
    void SetListener(AdNetworkListener listener);

    // Asynchronous start; `onReady` runs once, on the notifying thread, after startSeconds.
    void Start(std::function<void(const AdStartInfo&)> onReady);
    bool IsStarted() const;

    // Ask for an ad of `adUnit`; `loaded` or `loadFailed` follows after loadSeconds. A unit that
    // already holds an ad keeps it until the new one replaces it.
    void Load(const std::string& adUnit);
    bool IsReady(const std::string& adUnit) const;
    // Main thread. Puts the ad break on screen (displayed and revenuePaid follow), or notifies
    // displayFailed when the unit has no ad, showFails is set or another ad is on screen.
    // The shown ad is used up.
    void Show(const std::string& adUnit, const std::string& placement = "");

    void SetMetaData(const std::string& key, const std::string& value);
    std::string MetaData(const std::string& key) const;
    // Debug tools (mediation debugger, test suite, ad inspector): logged as opened; `done` gets an
    // empty error on success, on the notifying thread.
    void OpenDebugTool(const std::string& tool, std::function<void(const std::string& error)> done = {});

    int LoadsRequested() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace engine
