// Host scripts (--script): any text parses or gives an error naming the line.
#include "FuzzSupport.h"
#include "host/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto script = engine::Script::Parse(fuzz::Text(data, size), "fuzz", &error);
    if (!script && error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
}
