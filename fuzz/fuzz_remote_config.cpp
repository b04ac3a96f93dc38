// Remote configuration: any fetched body is a set of key/value texts or refused; every value
// reads as the game reads it (whole numbers for ad_timeout and backup_network) and logs as one
// line. The promotion list in "ad_inhouse" has its own target.
#include <map>

#include "FuzzSupport.h"
#include "standins/RemoteConfig.h"
#include "services/ServiceSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz::Scratch();
    std::map<std::string, std::string> values;
    if (!engine::RemoteConfig::ParseValues(fuzz::Text(data, size), values)) return 0;
    for (const auto& [key, value] : values) {
        engine::Log::Debug("key: " + key + " - " + value);
        int number = 0;
        TORVALE::ParseWholeNumber(value, number);
    }
    return 0;
}
