// The screen hub: the full-screen fade between screens, the dimming panel ramps, the network watch
// with the no-internet popup, and the main scene as a whole.
#include "ScreensTestSupport.h"
#include "sound/SoundManager.h"
#include "foundation/SectionSettings.h"
#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "platform/storage/Prefs.h"
#include "rooms/Room.h"
#include "rooms/RoomPopup.h"
#include "screens/FlyViewManager.h"
#include "screens/GamePlay.h"
#include "screens/ListLevel.h"
#include "screens/LoadingScreen.h"
#include "screens/MainMenu.h"
#include "shop/RoomShopPopup.h"
#include "screens/NoInternetPopup.h"
#include "screens/UIController.h"

using namespace engine;
using namespace screens_test;

namespace {

// A hub with two plain screens, the dimming panel, the popup and the fade cover, wired by paths
// relative to the root. Panel and cover start inactive and fully transparent, so a test that finds
// them visible knows that the hub switched them on.
const char* kHubScene = R"({"name": "Root", "children": [
  {"name": "Hub", "components": [{"type": "UIController", "fields": {
     "_fadeScreen": "Canvas/FadeScreen", "_panelPopup": "Canvas/Panel", "NoInternetPopup": "Canvas/NoInternetPopup"}}]},
  {"name": "Canvas", "rect": true, "transform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
   "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "fields": {"matchWidthOrHeight": 1}}],
   "children": [
     {"name": "Old", "rect": true},
     {"name": "New", "rect": true, "active": false},
     {"name": "Panel", "rect": true, "active": false, "components": [{"type": "Image", "fields": {"color": "#00000000"}}]},
     {"template": "Screens/NoInternetPopup", "name": "NoInternetPopup"},
     {"name": "FadeScreen", "rect": true, "active": false, "components": [{"type": "Image", "fields": {"color": "#00000000"}}]}]}]})";

// Drives the hub in the small scene above. The scene is built by Start() and not in SetUp(),
// because each test chooses whether the network is there when the host begins; `ui` is null until
// Start() has run.
class HubTest : public ScreensTest {
protected:
    void Start(bool online = true) {
        Begin("", online);
        Build(kHubScene);
        ui = Find("Root/Hub")->GetComponent<UIController>();
        Step();
    }
    UIController* ui = nullptr;
};

// Samples the cover after every frame of one screen change and notes three moments: the swap, the
// last opaque frame and the hiding. The expected course is 0.45 s to full cover, the swap, then
// 0.45 s to uncover.
TEST_F(HubTest, ScreenChangeShowsTheOldScreenUntilFullCoverThenSwapsAndUncovers) {
    Start();
    GameObject* oldScreen = Find("Root/Canvas/Old");
    GameObject* newScreen = Find("Root/Canvas/New");
    Image* cover = ui->FadeScreen();
    // -1 means "not yet" for the times here and below; the loop relies on it to tell the frames
    // before the swap from those after.
    double swappedAt = -1;
    float alphaAtSwap = -1;
    const double start = Time::time;
    // The callback runs during a later Step() and writes to these locals by reference, which works
    // because the loop below keeps them in scope.
    ui->StartFadeScreen([&] {
        swappedAt = Time::time - start;
        alphaAtSwap = cover->color.a;
        oldScreen->SetActive(false);
        newScreen->SetActive(true);
    });
    // Checked before any frame has run: the cover is switched on by the call itself.
    EXPECT_TRUE(cover->gameObject()->activeSelf());
    double coveredUntil = -1, hiddenAt = -1;
    // 1.2 s leaves 0.3 s after the expected end, so a late finish is still recorded and fails on
    // its time.
    while (Time::time - start < 1.2) {
        Step();
        const double t = Time::time - start;
        if (swappedAt < 0) {
            EXPECT_TRUE(oldScreen->activeSelf()) << "old screen shown at " << t;
            EXPECT_LE(cover->color.a, 1.0f);
            EXPECT_GE(cover->color.a, 0.0f);
        }
        // Overwritten on each opaque frame, so it ends as the last one; `hiddenAt` below keeps the
        // first hidden frame instead.
        if (cover->color.a >= 0.999f) coveredUntil = t;
        if (hiddenAt < 0 && !cover->gameObject()->activeSelf()) hiddenAt = t;
    }
    EXPECT_NEAR(swappedAt, 0.45, 1.5 / 60) << "swap at full cover";
    EXPECT_FLOAT_EQ(alphaAtSwap, 1.0f);
    // The allowance is 0.025 s. One more opaque frame after the swap (0.017 s) passes, two (0.033
    // s) fail.
    EXPECT_LT(coveredUntil - swappedAt, 1.5 / 60) << "uncovering starts at once";
    // A wider allowance than for the swap, since each half of the fade may end up to a frame late.
    EXPECT_NEAR(hiddenAt, 0.9, 2.5 / 60) << "a full change takes 0.9 s";
    EXPECT_FALSE(oldScreen->activeSelf());
    EXPECT_TRUE(newScreen->activeSelf());
    EXPECT_FLOAT_EQ(cover->color.a, 0);
}

