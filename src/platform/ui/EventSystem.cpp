/*
 * Turns the mouse button and position into pointer hook calls on interface objects. Process runs a
 * small state machine held in one static PointerState: button down picks the press and drag
 * targets, later frames measure movement against them, and release sends the closing hooks and
 * clears the state. Targets come from RaycastAll, which rebuilds the draw list and reads it
 * backwards, then from FindHandler climbing the parents. Execute makes the hook calls and
 * tolerates objects and components that disappear while a hook runs.
 */
#include "platform/ui/EventSystem.h"

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/CanvasLayout.h"

namespace engine {
namespace {

// One press from button down to release. The targets are handles because a hook or a later frame
// may destroy the objects before the release arrives.
struct PointerState {
    bool pressing = false;
    bool dragging = false;
    bool eligibleForClick = false;
    Handle<GameObject> press;  // receives up and click
    Handle<GameObject> drag;   // receives the drag hooks
    PointerEventData data;
    Vec2 last;
};

PointerState& State() {
    static PointerState s;
    return s;
}

DrawList& SharedList() {
    static DrawList list;
    return list;
}

// Scratch shared by TopHit and IsPointerOverAnyUI; each call overwrites the hits of the one
// before.
std::vector<RaycastResult>& Hits() {
    static std::vector<RaycastResult> hits;
    return hits;
}

// A hook counts only on an enabled Behaviour, so a disabled button lets the search go on to its
// parents.
template <class I> bool Handles(GameObject* go) {
    for (auto& c : go->components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (b && b->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return true;
    }
    return false;
}

// The object hit or its nearest parent with a hook of that kind.
template <class I> GameObject* FindHandler(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (Handles<I>(t->gameObject())) return t->gameObject();
    return nullptr;
}

// Calls `f` on every enabled component of `go` with the hook; components may come and go meanwhile.
template <class I, class F> void Execute(GameObject* go, F f) {
    if (!go) return;
    Handle<GameObject> keep(go);
    // The size is read again on each pass and the handle is tested first, since the hook just
    // called may have removed components or destroyed the object.
    for (size_t i = 0; keep && i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        auto* b = dynamic_cast<Behaviour*>(c);
        I* h = dynamic_cast<I*>(c);
        if (!b || !h || !b->isActiveAndEnabled()) continue;
        Scene::Guard(c, "pointer event", [&] { f(h); });
    }
}

GameObject* TopHit(Vec2 screen) {
    auto& hits = Hits();
    EventSystem::RaycastAll(screen, hits);
    return hits.empty() ? nullptr : hits.front().gameObject;
}

}  // namespace

bool EventSystem::RaycastAll(Vec2 screen, std::vector<RaycastResult>& out) {
    out.clear();
    OrthoCamera view = CanvasLayout::ViewCamera();
    DrawList& list = SharedList();
    list.Build(view, false);
    Vec3 world = view.ScreenToWorldPoint({screen.x, screen.y, 0});
    const auto& items = list.Ui();
    // The list is in draw order, so walking it from the end yields the topmost graphic first,
    // which TopHit relies on when it takes the front hit.
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
        const UiDrawItem& it = items[size_t(i)];
        Graphic* g = it.graphic;
        // Particle systems have a null graphic and can never be hit.
        if (!g || !g->raycastTarget || !it.blocksRaycasts) continue;
        if (it.clipped && !it.clip.Contains(screen)) continue;
        if (!g->ContainsWorldPoint({world.x, world.y})) continue;
        RaycastResult r;
        r.gameObject = g->gameObject();
        r.graphic = g;
        r.layer = r.gameObject->layer();
        r.sortingOrder = it.sortingOrder;
        r.depth = i;
        r.screenPosition = screen;
        r.worldPosition = {world.x, world.y, 0};
        out.push_back(r);
    }
    return !out.empty();
}

bool EventSystem::IsPointerOverAnyUI() {
    Vec3 p = Input::mousePosition();
    auto& hits = Hits();
    return RaycastAll({p.x, p.y}, hits);
}

void EventSystem::Process() {
    PointerState& s = State();
    if (!enabled) return;
    Vec3 mp = Input::mousePosition();
    Vec2 pos{mp.x, mp.y};

    if (Input::GetMouseButtonDown(0)) {
        GameObject* hit = TopHit(pos);
        // The old state goes before any hook runs, so OnPointerDown sees only this press.
        s = PointerState{};
        s.pressing = true;
        s.eligibleForClick = true;
        s.data.position = s.data.pressPosition = pos;
        s.last = pos;
        GameObject* down = FindHandler<IPointerDownHandler>(hit);
        Execute<IPointerDownHandler>(down, [&](IPointerDownHandler* h) { h->OnPointerDown(s.data); });
        // A down handler takes the press even when a click handler is nearer to the hit object.
        GameObject* press = down ? down : FindHandler<IPointerClickHandler>(hit);
        s.press = Handle<GameObject>(press);
        GameObject* drag = FindHandler<IDragHandler>(hit);
        if (!drag) drag = FindHandler<IBeginDragHandler>(hit);
        s.drag = Handle<GameObject>(drag);
        return;
    }
    if (!s.pressing) return;
    bool released = Input::GetMouseButtonUp(0);
    if (!released && !Input::GetMouseButton(0)) {  // the press went away without a release (reset input)
        Reset();
        return;
    }

    // Movement, also on the frame of the release.
    s.data.delta = pos - s.last;
    s.data.position = pos;
    // Distance is measured from the press position, not the last frame, so slow movement adds up:
    // a total offset of (6, 8) has length 10 and starts a drag at the default threshold.
    if (!s.dragging && s.drag && (pos - s.data.pressPosition).Length() >= dragThreshold) {
        s.dragging = true;
        GameObject* drag = s.drag.Get();
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler* h) { h->OnBeginDrag(s.data); });
        // When one object holds both roles the press is kept, and a click can still follow the
        // drag.
        if (s.press.Get() != s.drag.Get()) {
            // A drag taken over by a scroll view ends the press on the row below without a click.
            Execute<IPointerUpHandler>(s.press.Get(), [&](IPointerUpHandler* h) { h->OnPointerUp(s.data); });
            s.press.Reset();
            s.eligibleForClick = false;
        }
    }
    if (s.dragging && !(s.data.delta == Vec2{0, 0}))
        Execute<IDragHandler>(s.drag.Get(), [&](IDragHandler* h) { h->OnDrag(s.data); });
    s.last = pos;

    if (!released) return;
    GameObject* press = s.press.Get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler* h) { h->OnPointerUp(s.data); });
    if (press && s.eligibleForClick) {
        // The raycast is repeated at the release point: the click needs the handler found there to
        // be the pressed object.
        GameObject* clickTarget = FindHandler<IPointerClickHandler>(TopHit(pos));
        if (clickTarget == press)
            Execute<IPointerClickHandler>(press, [&](IPointerClickHandler* h) { h->OnPointerClick(s.data); });
    }
    if (s.dragging) Execute<IEndDragHandler>(s.drag.Get(), [&](IEndDragHandler* h) { h->OnEndDrag(s.data); });
    // Cleared last, so isDragging() still answers true inside the up, click and end-drag hooks of
    // a drag.
    s = PointerState{};
}

GameObject* EventSystem::pressedObject() { return State().press.Get(); }
// The drag target is chosen at button down but reported only once the threshold has been passed.
GameObject* EventSystem::draggedObject() { return State().dragging ? State().drag.Get() : nullptr; }
bool EventSystem::isDragging() { return State().dragging; }
void EventSystem::Reset() { State() = PointerState{}; }

}  // namespace engine
