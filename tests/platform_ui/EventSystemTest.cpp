// Pointer routing as a player meets it: taps on buttons, taps blocked by what lies on top, drags
// that a scroll view takes over, and world objects dragged through Physics2D.
#include "UiTestSupport.h"
#include "platform/core/Template.h"
#include "platform/scene/Physics2D.h"

using namespace engine;

namespace {

// Counts the calls that the menu's events make. Hit serves the onClick of both buttons and Began
// the onBeginDrag of the list, so one object tells a tap from a drag.
class TapCounter : public Behaviour {
    LR_COMPONENT(TapCounter)
public:
    int taps = 0, drags = 0;
    void Hit() { ++taps; }
    void Began() { ++drags; }
};
// The menu template refers to these operations by text, so the strings must stay equal to the
// "method" values in kMenu, just as the class name must match its "component" values.
LR_REGISTER_COMPONENT(TapCounter, Behaviour, [](OpBinder<TapCounter>& o) {
    o("Hit", &TapCounter::Hit);
    o("Began", &TapCounter::Began);
});

// What the room does with a finger on a world object: find it under the pointer, then carry it.
class WorldDragger : public Behaviour {
    LR_COMPONENT(WorldDragger)
public:
    // Set on a press that hits a collider and cleared on release; while it is empty, moving the
    // pointer carries nothing.
    Handle<GameObject> held;
    bool pressWasOverUi = false;
    void Update() override {
        Camera* cam = Camera::main();
        Vec3 w = cam->ScreenToWorldPoint(Input::mousePosition());
        // The button also counts as held in the frame it goes down, so the else further on keeps
        // the press frame for picking up and leaves carrying to later frames.
        if (Input::GetMouseButtonDown(0)) {
            pressWasOverUi = EventSystem::IsPointerOverAnyUI();
            std::vector<RaycastHit2D> hits;
            // A ray with zero direction tests the single point under the pointer. The UI check
            // comes first, so a press on a control does not pick up what lies behind it, and
            // front() is read only after a reported hit.
            if (!pressWasOverUi && Physics2D::RaycastAll({{w.x, w.y}, {0, 0}}, hits))
                held = Handle<GameObject>(hits.front().collider->gameObject());
        } else if (Input::GetMouseButton(0) && held) {
            // The object's centre goes straight to the pointer, without keeping the offset at
            // which it was grabbed.
            held->transform()->SetPosition({w.x, w.y, 0});
        }
        // Kept apart from the branches above. The button no longer counts as held in the release
        // frame, so the object stays where the last move put it.
        if (Input::GetMouseButtonUp(0)) held.Reset();
    }
};
LR_REGISTER_COMPONENT(WorldDragger, Behaviour);

// A menu as a template would build it: a button bound to a counter, a scroll list of rows with a
// button in a row, and a full-screen blocker kept switched off.
const char* kMenu = R"({
  "name": "Menu", "rect": true,
  "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}],
  "children": [
    {"name": "Counter", "components": [{"type": "TapCounter"}]},
    {"name": "Play", "rect": true, "transform": {"anchoredPosition": [0, 400], "sizeDelta": [300, 120]},
     "components": [{"type": "Image"},
                    {"type": "Button", "fields": {"onClick": [{"target": "Counter", "component": "TapCounter", "method": "Hit"}]}}]},
    {"name": "List", "rect": true, "transform": {"anchoredPosition": [0, -300], "sizeDelta": [600, 600]},
     "components": [{"type": "Image", "fields": {"color": "#dddddd"}},
                    {"type": "ScrollRect", "fields": {"content": "List/Content", "vertical": true, "movementType": "Unrestricted",
                      "onBeginDrag": [{"target": "Counter", "component": "TapCounter", "method": "Began"}]}}],
     "children": [
       {"name": "Content", "rect": true, "transform": {"sizeDelta": [600, 1800]},
        "children": [
          {"name": "Row", "rect": true, "transform": {"sizeDelta": [500, 150]},
           "components": [{"type": "Image"},
                          {"type": "Button", "fields": {"onClick": [{"target": "Counter", "component": "TapCounter", "method": "Hit"}]}}]}]}]},
    {"name": "Blocker", "active": false, "rect": true,
     "transform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [{"type": "CanvasGroup"}, {"type": "Image", "fields": {"color": "#00000080"}}]}]
})";

// Every test starts from a fresh copy of the menu with the blocker switched off. If the template
// fails to load, the fatal check in SetUp makes gtest skip the test body, so the null pointers are
// not used.
class EventSystemTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        MakeCamera();
        auto r = Templates::InstantiateJson(Json::parse(kMenu), "menu test");
        ASSERT_TRUE(r.errors.empty()) << r.errors.front();
        menu = r.root;
        counter = Scene::Current().Find("Menu/Counter")->GetComponent<TapCounter>();
        Idle();
    }
    static Vec2 PlayButton() { return CanvasToScreen({0, 400}); }
    // The centre of the list, in canvas units. Neither the content nor the row sets a position of
    // its own, so the row's button lies here until the list is scrolled.
    static Vec2 Row() { return CanvasToScreen({0, -300}); }
    GameObject* menu = nullptr;
    TapCounter* counter = nullptr;
};

