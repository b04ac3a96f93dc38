// Remote configuration: defaults, a fetch by HTTP GET of a JSON object {"key":"value",...} from the
// address in the settings, activation, and the fetch record a real service keeps (status, failure
// reason, throttle end). Fetches are throttled: at most `maxFetches` reach the server within any
// `windowSeconds` of game time. Main thread only; continuations run on the main thread.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "standins/ServiceTask.h"

namespace engine {

class ServiceScheduler;
class WebClient;

enum class LastFetchStatus { Success, Failure, Pending, NoFetchYet };
enum class FetchFailureReason { Invalid, Throttled, Error };

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;  // when Failure
    double throttledEndTime = 0;  // game seconds; when throttled, the first time a fetch is allowed again
    double fetchTime = 0;         // game seconds of the last successful fetch
};

class RemoteConfig {
public:
    // Not retained: both outlive this.
    RemoteConfig(ServiceScheduler& scheduler, WebClient& web, std::string url, int maxFetches = 5,
                 double windowSeconds = 3600);
    ~RemoteConfig();

    void SetUrl(const std::string& url) { url_ = url; }

    // The defaults apply at once; `done` follows on the next frame.
    void SetDefaultsAsync(const std::map<std::string, std::string>& defaults, TaskCallback done);
    // `cacheExpirySeconds`: values fetched less than this long ago are reused without asking the
    // server (0: always ask). Faults, with Info() telling why, when there is no address, the
    // network or server fails, the answer is not a JSON object, or the fetch is throttled.
    void FetchAsync(double cacheExpirySeconds, TaskCallback done);
    // Makes the last fetched values the active ones; `activated` is false when they already were.
    void ActivateAsync(std::function<void(const TaskResult&, bool activated)> done);

    // Default and active keys together, sorted.
    std::vector<std::string> GetKeys() const;
    // The active value, else the default, else "".
    std::string GetValue(const std::string& key) const;
    ConfigInfo Info() const { return info_; }

    // A fetched body as key/value text: strings as they are, other values as their JSON text.
    // False (and `values` untouched, `why` saying why) when the body is not a JSON object or nests
    // too deeply to be handled.
    static bool ParseValues(std::string_view body, std::map<std::string, std::string>& values,
                            std::string* why = nullptr);

private:
    void Complete(TaskCallback done, TaskResult result);

    ServiceScheduler& scheduler_;
    WebClient& web_;
    std::string url_;
    int maxFetches_;
    double windowSeconds_;
    std::map<std::string, std::string> defaults_, fetched_, active_;
    bool fetchedIsNew_ = false;
    bool hasFetched_ = false;
    std::deque<double> fetchTimes_;  // game times of the fetches that reached the server
    ConfigInfo info_;
    std::vector<TaskCallback> waiting_;  // callers of the fetch in flight
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

const char* ToString(LastFetchStatus status);
const char* ToString(FetchFailureReason reason);

}  // namespace engine
