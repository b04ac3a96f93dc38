// The slot a room item occupies: items of one group replace each other. The value names reach
// analytics ("Room_Buy_" + name), so they are spelled exactly as shipped.
#pragma once
#include <cstdint>

#include "platform/core/Registry.h"

enum class RoomGroup : int32_t {
    Window = 0,
    Sofa = 1,
    Table = 2,
    Shelf = 3,
    Tivi = 4,
    Carpet = 5,
    Pet = 6,
    Wall = 7,
    Bathtub = 8,
    Washstand = 9,
    Shower = 10,
    Room3Wall = 11,
    Room3Bed = 12,
    Room3Table = 13,
    Room3Lamp = 14,
    Room3Window = 15,
};

LR_ENUM_NAMES(RoomGroup, {0, "Window"}, {1, "Sofa"}, {2, "Table"}, {3, "Shelf"}, {4, "Tivi"}, {5, "Carpet"},
              {6, "Pet"}, {7, "Wall"}, {8, "Bathtub"}, {9, "Washstand"}, {10, "Shower"}, {11, "Room3Wall"},
              {12, "Room3Bed"}, {13, "Room3Table"}, {14, "Room3Lamp"}, {15, "Room3Window"})

/// The value's name; the number in decimal for a value without one.
const char* ToString(RoomGroup group);
