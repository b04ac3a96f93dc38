// How a locked room item is obtained.
#pragma once
#include <cstdint>

#include "platform/core/Registry.h"

enum class RoomUnlockType : int32_t { Coin = 0, Video = 1, Bonus = 2 };

LR_ENUM_NAMES(RoomUnlockType, {0, "Coin"}, {1, "Video"}, {2, "Bonus"})