TEST_F(EventSystemTest, TapOnButtonRunsItsOperationOnce) {
    Tap(PlayButton());
    EXPECT_EQ(counter->taps, 1);
    // Three more frames without input show that the click is not reported again.
    Idle(3);
    EXPECT_EQ(counter->taps, 1);
}

TEST_F(EventSystemTest, ReleaseAwayFromThePressedButtonIsNoClick) {
    PointerDown(PlayButton());
    // 200 screen px are 400 canvas units, while the button reaches just 60 above its centre, so
    // the release is well outside it.
    PointerMove(PlayButton() + Vec2{0, 200});
    PointerUp(PlayButton() + Vec2{0, 200});
    EXPECT_EQ(counter->taps, 0);
}

TEST_F(EventSystemTest, WhatLiesOnTopDecidesWhetherATapGetsThrough) {
    struct Case {
        const char* what;
        // Of the two group flags, blocksRaycasts decides the outcome. A group that is not
        // interactive still swallows the tap, as the last case shows.
        bool blockerOn, blocksRaycasts, interactable;
        int taps;
    } cases[] = {
        {"nothing on top", false, true, true, 1},
        {"full-screen image on top", true, true, true, 0},
        {"group letting the pointer through", true, false, true, 1},
        {"group blocking without being interactive", true, true, false, 0},
    };
    // The cases share one menu, so each pass sets both flags, the active state and the counter
    // anew and does not depend on the case before it.
    for (const Case& c : cases) {
        GameObject* blocker = Scene::Current().Find("Menu/Blocker");
        auto* group = blocker->GetComponent<CanvasGroup>();
        group->blocksRaycasts = c.blocksRaycasts;
        group->interactable = c.interactable;
        blocker->SetActive(c.blockerOn);
        counter->taps = 0;
        Tap(PlayButton());
        EXPECT_EQ(counter->taps, c.taps) << c.what;
        EXPECT_EQ(EventSystem::IsPointerOverAnyUI(), true) << c.what;  // the button is still under it
    }
}

TEST_F(EventSystemTest, RaycastListsEverythingUnderThePointerTopmostFirst) {
    GameObject* blocker = Scene::Current().Find("Menu/Blocker");
    blocker->SetActive(true);
    // A value of its own, so the check on the hit's layer shows that it was taken from this
    // object.
    blocker->SetLayer(5);
    std::vector<RaycastResult> hits;
    ASSERT_TRUE(EventSystem::RaycastAll(Row(), hits));
    // The blocker is the menu's last child and comes first; the row comes before the list that
    // contains it. Content has no Image and is not listed. The count must hold before the entries
    // are indexed.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject, blocker);
    EXPECT_EQ(hits[0].layer, 5);
    EXPECT_EQ(hits[1].gameObject->name(), "Row");
    EXPECT_EQ(hits[2].gameObject->name(), "List");
    // Rows scrolled outside the viewport are not hit there.
    blocker->SetActive(false);
    Scene::Current().Find("Menu/List/Content")->rectTransform()->anchoredPosition = {0, 700};
    ASSERT_TRUE(EventSystem::RaycastAll(CanvasToScreen({0, -10 - 300 + 300}), hits));  // above the viewport
    for (auto& h : hits) EXPECT_NE(h.gameObject->name(), "Row");
    // The list ends at x = 300 and y = -600, so this point is outside it on both axes.
    EXPECT_FALSE(EventSystem::RaycastAll(CanvasToScreen({500, -900}), hits));  // bare screen
}

