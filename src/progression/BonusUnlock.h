// On a bonus-locked room item cell or the bonus vehicle cell: names the combo that unlocks it (on
// the cell, while locked). Finding that combo grants the item: a room item is revealed in its room
// the next time that room is shown, a vehicle is owned at once.
#pragma once
#include <string>

#include "foundation/CellOffers.h"
#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"
#include "progression/ComboList.h"

class BonusUnlock : public engine::Behaviour, public ComboOffer {
    LR_COMPONENT(BonusUnlock)
public:
    engine::AssetRef<ComboList> Combos;  // the level of the combo
    int ComboIndex = 0;                  // which of its combos, from 0

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;

    bool Names(int level, int index) const;
    /// The combo has been found (so the item is granted).
    bool IsGranted() const override;
    std::string ComboName() const;
    /// Shows the combo's name while the item is locked, nothing once it is unlocked.
    void ShowCombo(bool locked) override;

private:
    engine::Handle<engine::Text> _label;
    engine::Handle<engine::GameObject> _tag;
};
