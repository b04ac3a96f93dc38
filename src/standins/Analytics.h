// Named analytics events with typed parameters, delivered through the EventSink (sink "analytics").
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class EventSink;

struct AnalyticsParam {
    std::string name;
    std::variant<std::string, double, int64_t> value;
};

class Analytics {
public:
    explicit Analytics(EventSink& sink) : sink_(sink) {}  // not retained: `sink` outlives this

    // While off, events are dropped, as the real service does. On by default.
    void SetCollectionEnabled(bool on) { enabled_ = on; }
    bool CollectionEnabled() const { return enabled_; }

    // Parameters keep their order in the record.
    void LogEvent(const std::string& name, const std::vector<AnalyticsParam>& params = {});
    void LogEvent(const std::string& name, const std::string& param, const std::string& value);
    void LogEvent(const std::string& name, const std::string& param, double value);
    void LogEvent(const std::string& name, const std::string& param, int64_t value);

private:
    EventSink& sink_;
    bool enabled_ = true;
};

}  // namespace engine
