// Coins for playing, on the gameplay screen: a level's first full stage, and every minute of play
// with at least CoinWallet::kMinuteBeats beats placed (up to the daily cap). Only while the level
// is on view: the room screen laid over it pauses the minute count.
#pragma once
#include "platform/core/Fields.h"

class PlayRewards : public engine::Behaviour {
    LR_COMPONENT(PlayRewards)
public:
    static constexpr float kMinuteSeconds = 60.0f;

    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;

private:
    float playSeconds_ = 0;  // towards the next paid minute, seconds of game time
    // The level whose full-stage coins are known paid while its stage stays full (-1: none), so a
    // full stage does not read the store every frame.
    int paidFullStage_ = -1;
};
