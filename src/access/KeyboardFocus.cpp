/*
 * Moves a visible focus among the controls that can be pressed at the moment, and presses the
 * focused one on Enter. Update reads the keys and gathers Controls() anew for each key press, so a
 * step always starts from what is on screen and no list can go stale. Show passes the chosen
 * object to the ring. Activate hands unlocked cards and empty slots to TapToPlace, and sends an
 * ordinary click for the rest.
 */
#include "access/KeyboardFocus.h"

#include <algorithm>
#include <cmath>

#include "access/TapToPlace.h"
#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "platform/core/Scene.h"
#include "platform/scene/Camera.h"
#include "platform/device/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/SceneRenderer.h"
#include "platform/ui/Ui.h"

using namespace engine;

namespace {

bool Pressable(GameObject* o) {
    std::vector<Selectable*> controls;
    o->GetComponents(controls);
    // Being a Selectable is not enough: the control must also handle clicks, since that is what
    // Activate sends.
    for (Selectable* s : controls)
        if (s->enabled() && s->IsInteractable() && dynamic_cast<IPointerClickHandler*>(s)) return true;
    return false;
}

// Whether a press at the middle of `r` would reach `o`: nothing drawn over it takes the press.
bool Reachable(GameObject* o, const ScreenRect& r) {
    std::vector<RaycastResult> hits;
    if (!EventSystem::RaycastAll({r.x + r.w * 0.5f, r.y + r.h * 0.5f}, hits) || hits.empty()) return false;
    // The front hit may be a child, such as a button's label, so a hit on anything inside the
    // control counts as reaching it.
    for (Transform* t = hits.front().gameObject->transform(); t; t = t->parent())
        if (t->gameObject() == o) return true;
    return false;
}

// The renderer reports areas as a screenshot sees them (y down); presses and raycasts go y up.
std::optional<ScreenRect> BottomUp(std::optional<ScreenRect> r) {
    // On a screen 1000 high, an area 50 high whose top is at 100 gets y = 1000 - 100 - 50 = 850,
    // its bottom edge measured from below.
    if (r) r->y = Camera::screenPixels.y - r->y - r->h;
    return r;
}

Vec2 Centre(const ScreenRect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

std::string PathOf(GameObject* o) {
    std::string path;
    // Climbs from the object to the root, putting each name in front, which gives
    // "Root/Panel/Button"; null gives an empty path.
    for (Transform* t = o ? o->transform() : nullptr; t; t = t->parent())
        path = t->gameObject()->name() + (path.empty() ? "" : "/" + path);
    return path;
}

TapToPlace* Tapper() { return Scene::Current().FindObjectOfType<TapToPlace>(); }

}  // namespace

KeyboardFocus::KeyboardFocus() : ring_("FocusRing") {}

void KeyboardFocus::VisitFields(FieldVisitor& v) {
    GameObject* f = Focused();
    v.Runtime("focused", f ? PathOf(f) : std::string());
}

// Walks the whole scene and casts a ray for each candidate, so this belongs behind a key press and
// not in every frame.
std::vector<KeyboardFocus::Control> KeyboardFocus::Controls() {
    std::vector<Control> out;
    Scene::Current().ForEachObject([&](GameObject* o) {
        if (!o->activeInHierarchy() || !o->rectTransform() || !Pressable(o)) return;
        std::optional<ScreenRect> r = BottomUp(SceneRenderer::ScreenRectOf(o));
        // Folded menus are drawn at scale 0: nothing there to press.
        if (!r || r->w < 4 || r->h < 4 || !Reachable(o, *r)) return;
        out.push_back({o, *r});
    });
    // Rows from the top (screen y grows upwards), a row being controls whose middles lie within
    // half the smaller height of each other; left to right within a row.
    std::stable_sort(out.begin(), out.end(), [](const Control& a, const Control& b) {
        // For heights of 100 and 60 the limit is 30: middles at 500 and 480 share a row and go
        // left to right, while 500 and 460 are two rows, the higher one first.
        const float ya = Centre(a.rect).y, yb = Centre(b.rect).y;
        if (std::abs(ya - yb) > 0.5f * std::min(a.rect.h, b.rect.h)) return ya > yb;
        return Centre(a.rect).x < Centre(b.rect).x;
    });
    return out;
}

void KeyboardFocus::Activate(GameObject* o) {
    if (!o) return;
    TapToPlace* tapper = Tapper();
    // A locked card does not stop here; it gets the ordinary click below.
    if (auto* card = o->GetComponent<BeatItemView>(); card && tapper && card->IsUnlock()) {
        tapper->Toggle(card);
        return;
    }
    // Needs both an empty slot and a picked card. An occupied slot, or an empty one with nothing
    // picked, gets the ordinary click.
    if (auto* slot = o->GetComponent<BeatItemGameplay>(); slot && tapper && !slot->BeatItemView && tapper->Picked()) {
        tapper->Place(slot);
        return;
    }
    PointerEventData e;
    // The click carries the control's middle as both press and current position, like a pointer
    // that did not move in between.
    if (auto r = BottomUp(SceneRenderer::ScreenRectOf(o))) e.position = e.pressPosition = Centre(*r);
    std::vector<Selectable*> controls;
    o->GetComponents(controls);
    for (Selectable* s : controls)
        if (auto* click = dynamic_cast<IPointerClickHandler*>(s); click && s->IsInteractable()) {
            // The first interactable handler takes the click and the search ends, so one Enter
            // does not press two controls on the same object.
            click->OnPointerClick(e);
            return;
        }
}

void KeyboardFocus::Show(GameObject* o) {
    if (o && o != Focused()) Log::Debug("Focus: {}", PathOf(o));
    ring_.Show(o);
}

void KeyboardFocus::Update() {
    const bool back = Input::GetKey("left shift") || Input::GetKey("right shift");
    const bool tab = Input::GetKeyDown("tab");
    const char* arrows[] = {"left", "right", "up", "down"};
    int arrow = -1;
    // If several arrows go down in one frame, the last in the list wins.
    for (int i = 0; i < 4; ++i)
        if (Input::GetKeyDown(arrows[i])) arrow = i;
    const bool enter = Input::GetKeyDown("return") || Input::GetKeyDown("keypad enter");
    GameObject* focused = Focused();
    // Runs before the early return, so focus on something now hidden is dropped without waiting
    // for a key.
    if (focused && !focused->activeInHierarchy()) Show(focused = nullptr);
    if (!tab && arrow < 0 && !enter) return;

    std::vector<Control> controls = Controls();
    auto at = std::find_if(controls.begin(), controls.end(), [&](const Control& c) { return c.object == focused; });
    if (enter) {
        // The focus must still be in the fresh list: a control that has since been covered or
        // disabled is not pressed.
        if (at != controls.end()) Activate(focused);
        return;
    }
    if (controls.empty()) {
        Show(nullptr);
        return;
    }
    if (at == controls.end()) {  // the first key shows where the focus starts
        Show(controls.front().object);
        return;
    }
    if (tab) {
        const long n = static_cast<long>(controls.size());
        // Adding n keeps the sum from going negative, where % would give a negative index. With
        // five controls, back from 0 gives (0 - 1 + 5) % 5 = 4, and forward from 4 gives 10 % 5 =
        // 0.
        const long i = ((at - controls.begin()) + (back ? -1 : 1) + n) % n;
        Show(controls[static_cast<size_t>(i)].object);
        return;
    }
    // The nearest control whose middle lies that way, sideways distance counting double.
    const Vec2 from = Centre(at->rect);
    // Up is +y because Controls() has already turned the areas y up.
    const Vec2 dir = arrow == 0 ? Vec2{-1, 0} : arrow == 1 ? Vec2{1, 0} : arrow == 2 ? Vec2{0, 1} : Vec2{0, -1};
    const Control* best = nullptr;
    float bestScore = 0;
    for (const Control& c : controls) {
        if (c.object == focused) continue;
        const Vec2 d{Centre(c.rect).x - from.x, Centre(c.rect).y - from.y};
        const float along = d.x * dir.x + d.y * dir.y;
        // Drops controls that lie behind or level with the focus, with one pixel to spare for
        // rounding.
        if (along <= 1) continue;
        const float side = std::abs(d.x * dir.y - d.y * dir.x);
        // For the right arrow, a control 100 across and 10 up scores 100 + 20 = 120, and one 60
        // across and 40 up scores 60 + 80 = 140, so the straighter one wins although it is farther
        // away.
        const float score = along + 2 * side;
        if (!best || score < bestScore) best = &c, bestScore = score;
    }
    // With nothing that way the focus stays put; unlike Tab, the arrows do not wrap round.
    if (best) Show(best->object);
}

LR_REGISTER_COMPONENT(KeyboardFocus, Behaviour);
