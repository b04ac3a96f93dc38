/*
 * Plays out the life of a rewarded ad on timers. Start and Load queue scheduler jobs that change
 * the state under one mutex, then report through Deliver to the listener. A unit can be shown only
 * once the start has succeeded and a load has filled it; Show takes the ad out and hands it to
 * AdBreak, whose callbacks come back as rewarded and hidden. The state sits in a shared Impl, so
 * jobs still queued when the network is destroyed find it valid, with notifications switched off.
 */
#include "standins/SimulatedAdNetwork.h"

#include <cmath>
#include <mutex>
#include <set>

#include "standins/AdBreak.h"
#include "standins/ServiceScheduler.h"
#include "standins/ServicesLog.h"

namespace engine {

// Jobs hold this by shared_ptr and may outlast the network object. The mutex guards the members
// declared after it; `key` and `scheduler` are set once and read without it.
struct SimulatedAdNetwork::Impl {
    std::string key;
    ServiceScheduler& scheduler;

    mutable std::mutex mutex;
    AdNetworkBehaviour behaviour;
    AdNetworkListener listener;
    bool alive = true;
    bool started = false;
    bool startRequested = false;
    // Counts down from behaviour.failLoads, one for each load it turns into a "No fill".
    int failsLeft = 0;
    int loadsRequested = 0;
    int adSerial = 0;
    std::map<std::string, AdInfo> loadedAds;  // ad unit -> the ad it holds
    std::map<std::string, std::string> metaData;

    // `failsLeft` reads the member `behaviour`, not `b`, which has been moved from by then. This
    // relies on `behaviour` being declared first.
    Impl(std::string k, ServiceScheduler& s, AdNetworkBehaviour b)
        : key(std::move(k)), scheduler(s), behaviour(std::move(b)), failsLeft(behaviour.failLoads) {}

    // Runs `call` with the listener on the network's notifying thread. Called from scheduler jobs.
    template <class Call>
    void Deliver(std::shared_ptr<Impl> self, Call call) {
        // The listener is copied under the lock and called after its release, so a callback may
        // call Load or Show, which take the same non-recursive mutex. `alive` is checked when the
        // notification runs, not when it was queued.
        auto notify = [self, call] {
            AdNetworkListener l;
            {
                std::lock_guard lock(self->mutex);
                if (!self->alive) return;
                l = self->listener;
            }
            call(l);
        };
        NotifyThread thread;
        {
            std::lock_guard lock(mutex);
            // Read at delivery, so a SetBehaviour in between also moves notifications that were
            // already scheduled.
            thread = behaviour.notifyThread;
        }
        // Worker mode calls the listener on the current thread, so Deliver has to be entered from
        // a scheduler job for the notification to come on the worker.
        if (thread == NotifyThread::Worker)
            notify();
        else
            scheduler.PostToMain(notify);
    }

    // Schedules a notification `delay` seconds from now.
    template <class Call>
    void NotifyAfter(std::shared_ptr<Impl> self, double delay, Call call) {
        // A delay of 0 still goes through the scheduler, because Deliver must not run on the
        // caller's own thread.
        scheduler.ScheduleAfter(delay, [self, call] { self->Deliver(self, call); });
    }
};

SimulatedAdNetwork::SimulatedAdNetwork(std::string key, ServiceScheduler& scheduler, AdNetworkBehaviour behaviour)
    : impl_(std::make_shared<Impl>(std::move(key), scheduler, std::move(behaviour))) {}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    // The Impl address is the owner that Show puts in its request, which ties a running break to
    // this network.
    AdBreak::Abort(impl_.get());
    std::lock_guard lock(impl_->mutex);
    // Queued jobs keep the Impl in memory; this flag makes their later notifications return
    // without calling anyone.
    impl_->alive = false;
    impl_->listener = {};
}

const std::string& SimulatedAdNetwork::Key() const { return impl_->key; }

AdNetworkBehaviour SimulatedAdNetwork::Behaviour() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->behaviour;
}

