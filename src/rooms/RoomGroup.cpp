#include "rooms/RoomGroup.h"

#include <string>

const char* ToString(RoomGroup group) {
    for (auto& [value, name] : engine::EnumNames<RoomGroup>::Values())
        if (value == static_cast<int>(group)) return name;
    // Not a named value: analytics still gets something readable.
    static thread_local std::string number;
    number = std::to_string(static_cast<int>(group));
    return number.c_str();
}
