// One slot tab of the room screen: its toggle shows the tab's cells.
#pragma once
#include <vector>

#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"
#include "rooms/RoomCellView.h"

class RoomGroupCellView : public engine::Behaviour {
    LR_COMPONENT(RoomGroupCellView)
public:
    std::vector<engine::Handle<RoomCellView>> RoomCells;

    void VisitFields(engine::FieldVisitor& v) override;

    bool IsToggleOn() const { return toggle && toggle->isOn; }
    /// Shows the tab and the toggle's on look exactly when the toggle is on.
    void HandleToggle();

private:
    engine::Handle<engine::Toggle> toggle;
    engine::Handle<engine::GameObject> tab;
    engine::Handle<engine::GameObject> toggleOnObj;
};