void SimulatedAdNetwork::SetBehaviour(const AdNetworkBehaviour& behaviour) {
    std::lock_guard lock(impl_->mutex);
    impl_->behaviour = behaviour;
    // The countdown starts over on every call: with failLoads 2 and one failure already used, two
    // more loads fail.
    impl_->failsLeft = behaviour.failLoads;
}

void SimulatedAdNetwork::SetListener(AdNetworkListener listener) {
    std::lock_guard lock(impl_->mutex);
    impl_->listener = std::move(listener);
}

void SimulatedAdNetwork::Start(std::function<void(const AdStartInfo&)> onReady) {
    auto self = impl_;
    double delay;
    {
        std::lock_guard lock(self->mutex);
        // The flag stays set after a failed start, so a network gets one attempt. The `onReady` of
        // a repeated call is dropped.
        if (self->startRequested) {
            svclog::Warning(self->key + ": network already started");
            return;
        }
        self->startRequested = true;
        delay = self->behaviour.startSeconds;
    }
    self->scheduler.ScheduleAfter(delay, [self, onReady = std::move(onReady)] {
        AdStartInfo info;
        {
            std::lock_guard lock(self->mutex);
            // startFails is read when the job runs, while startSeconds was read when Start was
            // called.
            if (self->behaviour.startFails) {
                info.ok = false;
                info.error = "initialization failed";
            } else {
                self->started = true;
                info.adapters.emplace_back(self->behaviour.adSource, "Ready");
            }
        }
        // The listener is not used here, but Deliver supplies the right thread and drops `onReady`
        // once the network is destroyed.
        self->Deliver(self, [onReady, info](const AdNetworkListener&) {
            if (onReady) onReady(info);
        });
    });
}

bool SimulatedAdNetwork::IsStarted() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->started;
}

void SimulatedAdNetwork::Load(const std::string& adUnit) {
    auto self = impl_;
    double delay;
    {
        std::lock_guard lock(self->mutex);
        // Counts requests, including those that go on to fail.
        ++self->loadsRequested;
        delay = self->behaviour.loadSeconds;
    }
    // The outcome is decided when the job falls due, not at the call. With startSeconds 0.5 and
    // loadSeconds 1.0, a Load made right after Start finds the network started and can fill.
    self->scheduler.ScheduleAfter(delay, [self, adUnit] {
        std::optional<AdError> error;
        AdInfo ad;
        {
            std::lock_guard lock(self->mutex);
            const AdNetworkBehaviour& b = self->behaviour;
            if (!self->started) {
                error = AdError{-1, "SDK not initialized"};
            } else if (adUnit.empty()) {
                error = AdError{-2, "Invalid ad unit"};
            } else if (!b.fill) {
                error = AdError{204, "No fill"};
            } else if (self->failsLeft > 0) {
                --self->failsLeft;
                error = AdError{204, "No fill"};
            } else {
                ad.adUnit = adUnit;
                ad.networkName = b.adSource;
                ad.revenue = b.revenue;
                ad.currency = b.currency;
                // The serial is raised before use, so the first ad of "max" gets the id "max-1".
                ad.responseInfo = "{ \"ResponseId\": \"" + self->key + "-" + std::to_string(++self->adSerial) +
                                  "\", \"AdSource\": \"" + b.adSource + "\" }";
                self->loadedAds[adUnit] = ad;
            }
        }
        if (error) {
            self->Deliver(self, [adUnit, e = *error](const AdNetworkListener& l) {
                if (l.loadFailed) l.loadFailed(adUnit, e);
            });
        } else {
            self->Deliver(self, [ad](const AdNetworkListener& l) {
                if (l.loaded) l.loaded(ad);
            });
        }
    });
}

// True does not promise a display: Show can still fail through showFails or another running break.
bool SimulatedAdNetwork::IsReady(const std::string& adUnit) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->started && impl_->loadedAds.count(adUnit) > 0;
}

