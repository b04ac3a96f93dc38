// A row of the level list (a row of the recycling list) holding its level buttons.
#pragma once
#include <vector>

#include "platform/ui/Ui.h"
#include "screens/Data.h"

class LevelCellView;

class LevelRowCellView : public engine::ScrollerCellView {
    LR_COMPONENT(LevelRowCellView)
public:
    std::vector<engine::Handle<LevelCellView>> rowCellViews;

    void VisitFields(engine::FieldVisitor& v) override;

    // Hands the data to the row base; the cells are scene data and do not change.
    void SetData(const std::vector<Data>& data, int startingIndex);
};
