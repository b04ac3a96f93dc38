#include "standins/Attribution.h"

#include "standins/EventSink.h"

namespace engine {

void Attribution::TrackEvent(const std::string& token, std::optional<double> revenue, const std::string& currency) {
    nlohmann::ordered_json p;
    p["token"] = token;
    if (revenue) {
        p["revenue"] = *revenue;
        p["currency"] = currency;
    }
    sink_.Record("attribution", "event", std::move(p));
}

void Attribution::TrackAdRevenue(const std::string& source, double revenue, const std::string& currency,
                                 const std::string& network, const std::string& unit, const std::string& placement) {
    nlohmann::ordered_json p;
    p["source"] = source;
    p["revenue"] = revenue;
    p["currency"] = currency;
    p["network"] = network;
    p["unit"] = unit;
    p["placement"] = placement;
    sink_.Record("attribution", "ad_revenue", std::move(p));
}

void Attribution::SetPushToken(const std::string& token) {
    nlohmann::ordered_json p;
    p["token"] = token;
    sink_.Record("attribution", "push_token", std::move(p));
}

}  // namespace engine
