// On a level card of the level list: how many of the level's combos are found ("2/3") and one
// badge per combo, lit when found and a dark silhouette while hidden.
#pragma once
#include <vector>

#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"
#include "progression/ComboList.h"

class LevelComboBadges : public engine::Behaviour {
    LR_COMPONENT(LevelComboBadges)
public:
    engine::AssetRef<ComboList> Combos;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Refresh();

private:
    engine::Handle<engine::Text> _count;
    std::vector<engine::Handle<engine::Image>> _badges;
    engine::AssetRef<engine::Sprite> _foundSprite, _hiddenSprite;
};
