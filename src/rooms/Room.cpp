/*
 * Drives the player character of a room and answers taps on its items and floor. Start picks one
 * of three openings, and from then on HandlePointer sends a tap either to an item or into a walk.
 * Walks go through PlayerMoveTo, which keeps one coroutine in coMoving_; the completion handed to
 * it decides what follows, another walk or the standing animation. The item methods look up an ID
 * in the items list and treat items with the same RoomGroup as alternatives to each other.
 */
#include "rooms/Room.h"

#include <algorithm>
#include <cmath>

#include "sound/SoundManager.h"
#include "foundation/SectionSettings.h"
#include "foundation/Utility.h"
#include "gameplay/InputManager.h"
#include "gameplay/MovingZone.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "rooms/RoomPopup.h"
#include "screens/UIController.h"
#include "shop/RoomShopPopup.h"

using engine::Vec3;

void Room::VisitFields(engine::FieldVisitor& v) {
    v("ID", ID);
    v("container", container);
    v("items", items);
    v("inputManager", inputManager);
    v("Player", Player);
    v("isMousePressed", isMousePressed);
    v.Runtime("coMoving", IsPlayerMoving());
    v("coinRandomTrans", coinRandomTrans);
    v("idlePos", idlePos);
    v("sleepAnim", sleepAnim);
    v("sleepSounds", sleepSounds);
    v("sleepPos", sleepPos);
    v.Runtime("currentTrans", currentTrans_);
    v.Runtime("timeToGenerateCoin", timeToGenerateCoin_);
    v.Runtime("currentItem", currentItem_);
}

// Gives null for an empty list, so callers test the result before they use it. Range leaves out
// its upper bound, which keeps the index inside the list.
static engine::Transform* RandomEntry(const std::vector<engine::Handle<engine::Transform>>& list) {
    if (list.empty()) return nullptr;
    return list[engine::Random::Range(0, static_cast<int>(list.size()))].Get();
}

void Room::Start() {
    for (auto& item : items)
        if (item) item->Initialize(this);

    engine::SkeletonAnimation* player = Player.Get();
    const int mode = engine::Random::Range(0, 3);
    if (mode == 0) {  // walking
        // Set before PlayerMoveToNext runs, since that method leaves currentTrans_ out of its
        // choices and would otherwise be free to pick the spot the player stands on.
        currentTrans_ = RandomEntry(idlePos);
        if (player && currentTrans_) player->transform()->SetPosition(currentTrans_->position());
        PlayerMoveToNext();
    } else if (mode == 1) {  // standing
        currentTrans_ = RandomEntry(idlePos);
        if (player && currentTrans_) player->transform()->SetPosition(currentTrans_->position());
        PlayPlayerIdle();
    } else {  // sleeping
        currentTrans_ = sleepPos;
        if (player && currentTrans_) player->transform()->SetPosition(currentTrans_->position());
        if (player && player->AnimationState()) player->AnimationState()->SetAnimation(0, sleepAnim, true);
        if (sleepSounds) SoundManager::Instance()->PlayAudioClip(sleepSounds);
    }

    // A bonus granted while no room was shown lands in the first room that starts.
    if (SectionSettings::IsRoomBonusItemUnlock()) {
        // Cleared as the bonus is handed on, so the next room to start does not place it again.
        SectionSettings::SetIsRoomBonusItemUnlock(false);
        UIController::Instance()->RoomPopup->ActiveBonusCellItem();
    }
}

void Room::Update() {
    if (engine::Input::GetMouseButtonDown(0) && !Utility::CheckTouchUI()) HandlePointer();
    // Climbs until it reaches 10 s, then drops to 0 on the following frame.
    if (timeToGenerateCoin_ < 10) timeToGenerateCoin_ += engine::Time::deltaTime;
    else timeToGenerateCoin_ = 0;
}

// An item under the pointer wins over the floor. A focus item or pet becomes the current item and
// sends the previous one back to normal; a plain item just reacts and leaves the current one as it
// was. A tap that hits neither an item nor a moving zone changes nothing.
void Room::HandlePointer() {
    InputManager* input = inputManager.Get();
    if (!input) return;
    RoomItem* item = input->GetTouchObject<RoomItem>();
    RoomItem* current = currentItem_.Get();
    if (item) {
        if (item == current) return;  // a current item is a focus item or a pet: nothing new to do
        if (item->isFocusAnim || item->isPet) {
            if (current) current->OnNormal();
            item->OnChoose();
            currentItem_ = item;
        } else {
            item->OnChoose();
        }
        return;
    }
    if (!input->GetTouchObject<MovingZone>()) return;
    Vec3 target = input->MousePosToWorld();
    target.z = 0;
    // This also ends the wandering begun by PlayerMoveToNext: the running walk is dropped with the
    // completion that would have started the next one, and the new completion leaves the player
    // standing at the tapped spot.
    PlayerMoveTo(kPlayerSpeed, target, [this] { PlayPlayerIdle(); });
    if (current) {
        current->OnNormal();
        currentItem_ = nullptr;
    }
}

ShopData* Room::CurrentVehicleData() {
    UIController* ui = UIController::Instance();
    RoomShopPopup* shop = ui ? ui->RoomShopPopup.Get() : nullptr;
    return shop ? shop->CurrentVehicleData() : nullptr;
}

void Room::PlayPlayerIdle() {
    engine::SkeletonAnimation* player = Player.Get();
    ShopData* vehicle = CurrentVehicleData();
    if (!player || !player->AnimationState()) return;
    if (!vehicle) {
        engine::Log::Warning("Room: no current vehicle, the player keeps its animation");
        return;
    }
    player->AnimationState()->SetAnimation(0, vehicle->IdleAnim, true);
}

