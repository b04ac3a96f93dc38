#pragma once

namespace engine { class GameObject; }

namespace ObjectPooling {

// A pooled object's component that wants to know when it is taken out of the pool for reuse.
class IRetrievedPoolObject {
public:
    virtual ~IRetrievedPoolObject() = default;
    virtual void RetrievedFromPool(engine::GameObject* template_) = 0;
};

}  // namespace ObjectPooling
