// An icon slot that switches from its not-yet-collected picture to its collected one with a fade.
#pragma once
#include "platform/ui/Ui.h"

class ItemCollectSuggest : public engine::Behaviour {
    LR_COMPONENT(ItemCollectSuggest)
public:
    static constexpr float kMaxSide = 75;  // canvas units of the larger side

    engine::Handle<engine::Image> image;
    engine::AssetRef<engine::Sprite> spriteDisable, spriteEnable;
    int numberItemEarned = 0;

    void VisitFields(engine::FieldVisitor& v) override;

    void InitData(const engine::AssetRef<engine::Sprite>& sEnable, const engine::AssetRef<engine::Sprite>& sDisable);
    void EnableImage();

private:
    // Native size scaled so that the larger side is kMaxSide.
    void Resize();
};