void Room::PlayerMoveTo(float speed, Vec3 targetPos, Callback onCompleted) {
    // Done before the player is looked up, so the old walk and its completion are dropped even
    // when no new walk can start.
    StopCoroutine(coMoving_);
    coMoving_ = {};
    engine::SkeletonAnimation* player = Player.Get();
    if (!player) return;
    if (ShopData* vehicle = CurrentVehicleData(); vehicle && player->AnimationState())
        player->AnimationState()->SetAnimation(0, vehicle->MoveAnim, true);
    engine::Transform* t = player->transform();
    Vec3 scale = t->localScale();
    // The sign of the x scale is the facing and its size must survive, hence fabs: -0.5 becomes
    // 0.5 for a target on the right and stays -0.5 for one on the left. A target straight above or
    // below counts as right.
    scale.x = targetPos.x < t->position().x ? -std::fabs(scale.x) : std::fabs(scale.x);
    t->SetLocalScale(scale);
    // The first step runs now; a walk that is already there completes inside StartCoroutine and
    // its completion may have started the next walk, whose handle must survive.
    engine::RoutineHandle h = StartCoroutine(PlayerMoveRoutine(speed, targetPos, std::move(onCompleted)));
    if (h) coMoving_ = h;
}

// Moves `mover` toward `target` in the x-y plane by `step` without passing it; z becomes 0.
// True once it is within the arrival distance (then it sits exactly on `target`).
static bool StepToward(engine::Transform* mover, Vec3 target, float step) {
    Vec3 pos = mover->position();
    const float dx = target.x - pos.x, dy = target.y - pos.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d <= Room::kArriveDistance) {
        // Takes the target whole, z included, whereas the steps below hold z at 0.
        mover->SetPosition(target);
        return true;
    }
    // A step that reaches the target lands on it but still reports false. At 1.2 units a second a
    // frame of 0.02 s gives a step of 0.024, so from 0.02 away the mover lands now and the next
    // call, at distance 0, returns true. Here d is above kArriveDistance, so the division below
    // cannot be by zero.
    if (step >= d) mover->SetPosition({target.x, target.y, 0});
    else mover->SetPosition({pos.x + dx / d * step, pos.y + dy / d * step, 0});
    return false;
}

// The parameters are taken by value because the coroutine lives on after the call that started it.
// The player is looked up again after each wait, and if it is gone the walk ends without its
// completion.
engine::Routine Room::PlayerMoveRoutine(float speed, Vec3 target, Callback onCompleted) {
    while (true) {
        engine::SkeletonAnimation* player = Player.Get();
        if (!player) co_return;
        if (StepToward(player->transform(), target, speed * engine::Time::deltaTime)) break;
        co_await engine::NextFrame{};
    }
    onCompleted();
}

bool Room::IsPlayerMoving() const { return engine::RoutineRunner::IsRunning(coMoving_); }

void Room::PlayerMoveToNext() {
    std::vector<engine::Transform*> candidates;
    for (auto& p : idlePos)
        if (p && p.Get() != currentTrans_.Get()) candidates.push_back(p.Get());
    if (candidates.empty()) {
        engine::Log::Warning("Room: no other idle position to walk to");
        return;
    }
    engine::Transform* next = candidates[engine::Random::Range(0, static_cast<int>(candidates.size()))];
    // Recorded when the walk starts, not on arrival, so while walking currentTrans_ is the
    // destination. With positions A, B and C and A current, the choice is between B and C; if B is
    // picked, the next choice is between A and C.
    currentTrans_ = next;
    PlayerMoveTo(kPlayerSpeed, next->position(), [this] { PlayerMoveToNext(); });
}

RoomItem* Room::FindItem(int id) const {
    for (auto& item : items)
        if (item && item->ID == id) return item.Get();
    return nullptr;
}

// An unknown ID changes nothing: no item is enabled, and the group list comes back empty with a
// warning in the log.
void Room::ChangeItem(int id) {
    if (RoomItem* item = FindItem(id)) item->Enable();
    for (RoomItem* other : GetItemsInsizeGroup(id)) other->Disable();
}

void Room::UpdateAllItem() {
    for (auto& item : items)
        if (item) item->UpdateItemState();
}

// An unknown ID gives an empty list without a warning, unlike GetItemsInsizeGroup.
std::vector<int> Room::GetItemsIDInsideGroup(int id) const {
    std::vector<int> ids;
    RoomItem* item = FindItem(id);
    if (!item) return ids;
    for (auto& other : items)
        if (other && other->RoomGroup == item->RoomGroup) ids.push_back(other->ID);
    return ids;
}

std::vector<RoomItem*> Room::GetItemsInsizeGroup(int id) const {
    std::vector<RoomItem*> result;
    RoomItem* item = FindItem(id);
    if (!item) {
        engine::Log::Warning("Room " + std::to_string(ID) + ": no item with ID " + std::to_string(id));
        return result;
    }
    for (auto& other : items)
        if (other && other.Get() != item && other->RoomGroup == item->RoomGroup) result.push_back(other.Get());
    return result;
}

::RoomGroup Room::GetRoomGroup(int id) const {
    if (RoomItem* item = FindItem(id)) return item->RoomGroup;
    engine::Log::Warning("Room " + std::to_string(ID) + ": no item with ID " + std::to_string(id));
    // The fallback is a real group, so the result alone does not tell an unknown ID from a window
    // item.
    return ::RoomGroup::Window;
}

void Room::GenerateID() {
    // The ID becomes the position in the list, and empty entries still use up a number: with the
    // middle one of three empty, the others get 0 and 2.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]) items[i]->ID = static_cast<int>(i);
}

LR_REGISTER_COMPONENT(Room, Behaviour);
