/*
 * Drives an item from its configured flags: one tap can toggle objects, swap a sprite, play a
 * click animation, call the player over, or halt a pet and bring the player to it, and several of
 * these can apply to the same item. Initialize has to run first, since it stores the room through
 * which OnChoose reaches the player. What happens at the end of the player's walk sits in
 * callbacks handed to Room::PlayerMoveTo, and OnNormal takes the look back. Pets wander in a loop:
 * PetMoveTo starts a coroutine whose completion picks the next spot.
 */
#include "rooms/RoomItem.h"

#include <algorithm>
#include <cmath>

#include "sound/SoundManager.h"
#include "platform/device/Device.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "rooms/Room.h"
#include "rooms/RoomPopup.h"
#include "screens/UIController.h"

using engine::Vec3;

void RoomItem::VisitFields(engine::FieldVisitor& v) {
    v("ID", ID);
    v("RoomGroup", RoomGroup);
    v("isShowHide", isShowHide);
    v("objsShowHideTap", objsShowHideTap);
    v("isSwapSprite", isSwapSprite);
    v("spriteRenderer", spriteRenderer);
    v("onSprite", onSprite);
    v("offSprite", offSprite);
    v("isChangeAnim", isChangeAnim);
    v("skeletonAnimation", skeletonAnimation);
    v("idleAnim", idleAnim);
    v("clickAnim", clickAnim);
    v("isFocusAnim", isFocusAnim);
    v("focusAnim", focusAnim);
    v("focusPos", focusPos);
    v("isChangeOrder", isChangeOrder);
    v("isPet", isPet);
    v("petIdlePos", petIdlePos);
    v("petSkeleton", petSkeleton);
    v("petMoveAnim", petMoveAnim);
    v("playerLovePetAnim", playerLovePetAnim);
    v("petLoveAnim", petLoveAnim);
    v("soundChoose", soundChoose);
    // Live state rather than setup; "coMoving" is reported as a bool, not as the coroutine handle.
    v.Runtime("room", room_);
    v.Runtime("coMoving", IsPetMoving());
    v.Runtime("currentTrans", currentTrans_);
    v.Runtime("originalOrder", originalOrder_);
}

Room* RoomItem::room() const { return room_.Get(); }

void RoomItem::Initialize(Room* room) {
    room_ = room;
    UpdateItemState();
}

// Without a UIController or a RoomPopup the item counts as not placed and is hidden.
void RoomItem::UpdateItemState() {
    UIController* ui = UIController::Instance();
    RoomPopup* popup = ui ? ui->RoomPopup.Get() : nullptr;
    const bool placed = popup && std::find(popup->ListRoomActives.begin(), popup->ListRoomActives.end(), ID) !=
                                     popup->ListRoomActives.end();
    if (placed) Enable();
    else Disable();
}

static void PlayAnim(engine::SkeletonAnimation* skeleton, const std::string& name, bool loop) {
    if (skeleton && skeleton->AnimationState()) skeleton->AnimationState()->SetAnimation(0, name, loop);
}

void RoomItem::Enable() {
    gameObject()->SetActive(true);
    if (isSwapSprite && spriteRenderer) spriteRenderer->sprite = onSprite;
    if (isChangeAnim) PlayAnim(skeletonAnimation.Get(), idleAnim, true);
    if (isPet) {
        // Starts at a random spot; PetMoveToNext then excludes that spot, so the pet sets off at
        // once. With no spots it stays where it stands.
        currentTrans_ = petIdlePos.empty()
                            ? nullptr
                            : petIdlePos[engine::Random::Range(0, static_cast<int>(petIdlePos.size()))].Get();
        if (currentTrans_) transform()->SetPosition(currentTrans_->position());
        PetMoveToNext();
    }
    // The item taking the place of the focused one: the player has nothing to stay for.
    Room* r = room_.Get();
    if (r && r->currentItem() && r->currentItem()->RoomGroup == RoomGroup) r->PlayerMoveToNext();
}

void RoomItem::Disable() { gameObject()->SetActive(false); }

engine::Renderer* RoomItem::OwnRenderer() const { return gameObject()->GetComponent<engine::Renderer>(); }

void RoomItem::PlayChooseSound() {
    if (soundChoose) SoundManager::Instance()->PlayAudioClip(soundChoose);
}

