/*
 * Opening switches the panel's content on; closing switches it off and destroys the component's
 * whole game object, so a closed panel cannot be opened again. Both steps tolerate an empty
 * container handle.
 */
#include "services/TestMode.h"

namespace TORVALE {

void TestMode::VisitFields(engine::FieldVisitor& v) {
    v("container", container);
    v("btnShowMAXMediationDebugger", btnShowMAXMediationDebugger);
    v("btnShowIronSourceTestSuite", btnShowIronSourceTestSuite);
    v("btnShowAdmobAdInspector", btnShowAdmobAdInspector);
}

void TestMode::OnOpen() {
    if (auto* c = container.Get()) c->SetActive(true);
}

void TestMode::OnClose() {
    if (auto* c = container.Get()) c->SetActive(false);
    engine::GameObject::Destroy(gameObject());
}

LR_REGISTER_COMPONENT(TestMode, Behaviour, [](engine::OpBinder<TestMode>& o) {
    o("OnOpen", &TestMode::OnOpen);
    o("OnClose", &TestMode::OnClose);
});

}  // namespace TORVALE
