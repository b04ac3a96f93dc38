/*
 * Moves configuration values through three maps: a fetch fills the fetched one, activation copies
 * that over the active one, and lookups read the active map before the defaults. Each outcome is
 * handed to Complete, so a callback does not run inside the call that received it. A non-empty
 * waiting_ marks a request in flight; later callers queue there and share its result. The liveness
 * token life_ lets web answers and queued continuations notice that the object is gone.
 */
#include "standins/RemoteConfig.h"

#include <set>

#include <nlohmann/json.hpp>

#include "platform/core/JsonDepth.h"
#include "platform/net/WebClient.h"
#include "standins/ServiceScheduler.h"

namespace engine {

const char* ToString(LastFetchStatus status) {
    switch (status) {
        case LastFetchStatus::Success: return "Success";
        case LastFetchStatus::Failure: return "Failure";
        case LastFetchStatus::Pending: return "Pending";
        case LastFetchStatus::NoFetchYet: return "NoFetchYet";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return "?";
}

const char* ToString(FetchFailureReason reason) {
    switch (reason) {
        case FetchFailureReason::Invalid: return "Invalid";
        case FetchFailureReason::Throttled: return "Throttled";
        case FetchFailureReason::Error: return "Error";
    }
    return "?";
}

RemoteConfig::RemoteConfig(ServiceScheduler& scheduler, WebClient& web, std::string url, int maxFetches,
                           double windowSeconds)
    : scheduler_(scheduler), web_(web), url_(std::move(url)), maxFetches_(maxFetches), windowSeconds_(windowSeconds) {}

RemoteConfig::~RemoteConfig() = default;

// The job is due at once, so the next Advance runs it on the worker; it only posts the real
// continuation, which DrainMain then calls on the main thread. An empty `done` is accepted and
// ignored.
void RemoteConfig::Complete(TaskCallback done, TaskResult result) {
    // Through the scheduler, so the continuation runs on a later frame as with the real service.
    ServiceScheduler& s = scheduler_;
    // The token is captured weakly: a shared copy would keep it alive, and the expiry test below
    // could never drop a callback after destruction.
    std::weak_ptr<int> life = life_;
    s.ScheduleAfter(0.0, [&s, life, done = std::move(done), result] {
        s.PostToMain([life, done, result] {
            if (!life.expired() && done) done(result);
        });
    });
}

void RemoteConfig::SetDefaultsAsync(const std::map<std::string, std::string>& defaults, TaskCallback done) {
    defaults_ = defaults;
    Complete(std::move(done), TaskResult::Done());
}

// The order of the tests matters: joining a running request or reusing cached values costs no
// throttle slot, and neither does a missing address, because the time is recorded only after all
// four tests.
void RemoteConfig::FetchAsync(double cacheExpirySeconds, TaskCallback done) {
    const double now = scheduler_.Now();
    if (!waiting_.empty()) {  // one fetch at a time: join the one in flight
        waiting_.push_back(std::move(done));
        return;
    }
    // With a fetch at 100 s and an expiry of 60, a call at 159 s is answered from the cache and
    // one at 160 s goes on to the server. The fetch record is left as it was.
    if (hasFetched_ && cacheExpirySeconds > 0 && now - info_.fetchTime < cacheExpirySeconds) {
        Complete(std::move(done), TaskResult::Done());
        return;
    }
    while (!fetchTimes_.empty() && fetchTimes_.front() + windowSeconds_ <= now) fetchTimes_.pop_front();
    // With 5 fetches per 3600 s made at 0, 10, 20, 30 and 40, a call at 50 is refused with an end
    // time of 3600. At 3600 the first entry has left the window and a fetch passes.
    if (static_cast<int>(fetchTimes_.size()) >= maxFetches_) {
        info_.lastFetchStatus = LastFetchStatus::Failure;
        info_.lastFetchFailureReason = FetchFailureReason::Throttled;
        // The queue can be empty here when the limit is 0, and front() must not be called on an
        // empty deque.
        info_.throttledEndTime = fetchTimes_.empty() ? now + windowSeconds_ : fetchTimes_.front() + windowSeconds_;
        Complete(std::move(done), TaskResult::Fault("Throttled", "fetch throttled"));
        return;
    }
    if (url_.empty()) {
        info_.lastFetchStatus = LastFetchStatus::Failure;
        info_.lastFetchFailureReason = FetchFailureReason::Error;
        Complete(std::move(done), TaskResult::Fault("Error", "no remote configuration address"));
        return;
    }
    fetchTimes_.push_back(now);
    info_.lastFetchStatus = LastFetchStatus::Pending;
    // Pushed even when the callback is empty, since the entry is also what marks the fetch as in
    // flight.
    waiting_.push_back(std::move(done));
    std::weak_ptr<int> life = life_;
    WebOptions options;
    options.timeoutSeconds = 10;
    options.maxBytes = 1024 * 1024;
    web_.Get(url_, [this, life](const WebResult& r) {
        // Must come before any use of a member: the captured `this` dangles once the token has
        // expired.
        if (life.expired()) return;
        TaskResult result;
        if (!r.Ok()) {
            result = TaskResult::Fault("Error", std::string("fetch failed: ") + ToString(r.kind) +
                                                    (r.status ? " " + std::to_string(r.status) : ""));
        } else {
            std::map<std::string, std::string> values;
            std::string why;
            if (!ParseValues(r.Text(), values, &why)) {
                result = TaskResult::Fault("Error", "the configuration " + why);
            } else {
                // Only the fetched map changes; GetValue keeps answering from the old active
                // values until ActivateAsync.
                fetched_ = std::move(values);
                fetchedIsNew_ = true;
                hasFetched_ = true;
            }
        }
        // A new TaskResult starts as Completed, so it is still so here unless a branch above
        // stored a fault. A failure leaves fetchTime alone, so the cache age keeps counting from
        // the last success.
        if (result.IsCompleted()) {
            info_.lastFetchStatus = LastFetchStatus::Success;
            info_.fetchTime = scheduler_.Now();
        } else {
            info_.lastFetchStatus = LastFetchStatus::Failure;
            info_.lastFetchFailureReason = FetchFailureReason::Error;
        }
        // The list is emptied before the callers are answered, which lets the next FetchAsync
        // start a new request.
        auto callers = std::move(waiting_);
        waiting_.clear();
        for (auto& cb : callers) Complete(std::move(cb), result);
    }, options);
}

bool RemoteConfig::ParseValues(std::string_view body, std::map<std::string, std::string>& values,
                               std::string* why) {
    // Depth is tested on the raw text, so a body nested too deeply is never built into a tree.
    if (!JsonDepthWithin(body)) {
        if (why) *why = "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    auto parsed = nlohmann::json::parse(body, nullptr, false);  // also refuses numbers past a double
    if (parsed.is_discarded() || !parsed.is_object()) {
        if (why) *why = "is not a JSON object";
        return false;
    }
    // Nothing is cleared until the body has passed the checks. {"a":"x","b":3,"c":null,"d":[1,2]}
    // then gives x, 3, an empty string and [1,2].
    values.clear();
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        values[it.key()] = it->is_string() ? it->get<std::string>() : it->is_null() ? "" : it->dump();
    return true;
}

void RemoteConfig::ActivateAsync(std::function<void(const TaskResult&, bool)> done) {
    // Decided now and carried to the callback, so a fetch finishing in between cannot alter the
    // answer. The new values are readable at once, before `done` runs.
    bool activated = fetchedIsNew_;
    if (activated) {
        active_ = fetched_;
        fetchedIsNew_ = false;
    }
    // The wrapper itself is never empty, so Complete's own test cannot catch an empty `done`; it
    // is tested again inside.
    Complete([done = std::move(done), activated](const TaskResult& r) { if (done) done(r, activated); },
             TaskResult::Done());
}

std::vector<std::string> RemoteConfig::GetKeys() const {
    std::set<std::string> keys;
    for (auto& [k, _] : defaults_) keys.insert(k);
    for (auto& [k, _] : active_) keys.insert(k);
    return {keys.begin(), keys.end()};
}

// An active key hides its default even when its value is empty, as after a fetched null.
std::string RemoteConfig::GetValue(const std::string& key) const {
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return "";
}

}  // namespace engine
