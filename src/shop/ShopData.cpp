/*
 * Names each field of a shop item's data for the visitor and registers the asset.
 */
#include "shop/ShopData.h"

void ShopData::VisitFields(engine::FieldVisitor& v) {
    v("Type", Type);
    v("UnlockType", UnlockType);
    v("VehicleID", VehicleID);
    v("IconUnlockPath", IconUnlockPath);
    v("IdleAnim", IdleAnim);
    v("MoveAnim", MoveAnim);
}

LR_REGISTER_DATA_ASSET(ShopData);
