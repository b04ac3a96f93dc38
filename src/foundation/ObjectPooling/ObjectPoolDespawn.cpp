#include "foundation/ObjectPooling/ObjectPoolDespawn.h"

#include "foundation/ObjectPooling/ObjectPoolManager.h"
#include "foundation/TaskUtil.h"
#include "platform/core/Scene.h"

namespace ObjectPooling {

void ObjectPoolDespawn::OnEnable() {
    // The delay belongs to this component, so switching the object off first cancels it.
    engine::Handle<engine::GameObject> self(gameObject());
    TaskUtil::Delay(this, [self] {
        // The scene's one pool (the game controller's): foundation code knows no game classes.
        if (auto* pool = engine::Scene::Current().FindObjectOfType<ObjectPoolManager>(true)) pool->DespawnObject(self.Get());
    }, timeToDespawn);
}

LR_REGISTER_COMPONENT(ObjectPoolDespawn, Behaviour);

}  // namespace ObjectPooling
