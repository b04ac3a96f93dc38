// A recycling list of rows inside a scroll view's content, laid out top to bottom.
//
// Two ways to give it rows:
//  - rows made in the template: the content's children that carry a ScrollerCellView-derived
//    component are laid out in sibling order, one data index each (the level list);
//  - a row template (`cellViewPrefab`, an object of the tree, kept switched off): SetData(count)
//    shows only the rows in view, copying the template as needed and reusing rows that scroll out.
//    `onCellView` fills a row for its data index before RefreshCellView is called.
#pragma once
#include <functional>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"

namespace engine {

class Scroller : public Behaviour {
    LR_COMPONENT(Scroller)
public:
    Handle<ScrollRect> scrollRect;               // none: the ScrollRect on this object
    Handle<ScrollerCellView> cellViewPrefab;     // none: the rows already in the content
    float cellSize = 200;                        // row height (canvas units) for template rows
    float spacing = 0;                           // between rows
    float paddingTop = 0, paddingBottom = 0;
    bool sideBySide = false;                     // rows of the template: as many to a line as fit the width
    std::function<void(ScrollerCellView* row, int dataIndex)> onCellView;

    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

    // Sets the number of data items (template rows) and lays the list out again.
    void SetData(int count);
    // Lays every row out again and refreshes the rows in view.
    void ReloadData();
    int dataCount() const;
    // The row showing a data index, or null when it is not in view.
    ScrollerCellView* GetCellViewAtDataIndex(int dataIndex) const;
    // Rows currently shown (template rows) or laid out (rows of the template file).
    const std::vector<Handle<ScrollerCellView>>& ActiveRows() const { return active_; }
    float ContentHeight() const;

private:
    ScrollRect* Scroll() const;
    RectTransform* Content() const;
    void PlaceRow(ScrollerCellView* row, int index, float top, float height);
    void LayoutFixedRows();
    void Recycle(bool refreshAll);
    float RowTop(int index) const { return paddingTop + index * (cellSize + spacing); }

    std::vector<Handle<ScrollerCellView>> active_;
    std::vector<Handle<ScrollerCellView>> pool_;
    int count_ = 0;
    bool fixed_ = true;
    float lastOffset_ = -1e30f;
    float fixedHeight_ = 0;    // content height of the rows of the template, as last laid out
    float laidOutWidth_ = -1;  // content width they were laid out for
};

}  // namespace engine
