// One decoration item or pet of a room. Shown while its ID is in the room screen's active list;
// a tap makes it react and, for focus items and pets, sends the player character over.
#pragma once
#include <string>
#include <vector>

#include "foundation/Callback.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Fields.h"
#include "platform/scene/Renderer.h"
#include "platform/scene/SkeletonComponents.h"
#include "rooms/RoomGroup.h"

class Room;

class RoomItem : public engine::Behaviour {
    LR_COMPONENT(RoomItem)
public:
    /// Pets walk at this speed, world units a second.
    static constexpr float kPetSpeed = 1.0f;

    int ID = 0;  // equals the CellID of the item's cell; unique across the three rooms
    ::RoomGroup RoomGroup = ::RoomGroup::Window;
    bool isShowHide = false;
    bool isSwapSprite = false;
    bool isFocusAnim = false;
    bool isPet = false;

    void VisitFields(engine::FieldVisitor& v) override;

    /// Keeps the back reference, then shows or hides the item by the active list.
    void Initialize(Room* room);
    void UpdateItemState();
    void Enable();
    void Disable();
    /// The reaction to a tap.
    void OnChoose();
    /// Undoes the focus look (objects, sprite, drawing order) and sends a pet wandering again.
    void OnNormal();
    /// Walks the pet (this object) to `targetPos`, then calls `onCompleted`.
    void PetMoveTo(engine::Vec3 targetPos, Callback onCompleted);

    Room* room() const;
    engine::Transform* currentTrans() const { return currentTrans_.Get(); }
    bool IsPetMoving() const;

private:
    void PetMoveToNext();
    engine::Routine PetMoveRoutine(engine::Vec3 target, Callback onCompleted);
    void PlayChooseSound();
    engine::Renderer* OwnRenderer() const;

    std::vector<engine::Handle<engine::GameObject>> objsShowHideTap;
    engine::Handle<engine::SpriteRenderer> spriteRenderer;
    engine::AssetRef<engine::Sprite> onSprite, offSprite;
    bool isChangeAnim = false;
    engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
    std::string idleAnim, clickAnim;
    std::string focusAnim;
    engine::Handle<engine::Transform> focusPos;  // the sign of its x scale gives the player's facing
    bool isChangeOrder = false;
    std::vector<engine::Handle<engine::Transform>> petIdlePos;
    engine::Handle<engine::SkeletonAnimation> petSkeleton;
    std::string petMoveAnim;
    std::string playerLovePetAnim;
    std::string petLoveAnim;
    engine::AssetRef<engine::AudioClip> soundChoose;

    engine::Handle<Room> room_;
    engine::RoutineHandle coMoving_;
    engine::Handle<engine::Transform> currentTrans_;
    int originalOrder_ = 0;  // 0: not saved yet
};
