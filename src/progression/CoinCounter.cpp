/*
 * Draws the wallet balance minus the coins still flying in, and launches the coin flights to and
 * from the counter. Counters share current_, which OnEnable sets to the newest one. Update polls
 * the wallet version and the fly manager's coinFake, and redraws when either has changed. FlyIn
 * and FlyOut do not touch the wallet, so a caller settles the coins first.
 */
#include "progression/CoinCounter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Template.h"
#include "progression/CoinWallet.h"
#include "screens/FlyViewManager.h"
#include "screens/ObjFly.h"
#include "screens/UIController.h"

using namespace engine;

void CoinCounter::VisitFields(FieldVisitor& v) {
    v("_amount", _amount);
    v("_icon", _icon);
    v.Runtime("shown", shown_);
}

static FlyViewManager* Fly() {
    UIController* ui = UIController::Instance();
    return ui ? ui->FlyViewManager.Get() : nullptr;
}

// Hiding the newest counter leaves none shown, even if an older one is still active.
CoinCounter* CoinCounter::Shown() {
    CoinCounter* c = current_.Get();
    return c && c->gameObject()->activeInHierarchy() ? c : nullptr;
}

// No singleton is touched here: a counter may be switched on while the scene is still being made.
void CoinCounter::OnEnable() {
    current_ = this;
    version_ = CoinWallet::Version() + 1;  // redraw on the next update
}

void CoinCounter::Update() {
    FlyViewManager* fly = Fly();
    // Another counter may have been the target before, so the current one claims the flights when
    // it updates.
    if (fly && current_.Get() == this && fly->targetTrans.Get() != _icon.Get()) {
        fly->SetTargetTran(_icon.Get());
        fly->SetStoreSth(_amount.Get());
    }
    const double inFlight = fly ? fly->coinFake : 0;
    if (version_ == CoinWallet::Version() && inFlight == inFlight_) return;
    version_ = CoinWallet::Version();
    inFlight_ = inFlight;
    Redraw();
}

void CoinCounter::Redraw() {
    FlyViewManager* fly = Fly();
    const double inFlight = fly && current_.Get() == this ? fly->coinFake : 0;
    // With a balance of 120 and 49.6 in flight, 50 is subtracted and 70 shows; the floor of 0
    // covers more in flight than the balance.
    shown_ = std::max(0, CoinWallet::Balance() - static_cast<int>(std::lround(inFlight)));
    if (auto* t = _amount.Get()) t->text = std::to_string(shown_);
}

void CoinCounter::FlyIn(int amount, Vec3 from) {
    FlyViewManager* fly = Fly();
    if (!fly || amount <= 0 || !Shown()) return;
    fly->SetTargetTran(Shown()->_icon.Get());
    fly->SetStoreSth(Shown()->_amount.Get());
    fly->Collect(amount, from, {});
}

void CoinCounter::FlyOut(int amount, Transform* target) {
    FlyViewManager* fly = Fly();
    CoinCounter* counter = Shown();
    ObjFly* prototype = fly ? fly->coinFlyObj.Get() : nullptr;
    if (!prototype || !counter || !counter->_icon || !target || amount <= 0) return;
    // A price of 3 sends 3 icons; from kFlightCount upwards the number stays at kFlightCount.
    const int icons = std::min(amount, FlyViewManager::kFlightCount);
    Handle<Transform> to(target);
    for (int i = 0; i < icons; ++i) {
        GameObject* copy = Templates::Clone(prototype->gameObject(), fly->transform());
        if (!copy) return;
        if (Transform* parent = fly->FlyObjParent()) copy->transform()->SetParent(parent, true);
        copy->SetActive(true);
        Vec3 p = counter->_icon->position();
        copy->transform()->SetPosition(p);
        copy->transform()->SetLocalScale({0.8f, 0.8f, 1});
        Handle<GameObject> icon(copy);
        // Each icon flies 0.04 s longer than the one before, so the third takes 0.08 s more than
        // the first and they land in turn.
        if (ObjFly* f = copy->GetComponent<ObjFly>())
            f->FlyTo(target, FlyViewManager::kFlightSeconds + 0.04f * i, [icon] {
                if (auto* o = icon.Get()) GameObject::Destroy(o);
            }, i);
    }
}

LR_REGISTER_COMPONENT(CoinCounter, Behaviour, [](OpBinder<CoinCounter>&) {});
