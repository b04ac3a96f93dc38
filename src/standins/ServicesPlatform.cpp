/*
 * Answers the dependency check in two hops: a scheduler job that waits 0.2 s, then a post to the
 * main thread, where the callback runs.
 */
#include "standins/ServicesPlatform.h"

#include "standins/ServiceScheduler.h"

namespace engine {

const char* ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a number cast to the enum that matches no case.
    return "UnavailableOther";
}

void ServicesPlatform::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    // The answer is fixed at the call, so a later SetAvailable does not change one already on its
    // way.
    DependencyStatus status = available_ ? DependencyStatus::Available : DependencyStatus::UnavailableOther;
    ServiceScheduler& s = scheduler_;
    // The job holds the scheduler by reference and not `this`, so only the scheduler has to
    // outlive it.
    s.ScheduleAfter(0.2, [&s, status, done = std::move(done)] {
        s.PostToMain([status, done] {
            if (done) done(status);
        });
    });
}

}  // namespace engine