TEST_F(HubTest, PanelRamps) {
    Start();
    Image* panel = ui->PanelPopup();
    int called = 0;
    // The arguments are the final alpha, the image, the duration and a callback. The checks follow
    // without a Step(), so a ramp of no length must finish within StartCoroutine.
    ui->StartCoroutine(ui->FadeIn(0.6f, panel, 0, [&] { ++called; }));
    EXPECT_EQ(called, 1) << "time 0: at once, without waiting a frame";
    EXPECT_FLOAT_EQ(panel->color.a, 0.6f);

    // A leftover alpha above the new target, to show that the ramp does not carry on from it.
    panel->color.a = 0.9f;
    ui->StartCoroutine(ui->FadeIn(0.5f, panel, 0.5f, [&] { ++called; }));
    EXPECT_FLOAT_EQ(panel->color.a, 0) << "the ramp always starts from 0";
    // Half of the 0.5 s ramp towards 0.5 gives 0.25. One frame is worth about 0.017, which the
    // tolerance of 0.02 covers.
    RunFor(0.25);
    EXPECT_NEAR(panel->color.a, 0.25f, 0.02f);
    RunFor(0.3);
    EXPECT_EQ(called, 2);
    EXPECT_FLOAT_EQ(panel->color.a, 0.5f);

    ui->FadeInPanel();
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    // Longer than the panel's own ramp, so that the exact final alpha, about 0.745, can be
    // compared.
    RunFor(0.3);
    EXPECT_FLOAT_EQ(panel->color.a, 190.0f / 255.0f);
    ui->FadeOutPanel();
    // In the middle of the ramp the panel must still be active and visibly dark; switching it off
    // early would cut the fade short.
    RunFor(0.1);
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_GT(panel->color.a, 0.2f);
    RunFor(0.2);
    EXPECT_FALSE(panel->gameObject()->activeSelf()) << "hidden once the ramp ends";
}

// The handlers take differences, not totals: from an empty store, 3 and then -1 leave 2 hints.
TEST_F(HubTest, HintAndPowerUpCountsAdd) {
    Start();
    ui->OnHintChanged(3);
    ui->OnHintChanged(-1);
    ui->OnPowerUpChanged(5);
    EXPECT_EQ(SectionSettings::Hint(), 2);
    EXPECT_EQ(SectionSettings::PowerUp(), 5);
}

// The watch ticks about once a second, so the network is switched between ticks and the popup has
// to follow at the next one, not sooner.
TEST_F(HubTest, NetworkWatchFollowsReachabilityOnEachTick) {
    Start(false);
    auto* popup = Find("Root/Canvas/NoInternetPopup")->GetComponent<NoInternetPopup>();
    ui->OnStartGame();
    // No frame has run since OnStartGame(), so the first check is made inside that call.
    EXPECT_TRUE(popup->IsOpen) << "first tick, right away";
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    RunFor(0.6);
    auto* group = popup->GetComponent<CanvasGroup>();
    EXPECT_NEAR(group->alpha, 1, 1e-4) << "faded in over 0.5 s";

    popup->OnClose();
    EXPECT_TRUE(popup->IsOpen) << "cannot close while offline";

    Device::SetReachabilityOverride(true);
    // Now about 0.8 s after the first tick: the network is back, but the popup has not been told
    // yet.
    RunFor(0.2);
    EXPECT_TRUE(popup->IsOpen) << "waits for the next tick";
    EXPECT_TRUE(RunUntil([&] { return !popup->IsOpen; }, 1.0));
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha, 0) << "closed at once, no fade";

    Device::SetReachabilityOverride(false);
    // One tick plus three frames, so the change must be seen at the very next tick.
    EXPECT_TRUE(RunUntil([&] { return popup->IsOpen; }, 1.05));
    ui->OnStartGame();  // a second start must not run a second watch
    Device::SetReachabilityOverride(true);
    EXPECT_TRUE(RunUntil([&] { return !popup->IsOpen; }, 1.05));
}

