/*
 * Splits an amount into flying icons and tracks them until they land. Collect starts
 * IECollectMore, which starts one IECollectOne for each icon and then waits for listFlyObj to
 * empty. Each landing lowers coinFake by its value, pulses the counter and takes the icon off that
 * shared list. Collections that overlap therefore wait for each other's icons before calling back.
 */
#include "screens/FlyViewManager.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Template.h"
#include "platform/core/Tween.h"
#include "platform/input/Input.h"
#include "screens/ObjFly.h"

using namespace engine;

void FlyViewManager::VisitFields(FieldVisitor& v) {
    v("coinFlyObj", coinFlyObj);
    v("storeSth", storeSth);
    v("targetTrans", targetTrans);
    v("flyObjParent", flyObjParent);
    v("storeObjParent", storeObjParent);
    v("TargetCamera", targetCamera);
    v.Runtime("listFlyObj", listFlyObj);
    v.Runtime("coinFake", coinFake);
}

FlyViewManager::Receive FlyViewManager::OnReceive() {
    Handle<FlyViewManager> self(this);
    // Holds a handle, so an icon that lands after the manager is gone changes nothing.
    return Receive([self](double value) {
        if (auto* m = self.Get()) m->coinFake -= value;
    });
}

Vec3 FlyViewManager::CenterUIPos() const {
    Camera* cam = targetCamera.Get();
    if (!cam) return {0, 0, 0};
    return cam->ViewportToWorldPoint({0.5f, 0.5f, 0});
}

Vec3 FlyViewManager::MouseUIPos() const {
    Camera* cam = targetCamera.Get();
    const Vec3 mouse = Input::mousePosition();
    if (!cam) return mouse;
    return cam->ScreenToWorldPoint(mouse);
}

void FlyViewManager::Collect(double n, Vec3 position, Callback callBack) {
    // The whole amount is added before any icon spawns; the landings take it off again piece by
    // piece.
    coinFake += n;
    StartCoroutine(IECollectMore(n, position, std::move(callBack)));
}

void FlyViewManager::CollectInCenter(double n, Callback callBack) {
    // For zero nothing starts, and callBack is not called either.
    if (n != 0) Collect(n, CenterUIPos(), std::move(callBack));
}

void FlyViewManager::CollectFromMousePosition(double n, Callback callBack) {
    if (n != 0) Collect(n, MouseUIPos(), std::move(callBack));
}

Routine FlyViewManager::IECollectMore(double total, Vec3 position, Callback callBack) {
    if (total <= kFlightCount) {
        for (int i = 0; i < total; ++i) {
            StartCoroutine(IECollectOne(1, position, i));
            co_await WaitSeconds{kStagger};
        }
    } else {
        // Seven icons carry the floored share and the last one takes the remainder too. For 20 the
        // share is 2 and the rest 4: seven icons of 2 make 14, and the last brings 6.
        const double g = std::floor(total / kFlightCount);
        const double rest = total - kFlightCount * g;
        for (int i = 1; i < kFlightCount; ++i) {
            StartCoroutine(IECollectOne(g, position, i));
            co_await WaitSeconds{kStagger};
        }
        StartCoroutine(IECollectOne(g + rest, position, kFlightCount));
    }
    Handle<FlyViewManager> self(this);
    co_await WaitUntil{[self] {
        FlyViewManager* m = self.Get();
        if (!m) return true;
        // An icon destroyed by someone else will never land: stop waiting for it.
        auto& list = m->listFlyObj;
        list.erase(std::remove_if(list.begin(), list.end(), [](const Handle<ObjFly>& f) { return !f; }), list.end());
        return list.empty();
    }};
    callBack.Invoke();
}

ObjFly* FlyViewManager::GenerateFlyObj(Vec3 position) {
    ObjFly* prototype = coinFlyObj.Get();
    if (!prototype) return nullptr;
    GameObject* copy = Templates::Clone(prototype->gameObject(), transform());
    if (!copy) return nullptr;
    if (Transform* parent = flyObjParent.Get()) copy->transform()->SetParent(parent, true);
    copy->SetActive(true);
    // Set after the reparenting, so that the local z cleared below is relative to the final parent
    // and the icon lies in that parent's plane.
    copy->transform()->SetPosition(position);
    Vec3 local = copy->transform()->localPosition();
    local.z = 0;
    copy->transform()->SetLocalPosition(local);
    copy->transform()->SetLocalScale({1, 1, 1});
    ObjFly* fly = copy->GetComponent<ObjFly>();
    if (fly) listFlyObj.push_back(fly);
    return fly;
}

Routine FlyViewManager::IECollectOne(double value, Vec3 position, int index) {
    ObjFly* spawned = GenerateFlyObj(position);
    if (!spawned) co_return;
    Handle<ObjFly> fly(spawned);
    spawned->FlySlowDownTo(position, 0);
    co_await NextFrame{};
    // The icon may have been destroyed during the frame just waited, so the handle is tested
    // before the flight starts.
    if (!fly) co_return;
    Handle<FlyViewManager> self(this);
    Receive receive = OnReceive();
    fly->FlyTo(targetTrans.Get(), kFlightSeconds, [self, fly, receive, value] {
        receive.Invoke(value);
        if (auto* m = self.Get()) {
            m->ZoomIcon();
            auto& list = m->listFlyObj;
            // Taking the icon off the list is what lets the waiting IECollectMore finish; the
            // object is destroyed afterwards.
            list.erase(std::remove(list.begin(), list.end(), fly), list.end());
        }
        if (auto* f = fly.Get()) GameObject::Destroy(f->gameObject());
    }, index);
}

void FlyViewManager::ZoomIcon() {
    Text* label = storeSth.Get();
    if (!label) return;
    Handle<Transform> t(label->transform());
    // Icons start closer together than a pulse lasts, so pulses can overlap. The targets are
    // absolute, 1.2 and then 1, so they do not add up.
    Tweens::DOScale(label->transform(), 1.2f, 0.25f).OnComplete([t] {
        if (auto* tr = t.Get()) Tweens::DOScale(tr, 1.0f, 0.25f);
    });
}

LR_REGISTER_COMPONENT(FlyViewManager, Behaviour);