void SimulatedAdNetwork::Show(const std::string& adUnit, const std::string& placement) {
    auto self = impl_;
    AdInfo ad;
    // Filled in before the lookup so that displayFailed carries the unit and placement even when
    // there is no ad.
    ad.adUnit = adUnit;
    ad.placement = placement;
    std::optional<AdError> error;
    AdNetworkBehaviour b;
    {
        std::lock_guard lock(self->mutex);
        b = self->behaviour;
        auto it = self->loadedAds.find(adUnit);
        if (!self->started) {
            error = AdError{-1, "SDK not initialized"};
        } else if (it == self->loadedAds.end()) {
            error = AdError{-24, "Ad not ready"};
        } else {
            ad = it->second;
            ad.placement = placement;
            // The ad is removed before the showFails and AdBreak checks, so a Show refused by
            // either also uses it up and the unit needs a new Load.
            self->loadedAds.erase(it);
            if (b.showFails) error = AdError{-23, "Ad failed to display"};
        }
    }
    if (!error && AdBreak::Active()) error = AdError{-23, "Another ad is showing"};

    if (error) {
        self->NotifyAfter(self, 0.0, [ad, e = *error](const AdNetworkListener& l) {
            if (l.displayFailed) l.displayFailed(ad, e);
        });
        return;
    }

    AdBreak::Request request;
    request.networkName = b.displayName;
    request.adUnit = adUnit;
    request.videoSeconds = b.videoSeconds;
    request.owner = self.get();
    // The break holds only a weak reference, so a request does not keep the Impl alive; once the
    // Impl is gone, both callbacks do nothing.
    std::weak_ptr<Impl> weak = self;
    request.completed = [weak, ad] {
        if (auto s = weak.lock())
            s->NotifyAfter(s, 0.0, [ad](const AdNetworkListener& l) {
                if (l.rewarded) l.rewarded(ad);
            });
    };
    request.closed = [weak, ad](bool watched) {
        if (auto s = weak.lock())
            s->NotifyAfter(s, 0.0, [ad, watched](const AdNetworkListener& l) {
                if (l.hidden) l.hidden(ad, watched);
            });
    };

    ImpressionData impression;
    impression.networkName = ad.networkName;
    impression.adUnit = adUnit;
    impression.instanceName = ad.networkName + " Rewarded";
    impression.format = ad.format;
    impression.placement = placement;
    impression.revenue = ad.revenue.value_or(0.0);
    // A revenue of 0.02 gives 20000. Rounding guards against a product just under the whole
    // number, which a plain cast would cut to 19999. An ad without a figure gives 0.
    impression.valueMicros = static_cast<int64_t>(std::llround(impression.revenue * 1e6));
    impression.currency = ad.currency;

    // Queued before Begin, ahead of anything the break reports. One job makes both calls, so
    // displayed comes before revenuePaid.
    self->NotifyAfter(self, 0.0, [ad, impression](const AdNetworkListener& l) {
        if (l.displayed) l.displayed(ad);
        if (l.revenuePaid) l.revenuePaid(impression);
    });
    AdBreak::Begin(std::move(request), self->scheduler.Now());
}

void SimulatedAdNetwork::SetMetaData(const std::string& key, const std::string& value) {
    std::lock_guard lock(impl_->mutex);
    impl_->metaData[key] = value;
}

std::string SimulatedAdNetwork::MetaData(const std::string& key) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->metaData.find(key);
    // An unset key and a key set to an empty string look the same to the caller.
    return it == impl_->metaData.end() ? std::string() : it->second;
}

void SimulatedAdNetwork::OpenDebugTool(const std::string& tool, std::function<void(const std::string&)> done) {
    auto self = impl_;
    // Read once, so the log line and the answer to `done` agree even if the start finishes in
    // between.
    bool started = IsStarted();
    svclog::Info(self->key + ": " + tool + (started ? " opened" : " not opened: SDK not initialized"));
    self->NotifyAfter(self, 0.0, [done, started](const AdNetworkListener&) {
        if (done) done(started ? std::string() : std::string("SDK not initialized"));
    });
}

int SimulatedAdNetwork::LoadsRequested() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->loadsRequested;
}

}  // namespace engine
