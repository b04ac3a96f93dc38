/*
 * Copies the toggle's state to the tab and its on look; a missing toggle counts as off, so both
 * are hidden.
 */
#include "rooms/RoomGroupCellView.h"

void RoomGroupCellView::VisitFields(engine::FieldVisitor& v) {
    v("RoomCells", RoomCells);
    v("toggle", toggle);
    v("tab", tab);
    v("toggleOnObj", toggleOnObj);
}

void RoomGroupCellView::HandleToggle() {
    const bool on = IsToggleOn();
    if (tab) tab->SetActive(on);
    if (toggleOnObj) toggleOnObj->SetActive(on);
}

LR_REGISTER_COMPONENT(RoomGroupCellView, Behaviour);
