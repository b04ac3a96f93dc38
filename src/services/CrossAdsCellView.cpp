/*
 * Asks the linked CrossAdsEvent for the promotion when the row starts; an unset link does nothing.
 */
#include "services/CrossAdsCellView.h"

namespace TORVALE {

void CrossAdsCellView::VisitFields(engine::FieldVisitor& v) { v("crossAds", crossAds); }

void CrossAdsCellView::Start() {
    if (auto* c = crossAds.Get()) c->ShowCrossAds();
}

LR_REGISTER_COMPONENT(CrossAdsCellView, Behaviour);

}  // namespace TORVALE
