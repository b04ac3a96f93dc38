#include "foundation/ObjectPooling/ObjectPoolDespawn.h"

#include "foundation/ObjectPooling/ObjectPoolManager.h"
#include "foundation/TaskUtil.h"
#include "gameplay/GameController.h"

namespace ObjectPooling {

void ObjectPoolDespawn::OnEnable() {
    // The delay belongs to this component, so switching the object off first cancels it.
    engine::Handle<engine::GameObject> self(gameObject());
    TaskUtil::Delay(this, [self] {
        if (auto* pool = GameController::Instance()->PoolManager.Get()) pool->DespawnObject(self.Get());
    }, timeToDespawn);
}

LR_REGISTER_COMPONENT(ObjectPoolDespawn, Behaviour);

}  // namespace ObjectPooling
