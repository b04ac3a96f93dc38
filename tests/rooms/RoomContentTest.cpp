// The game's own room and shop content: templates load cleanly, and the room screen's cells, the
// rooms' items and the vehicle data agree with each other.
#include <fstream>
#include <map>
#include <set>

#include <gmock/gmock.h>

#include "rooms/RoomCellView.h"
#include "rooms/RoomItem.h"
#include "RoomsTestSupport.h"
#include "shop/ShopData.h"
#include "shop/ShopItem.h"

using namespace rooms_test;

namespace {

// Loads the shipped screen, room and shop templates and checks that their data fit together,
// without playing anything. Load reports parse and template errors as test failures and hands back
// the root; All then collects the components to compare. The room test matches items to cells by
// ID in both directions, and the shop test matches vehicles to the player's animations and icons.
class RoomContentTest : public RoomsTest {
protected:
    // Instantiates a file of resources/ itself (the test rooms shadow "Room/Room_N" by path).
    engine::GameObject* Load(const std::string& rel) {
        const std::string file = std::string(LOOPROOM_RESOURCES_DIR) + "/" + rel + ".json";
        std::ifstream in(file);
        // With exceptions turned off, a missing or malformed file gives a discarded value, which
        // the next line reports with the file name.
        Json j = Json::parse(in, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << file;
        auto r = engine::Templates::InstantiateJson(j, file);
        // These failures are not fatal, since a function that returns a value cannot use the
        // ASSERT macros; callers check the root for null themselves.
        for (auto& e : r.errors) ADD_FAILURE() << e;
        return r.root;
    }
    template <class T>
    static std::vector<T*> All(engine::GameObject* root) {
        std::vector<T*> out;
        root->GetComponentsInChildren(out, true);
        return out;
    }
};

TEST_F(RoomContentTest, RoomsAndCellsAgree) {
    engine::GameObject* screen = Load("Screens/RoomPopup");
    ASSERT_NE(screen, nullptr);
    std::map<int, RoomCellView*> cells;
    // emplace refuses an ID that is already in the map, so a duplicate cell fails here by number.
    for (auto* c : All<RoomCellView>(screen)) EXPECT_TRUE(cells.emplace(c->CellID, c).second) << "cell " << c->CellID;
    EXPECT_EQ(screen->GetComponent<RoomPopup>()->Cells().size(), cells.size());

    // Declared outside the room loop, so an item ID must be unique across all three rooms, not
    // just within its own.
    std::set<int> ids;
    std::set<RoomUnlockType> kinds;
    for (int room = 1; room <= 3; ++room) {
        SCOPED_TRACE("Room_" + std::to_string(room));
        engine::GameObject* root = Load("Room/Room_" + std::to_string(room));
        ASSERT_NE(root, nullptr);
        Room* r = root->GetComponent<Room>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->ID, room);
        ASSERT_TRUE(r->Player);
        std::map<RoomGroup, std::vector<RoomItem*>> groups;
        for (auto& h : r->Items()) {
            ASSERT_TRUE(h);
            RoomItem* item = h.Get();
            EXPECT_TRUE(ids.insert(item->ID).second) << "item ID " << item->ID << " used twice";
            groups[item->RoomGroup].push_back(item);
            auto it = cells.find(item->ID);
            ASSERT_NE(it, cells.end()) << "no cell for item " << item->ID;
            EXPECT_EQ(it->second->RoomID, room) << "cell " << item->ID;
            kinds.insert(it->second->UnlockType);
        }
        for (auto& [group, items] : groups) {
            SCOPED_TRACE(ToString(group));
            EXPECT_GE(items.size(), 2u);
            EXPECT_LE(items.size(), 4u);
            int defaults = 0;
            // The lookup with [] would insert a null cell for an unknown ID, but the loop above
            // has already asserted that each item has one. Each flag adds 0 or 1, so a sum of 1
            // means a single default in the group.
            for (auto* item : items) defaults += cells[item->ID]->IsDefault;
            EXPECT_EQ(defaults, 1);
        }
        // Every item of the template is in the room's list, so the lists can show and hide it.
        EXPECT_EQ(All<RoomItem>(root).size(), r->Items().size());
        // Removes this room before the next one loads; the item pointers in groups must not be
        // used after this.
        engine::Scene::Current().DestroyImmediate(root);
    }
    // Item IDs are unique and each was found among the cells, so equal sizes leave no cell over.
    EXPECT_EQ(ids.size(), cells.size());  // no cell without an item
    // Comparing whole sets requires each of the three kinds to occur at least once and no other
    // kind to occur.
    EXPECT_EQ(kinds, (std::set<RoomUnlockType>{RoomUnlockType::Coin, RoomUnlockType::Video, RoomUnlockType::Bonus}));
}

TEST_F(RoomContentTest, ShopScreensLoadAndVehiclesNameThePlayersAnimations) {
    for (const char* s : {"Screens/RoomShopPopup", "Screens/ShopPopup", "Screens/ShopUnlockPopup"}) {
        SCOPED_TRACE(s);
        ASSERT_NE(Load(s), nullptr);
    }
    // The screens loaded above are still in the scene, so the shop can be found by name.
    engine::GameObject* shop = engine::Scene::Current().Find("RoomShopPopup");
    ASSERT_NE(shop, nullptr);
    auto rig = engine::Assets::LoadData<engine::SkeletonDataAsset>("Room/Skeletons/Player");
    ASSERT_TRUE(rig);
    auto data = rig->GetSkeletonData();
    ASSERT_TRUE(data);
    std::set<VehicleType> vehicles;
    std::set<ShopItemUnlockType> kinds;
    auto cells = All<ShopItem>(shop);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.front()->Data->VehicleID, VehicleType::Normal);  // the default vehicle has a cell, first
    for (auto* cell : cells) {
        ASSERT_TRUE(cell->Data);
        ShopData* d = cell->Data.get();
        EXPECT_TRUE(vehicles.insert(d->VehicleID).second);
        // The default vehicle's unlock type is left out, so it cannot affect the set compared at
        // the end.
        if (cell != cells.front()) kinds.insert(d->UnlockType);
        EXPECT_NE(data->FindAnimation(d->IdleAnim), nullptr) << d->IdleAnim;
        EXPECT_NE(data->FindAnimation(d->MoveAnim), nullptr) << d->MoveAnim;
        // rfind starting at 0 can match only at the very beginning, so this tests for the prefix.
        EXPECT_EQ(d->IconUnlockPath.rfind("Shop/Icon/", 0), 0u);
        EXPECT_TRUE(engine::AssetRef<engine::Sprite>::Load(d->IconUnlockPath)) << d->IconUnlockPath;
    }
    EXPECT_EQ(kinds, (std::set<ShopItemUnlockType>{ShopItemUnlockType::Coin, ShopItemUnlockType::Video,
                                                   ShopItemUnlockType::Bonus}));
}

}  // namespace