// ---- the main scene ------------------------------------------------------------------------------

class MainSceneTest : public ScreensTest {};

// Instantiates the scene by hand on an empty host, because the result then carries the template
// errors, each of which is reported on its own.
TEST_F(MainSceneTest, InstantiatesWithoutTemplateErrors) {
    Begin("", true);
    InstantiateResult r = Templates::Instantiate("Scenes/Main");
    ASSERT_NE(r.root, nullptr);
    for (const auto& e : r.errors) ADD_FAILURE() << e;
    UIController* ui = UIController::Instance();
    // References in the template are given by path; a renamed or missing object would leave one of
    // these empty.
    EXPECT_TRUE(ui->GamePlay && ui->MainMenu && ui->SelectLevel && ui->NoInternetPopup && ui->LoadingPopup &&
                ui->FlyViewManager && ui->FadeScreen() && ui->PanelPopup());
    EXPECT_TRUE(ui->RoomPopup) << "room screen nested";
    EXPECT_TRUE(ui->RoomShopPopup) << "vehicle shop nested";
    Step(3);
    // Errors logged since SetUp(), which includes those raised by the components in their first
    // three frames.
    for (const auto& e : Errors()) ADD_FAILURE() << e;
}

TEST_F(MainSceneTest, StartsWithTheLoadingBarAndOpensTheRoomScreen) {
    Begin("Scenes/Main", true);
    UIController* ui = UIController::Instance();
    LoadingScreen* loading = ui->LoadingPopup.Get();
    ASSERT_NE(loading, nullptr);
    // Half of the 7 s. The bounds on the bar are wide, so its filling need not be even.
    RunFor(3.5);
    EXPECT_GT(loading->Slider()->fillAmount, 0.2f);
    EXPECT_LT(loading->Slider()->fillAmount, 0.95f);
    EXPECT_TRUE(loading->Container()->activeSelf());
    // Brings the total to 7.05 s, three frames past the end of the bar.
    RunFor(3.55);
    EXPECT_FALSE(loading->Container()->activeSelf()) << "gone after 7 s";
    EXPECT_FALSE(ui->MainMenu->gameObject()->activeSelf());
    EXPECT_TRUE(ui->IsCheckingInternet());
    SoundManager* sm = SoundManager::Instance();
    ASSERT_TRUE(sm->backgroundSound->clip());
    // rfind with position 0 matches only at the start of the path: any room track will do.
    EXPECT_EQ(sm->backgroundSound->clipRef().path.rfind("Audio/Room/", 0), 0u) << sm->backgroundSound->clipRef().path;
}

// Slow frames (a busy phone's first seconds) count whole for the bar: 7 s of real time, however
// few frames they took, while each such frame moves the game by a capped step only.
TEST_F(MainSceneTest, SlowFramesDoNotStretchTheLoadingBar) {
    Begin("Scenes/Main", true);
    LoadingScreen* loading = UIController::Instance()->LoadingPopup.Get();
    ASSERT_NE(loading, nullptr);
    Step(1);
    // Taken after the first frame, so the difference below holds nothing but the three slow ones.
    const double game = engine::Time::unscaledTime;
    // Six seconds of real time in three frames. The game clock gains only kLongestStep for each,
    // while the bar should stand near 6/7, or 0.86.
    for (int i = 0; i < 3; ++i) host->RunRealFrame(2.0);
    EXPECT_NEAR(engine::Time::unscaledTime - game, 3 * engine::HostLoop::kLongestStep, 1e-6);
    EXPECT_TRUE(loading->Container()->activeSelf());
    EXPECT_GT(loading->Slider()->fillAmount, 0.8f) << "six of the seven seconds are filled";
    // 70 frames are about 1.17 s, which takes the real time past 7 s.
    for (int i = 0; i < 70; ++i) host->RunRealFrame(1.0 / 60);
    EXPECT_FALSE(loading->Container()->activeSelf()) << "gone 7 s after it began, in real time";
}

