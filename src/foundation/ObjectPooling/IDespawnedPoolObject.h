#pragma once

namespace ObjectPooling {

// A pooled object's component that wants to know when it is put back into the pool.
class IDespawnedPoolObject {
public:
    virtual ~IDespawnedPoolObject() = default;
    virtual void ReturnedToPool() = 0;
};

}  // namespace ObjectPooling
