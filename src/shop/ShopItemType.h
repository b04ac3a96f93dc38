// Kinds of shop item; the vehicle is the only one the game sells.
#pragma once
#include <cstdint>

#include "platform/core/Registry.h"

enum class ShopItemType : int32_t { Vehicle = 0 };

LR_ENUM_NAMES(ShopItemType, {0, "Vehicle"})
