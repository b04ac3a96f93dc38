// A row of the level list that holds the cross-promotion panel: it asks for the panel when the
// row starts.
#pragma once
#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"
#include "services/CrossAdsEvent.h"

namespace TORVALE {

class CrossAdsCellView : public engine::ScrollerCellView {
    LR_COMPONENT(CrossAdsCellView)
public:
    engine::Handle<CrossAdsEvent> crossAds;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
};

}  // namespace TORVALE
