// The frame driver playing scripts against a small scene, as a scenario test would use it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "host/HostLoop.h"
#include "platform/input/Input.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Physics2D.h"
#include "platform/ui/Ui.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Writes down what the game saw of the pointer and the keys, frame by frame.
class HostInputProbe : public Behaviour {
    LR_COMPONENT(HostInputProbe)
public:
    // One observation: what was seen, in which frame, and where the pointer was, in engine pixels
    // with the origin at the bottom left.
    struct Seen {
        std::string what;
        int64_t frame;
        Vec2 at;
    };
    // Static, so a test can read it without holding the component. It therefore outlives each test
    // and SetUp has to clear it.
    static inline std::vector<Seen> seen;
    void Update() override {
        Vec2 p{Input::mousePosition().x, Input::mousePosition().y};
        // A frame gives "down" or "held", not both, and the frame of the release gives no "held".
        // A press and release within one frame would give both "down" and "up".
        if (Input::GetMouseButtonDown(0)) seen.push_back({"down", Time::frameCount, p});
        else if (Input::GetMouseButton(0) && !Input::GetMouseButtonUp(0)) seen.push_back({"held", Time::frameCount, p});
        if (Input::GetMouseButtonUp(0)) seen.push_back({"up", Time::frameCount, p});
        for (const char* k : {"space", "escape"}) {
            // The frame of the press is noted as "key", so a "held" entry means the key stayed
            // down into a later frame.
            if (Input::GetKeyDown(k)) seen.push_back({std::string("key ") + k, Time::frameCount, p});
            else if (Input::GetKey(k)) seen.push_back({std::string("held ") + k, Time::frameCount, p});
        }
    }
};

// Counts the clicks the event system routes to its object.
class HostClickProbe : public Behaviour, public IPointerClickHandler {
    LR_COMPONENT(HostClickProbe)
public:
    // The frame number of each click, shared and cleared in the same way as the input probe's
    // list.
    static inline std::vector<int64_t> clicks;
    void OnPointerClick(const PointerEventData&) override { clicks.push_back(Time::frameCount); }
};

}  // namespace

LR_REGISTER_COMPONENT(HostInputProbe, Behaviour, [](OpBinder<HostInputProbe>&) {});
LR_REGISTER_COMPONENT(HostClickProbe, Behaviour, [](OpBinder<HostClickProbe>&) {});

namespace {

// Each test calls Start with its script, may add more objects, and then calls Run. The probes and
// the error list hold what happened.
class HostLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(LOOPROOM_TEST_TMP) / "host" / info->name();
        // Output left by an earlier run would otherwise satisfy the checks that a file exists.
        fs::remove_all(dir);
        fs::create_directories(dir);
        HostInputProbe::seen.clear();
        HostClickProbe::clicks.clear();
        // The sink writes into this fixture, so TearDown has to remove it before the fixture goes
        // away. The mutex guards the error list against log calls from another thread.
        sink = Log::AddSink([this](Log::Level level, std::string_view m) {
            std::lock_guard lock(mutex);
            if (level == Log::Level::Error) errors.emplace_back(m);
        });
    }
    void TearDown() override {
        // The host goes first, so errors it logs while closing still reach the sink.
        host.reset();
        Log::RemoveSink(sink);
    }

    // A headless host with a camera (100 px a unit on 1080x1920) and two 2x2 targets.
    void Start(const std::string& script) {
        HostConfig cfg;
        cfg.headless = true;
        cfg.dataDir = (dir / "data").string();
        cfg.mainScene = "";
        host = std::make_unique<HostLoop>(cfg);
        std::string error;
        ASSERT_TRUE(host->Begin(&error)) << error;
        Scene& scene = Scene::Current();
        GameObject* cam = scene.CreateObject("Main Camera");
        cam->transform()->SetPosition({0, 0, -10});
        // The orthographic size is half the height of the view: 19.2 units over 1920 px make 100
        // px a unit.
        cam->AddComponent<Camera>()->orthographicSize = 9.6f;
        GameObject* probe = scene.CreateObject("Probe");
        probe->AddComponent<HostInputProbe>();
        GameObject* field = scene.CreateObject("Field");
        // On screen Left is centred at (340, 960) and Right at (640, 1160), in pixels from the
        // bottom left. Each is 200 px wide, so Left ends at x = 440, Right starts at 540, and a
        // hit on one cannot be a hit on the other.
        for (auto [name, pos] : {std::pair{"Left", Vec3{-2, 0, 0}}, std::pair{"Right", Vec3{1, 2, 0}}}) {
            GameObject* o = scene.CreateObject(name, field->transform());
            o->transform()->SetPosition(pos);
            o->AddComponent<BoxCollider2D>()->size = {2, 2};
        }
        // The name "test" is what script errors show, as in "script test:2".
        auto parsed = Script::Parse(script, "test", &error);
        ASSERT_TRUE(parsed) << error;
        host->SetScript(std::move(*parsed));
    }

    // Picks the entries of one kind, in the order of the frames they were noted in.
    std::vector<HostInputProbe::Seen> Seen(const std::string& what) {
        std::vector<HostInputProbe::Seen> out;
        for (auto& s : HostInputProbe::seen)
            if (s.what == what) out.push_back(s);
        return out;
    }

    fs::path dir;
    // Null until Start creates it.
    std::unique_ptr<HostLoop> host;
    int sink = 0;
    std::mutex mutex;
    std::vector<std::string> errors;
};

