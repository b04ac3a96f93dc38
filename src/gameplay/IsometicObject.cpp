/*
 * Start records each renderer's drawing order, contact with an object tagged "Sort" raises those
 * orders by 4, and OnInit puts the recorded values back. The object's own colliders go off on
 * contact and come on again in OnInit, which makes it ready for the next contact.
 */
#include "gameplay/IsometicObject.h"

#include "foundation/TaskUtil.h"
#include "platform/scene/Physics2D.h"

void IsometicObject::VisitFields(engine::FieldVisitor& v) {
    v("_renderer", _renderer);
    v("order", order);
    v("isSpring", isSpring);
}

engine::Renderer* IsometicObject::RendererAt(size_t i) const {
    // An index out of range, an empty handle and an object without a renderer all end as null, so
    // callers need one check.
    engine::GameObject* o = i < _renderer.size() ? _renderer[i].Get() : nullptr;
    return o ? o->GetComponent<engine::Renderer>() : nullptr;
}

void IsometicObject::SetColliderOn(bool on) {
    std::vector<engine::Collider2D*> colliders;
    gameObject()->GetComponents(colliders);
    for (auto* c : colliders) c->SetEnabled(on);
}

void IsometicObject::Start() {
    for (size_t i = 0; i < _renderer.size(); ++i) {
        engine::Renderer* r = RendererAt(i);
        // A missing renderer still adds a 0, so the entries after it do not shift.
        order.push_back(r ? r->sortingOrder : 0);
    }
}

void IsometicObject::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || !other->gameObject() || !other->gameObject()->CompareTag("Sort")) return;
    SetColliderOn(false);  // once until OnInit
    for (size_t i = 0; i < _renderer.size(); ++i)
        if (engine::Renderer* r = RendererAt(i)) r->sortingOrder += 4;
    if (isSpring) {
        TaskUtil::Delay(this, [this] {
            // The position is read when the half second is over, so movement made in the meantime
            // is kept.
            engine::Vec3 p = transform()->position();
            transform()->SetPosition({p.x, p.y, p.z - 5});
        }, 0.5f);
    }
}

void IsometicObject::OnInit() {
    SetColliderOn(true);
    // Stops at the shorter list, so while order is still empty no drawing order is changed.
    for (size_t i = 0; i < _renderer.size() && i < order.size(); ++i)
        if (engine::Renderer* r = RendererAt(i)) r->sortingOrder = order[i];
}

LR_REGISTER_COMPONENT(IsometicObject, Behaviour, [](engine::OpBinder<IsometicObject>& o) {
    o("OnInit", &IsometicObject::OnInit);
});
