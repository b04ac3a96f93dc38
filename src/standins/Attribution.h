// Install-attribution calls, delivered through the EventSink (sink "attribution").
// Records: "event" {token[, revenue, currency]}, "ad_revenue" {source, revenue, currency, network,
// unit, placement}, "push_token" {token}.
#pragma once
#include <optional>
#include <string>

namespace engine {

class EventSink;

class Attribution {
public:
    explicit Attribution(EventSink& sink) : sink_(sink) {}  // not retained: `sink` outlives this

    void TrackEvent(const std::string& token, std::optional<double> revenue = std::nullopt,
                    const std::string& currency = "");
    void TrackAdRevenue(const std::string& source, double revenue, const std::string& currency,
                        const std::string& network, const std::string& unit, const std::string& placement);
    void SetPushToken(const std::string& token);

private:
    EventSink& sink_;
};

}  // namespace engine
