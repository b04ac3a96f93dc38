/*
 * Pays coins from a look at the current level each frame: once per level for a full stage, and
 * again for each minute counted while enough beats are placed. The full-stage payment is marked in
 * the store under a key ending in the level's ID, with paidFullStage_ as its shortcut in memory,
 * while the minute count lives in playSeconds_ alone.
 */
#include "progression/PlayRewards.h"

#include "foundation/SectionSettings.h"
#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "progression/CoinCounter.h"
#include "progression/CoinWallet.h"
#include "screens/GamePlay.h"

using namespace engine;

void PlayRewards::VisitFields(FieldVisitor& v) { v.Runtime("playSeconds", playSeconds_); }

void PlayRewards::Update() {
    GamePlay* screen = gameObject()->GetComponent<GamePlay>();
    GameController* gc = GameController::Instance();
    Level* level = gc ? gc->CurrentLevel.Get() : nullptr;
    if (!screen || !screen->IsOpen || !level) return;
    const Stage stage = level->ReadStage();
    if (stage.watched) return;  // a replay pays nothing
    const int placed = stage.Placed();
    const Vec3 from = level->transform()->position();
    if (stage.Full()) {
        if (paidFullStage_ != gc->CurrentLevelID) {
            const std::string key = std::string(CoinWallet::FullStageKey) + std::to_string(gc->CurrentLevelID);
            if (Prefs::Get().GetBool(key, false)) {
                paidFullStage_ = gc->CurrentLevelID;
            } else {
                // The paid mark travels in the batch handed to Earn. If Earn returns false,
                // paidFullStage_ stays unset and the payment is tried again on the next full
                // frame.
                Prefs::Batch batch;
                batch.SetBool(key, true);
                if (CoinWallet::Earn(CoinWallet::kFullStageReward, "full_stage", std::move(batch))) {
                    paidFullStage_ = gc->CurrentLevelID;
                    CoinCounter::FlyIn(CoinWallet::kFullStageReward, from);
                }
            }
        }
    } else {
        paidFullStage_ = -1;
    }
    // Too few beats pause the count; the seconds gathered so far are kept.
    if (placed < CoinWallet::kMinuteBeats) return;
    playSeconds_ += Time::deltaTime;
    if (playSeconds_ < kMinuteSeconds) return;
    // Subtracting keeps the remainder: 60.02 s leaves 0.02 s towards the next minute. The minute
    // is used up even when EarnPlayMinute returns false.
    playSeconds_ -= kMinuteSeconds;
    if (CoinWallet::EarnPlayMinute(SectionSettings::FormatDate(WallClock::Now())))
        CoinCounter::FlyIn(CoinWallet::kMinuteReward, from);
}

LR_REGISTER_COMPONENT(PlayRewards, Behaviour, [](OpBinder<PlayRewards>&) {});
