/*
 * Watches the current level's stage from frame to frame and puts on a short show when it goes from
 * not full to full. Update compares this frame's fullness with the one kept in wasFull_, so Begin
 * answers the change and not the state. left_ is both the countdown and the sign that a show is
 * running, and End undoes what Begin did on a timeout, a stage that stops being full, a change of
 * level, a closed screen or a disabled component.
 */
#include "progression/FullStageCelebration.h"

#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/device/Log.h"
#include "screens/GamePlay.h"

using namespace engine;

void FullStageCelebration::VisitFields(FieldVisitor& v) {
    v("_show", _show);
    v("_banner", _banner);
    v.Runtime("showing", Showing());
}

void FullStageCelebration::Update() {
    GamePlay* screen = gameObject()->GetComponent<GamePlay>();
    GameController* gc = GameController::Instance();
    Level* level = gc ? gc->CurrentLevel.Get() : nullptr;
    if (!screen || !screen->IsOpen || !level) {
        if (Showing()) End();
        // With the level forgotten, the next open frame takes the level-change branch below, so a
        // stage still full on return is not celebrated again.
        level_ = -1;
        return;
    }
    const Stage stage = level->ReadStage();
    const bool full = stage.Full();
    if (level_ != gc->CurrentLevelID) {
        if (Showing()) End();
        level_ = gc->CurrentLevelID;
        wasFull_ = full;  // a level that opens full (a replay handed over) has not just been filled
    }
    if (full && !wasFull_ && !stage.watched) Begin();
    wasFull_ = full;
    if (!Showing()) return;
    left_ -= Time::deltaTime;
    if (left_ <= 0 || !full) End();
}

void FullStageCelebration::OnDisable() {
    if (Showing()) End();
}

void FullStageCelebration::Begin() {
    if (Showing()) End();
    left_ = kSeconds;
    Log::Info("Full stage celebrated");
    if (auto* show = _show.Get()) show->SetActive(true);
    if (auto* banner = _banner.Get()) {
        banner->SetActive(true);
        banner->transform()->SetLocalScale({0, 0, 1});
        Tweens::DOScale(banner->transform(), 1.0f, 0.45f).SetEase(Ease::OutBack);
    }
    Level* level = GameController::Instance()->CurrentLevel.Get();
    if (!level) return;
    for (auto& slot : level->BeatItemGameplays()) {
        SkeletonGraphic* dancer = slot && slot->BeatItemView ? slot->SkeletonGraphic() : nullptr;
        if (!dancer) continue;
        Transform* t = dancer->transform();
        // Read before the tween starts, because End puts this scale back when a jump is cut off
        // halfway.
        const Vec3 own = t->localScale();
        // A Yoyo loop is one way, so 4 jumps take 8 loops of 0.25 s, 2 s in all and within the 3 s
        // show. Scaling the dancer's own x keeps a mirrored one mirrored.
        TweenHandle jump = Tweens::DOScale(t, Vec3{own.x * kJumpScale, own.y * kJumpScale, own.z}, kJumpSeconds)
                               .SetEase(Ease::OutQuad)
                               .SetLoops(kJumps * 2, LoopType::Yoyo);
        jumping_.push_back({Handle<Transform>(t), own, jump});
    }
}

void FullStageCelebration::End() {
    left_ = 0;
    for (const Jump& j : jumping_) {
        j.tween.Kill();
        if (Transform* t = j.dancer.Get()) t->SetLocalScale(j.ownScale);
    }
    jumping_.clear();
    if (auto* banner = _banner.Get()) {
        Tweens::Kill(banner->Id(), false);
        banner->SetActive(false);
    }
    if (auto* show = _show.Get()) show->SetActive(false);
}

LR_REGISTER_COMPONENT(FullStageCelebration, Behaviour, [](OpBinder<FullStageCelebration>&) {});
