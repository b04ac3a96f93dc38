// Coin fly effect: a handful of icons spring from a point and fly, one after another, along curved
// paths into the coin counter, which pulses as each lands; the caller is told when all have landed.
// At most 8 icons a collection, whatever the amount.
#pragma once
#include <vector>

#include "foundation/Callback.h"
#include "platform/core/Routine.h"
#include "platform/scene/Camera.h"
#include "platform/ui/Ui.h"

class ObjFly;

class FlyViewManager : public engine::Behaviour {
    LR_COMPONENT(FlyViewManager)
public:
    using Receive = CallbackT<double>;  // value of one landed icon

    static constexpr int kFlightCount = 8;
    static constexpr float kStagger = 0.03f;       // seconds between icons
    static constexpr float kFlightSeconds = 0.5f;

    engine::Handle<ObjFly> coinFlyObj;        // template of one icon
    engine::Handle<engine::Text> storeSth;    // the counter's label; pulses on each landing
    engine::Handle<engine::Transform> targetTrans;
    std::vector<engine::Handle<ObjFly>> listFlyObj;  // icons in flight, all collections together
    double coinFake = 0;                            // amount still in flight

    void VisitFields(engine::FieldVisitor& v) override;

    // `position` is a world point. Spawns the icons and calls back once no icon of any
    // collection is in flight.
    virtual void Collect(double n, engine::Vec3 position, Callback callBack);
    void CollectInCenter(double n, Callback callBack);
    void CollectFromMousePosition(double n, Callback callBack);
    void SetTargetTran(engine::Transform* t) { targetTrans = t; }

    engine::Text* StoreSth() const { return storeSth.Get(); }
    void SetStoreSth(engine::Text* t) { storeSth = t; }
    engine::Transform* FlyObjParent() const { return flyObjParent.Get(); }
    void SetFlyObjParent(engine::Transform* t) { flyObjParent = t; }
    engine::Transform* StoreObjParent() const { return storeObjParent.Get(); }
    void SetStoreObjParent(engine::Transform* t) { storeObjParent = t; }
    engine::Camera* TargetCamera() const { return targetCamera.Get(); }
    void SetTargetCamera(engine::Camera* c) { targetCamera = c; }

protected:
    Receive OnReceive();
    engine::Vec3 CenterUIPos() const;
    engine::Vec3 MouseUIPos() const;

private:
    engine::Routine IECollectMore(double total, engine::Vec3 position, Callback callBack);
    engine::Routine IECollectOne(double value, engine::Vec3 position, int index);
    ObjFly* GenerateFlyObj(engine::Vec3 position);
    void ZoomIcon();

    engine::Handle<engine::Transform> flyObjParent;
    engine::Handle<engine::Transform> storeObjParent;
    engine::Handle<engine::Camera> targetCamera;
};
