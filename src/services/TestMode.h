// Developer panel of the ad manager's test mode: opens each network's debug tool.
#pragma once
#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"

namespace TORVALE {

class TestMode : public engine::Behaviour {
    LR_COMPONENT(TestMode)
public:
    engine::Handle<engine::GameObject> container;  // the panel's content
    engine::Handle<engine::Button> btnShowMAXMediationDebugger;
    engine::Handle<engine::Button> btnShowIronSourceTestSuite;
    engine::Handle<engine::Button> btnShowAdmobAdInspector;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnOpen();
    // Bound to the panel's close control: the panel goes away for the rest of the run.
    void OnClose();
};

}  // namespace TORVALE
