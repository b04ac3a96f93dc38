// A room scene (the root of a room template): shows its items by the room screen's active list,
// walks the player character between idle positions, and turns taps into item reactions and
// walks. Created and destroyed by the room screen.
#pragma once
#include <string>
#include <vector>

#include "foundation/Callback.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Fields.h"
#include "platform/scene/SkeletonComponents.h"
#include "rooms/RoomGroup.h"
#include "rooms/RoomItem.h"

class InputManager;
class ShopData;

class Room : public engine::Behaviour {
    LR_COMPONENT(Room)
public:
    /// The player walks at this speed on every walk the room starts, world units a second.
    static constexpr float kPlayerSpeed = 1.2f;
    /// A walk ends when the remaining distance in the x-y plane is at most this.
    static constexpr float kArriveDistance = 0.01f;

    int ID = 1;  // 1..3
    engine::Handle<engine::SkeletonAnimation> Player;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    /// Walks the player to `targetPos` (x-y plane), then calls `onCompleted`. A running walk is
    /// dropped without its completion.
    void PlayerMoveTo(float speed, engine::Vec3 targetPos, Callback onCompleted);
    /// Walks to another idle position, and on from there, endlessly.
    void PlayerMoveToNext();
    /// Places the item and hides the rest of its group.
    void ChangeItem(int ID);
    void UpdateAllItem();
    /// IDs of the whole group of the item with `ID` (that item included), in `items` order.
    std::vector<int> GetItemsIDInsideGroup(int ID) const;
    /// The other items of the group of the item with `ID`, in `items` order.
    std::vector<RoomItem*> GetItemsInsizeGroup(int ID) const;
    ::RoomGroup GetRoomGroup(int ID) const;
    // Rooms have no coin economy: these do nothing.
    void ClaimCoin(engine::Vec3 pos) {}
    void GenerateCoinIcon() {}
    void CameraFollowMC() {}

    RoomItem* currentItem() const { return currentItem_.Get(); }
    void SetCurrentItem(RoomItem* item) { currentItem_ = item; }
    engine::Transform* currentTrans() const { return currentTrans_.Get(); }
    const std::vector<engine::Handle<RoomItem>>& Items() const { return items; }
    bool IsPlayerMoving() const;
    float timeToGenerateCoin() const { return timeToGenerateCoin_; }

    /// The current vehicle's data from the vehicle shop, or null.
    static ShopData* CurrentVehicleData();
    /// Plays the current vehicle's standing animation on the player, looping.
    void PlayPlayerIdle();

private:
    void HandlePointer();
    void GenerateID();
    RoomItem* FindItem(int ID) const;
    engine::Routine PlayerMoveRoutine(float speed, engine::Vec3 target, Callback onCompleted);

    engine::Handle<engine::GameObject> container;
    std::vector<engine::Handle<RoomItem>> items;
    engine::Handle<InputManager> inputManager;
    bool isMousePressed = false;
    engine::RoutineHandle coMoving_;
    std::vector<engine::Handle<engine::Transform>> coinRandomTrans;
    std::vector<engine::Handle<engine::Transform>> idlePos;
    std::string sleepAnim;
    engine::AssetRef<engine::AudioClip> sleepSounds;
    engine::Handle<engine::Transform> sleepPos;
    engine::Handle<engine::Transform> currentTrans_;
    float timeToGenerateCoin_ = 0;
    engine::Handle<RoomItem> currentItem_;
};
