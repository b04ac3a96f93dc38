// The SDK stand-ins of one run, wired together, and the host's one call per frame.
//
//   host start:   Services::Begin({.dataDir = ..., .overridesPath = "--services file", .deterministic = headless})
//   every frame:  Services::Get()->Update(unscaledGameTime);   // before the components' updates
//   network:      Services::Get()->SetOnline(false);           // --network offline, script "network offline"
//   exit:         Services::End();
//
// Game code reaches the stand-ins through Services::Get() (null before Begin and after End).
#pragma once
#include <memory>
#include <string>

#include "platform/net/WebClient.h"
#include "standins/AdBreak.h"
#include "standins/Analytics.h"
#include "standins/Attribution.h"
#include "standins/EventSink.h"
#include "standins/Messaging.h"
#include "standins/RemoteConfig.h"
#include "standins/ServiceScheduler.h"
#include "standins/ServicesConfig.h"
#include "standins/ServicesPlatform.h"
#include "standins/SimulatedAdNetwork.h"
#include "standins/SocialSdk.h"

namespace engine {

struct ServicesOptions {
    std::string resourcesRoot;   // empty: Device::ResourcesRoot()
    std::string dataDir;         // empty: Device::DataPath()
    std::string overridesPath;   // the --services file; empty: none
    bool deterministic = false;  // headless: web results and video frames wait for their frame
};

class Services {
public:
    // Reads the settings assets and the overrides, opens events.jsonl and the outbox. Null with
    // `error` set (and nothing started) when a settings file is malformed; a data folder that
    // cannot be written is only logged.
    static Services* Begin(const ServicesOptions& options, std::string* error);
    static void End();
    static Services* Get();

    // Tests may build their own set without the process-wide instance. `error` tells when the
    // records cannot be written (the services still run).
    Services(const ServicesConfig& config, const std::string& dataDir, bool deterministic, std::string* error);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // Main thread, once per frame, with the frame's unscaled game time in seconds: delivers web
    // results, runs the due SDK jobs (worker-thread notifications), the ad countdown, the
    // main-thread continuations, and sends waiting records to the collector.
    void Update(double gameTime);
    // Offline: web requests (remote configuration, downloads, the collector) fail as on a phone
    // without network.
    void SetOnline(bool online);
    bool Online() const { return online_; }

    const ServicesConfig& Config() const { return config_; }
    ServiceScheduler& Scheduler() { return *scheduler_; }
    WebClient& Web() { return *web_; }
    EventSink& Events() { return *events_; }

    // key: "max", "ironSource", "admob", "videoAds".
    SimulatedAdNetwork& Network(const std::string& key);
    SimulatedAdNetwork& Max() { return *max_; }
    SimulatedAdNetwork& IronSource() { return *ironSource_; }
    SimulatedAdNetwork& Admob() { return *admob_; }
    SimulatedAdNetwork& VideoAds() { return *videoAds_; }

    ServicesPlatform& Platform() { return *platform_; }
    Analytics& GetAnalytics() { return *analytics_; }
    Attribution& GetAttribution() { return *attribution_; }
    RemoteConfig& GetRemoteConfig() { return *remoteConfig_; }
    Messaging& GetMessaging() { return *messaging_; }
    SocialSdk& Social() { return *social_; }

private:
    ServicesConfig config_;
    bool online_ = true;
    // Stopped first on destruction: pending jobs and web callbacks point into the services below.
    std::unique_ptr<WebClient> web_;
    std::unique_ptr<ServiceScheduler> scheduler_;
    std::unique_ptr<EventSink> events_;
    std::unique_ptr<SimulatedAdNetwork> max_, ironSource_, admob_, videoAds_;
    std::unique_ptr<ServicesPlatform> platform_;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<Attribution> attribution_;
    std::unique_ptr<RemoteConfig> remoteConfig_;
    std::unique_ptr<Messaging> messaging_;
    std::unique_ptr<SocialSdk> social_;
};

}  // namespace engine
