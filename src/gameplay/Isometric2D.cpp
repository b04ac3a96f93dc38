/*
 * Derives the sorting order from world y on enabling, and each frame only if runOnUpdate is set;
 * otherwise later movement leaves the order as it was.
 */
#include "gameplay/Isometric2D.h"

void Isometric2D::VisitFields(engine::FieldVisitor& v) {
    v.Runtime("thisRenderer", thisRenderer);
    v("offset", offset);
    v("runOnUpdate", runOnUpdate);
}

// With offset 0, heights 2.5 and 2.2 both give 4997, so objects this close can share an order.
int Isometric2D::OrderFor(float worldY, float off) { return static_cast<int>(5000.0f - worldY + off); }

void Isometric2D::OnEnable() {
    thisRenderer = GetComponent<engine::Renderer>();
    Apply();
}

void Isometric2D::Update() {
    if (runOnUpdate) Apply();
}

void Isometric2D::Apply() {
    if (engine::Renderer* r = thisRenderer.Get()) r->sortingOrder = OrderFor(transform()->position().y, offset);
}

LR_REGISTER_COMPONENT(Isometric2D, Behaviour);
