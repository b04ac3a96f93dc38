/*
 * Records the index at which a row's data starts and ignores the data itself, leaving the row's
 * buttons untouched.
 */
#include "screens/LevelRowCellView.h"

#include "screens/LevelCellView.h"

using namespace engine;

void LevelRowCellView::VisitFields(FieldVisitor& v) {
    v("rowCellViews", rowCellViews);
    v.Runtime("dataIndex", dataIndex);
}

void LevelRowCellView::SetData(const std::vector<Data>& /*data*/, int startingIndex) { dataIndex = startingIndex; }

LR_REGISTER_COMPONENT(LevelRowCellView, Behaviour);
