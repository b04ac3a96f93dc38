// The services platform's start-up check of its dependencies; the answer comes from the settings
// ("servicesPlatform": "available" | "unavailable").
#pragma once
#include <functional>

namespace engine {

class ServiceScheduler;

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdateRequired,
    UnavailableOther,
};

const char* ToString(DependencyStatus status);

class ServicesPlatform {
public:
    // Not retained: `scheduler` outlives this.
    ServicesPlatform(ServiceScheduler& scheduler, bool available) : scheduler_(scheduler), available_(available) {}

    void SetAvailable(bool available) { available_ = available; }

    // Asynchronous: `done` runs on the main thread a little later (0.2 s of game time).
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);

private:
    ServiceScheduler& scheduler_;
    bool available_;
};

}  // namespace engine
