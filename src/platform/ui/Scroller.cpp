/*
 * Fills a scroll view's content with rows in one of two modes, which ReloadData picks by whether a
 * prefab is set. Without one, the active row children already in the content are measured and
 * stacked, and their total becomes the content height. With one, the content is sized for the
 * whole count and Recycle, run from LateUpdate, keeps rows only for the indexes in view. Both
 * modes position rows through PlaceRow and list them in active_, while rows that leave the view
 * wait switched off in pool_.
 */
#include "platform/ui/Scroller.h"

#include <cmath>

#include "platform/core/Template.h"

namespace engine {

void Scroller::VisitFields(FieldVisitor& v) {
    v("scrollRect", scrollRect);
    v("cellViewPrefab", cellViewPrefab);
    v("cellSize", cellSize);
    v("spacing", spacing);
    v("paddingTop", paddingTop);
    v("paddingBottom", paddingBottom);
    v("sideBySide", sideBySide);
    v.Runtime("dataCount", dataCount());
}

ScrollRect* Scroller::Scroll() const {
    if (ScrollRect* s = scrollRect.Get()) return s;
    return gameObject()->GetComponent<ScrollRect>();
}

RectTransform* Scroller::Content() const {
    ScrollRect* s = Scroll();
    return s ? s->content.Get() : nullptr;
}

void Scroller::Start() { ReloadData(); }

int Scroller::dataCount() const { return fixed_ ? static_cast<int>(active_.size()) : count_; }

// Three rows of 200 with spacing 10 and paddings of 20 give 40 + 600 + 20 = 660. The max keeps an
// empty list from losing one spacing.
float Scroller::ContentHeight() const {
    if (fixed_) return fixedHeight_;
    return paddingTop + paddingBottom + count_ * cellSize + std::max(0, count_ - 1) * spacing;
}

// Rows hang from the content's top edge, stretched across its width.
void Scroller::PlaceRow(ScrollerCellView* row, int index, float top, float height) {
    row->dataIndex = index;
    RectTransform* rt = row->gameObject()->rectTransform();
    if (!rt) return;
    // Width and stretch are read before the anchors are overwritten, so a stretched row stays
    // stretched; any other anchoring becomes centred.
    float width = rt->sizeDelta.x;
    bool stretched = rt->anchorMin.x == 0 && rt->anchorMax.x == 1;
    rt->anchorMin = {stretched ? 0.0f : 0.5f, 1};
    rt->anchorMax = {stretched ? 1.0f : 0.5f, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {width, height};
    rt->anchoredPosition = {rt->anchoredPosition.x, -top};
}

void Scroller::LayoutFixedRows() {
    active_.clear();
    RectTransform* content = Content();
    if (!content) return;
    std::vector<ScrollerCellView*> rows;
    for (Transform* ch : content->children())
        if (auto* row = ch->gameObject()->GetComponent<ScrollerCellView>(); row && ch->gameObject()->activeSelf()) rows.push_back(row);
    laidOutWidth_ = content->rect().width;
    // As many rows to a line as the content's width holds, the line centred.
    size_t perLine = 1;
    // N cells need only N - 1 gaps, hence the extra spacing added to the width: 640 wide with
    // cells of 200 and spacing 20 gives 660 / 220 = 3. At least one per line keeps the loop below
    // advancing.
    if (sideBySide && !rows.empty())
        if (RectTransform* first = rows[0]->gameObject()->rectTransform(); first && first->size().x > 0)
            perLine = std::max<size_t>(1, static_cast<size_t>(std::floor((laidOutWidth_ + spacing) / (first->size().x + spacing))));
    float top = paddingTop;
    for (size_t start = 0; start < rows.size(); start += perLine) {
        const size_t n = std::min(perLine, rows.size() - start);
        float lineHeight = 0;
        for (size_t i = 0; i < n; ++i) {
            ScrollerCellView* row = rows[start + i];
            RectTransform* rt = row->gameObject()->rectTransform();
            const float h = rt ? rt->size().y : cellSize;
            PlaceRow(row, static_cast<int>(start + i), top, h);
            // Offsets are taken from the middle of the line: three cells of 200 with spacing 20
            // land at -220, 0 and 220. A short last line is centred by its own count.
            if (rt && sideBySide) rt->anchoredPosition.x = (static_cast<float>(i) - (n - 1) / 2.0f) * (rt->size().x + spacing);
            lineHeight = std::max(lineHeight, h);
            active_.push_back(Handle<ScrollerCellView>(row));
            row->RefreshCellView();
        }
        top += lineHeight + spacing;
    }
    // The loop leaves one spacing after the last line, taken off here. This must be set before the
    // next line, because ContentHeight returns it in this mode.
    fixedHeight_ = rows.empty() ? paddingTop + paddingBottom : top - spacing + paddingBottom;
    content->SetSizeWithCurrentAnchors(false, ContentHeight());
}

void Scroller::SetData(int count) {
    count_ = std::max(0, count);
    ReloadData();
}

void Scroller::ReloadData() {
    fixed_ = !cellViewPrefab;
    if (fixed_) {
        LayoutFixedRows();
        return;
    }
    if (RectTransform* content = Content()) content->SetSizeWithCurrentAnchors(false, ContentHeight());
    Recycle(true);
}

// Stacking one row to a line does not depend on the width, so only side-by-side rows are laid out
// again when it changes.
void Scroller::LateUpdate() {
    if (!fixed_) Recycle(false);
    else if (sideBySide)
        if (RectTransform* content = Content(); content && content->rect().width != laidOutWidth_) LayoutFixedRows();
}

// Shows the rows that overlap the viewport and parks the others for reuse.
void Scroller::Recycle(bool refreshAll) {
    RectTransform* content = Content();
    ScrollRect* scroll = Scroll();
    ScrollerCellView* prefab = cellViewPrefab.Get();
    if (!content || !scroll || !prefab) return;
    RectTransform* view = scroll->viewRect();
    // Scroll offset: how far the content's top edge sits above the viewport's top edge.
    Rect vr = view->rect();
    Rect cr = content->rect();
    Vec3 contentTop = content->TransformPoint({0, cr.y + cr.height, 0});
    float offset = view->InverseTransformPoint(contentTop).y - (vr.y + vr.height);
    // Moves under half a unit are skipped without updating lastOffset_, so a slow drift adds up
    // until it counts.
    if (!refreshAll && std::fabs(offset - lastOffset_) < 0.5f) return;
    lastOffset_ = offset;
    float step = cellSize + spacing;
    // This empty range stays when there is no data, so every row is parked and none is shown.
    int first = 0, last = -1;
    if (count_ > 0 && step > 0) {
        // With cells of 200, spacing 10, padding 20, offset 500 and a view 800 high, first is
        // floor(480 / 210) = 2 and last is floor(1280 / 210) = 6.
        first = std::clamp(static_cast<int>(std::floor((offset - paddingTop) / step)), 0, count_ - 1);
        last = std::clamp(static_cast<int>(std::floor((offset + vr.height - paddingTop) / step)), 0, count_ - 1);
    }
    // Park rows that left the range.
    for (size_t i = 0; i < active_.size();) {
        ScrollerCellView* r = active_[i].Get();
        if (!r || r->dataIndex < first || r->dataIndex > last) {
            if (r) {
                r->gameObject()->SetActive(false);
                pool_.push_back(active_[i]);
            }
            // The next entry slides into slot i, so i does not advance.
            active_.erase(active_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    for (int index = first; index <= last; ++index) {
        ScrollerCellView* row = GetCellViewAtDataIndex(index);
        bool fresh = !row;
        // Pooled handles may have gone null, so entries are popped until one resolves.
        while (!row && !pool_.empty()) {
            row = pool_.back().Get();
            pool_.pop_back();
        }
        if (!row) {
            GameObject* copy = Templates::Clone(prefab->gameObject(), content);
            row = copy ? copy->GetComponent<ScrollerCellView>() : nullptr;
            if (!row) continue;
        }
        PlaceRow(row, index, RowTop(index), cellSize);
        if (fresh) {
            active_.push_back(Handle<ScrollerCellView>(row));
            row->gameObject()->SetActive(true);
        }
        // A reused row still shows its former index, so it is filled again; rows that stayed in
        // view are refilled only on a reload.
        if (fresh || refreshAll) {
            if (onCellView) onCellView(row, index);
            row->RefreshCellView();
        }
    }
}

ScrollerCellView* Scroller::GetCellViewAtDataIndex(int dataIndex) const {
    for (auto& h : active_)
        if (ScrollerCellView* r = h.Get(); r && r->dataIndex == dataIndex) return r;
    return nullptr;
}

LR_REGISTER_COMPONENT(Scroller, Behaviour, [](OpBinder<Scroller>& o) { o("ReloadData", &Scroller::ReloadData); });

}  // namespace engine
