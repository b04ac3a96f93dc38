// A small world for the mixing game's scenario tests: the shared test scene (camera, game
// controller, screen hub, gameplay screen) with the sound manager and the no-internet popup, and a
// level built from a template made in code.
// Frames run as the headless host runs them: input, mixer frame sample, Frame::Run, 735 samples
// rendered offline; or, with `deviceClock`, as a windowed host does against the audio device.
#pragma once
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/SceneFixture.h"
#include "sound/SoundManager.h"
#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/GameController.h"
#include "gameplay/InputManager.h"
#include "gameplay/Level.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/storage/Prefs.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Frame.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/input/Input.h"
#include "screens/GamePlay.h"
#include "screens/NoInternetPopup.h"
#include "screens/UIController.h"

namespace gameplay_test {

using engine::Json;
using engine::Vec2;
using engine::Vec3;

// A phone: the vibration pop only acts on phones and tablets.
class PhoneVibration : public engine::IVibration {
public:
    void Init() override {}
    bool IsPhoneOrTablet() const override { return true; }
    // Durations are kept in call order, so a test can check how many pops came and how long each
    // one was.
    void Vibrate(int ms) override { calls.push_back(ms); }
    std::vector<int> calls;
};

// Size of the level that LevelTemplate builds. Indexes count from 0 here and in Beat(), Slot() and
// Track(), while the template writes the beat's ID as index + 1.
struct LevelSpec {
    int beats = 4;
    int slots = 3;
    // Looked up once per beat while the level is built, so an index outside 0..beats-1 has no
    // effect.
    std::vector<int> unlockByAds;  // beat indexes that wait for a video
};

// 240 frames x 735 samples = 176400 samples, the length SilentClip gives its clips.
inline constexpr int kFramesPerLoop = 240;  // 4 s at 60 frames per second
inline constexpr int kSamplesPerFrame = 735;

// A windowed host's frames: the frame sample comes from the device clock and leads what the device
// has mixed by `lead`; frames last a jittered minFrame..maxFrame samples, so loop boundaries fall
// between frame samples. After each frame exactly the samples up to the next frame are mixed.
struct DeviceClock {
    int64_t lead = engine::AudioMixer::kDeviceLeadFrames;
    // Both bounds can be drawn. The range lies around the nominal 735, so some frames are shorter
    // and most of the range is longer.
    int minFrame = 700;
    int maxFrame = 900;
    // A fixed seed makes the jitter repeat from run to run, so a failing frame sequence can be
    // replayed.
    std::mt19937 rng{20240611};
    // Each call advances the generator. Step draws once per frame, and an extra call elsewhere
    // would shift the lengths of the frames after it.
    int NextFrame() { return std::uniform_int_distribution<int>(minFrame, maxFrame)(rng); }
};

// Fixture for the scenario tests. A test calls BuildMain or BuildWorld first, then moves time only
// through Step and the helpers built on it, and reads the result through the accessors. The
// pointers stay null until the matching build call has run.
class GameplayTest : public scene_test::SceneTest {
public:
    GameplayTest() : SceneTest("gameplay") {}
    void SetUp() override {
        SceneTest::SetUp();
        auto phone = std::make_unique<PhoneVibration>();
        // The raw pointer is taken before the move below hands ownership to Device; afterwards
        // `phone` is empty.
        vibration = phone.get();
        engine::Device::SetVibration(std::move(phone));
        // Pins the reachability answer to online, so the result does not hang on the network of
        // the machine running the tests.
        engine::Device::SetReachabilityOverride(true);
    }
    void TearDown() override {
        // The scene is torn down while the phone vibration is still installed. After the next line
        // `vibration` must not be used, as Device then holds another object.
        SceneTest::TearDown();
        engine::Device::SetVibration(std::make_unique<engine::DesktopVibration>());
        engine::Device::SetReachabilityOverride(std::nullopt);
    }

    // ---- world ----

