#include "standins/Analytics.h"

#include "standins/EventSink.h"

namespace engine {

void Analytics::LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params) {
    if (!enabled_) return;
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (const AnalyticsParam& param : params)
        std::visit([&](const auto& v) { p[param.name] = v; }, param.value);
    sink_.Record("analytics", name, std::move(p));
}

void Analytics::LogEvent(const std::string& name, const std::string& param, const std::string& value) {
    LogEvent(name, {{param, value}});
}
void Analytics::LogEvent(const std::string& name, const std::string& param, double value) {
    LogEvent(name, {{param, value}});
}
void Analytics::LogEvent(const std::string& name, const std::string& param, int64_t value) {
    LogEvent(name, {{param, value}});
}

}  // namespace engine
