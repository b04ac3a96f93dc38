/*
 * Builds the set of services, keeps one process-wide instance and drives it once per frame. Begin
 * reads the settings and constructs everything from them, and End takes it down. The order inside
 * Update lets a result travel in one frame: a web answer from Poll may schedule a job, Advance
 * runs it on the worker, and DrainMain calls the continuation it posted.
 */
#include "standins/Services.h"

#include <mutex>

#include "platform/device/Device.h"
#include "platform/video/VideoDecoder.h"
#include "standins/ServicesLog.h"

namespace engine {

namespace {
std::unique_ptr<Services> g_services;
}

Services* Services::Begin(const ServicesOptions& options, std::string* error) {
    // The previous set ends first, so a failed Begin leaves no instance, not the old one.
    End();
    ServicesConfig config;
    const std::string resources = options.resourcesRoot.empty() ? Device::ResourcesRoot() : options.resourcesRoot;
    if (!config.LoadAssets(resources, error)) return nullptr;
    // Read after the assets, so its values win over theirs.
    if (!options.overridesPath.empty() && !config.LoadOverrides(options.overridesPath, error)) return nullptr;
    const std::string dataDir = options.dataDir.empty() ? Device::DataPath() : options.dataDir;
    // Records that cannot be written are logged by the sink; the run goes on without them.
    std::string sinkError;
    auto services = std::make_unique<Services>(config, dataDir, options.deterministic, &sinkError);
    VideoDecoder::SetDeterministicDefault(options.deterministic);
    g_services = std::move(services);
    return g_services.get();
}

void Services::End() {
    // Done while the services still exist; the instance is destroyed only afterwards.
    AdBreak::Abort();
    g_services.reset();
}

Services* Services::Get() { return g_services.get(); }

// The sink is built from references to the scheduler and the web client, so those two must be
// declared and constructed before it.
Services::Services(const ServicesConfig& config, const std::string& dataDir, bool deterministic, std::string* error)
    : config_(config),
      web_(std::make_unique<WebClient>()),
      scheduler_(std::make_unique<ServiceScheduler>()),
      events_(std::make_unique<EventSink>(*scheduler_, *web_)) {
    web_->SetDeterministic(deterministic);
    std::string why;
    if (!events_->Open(dataDir, &why)) {
        svclog::Error("Service events cannot be written: " + why);
        if (error) *error = why;
    }
    events_->SetCollector(config_.collectorUrl);
    events_->SetBatchSize(config_.collectorBatchSize);

    // A network without an entry in the settings gets the default behaviour.
    auto network = [&](const std::string& key) {
        auto it = config_.networks.find(key);
        return std::make_unique<SimulatedAdNetwork>(key, *scheduler_,
                                                    it == config_.networks.end() ? AdNetworkBehaviour{} : it->second);
    };
    max_ = network("max");
    ironSource_ = network("ironSource");
    admob_ = network("admob");
    videoAds_ = network("videoAds");
    platform_ = std::make_unique<ServicesPlatform>(*scheduler_, config_.servicesPlatform == "available");
    analytics_ = std::make_unique<Analytics>(*events_);
    attribution_ = std::make_unique<Attribution>(*events_);
    remoteConfig_ = std::make_unique<RemoteConfig>(*scheduler_, *web_, config_.remoteConfigUrl,
                                                   config_.remoteConfigMaxFetches, config_.remoteConfigWindowSeconds);
    messaging_ = std::make_unique<Messaging>(*scheduler_, *events_, config_.messagingToken);
    social_ = std::make_unique<SocialSdk>(*scheduler_);
}

Services::~Services() {
    // Destroying the scheduler joins its worker, so no job is running while the other services are
    // torn down.
    scheduler_.reset();
    web_.reset();
    events_.reset();
}

void Services::Update(double gameTime) {
    web_->Poll();
    scheduler_->Advance(gameTime);
    // Uses the scheduler's clock, which does not go back even if gameTime does.
    AdBreak::Tick(scheduler_->Now());
    scheduler_->DrainMain();
    events_->Pump();
}

void Services::SetOnline(bool online) {
    online_ = online;
    web_->SetOffline(!online);
}

SimulatedAdNetwork& Services::Network(const std::string& key) {
    if (key == "ironSource") return *ironSource_;
    if (key == "admob") return *admob_;
    if (key == "videoAds") return *videoAds_;
    // An unknown key yields the "max" network, so the reference is valid for whatever key is
    // passed.
    return *max_;
}

}  // namespace engine
