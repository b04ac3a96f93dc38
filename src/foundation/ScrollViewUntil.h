// Scroll positions that bring a point or an item of a scroll view's content to the middle of the
// viewport, set at once or eased there.
#pragma once
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/ui/Ui.h"

class ScrollViewUntil {
public:
    // `focusPoint`: in the content's own units, from the content's lower-left corner. An axis that
    // cannot scroll keeps its current value.
    static engine::Vec2 CalculateFocusedScrollPosition(engine::ScrollRect* view, engine::Vec2 focusPoint);
    static engine::Vec2 CalculateFocusedScrollPosition(engine::ScrollRect* view, engine::RectTransform* item);
    static void FocusAtPoint(engine::ScrollRect* view, engine::Vec2 focusPoint);
    static void FocusOnItem(engine::ScrollRect* view, engine::RectTransform* item);
    // Routines to start on a component; `speed` > 0 (2 gives half a second), unscaled time.
    static engine::Routine FocusAtPointRoutine(engine::Handle<engine::ScrollRect> view, engine::Vec2 focusPoint, float speed);
    static engine::Routine FocusOnItemRoutine(engine::Handle<engine::ScrollRect> view, engine::Handle<engine::RectTransform> item,
                                              float speed);
    static engine::Routine LerpToScrollPositionRoutine(engine::Handle<engine::ScrollRect> view, engine::Vec2 target, float speed);
};
