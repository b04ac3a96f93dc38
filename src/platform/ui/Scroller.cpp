/*
 * Lays out a scroll view's rows in one of two modes, chosen at each ReloadData by whether
 * cellViewPrefab is set. Without a prefab, the content's active children are stacked once and stay
 * put until the next reload. With one, the content is sized for count_ rows while Recycle shows
 * just those overlapping the viewport, moving rows between active_ and pool_. LateUpdate repeats
 * that pass as the content scrolls.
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

float Scroller::ContentHeight() const {
    if (fixed_) {
        float h = paddingTop + paddingBottom;
        for (size_t i = 0; i < active_.size(); ++i)
            if (ScrollerCellView* r = active_[i].Get()) h += r->gameObject()->rectTransform()->size().y + (i ? spacing : 0);
        return h;
    }
    // Three rows of 200 with spacing 10 and no padding give 620. The max keeps an empty list from
    // subtracting a gap.
    return paddingTop + paddingBottom + count_ * cellSize + std::max(0, count_ - 1) * spacing;
}

// Rows hang from the content's top edge, stretched across its width.
void Scroller::PlaceRow(ScrollerCellView* row, int index, float top, float height) {
    row->dataIndex = index;
    RectTransform* rt = row->gameObject()->rectTransform();
    if (!rt) return;
    float width = rt->sizeDelta.x;
    // A row stretched across the content keeps sizeDelta.x as an offset from the content's width;
    // any other row is centred and keeps it as a plain width.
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
    float top = paddingTop;
    int index = 0;
    for (Transform* ch : content->children()) {
        auto* row = ch->gameObject()->GetComponent<ScrollerCellView>();
        if (!row || !ch->gameObject()->activeSelf()) continue;
        // Read before PlaceRow moves both vertical anchors to the top edge, because that changes
        // what sizeDelta.y means.
        float h = ch->gameObject()->rectTransform() ? ch->gameObject()->rectTransform()->size().y : cellSize;
        PlaceRow(row, index++, top, h);
        top += h + spacing;
        active_.push_back(Handle<ScrollerCellView>(row));
        row->RefreshCellView();
    }
    // Has to follow the loop: in this mode ContentHeight sums the rows gathered in active_.
    content->SetSizeWithCurrentAnchors(false, ContentHeight());
}

// Negative counts become 0. With fixed rows the count is stored but dataCount and ContentHeight
// ignore it.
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

void Scroller::LateUpdate() {
    if (!fixed_) Recycle(false);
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
    // lastOffset_ moves only when a pass runs, so slow scrolling adds up until it reaches half a
    // unit.
    if (!refreshAll && std::fabs(offset - lastOffset_) < 0.5f) return;
    lastOffset_ = offset;
    float step = cellSize + spacing;
    int first = 0, last = -1;
    if (count_ > 0 && step > 0) {
        // With rows of 200, no spacing or padding, offset 450 and a viewport 1000 high, first is 2
        // and last is 7. The clamp covers scrolling past either end; with no data, last stays -1
        // and every row is parked.
        first = std::clamp(static_cast<int>(std::floor((offset - paddingTop) / step)), 0, count_ - 1);
        last = std::clamp(static_cast<int>(std::floor((offset + vr.height - paddingTop) / step)), 0, count_ - 1);
    }
    // Park rows that left the range.
    for (size_t i = 0; i < active_.size();) {
        ScrollerCellView* r = active_[i].Get();
        // A handle whose row is gone is dropped without entering the pool.
        if (!r || r->dataIndex < first || r->dataIndex > last) {
            if (r) {
                r->gameObject()->SetActive(false);
                pool_.push_back(active_[i]);
            }
            active_.erase(active_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    for (int index = first; index <= last; ++index) {
        ScrollerCellView* row = GetCellViewAtDataIndex(index);
        bool fresh = !row;
        // Pooled rows may have been destroyed meanwhile, so this pops until it finds a live one.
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
        // A row that stays in view while scrolling is placed again but keeps its contents.
        if (fresh || refreshAll) {
            if (onCellView) onCellView(row, index);
            row->RefreshCellView();
        }
    }
}

// Parked rows keep their old dataIndex, but pool_ is not searched, so they cannot match.
ScrollerCellView* Scroller::GetCellViewAtDataIndex(int dataIndex) const {
    for (auto& h : active_)
        if (ScrollerCellView* r = h.Get(); r && r->dataIndex == dataIndex) return r;
    return nullptr;
}

LR_REGISTER_COMPONENT(Scroller, Behaviour, [](OpBinder<Scroller>& o) { o("ReloadData", &Scroller::ReloadData); });

}  // namespace engine
