// The --services file: any bytes are applied or refused with the file and member named, and a
// refusal changes nothing.
#include "FuzzSupport.h"
#include "standins/ServicesConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (fuzz::Scratch() / "services.json").string();
    fuzz::WriteInput("services.json", fuzz::Text(data, size));
    engine::ServicesConfig config;
    config.LoadAssets(LOOPROOM_RESOURCES_DIR, nullptr);
    const std::string before = config.remoteConfigUrl;
    std::string error;
    if (!config.LoadOverrides(path, &error)) {
        if (error.find(path) == std::string::npos || config.remoteConfigUrl != before) __builtin_trap();
    }
    return 0;
}
