// The data of one shop item (a data asset under Shop/Data/): what it is, how it is obtained, its
// icon and, for a vehicle, the player character's animations while riding it.
#pragma once
#include <string>

#include "platform/core/Fields.h"
#include "shop/ShopItemType.h"
#include "shop/ShopItemUnlockType.h"
#include "foundation/VehicleType.h"

LR_ENUM_NAMES(VehicleType, {0, "None"}, {1, "Normal"}, {2, "Vehicle1"}, {3, "Vehicle2"}, {4, "Vehicle3"})

class ShopData : public engine::DataAsset {
    LR_DATA_ASSET(ShopData)
public:
    ShopItemType Type = ShopItemType::Vehicle;
    ShopItemUnlockType UnlockType = ShopItemUnlockType::Coin;
    VehicleType VehicleID = VehicleType::None;
    std::string IconUnlockPath = "Shop/Icon/";  // resource path of the item's icon
    std::string IdleAnim;                       // the player's standing animation
    std::string MoveAnim;                       // the player's walking animation

    void VisitFields(engine::FieldVisitor& v) override;
};