TEST_F(EventSystemTest, DragStartingOnARowScrollsTheListInsteadOfClicking) {
    RectTransform* content = Scene::Current().Find("Menu/List/Content")->rectTransform();
    float y0 = content->anchoredPosition.y;
    PointerDown(Row());
    PointerMove(Row() + Vec2{0, 6});  // under the threshold: still a press
    EXPECT_EQ(counter->drags, 0);
    EXPECT_FALSE(EventSystem::isDragging());
    // Four moves, to 40, 60, 80 and 100 px above the start. The drag must begin once, not once a
    // move.
    for (int i = 2; i <= 5; ++i) PointerMove(Row() + Vec2{0, 20.0f * i});
    EXPECT_EQ(counter->drags, 1);
    EXPECT_TRUE(EventSystem::isDragging());
    // The press landed on the row, but the drag belongs to the object with the ScrollRect further
    // up the hierarchy.
    EXPECT_EQ(EventSystem::draggedObject()->name(), "List");
    // Released where the last move ended, so the release adds no distance of its own.
    PointerUp(Row() + Vec2{0, 100});
    Idle();
    EXPECT_EQ(counter->drags, 1);
    EXPECT_EQ(counter->taps, 0);  // the row's button lost the press to the scroll view
    // 100 screen px up are 200 canvas units (give or take the moves below the threshold).
    EXPECT_GT(content->anchoredPosition.y - y0, 180);
    EXPECT_FALSE(EventSystem::isDragging());
}

TEST_F(EventSystemTest, WheelScrollsTheListUnderThePointerOnly) {
    RectTransform* content = Scene::Current().Find("Menu/List/Content")->rectTransform();
    struct Case {
        const char* what;
        Vec2 pointer;
        float notches;  // up positive, as SDL gives them
        float moved;    // canvas units the content goes up: a fifth of the 600-unit view a notch
    } cases[] = {
        {"a notch down over the list", Row(), -1, 120},
        {"a trackpad's half notch up over the list", Row(), 0.5f, -60},
        {"a notch down over the button above it", PlayButton(), -1, 0},
    };
    for (const Case& c : cases) {
        // Read again for each case because the content stays where the last one left it: it is 120
        // up after the first and 60 up after the second.
        const float y0 = content->anchoredPosition.y;
        // The frame is opened by hand so that the pointer position and the wheel movement arrive
        // in the same frame, before Step runs it.
        Input::BeginFrame();
        Input::PointerMove(c.pointer);
        Input::Scrolled({0, c.notches});
        Step();
        EXPECT_NEAR(content->anchoredPosition.y - y0, c.moved, 0.5f) << c.what;
        // A frame with no wheel input. The content must stay put, which shows that the notches
        // were used up and not applied again.
        Idle();
        EXPECT_NEAR(content->anchoredPosition.y - y0, c.moved, 0.5f) << c.what << ": once per frame of scrolling";
    }
    // Neither counter goes below zero, so a sum of 0 means no tap and no drag.
    EXPECT_EQ(counter->taps + counter->drags, 0);
}

TEST_F(EventSystemTest, WorldObjectFoundByPhysicsFollowsThePointer) {
    auto* box = Scene::Current().CreateObject("Sofa");
    box->transform()->SetPosition({-3, 6, 0});  // off the menu's controls: screen (120, 780)
    box->AddComponent<BoxCollider2D>()->size = {2, 2};
    auto* dragger = Scene::Current().CreateObject("Room")->AddComponent<WorldDragger>();
    Idle();

    Camera* cam = Camera::main();
    // Inside the 2 by 2 collider, which spans -4 to -2 and 5 to 7, but off its centre, so the
    // final check can tell the pointer's position from the grab offset.
    Vec3 s = cam->WorldToScreenPoint({-2.6f, 6.3f, 0});
    PointerDown({s.x, s.y});
    EXPECT_FALSE(dragger->pressWasOverUi);
    ASSERT_TRUE(dragger->held);
    // Ten steps of 10 px right and 5 px down. At 50 px a world unit that is 2 right and 1 down, so
    // the box ends near (-0.6, 5.3). The last step equals the release point, since the release
    // frame itself carries nothing.
    for (int i = 1; i <= 10; ++i) PointerMove({s.x + 10.0f * i, s.y - 5.0f * i});
    PointerUp({s.x + 100, s.y - 50});
    Vec3 p = box->transform()->position();
    Vec3 want = cam->ScreenToWorldPoint({s.x + 100, s.y - 50, 0});
    EXPECT_NEAR(p.x, want.x, 1e-3);
    EXPECT_NEAR(p.y, want.y, 1e-3);
    EXPECT_FALSE(dragger->held);
    // Its dump rectangle follows it.
    auto r = SceneRenderer::ScreenRectOf(box);
    ASSERT_TRUE(r);
    // The 2-unit width of the collider at 50 px a unit. The box has no sprite that could give it a
    // size.
    EXPECT_NEAR(r->w, 100, 1e-3);
    // x is the left edge, so half the width is added to compare centres.
    EXPECT_NEAR(r->x + r->w / 2, cam->WorldToScreenPoint(p).x, 1e-3);
}

}  // namespace