void RoomItem::OnChoose() {
    Room* r = room_.Get();
    if (isShowHide) {
        // Each object flips by itself, so a mixed set stays mixed: one on and one off become one
        // off and one on.
        for (auto& o : objsShowHideTap)
            if (o) o->SetActive(!o->activeInHierarchy());
    }
    if (isSwapSprite && spriteRenderer) {
        spriteRenderer->sprite = spriteRenderer->sprite == onSprite ? offSprite : onSprite;
        if (!isFocusAnim) PlayChooseSound();  // a focus item sounds when the player gets there
    }
    if (isChangeAnim) {
        PlayAnim(skeletonAnimation.Get(), clickAnim, false);
        PlayChooseSound();
    }
    if (isFocusAnim && r && r->Player) {
        engine::SkeletonAnimation* player = r->Player.Get();
        engine::Tweens::Kill(player->gameObject()->Id());
        // Once a non-zero order is saved it is kept, because a second tap may find the renderer
        // already carrying the focus order.
        if (isChangeOrder && originalOrder_ == 0)
            if (engine::Renderer* own = OwnRenderer()) originalOrder_ = own->sortingOrder;
        Vec3 target = focusPos ? focusPos->position() : transform()->position();
        // The sign of focusPos's x scale becomes the player's: a player scale of 0.5 with facing
        // -1 ends as -0.5, so the size is kept.
        const float facing = focusPos ? focusPos->localScale().x : 1.0f;
        // The walk can outlast the item or its room, so the callback holds a handle and gives up
        // when the item, room or player is gone.
        engine::Handle<RoomItem> self(this);
        r->PlayerMoveTo(Room::kPlayerSpeed, target, [self, facing] {
            RoomItem* item = self.Get();
            Room* room = item ? item->room() : nullptr;
            engine::SkeletonAnimation* p = room ? room->Player.Get() : nullptr;
            if (!p) return;
            PlayAnim(p, item->focusAnim, true);
            Vec3 s = p->transform()->localScale();
            s.x = facing >= 0 ? std::fabs(s.x) : -std::fabs(s.x);
            p->transform()->SetLocalScale(s);
            item->PlayChooseSound();
            // One below the player's order: with the player at 10 the item gets 9, until OnNormal
            // restores the saved order.
            if (item->isChangeOrder)
                if (engine::Renderer* own = item->OwnRenderer()) own->sortingOrder = p->sortingOrder - 1;
        });
    }
    if (isPet && r && r->Player) {
        // The wandering has to stop first, or the pet would leave the point the player is sent to.
        StopCoroutine(coMoving_);
        coMoving_ = {};
        PlayAnim(petSkeleton.Get(), petLoveAnim, true);
        engine::SkeletonAnimation* player = r->Player.Get();
        engine::Tweens::Kill(player->gameObject()->Id());
        const Vec3 pet = transform()->position();
        const float petScaleX = transform()->localScale().x;
        const float side = petScaleX < 0 ? -1.0f : 1.0f;  // the side the pet faces
        engine::Handle<RoomItem> self(this);
        // The player stops one unit in front of the pet and turns to it: a pet at x 3 with scale
        // -0.8 faces left, so the player goes to x 2 and gets a positive x scale.
        r->PlayerMoveTo(Room::kPlayerSpeed, {pet.x + side, pet.y, pet.z}, [self, petScaleX] {
            RoomItem* item = self.Get();
            Room* room = item ? item->room() : nullptr;
            engine::SkeletonAnimation* p = room ? room->Player.Get() : nullptr;
            if (!p) return;
            Vec3 s = p->transform()->localScale();
            s.x = petScaleX > 0 ? -std::fabs(s.x) : std::fabs(s.x);  // face the pet
            p->transform()->SetLocalScale(s);
            PlayAnim(p, item->playerLovePetAnim, true);
            item->PlayChooseSound();
        });
    }
}

void RoomItem::OnNormal() {
    if (isShowHide)
        for (auto& o : objsShowHideTap)
            if (o) o->SetActive(false);
    if (isSwapSprite && spriteRenderer) spriteRenderer->sprite = onSprite;
    if (isChangeAnim) PlayAnim(skeletonAnimation.Get(), idleAnim, true);
    if (isChangeOrder && isFocusAnim)
        if (engine::Renderer* own = OwnRenderer()) own->sortingOrder = originalOrder_;
    // Focus items hide these objects even when isShowHide is off.
    if (isFocusAnim)
        for (auto& o : objsShowHideTap)
            if (o) o->SetActive(false);
    if (isPet) PetMoveToNext();
}

void RoomItem::PetMoveToNext() {
    std::vector<engine::Transform*> candidates;
    // Empty handles and the current spot are left out. A pet with a single spot has no candidates
    // and stays put.
    for (auto& p : petIdlePos)
        if (p && p.Get() != currentTrans_.Get()) candidates.push_back(p.Get());
    if (candidates.empty()) return;
    engine::Transform* next = candidates[engine::Random::Range(0, static_cast<int>(candidates.size()))];
    currentTrans_ = next;
    if (!gameObject()->activeInHierarchy()) return;
    // Arrival calls this method again, which keeps the pet walking until its coroutine is stopped.
    PetMoveTo(next->position(), [this] { PetMoveToNext(); });
}

void RoomItem::PetMoveTo(Vec3 targetPos, Callback onCompleted) {
    // One walk at a time: an earlier coroutine would otherwise keep moving the same transform
    // towards its old target.
    StopCoroutine(coMoving_);
    coMoving_ = {};
    PlayAnim(petSkeleton.Get(), petMoveAnim, true);
    Vec3 scale = transform()->localScale();
    scale.x = targetPos.x < transform()->position().x ? -std::fabs(scale.x) : std::fabs(scale.x);
    transform()->SetLocalScale(scale);
    engine::RoutineHandle h = StartCoroutine(PetMoveRoutine(targetPos, std::move(onCompleted)));
    // An empty handle is not stored, so it cannot overwrite whatever coMoving_ holds by now.
    if (h) coMoving_ = h;
}

engine::Routine RoomItem::PetMoveRoutine(Vec3 target, Callback onCompleted) {
    while (true) {
        Vec3 pos = transform()->position();
        const float dx = target.x - pos.x, dy = target.y - pos.y;
        // Distance is measured in x and y; a difference in z does not keep the pet walking.
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d <= Room::kArriveDistance) break;
        const float step = kPetSpeed * engine::Time::deltaTime;
        // The last step is cut to land on the target instead of passing it. Otherwise, with 3 and
        // 4 units to go (d = 5) and a step of 0.02, the pet moves by 0.012 and 0.016. Dividing by
        // d is fine there, since d is larger than the step.
        if (step >= d) transform()->SetPosition({target.x, target.y, 0});
        else transform()->SetPosition({pos.x + dx / d * step, pos.y + dy / d * step, 0});
        co_await engine::NextFrame{};
    }
    // Closes the gap left by kArriveDistance and sets the target's z, before the callback may
    // start another walk.
    transform()->SetPosition(target);
    onCompleted();
}

bool RoomItem::IsPetMoving() const { return engine::RoutineRunner::IsRunning(coMoving_); }

LR_REGISTER_COMPONENT(RoomItem, Behaviour);