TEST_F(HostLoopTest, TapPressesInOneFrameAndReleasesInTheNext) {
    // The second tap at the same time waits for the first to let go.
    Start("at 0.5 tap 100 1820\nat 0.5 tap 200 1720\nat 1 quit\n");
    EXPECT_EQ(host->Run(), 0);
    auto downs = Seen("down"), ups = Seen("up");
    ASSERT_EQ(downs.size(), 2u);
    ASSERT_EQ(ups.size(), 2u);
    // 0.5 s * 60 frames a second = 30.
    EXPECT_EQ(downs[0].frame, 30);  // the first frame whose time reaches 0.5 s
    // The y axis is flipped: 1920 - 1820 = 100, and for the second tap 1920 - 1720 = 200.
    EXPECT_EQ(downs[0].at, (Vec2{100, 100}));  // top-left script pixels, bottom-left engine pixels
    EXPECT_EQ(ups[0].frame, 31);
    EXPECT_EQ(downs[1].frame, 32);
    EXPECT_EQ(downs[1].at, (Vec2{200, 200}));
    EXPECT_EQ(ups[1].frame, 33);
    EXPECT_EQ(Time::frameCount, 60);  // quit at 1 s ends the run after that frame
}

TEST_F(HostLoopTest, TapObjectHitsTheCentreOfItsScreenRect) {
    Start("at 0.1 tap-object Field/Right\nat 0.2 quit\n");
    host->Run();
    auto downs = Seen("down");
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].at, (Vec2{640, 1160}));  // world (1, 2) at 100 px a unit from the centre
    std::vector<RaycastHit2D> hits;
    // Goes back from the pixel to the world. A zero direction turns the ray into a test of that
    // single point, which must lie in Right's collider alone.
    Physics2D::RaycastAll({Camera::main()->ScreenToWorldPoint({640, 1160, 0}).xy(), {0, 0}}, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider->gameObject()->name(), "Right");
}

TEST_F(HostLoopTest, DragObjectMovesOverItsDurationAndReleasesOnTheTarget) {
    Start("at 0.5 drag-object Field/Left Field/Right 0.5\nat 0.5 tap 10 10\nat 2 quit\n");
    host->Run();
    auto downs = Seen("down"), held = Seen("held"), ups = Seen("up");
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].frame, 30);
    // Left's centre: 540 - 2 * 100 = 340, at mid-height.
    EXPECT_EQ(downs[0].at, (Vec2{340, 960}));
    ASSERT_EQ(ups.size(), 2u);
    EXPECT_EQ(ups[0].at, (Vec2{640, 1160}));
    // Arrives when 0.5 s have passed (frame 60), lets go in the next frame.
    EXPECT_EQ(ups[0].frame, 61);
    // Each held position is compared with the one before, so the pointer must move right in every
    // frame and neither pause nor jump straight to the target. The frame limit keeps the check to
    // the drag itself.
    for (size_t i = 1; i < held.size(); ++i) {
        if (held[i].frame <= 60) {
            EXPECT_GT(held[i].at.x, held[i - 1].at.x) << held[i].frame;
        }
    }
    // The tap queued behind the drag starts once the pointer is free.
    EXPECT_EQ(downs[1].frame, 62);
}

