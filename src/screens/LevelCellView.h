// One level button of the level list: starts its level behind the screen fade.
#pragma once
#include "platform/ui/Ui.h"

class LevelCellView : public engine::Behaviour {
    LR_COMPONENT(LevelCellView)
public:
    int ID = 1;  // level number passed to GameController::LoadLevel

    void VisitFields(engine::FieldVisitor& v) override;

    void OnLevelButtonClick();
    // No level is gated by a video: `isPlayLevelAds` changes nothing.
    void LoadLevel(bool isPlayLevelAds);
};
