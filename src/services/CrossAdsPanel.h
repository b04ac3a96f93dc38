// The one cross-promotion panel (template "CrossAds/CrossAds"): a frame with the video and the
// game's name, animated in by CrossAdsManager; a tap runs OnClickCross.
#pragma once
#include "foundation/Callback.h"
#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"

namespace TORVALE {

class CrossAdsPanel : public engine::Behaviour {
    LR_COMPONENT(CrossAdsPanel)
public:
    engine::Handle<engine::Text> textGameName;
    engine::Handle<engine::GameObject> viewFrame;
    engine::Handle<engine::GameObject> objCrossAds;
    engine::AnimationCurve curveIn;  // ease of the frame's scale-in
    Callback OnClickCross;

    void VisitFields(engine::FieldVisitor& v) override;
    // Bound to the panel's tap control.
    void ClickCrossAds();
};

}  // namespace TORVALE