TEST_F(HostLoopTest, TapObjectClicksAButtonOnTheCanvas) {
    Start("at 0.5 tap-object Canvas/Button\nat 0.5 dump ui.json\nat 1 quit\n");
    // The canvas is built after the script was parsed: paths are looked up when a command plays,
    // so the objects only have to exist by then.
    Scene& scene = Scene::Current();
    GameObject* canvas = scene.CreateObject("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    GameObject* button = scene.CreateObject("Button", canvas->transform(), true);
    button->rectTransform()->sizeDelta = {200, 100};
    button->rectTransform()->anchoredPosition = {0, 300};
    button->AddComponent<Image>();
    button->AddComponent<HostClickProbe>();
    fs::path cwd = fs::current_path();
    // The script's ui.json is a relative path, so the working folder is switched for the run and
    // put back before the checks.
    fs::current_path(dir);
    host->Run();
    fs::current_path(cwd);
    EXPECT_EQ(HostClickProbe::clicks, std::vector<int64_t>{31});  // pressed in 30, released in 31
    std::ifstream in(dir / "ui.json");
    Json dump = Json::parse(in);
    // Stays null if the dump does not list the button, and the comparison below then fails.
    Json rect;
    for (auto& o : dump["objects"])
        if (o["path"] == "Canvas/Button") rect = o["screenRect"];
    // The rectangle counts from the top left: x = 540 - 100 = 440, and the top edge is 1920 - (960
    // + 300 + 50) = 610.
    EXPECT_EQ(rect, Json::array({440, 610, 200, 100}));
}

TEST_F(HostLoopTest, KeyIsDownForOneFrame) {
    Start("at 0.2 key space\nat 0.3 quit\n");
    host->Run();
    auto keys = Seen("key space");
    ASSERT_EQ(keys.size(), 1u);
    // 0.2 s * 60 = 12.
    EXPECT_EQ(keys[0].frame, 12);
    EXPECT_TRUE(Seen("held space").empty());
}

TEST_F(HostLoopTest, MissingObjectsAreLoggedAndFailTheRun) {
    Start("# first\nat 0.1 tap-object Field/Nope\nat 0.2 drag-object Field/Left Gone 0.1\nat 0.3 quit\n");
    // A missing object does not stop the script: both failures are counted, the quit is still
    // reached, and the exit code is 1.
    EXPECT_EQ(host->Run(), 1);
    EXPECT_EQ(host->Player().Failures(), 2);
    // The drag's start exists and only its target is missing, yet the pointer must not be pressed
    // at all.
    EXPECT_TRUE(Seen("down").empty());
    std::lock_guard lock(mutex);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "script test:2: tap-object: no object \"Field/Nope\"");
    EXPECT_EQ(errors[1], "script test:3: drag-object: no object \"Gone\"");
}

TEST_F(HostLoopTest, DumpAndScreenshotOfTheFrame) {
    fs::path cwd = fs::current_path();
    fs::current_path(dir);  // relative outputs land in the working folder
    Start("at 0.5 dump out/state.json\nat 0.5 screenshot out/shot.png\nat 0.6 quit\n");
    host->Run();
    fs::current_path(cwd);
    std::ifstream in(dir / "out/state.json");
    ASSERT_TRUE(in);
    Json dump = Json::parse(in);
    EXPECT_EQ(dump["frame"], 30);
    // Frame 30 at 60 frames a second is exactly 0.5 s.
    EXPECT_DOUBLE_EQ(dump["time"].get<double>(), 0.5);
    Json right;
    for (auto& o : dump["objects"])
        if (o["path"] == "Field/Right") right = o;
    ASSERT_TRUE(right.is_object());
    // Right's top edge is 2 + 1 = 3 units above the centre: 1920 - (960 + 300) = 660.
    EXPECT_EQ(right["screenRect"], Json::array({540, 660, 200, 200}));
    EXPECT_EQ(right["position"], Json::array({1, 2, 0}));
    EXPECT_TRUE(fs::file_size(dir / "out/shot.png") > 0);
}

TEST_F(HostLoopTest, HeadlessClocksFollowTheStep) {
    Start("at 1 quit\n");
    host->Run();
    EXPECT_EQ(Time::frameCount, 60);
    auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(WallClock::Now().time_since_epoch()).count();
    // The wall clock starts at a fixed moment and advances with the frames: 60 steps add 1000 ms,
    // with 1 ms allowed for rounding.
    EXPECT_NEAR(wall, HostLoop::kEpochUnixSeconds * 1000 + 1000, 1);
    // A zero offset keeps local times independent of the machine's time zone.
    EXPECT_EQ(WallClock::UtcOffset().count(), 0);
}

}  // namespace
