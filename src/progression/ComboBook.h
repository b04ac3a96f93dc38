// The combos of one level, opened from its card in the level list: each found combo with its name,
// what it holds and a way to see its scene again (the level opens with its beats on the stage); each
// hidden one as "???" with a hint to buy with coins, which shows the combo's description for good.
// Hints are stored under "ComboHintKey" + level + "_" + combo number from 1.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"
#include "progression/ComboList.h"

class ComboBook : public engine::Behaviour {
    LR_COMPONENT(ComboBook)
public:
    static constexpr const char* HintKey = "ComboHintKey";
    static constexpr int kHintPrice = 50;
    static constexpr int kRows = 3;

    // One level's combos, by level number from 1 (the assets Levels/Combos/Level_<n>).
    std::vector<engine::AssetRef<ComboList>> Levels;

    void VisitFields(engine::FieldVisitor& v) override;

    static std::string HintKeyOf(int level, int index);
    static bool HasHint(int level, int index);

    void Open(int level);
    void OnClose();
    void OnSee(int row);   // a found combo's scene, again
    void OnHint(int row);  // buys a hidden combo's hint
    int ShownLevel() const { return level_; }

private:
    const ComboList* List() const;
    void Refresh();

    engine::Handle<engine::GameObject> _container;
    engine::Handle<engine::Text> _title;
    std::vector<engine::Handle<engine::Image>> _badges;
    std::vector<engine::Handle<engine::Text>> _names, _descriptions, _hintPrices;
    std::vector<engine::Handle<engine::GameObject>> _seeButtons, _hintButtons;
    engine::AssetRef<engine::Sprite> _foundSprite, _hiddenSprite;

    int level_ = 0;
};
