/*
 * Finds the renderer beside it at start and gives it the stored order; without a renderer nothing
 * happens.
 */
#include "gameplay/BackGroundIsometic.h"

void BackGroundIsometic::VisitFields(engine::FieldVisitor& v) {
    v.Runtime("rendererBg", rendererBg);
    v("order", order);
}

void BackGroundIsometic::Start() {
    rendererBg = GetComponent<engine::Renderer>();
    if (rendererBg) rendererBg->sortingOrder = order;
}

LR_REGISTER_COMPONENT(BackGroundIsometic, Behaviour);
