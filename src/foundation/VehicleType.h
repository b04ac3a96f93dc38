// The vehicles of the shop; stored by name (see SectionSettings).
#pragma once
#include <string_view>

enum class VehicleType { None = 0, Normal = 1, Vehicle1 = 2, Vehicle2 = 3, Vehicle3 = 4 };

inline const char* ToString(VehicleType type) {
    switch (type) {
        case VehicleType::None: return "None";
        case VehicleType::Normal: return "Normal";
        case VehicleType::Vehicle1: return "Vehicle1";
        case VehicleType::Vehicle2: return "Vehicle2";
        case VehicleType::Vehicle3: return "Vehicle3";
    }
    return "None";
}

/// Exact, case-sensitive names only. Leaves `out` alone and returns false for anything else.
inline bool TryParse(std::string_view name, VehicleType& out) {
    for (VehicleType type : {VehicleType::None, VehicleType::Normal, VehicleType::Vehicle1, VehicleType::Vehicle2,
                             VehicleType::Vehicle3}) {
        if (name == ToString(type)) {
            out = type;
            return true;
        }
    }
    return false;
}