// With a start level in the launch request, the level is open after two frames and the bar is
// already hidden.
TEST_F(MainSceneTest, LaunchLevelSkipsTheLoadingBar) {
    Begin("Scenes/Main", true, 3);
    Step(2);
    UIController* ui = UIController::Instance();
    EXPECT_FALSE(ui->LoadingPopup->Container()->activeSelf());
    EXPECT_TRUE(ui->GamePlay->IsOpen);
    GameController* gc = GameController::Instance();
    ASSERT_TRUE(gc->CurrentLevel);
    EXPECT_EQ(gc->CurrentLevelID, 3);
    EXPECT_TRUE(gc->IsState(GameState::GamePlay));
}

// On the game clock the drag begins at 0.5 s and would last until 3.5 s, and the network goes at
// 1.5 s. The popup must open within a tick of that, end the drag, and block new ones until the
// network returns.
TEST_F(MainSceneTest, LosingTheNetworkMidDragDropsTheBeatAndOpensThePopup) {
    Begin("Scenes/Main", true, 1);
    Step(3);
    GameController* gc = GameController::Instance();
    ASSERT_TRUE(gc->CurrentLevel);
    Level* level = gc->CurrentLevel.Get();
    auto* popup = UIController::Instance()->NoInternetPopup.Get();
    BeatItemView* beat = nullptr;
    // Locked beats and emptied references are passed over; the first unlocked beat is the one to
    // drag.
    for (auto& b : level->BeatItemViews())
        if (b && b->IsUnlock()) {
            beat = b.Get();
            break;
        }
    ASSERT_NE(beat, nullptr);
    // The script names the objects by scene path, so both paths are taken before the drag moves
    // anything.
    const std::string beatPath = beat->gameObject()->Path();
    const std::string slotPath = level->BeatItemGameplays().front()->gameObject()->Path();
    // A slow drag towards the first slot; the network goes away half-way.
    Script("at 0.5 drag-object \"" + beatPath + "\" \"" + slotPath + "\" 3\nat 1.5 network offline\n");
    EXPECT_TRUE(RunUntil([&] { return level->IsDragging(); }, 1.0));
    // The drag was seen just after 0.5 s, so this second ends just after the network has gone.
    RunFor(1.0);
    ASSERT_TRUE(level->IsDragging()) << "still dragging when the network goes";
    const double lost = Time::time;
    EXPECT_TRUE(RunUntil([&] { return popup->IsOpen; }, 1.1));
    // The network went slightly before `lost` was read, so one full tick with a little slack is
    // the most the popup may need.
    EXPECT_LE(Time::time - lost, 1.05);
    // Dropped as if released: the card flies back to its tray place and the drag ends.
    EXPECT_TRUE(RunUntil([&] { return !level->IsDragging(); }, 0.6));
    // Waiting past 3.5 s lets the first script finish, so its finger cannot be mistaken for the
    // second drag.
    RunFor(2.5);  // the script's finger still moves on and lifts behind the popup
    EXPECT_FALSE(level->IsDragging());
    // No new drag starts while the popup is open.
    Script("at " + std::to_string(Time::time + 0.1) + " drag-object \"" + beatPath + "\" \"" + slotPath + "\" 1\n");
    // The new finger went down 0.1 s in, so a drag would be running by now if the popup let it
    // start.
    RunFor(0.5);
    EXPECT_FALSE(level->IsDragging());
    // Lets that one-second drag end and the finger lift before the next script is set.
    RunFor(1);
    Script("at " + std::to_string(Time::time + 0.1) + " network online\n");
    // 0.1 s until the script acts, at most a tick of about 1 s, and a little slack.
    EXPECT_TRUE(RunUntil([&] { return !popup->IsOpen; }, 1.2));
}

}  // namespace