    static Json MainTemplate(bool unlockAll = false) {
        // Fills only the parts that the gameplay tests add; scene_test::MainScene puts them into
        // the shared scene. References are paths below the template's root, so
        // "Canvas/GamePlay/Reload" here is "Main/Canvas/GamePlay/Reload" in a scene lookup.
        scene_test::ScenePieces p;
        p.gameController = {{"PoolManager", "GameController"}, {"_canvasScaler", "Canvas"}, {"_unlockAllLevel", unlockAll}};
        p.gameControllerObject = Json::array({{{"type", "ObjectPoolManager"}}});
        p.hub = {{"NoInternetPopup", "Canvas/NoInternet"}};
        p.canvasScaler = {{"matchWidthOrHeight", 0.3}};
        p.gamePlay = {{"_reloadImage", "Canvas/GamePlay/Reload"}};
        // Starts hidden and with an empty fill, so a test can tell a running reload from the
        // initial state.
        p.gamePlayChildren = Json::parse(R"([
          {"name": "Reload", "rect": true, "active": false, "components": [{"type": "Image", "fields": {"type": "Filled", "fillAmount": 0}}]}])");
        p.canvasChildren = Json::parse(R"([
          {"name": "NoInternet", "rect": true, "active": false,
           "components": [{"type": "CanvasGroup", "fields": {"alpha": 0}}, {"type": "NoInternetPopup", "fields": {"_container": "Canvas/NoInternet"}}]}])");
        // Effects and music get separate sources, so an effect cannot replace the music clip. Only
        // the music source loops.
        p.roots = Json::parse(R"([
          {"name": "Sound", "components": [{"type": "SoundManager", "fields": {"audioSource": "Sound/Fx", "backgroundSound": "Sound/Music"}}],
           "children": [{"name": "Fx", "components": [{"type": "AudioSource"}]},
                        {"name": "Music", "components": [{"type": "AudioSource", "fields": {"loop": true}}]}]}])");
        return scene_test::MainScene(p);
    }

    // World positions: cards on a row at y = -6, slots on a row at y = 3.
    static Vec3 CardPos(int i) { return {-4.5f + 1.8f * i, -6.0f, 0}; }
    // With three slots x is -4.0, -1.4 and 1.2. The boxes are 2 wide and 2.6 apart, which leaves a
    // gap of 0.6, so a drop position lies in one slot only.
    static Vec3 SlotPos(int i) { return {-4.0f + 2.6f * i, 3.0f, 0}; }
    // Between the rows: slot boxes reach down to y = 2 and card boxes up to y = -5.25, so a
    // release here hits neither.
    static Vec3 EmptySpace() { return {0, -2, 0}; }
    // 0 gives "TestBeats/A", 1 gives "TestBeats/B"; meant for indexes 0 to 25. The distinct name
    // per beat lets a test see which beat a slot plays.
    static std::string BeatAsset(int i) { return "TestBeats/" + std::string(1, static_cast<char>('A' + i)); }

    // Builds the level as JSON with three branches: Tracks, Tray and Stage. Component references
    // are written as paths from the level's root, so renaming a branch or child means changing the
    // paths as well.
    static Json LevelTemplate(const LevelSpec& spec) {
        Json tracks = Json::array(), cards = Json::array(), slots = Json::array();
        Json views = Json::array(), gameplays = Json::array();
        for (int i = 0; i < spec.beats; ++i) {
            const std::string n = "Beat" + std::to_string(i), p = "Tray/" + n;
            // Sets only the beat's UnlockByAds flag; the card still gets both a Lock and an Ads
            // child.
            bool ads = std::find(spec.unlockByAds.begin(), spec.unlockByAds.end(), i) != spec.unlockByAds.end();
            tracks.push_back({{"name", "Track" + std::to_string(i)},
                              {"components", {{{"type", "AudioSource"}, {"fields", {{"loop", true}}}}}}});
            Vec3 c = CardPos(i);
            // The card's names must match the paths in its fields: `p` is "Tray/Beat0" for the
            // first card, so its frame is found at "Tray/Beat0/Frame". The 1.5 wide box on a 1.8
            // grid keeps neighbouring cards 0.3 apart.
            cards.push_back({{"name", n},
                             {"transform", {{"localPosition", {c.x, c.y, 0}}}},
                             {"components",
                              {{{"type", "Canvas"}, {"fields", {{"overrideSorting", true}}}},
                               {{"type", "BoxCollider2D"}, {"fields", {{"size", {1.5, 1.5}}}}},
                               {{"type", "BeatItemView"},
                                {"fields",
                                 {{"BeatData", {{"LevelID", 1}, {"ID", i + 1}, {"SkeletonDataAsset", BeatAsset(i)},
                                                {"AudioSource", "Tracks/Track" + std::to_string(i)}, {"UnlockByAds", ads}}},
                                  {"_frameImage", p + "/Frame"},
                                  {"_frameDisableSprite", "TestArt/frame_off"},
                                  {"_frameEnableSprite", "TestArt/frame_on"},
                                  {"_image", p + "/Picture"},
                                  {"_disableSprite", "TestArt/picture_off"},
                                  {"_enableSprite", "TestArt/picture_on"},
                                  {"_lockObj", p + "/Lock"},
                                  {"_adsObj", p + "/Ads"}}}}}},
                             {"children",
                              {{{"name", "Frame"}, {"rect", true}, {"components", {{{"type", "Image"}}}}},
                               {{"name", "Picture"}, {"rect", true}, {"components", {{{"type", "Image"}}}}},
                               {{"name", "Lock"}},
                               {{"name", "Ads"}}}}});
            // Pushed in index order, which is what makes Beat(i) return the card built for index
            // i.
            views.push_back(p);
        }
        for (int i = 0; i < spec.slots; ++i) {
            const std::string n = "Slot" + std::to_string(i), p = "Stage/" + n;
            Vec3 s = SlotPos(i);
            // A slot starts with the "Empty" asset, its Vfx and On children hidden. The accessors
            // below look up Vfx, Mute and Solo by these child names.
            slots.push_back({{"name", n},
                             {"transform", {{"localPosition", {s.x, s.y, 0}}}},
                             {"components",
                              {{{"type", "BoxCollider2D"}, {"fields", {{"size", {2, 2}}}}},
                               {{"type", "BeatItemGameplay"},
                                {"fields",
                                 {{"_vfx", p + "/Vfx"},
                                  {"_skeletonGraphic", p + "/Dancer"},
                                  {"_defaultBeatAsset", "TestBeats/Empty"},
                                  {"_enableAnim", "dance"},
                                  {"_disableAnim", "muted"},
                                  {"_enableObj", p + "/On"},
                                  {"_muteButtonImage", p + "/Mute"},
                                  {"_aloneButtonImage", p + "/Solo"}}}}}},
                             {"children",
                              {{{"name", "Vfx"}, {"active", false}},
                               {{"name", "On"}, {"active", false}},
                               {{"name", "Dancer"}, {"components", {{{"type", "SkeletonGraphic"}, {"fields", {{"skeletonDataAsset", "TestBeats/Empty"}}}}}}},
                               {{"name", "Mute"}, {"rect", true}, {"components", {{{"type", "Image"}}}}},
                               {{"name", "Solo"}, {"rect", true}, {"components", {{{"type", "Image"}}}}}}}});
            // Same order as the loop, so Slot(i) matches SlotPos(i).
            gameplays.push_back(p);
        }
        // Level and InputManager share the root object, so a test can fetch the InputManager from
        // the level's own game object.
        return {{"name", "Level_1"},
                {"components",
                 {{{"type", "Level"}, {"fields", {{"_inputManager", ""}, {"_beatItemViews", views}, {"_beatItemGameplays", gameplays}}}},
                  {{"type", "InputManager"}}}},
                {"children",
                 {{{"name", "Tracks"}, {"children", tracks}},
                  {{"name", "Tray"}, {"children", cards}},
                  {{"name", "Stage"}, {"children", slots}}}}};
    }

    // Builds the world and a level; the level starts in the first frame.
    // The world without a level.
    void BuildMain(bool unlockAll = false) {
        auto main = engine::Templates::InstantiateJson(MainTemplate(unlockAll), "main.json");
        // ASSERT macros return from the function they stand in, so this helper and BuildWorld have
        // to return void.
        ASSERT_TRUE(main.errors.empty()) << main.errors.front();
        ui = UIController::Instance();
        // Each button state gets its own sprite path, such as "Test/mute", so MuteSprite and
        // SoloSprite can tell the states apart by comparing strings.
        ui->LevelUnmuteSprite = TestSprite("unmute");
        ui->LevelMuteSprite = TestSprite("mute");
        ui->LevelPlayAloneSprite = TestSprite("alone");
        ui->LevelPlayTogethorSprite = TestSprite("together");
        gc = GameController::Instance();
        gameplay = ui->GamePlay.Get();
        ASSERT_NE(gameplay, nullptr);
    }
    void BuildWorld(const LevelSpec& spec = {}) {
        // Must come first: the level's parent "Main/Levels" and the controller used below are
        // created by it.
        BuildMain();
        Transform* parent = engine::Scene::Current().Find("Main/Levels")->transform();
        auto lv = engine::Templates::InstantiateJson(LevelTemplate(spec), "level.json", parent);
        ASSERT_TRUE(lv.errors.empty()) << lv.errors.front();
        // The level is handed to the controller directly, and this has to happen before OnOpen so
        // that the gameplay screen opens with a current level.
        gc->CurrentLevelObject = lv.root;
        gc->CurrentLevel = lv.root->GetComponent<Level>();
        level = gc->CurrentLevel.Get();
        gameplay->OnOpen();
        // Every track gets its clip before the first frame, in which the level starts. The names
        // "beat0", "beat1" and so on keep the tracks apart.
        for (int i = 0; i < spec.beats; ++i) Track(i)->SetClip(SilentClip("beat" + std::to_string(i)));
        // One frame has therefore already run when BuildWorld returns; tests that count frames
        // must allow for it.
        Step();
    }
    using Transform = engine::Transform;

    static engine::AssetRef<engine::Sprite> TestSprite(const std::string& name) {
        auto s = std::make_shared<engine::Sprite>();
        // The path stands in the sprite and in the reference. ImageSprite reads it from the
        // reference.
        s->resourcePath = "Test/" + name;
        return {s->resourcePath, s};
    }
    static engine::AssetRef<engine::AudioClip> ClipRef(std::shared_ptr<engine::AudioClip> c) {
        return {"Test/" + c->Name(), c};
    }
    static engine::AssetRef<engine::AudioClip> SilentClip(const std::string& name) {
        // Two interleaved channels of 176400 samples, so the vector holds twice that many floats.
        // It lasts 4 s at 44100 samples per second.
        return ClipRef(engine::AudioClip::FromSamples(name, std::vector<float>(2 * 176400, 0.0f)));
    }

    // Needs BuildWorld, since `level` is null after BuildMain alone. An index past the end throws
    // through at().
    BeatItemView* Beat(int i) const { return level->BeatItemViews().at(i).Get(); }
    BeatItemGameplay* Slot(int i) const { return level->BeatItemGameplays().at(i).Get(); }
    engine::AudioSource* Track(int i) const { return Beat(i)->BeatData.AudioSource.Get(); }
    float Volume(int i) const { return Track(i)->volume(); }
    engine::Image* Reload() const { return engine::Scene::Current().Find("Main/Canvas/GamePlay/Reload")->GetComponent<engine::Image>(); }
    std::string SlotAnim(int i) const {
        // No state, no current entry and an entry without animation all give an empty name, so a
        // comparison with an expected name fails instead of crashing.
        auto* st = Slot(i)->SkeletonGraphic()->AnimationState();
        auto* e = st ? st->GetCurrent(0) : nullptr;
        return e && e->Animation() ? e->Animation()->name : "";
    }
    float SlotAnimTime(int i) const {
        // -1 stands for no current entry, which a real track time of 0 cannot be mistaken for.
        // Unlike SlotAnim, this needs an existing animation state.
        auto* e = Slot(i)->SkeletonGraphic()->AnimationState()->GetCurrent(0);
        return e ? e->TrackTime() : -1;
    }
    // Reads the object's own flag, regardless of whether its parents are active.
    bool VfxShown(int i) const { return Slot(i)->gameObject()->transform()->Find("Vfx")->gameObject()->activeSelf(); }
    std::string MuteSprite(int i) const { return ImageSprite(Slot(i), "Mute"); }
    std::string SoloSprite(int i) const { return ImageSprite(Slot(i), "Solo"); }
    static std::string ImageSprite(engine::Component* c, const char* child) {
        auto* img = c->transform()->Find(child)->gameObject()->GetComponent<engine::Image>();
        return img->sprite ? img->sprite.path : "";
    }

    // ---- frames and pointer ----

    static Vec2 ToScreen(Vec3 world) { return {540 + 100 * world.x, 960 + 100 * world.y}; }

    // One frame as the host runs it; `input` feeds the frame's pointer events, `inFrame` (when set)
    // runs within the frame, after the mixer's frame sample is set, as a button's action would.
    void Step(const std::function<void()>& input = {}) {
        auto& mixer = engine::AudioMixer::Get();
        // Opens the input frame before `input` adds its events, so they count for the frame about
        // to run.
        engine::Input::BeginFrame();
        if (input) input();
        int frames = kSamplesPerFrame;
        if (deviceClock) {
            frames = deviceClock->NextFrame();
            // Taken from what has been mixed so far plus the lead, so jittered frame lengths reach
            // the frame sample through SamplesPlayed.
            mixer.BeginFrame(mixer.SamplesPlayed() + deviceClock->lead);
        } else {
            mixer.BeginFrame(mixer.SuggestFrameSample());
        }
        // Set before `inFrame` runs, so the callback already sees the length of its own frame.
        lastFrameSamples = frames;
        if (inFrame) inFrame();
        // The time step comes from the sample count, so game time and audio advance together: 735
        // / 44100 is 1/60 s.
        engine::Frame::Run(static_cast<double>(frames) / engine::AudioMixer::kSampleRate);
        // Both branches render the same number of samples; recording only adds a buffer of left
        // and right values.
        if (record) {
            std::vector<float> out(2 * static_cast<size_t>(frames));
            mixer.RenderOffline(out.data(), frames);
            if (onRendered) onRendered(out);
        } else {
            mixer.RenderOffline(frames);
        }
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }

    // Press on `from`, move there over `frames` frames, release on `to`, then one frame for the
    // card to land back in the tray.
    void Drag(Vec3 from, Vec3 to, int frames = 4) {
        // A drag takes `frames` + 3 frames, 7 by default. The lambdas may capture locals by
        // reference because Step calls them before it returns.
        Step([&] { engine::Input::PointerDown(ToScreen(from)); });
        for (int f = 1; f <= frames; ++f) {
            // The last move has factor 1 and so reaches `to` before the release. With `frames` = 0
            // the loop is skipped and nothing is divided by zero.
            Vec3 p = engine::Lerp(from, to, static_cast<float>(f) / frames);
            Step([&] { engine::Input::PointerMove(ToScreen(p)); });
        }
        Step([&] { engine::Input::PointerUp(ToScreen(to)); });
        Step();
    }
    void DropBeat(int beat, int slot) { Drag(CardPos(beat), SlotPos(slot)); }
    void Tap(Vec3 at) {
        // Two frames in total. No extra frame follows the release, unlike in Drag.
        Step([&] { engine::Input::PointerDown(ToScreen(at)); });
        Step([&] { engine::Input::PointerUp(ToScreen(at)); });
    }

    int64_t FrameSample() const { return engine::AudioMixer::Get().CurrentFrameSample(); }
    // Frames left until the running loop's next boundary.
    int FramesToBoundary() const {
        int64_t elapsed = engine::AudioMixer::Get().SamplesPlayed() - gameplay->LoopStartSample();
        // Exactly on a boundary the remainder is 0 and a whole loop is left, not 0.
        int64_t left = GamePlay::kLoopSamples - elapsed % GamePlay::kLoopSamples;
        // Rounds down and assumes frames of 735 samples: 1500 samples left gives 2, and fewer than
        // 735 gives 0. With `deviceClock` set, real frame lengths differ from this.
        return static_cast<int>(left / kSamplesPerFrame);
    }

    // Not owned; Device holds the object until TearDown replaces it.
    PhoneVibration* vibration = nullptr;
    UIController* ui = nullptr;
    GameController* gc = nullptr;
    GamePlay* gameplay = nullptr;
    // Set by BuildWorld only.
    Level* level = nullptr;
    // Must be true for `onRendered` to be called.
    bool record = false;
    // Called at the end of a frame with that frame's interleaved stereo output, 2 x
    // lastFrameSamples floats.
    std::function<void(const std::vector<float>&)> onRendered;
    // Empty means fixed frames of 735 samples. It can be set after the world is built, as Step
    // checks it each frame.
    std::optional<DeviceClock> deviceClock;
    // Stays set and runs in every following frame until the test clears it.
    std::function<void()> inFrame;
    int lastFrameSamples = kSamplesPerFrame;  // length of the last frame run
};

}  // namespace gameplay_test
