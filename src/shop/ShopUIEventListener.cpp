/*
 * Listens for pet and ball changes from Start to OnDestroy, with handlers that have empty bodies,
 * and can destroy the pet object it refers to.
 */
#include "shop/ShopUIEventListener.h"

#include "foundation/EventDispacher.h"
#include "foundation/EventName.h"

void ShopUIEventListener::VisitFields(engine::FieldVisitor& v) {
    v("_shopItemType", _shopItemType);
    v("_meshFilter", _meshFilter);
    v("_meshRenderer", _meshRenderer);
    v("_currentPetObj", _currentPetObj);
}

void ShopUIEventListener::Start() {
    EventDispacher::AddListener(EventName::On_Pet_Changed, Callback::Bind(this, &ShopUIEventListener::OnPetChanged));
    EventDispacher::AddListener(EventName::On_Ball_Changed, Callback::Bind(this, &ShopUIEventListener::OnBallChanged));
}

void ShopUIEventListener::OnDestroy() {
    // The pairs of object and method must match those bound in Start, or a callback would stay
    // behind in the dispatcher.
    EventDispacher::RemoveListener(EventName::On_Pet_Changed, Callback::Bind(this, &ShopUIEventListener::OnPetChanged));
    EventDispacher::RemoveListener(EventName::On_Ball_Changed,
                                   Callback::Bind(this, &ShopUIEventListener::OnBallChanged));
}

// Does nothing when no pet is set.
void ShopUIEventListener::DestroyPet() {
    if (auto* pet = _currentPetObj.Get()) engine::GameObject::Destroy(pet);
}

LR_REGISTER_COMPONENT(ShopUIEventListener, Behaviour);
