// Frame cost of a mixing level with every slot filled and dancing: 12 beats on 12 slots, the loop
// running, the level's updates, 12 dancers animated on the shared beat rig, tweens, and 735
// samples of the 12-track mix rendered offline, as one headless host frame does (no drawing).
// Target: well under a millisecond, so a 60 fps frame keeps its time for drawing.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "sound/SoundManager.h"
#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "platform/storage/Prefs.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Frame.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/core/Tween.h"
#include "platform/input/Input.h"
#include "screens/GamePlay.h"
#include "screens/UIController.h"

using namespace engine;

namespace {

// One index below this count ties Track i, Beat i and Slot i together; the tray and stage
// positions are laid out for twelve, in four columns and three rows.
constexpr int kBeats = 12;

// Dancer assets made in code ("Bench/Beat_<n>" wears the rig of beat n of level 1, "Bench/Empty"
// the neutral figure), so the bench needs no level content.
void RegisterBenchAssets() {
    // The loader answers for any data asset path: the two bench forms give an asset, any other
    // path sets the error text and returns null.
    Assets::RegisterLoader<DataAsset>([](const std::string& rp, std::string* err) -> std::shared_ptr<void> {
        auto a = std::make_shared<SkeletonDataAsset>();
        a->resourcePath = rp;
        if (rp == "Bench/Empty") a->skeletonJson = "Skeletons/Dancer";
        else if (rp.rfind("Bench/Beat_", 0) == 0) {
            // The prefix "Bench/Beat_" is 11 characters, so "Bench/Beat_3" gives 3 and the padded
            // rig name ends in "L1_B03", while 12 ends in "L1_B12". A tail that doesn't start with
            // a number makes stoi throw.
            int n = std::stoi(rp.substr(11));
            a->skeletonJson = std::string("Skeletons/Beats/L1_B") + (n < 10 ? "0" : "") + std::to_string(n);
        } else {
            *err = "not a bench asset";
            return nullptr;
        }
        // The cast to the registered base type must come before the pointer turns into
        // shared_ptr<void>, which keeps no type to convert from later.
        return std::static_pointer_cast<DataAsset>(a);
    });
}

// Builds the level as JSON in the shape of a stored template. Fields refer to other objects by
// path from the level's root, such as "Stage/Slot0/Dancer", so renaming a child here means
// changing each string that names it.
Json LevelTemplate() {
    Json tracks = Json::array(), cards = Json::array(), slots = Json::array(), views = Json::array(), gameplays = Json::array();
    for (int i = 0; i < kBeats; ++i) {
        std::string n = std::to_string(i);
        tracks.push_back({{"name", "Track" + n}, {"components", {{{"type", "AudioSource"}, {"fields", {{"loop", true}}}}}}});
        // Object names count from 0 but beat IDs and rigs from 1: Beat0 has ID 1 and wears
        // "Bench/Beat_1". The cards stand one unit apart, from x = -5.5 to 5.5.
        cards.push_back({{"name", "Beat" + n},
                         {"transform", {{"localPosition", {-5.5 + i, -6.0, 0.0}}}},
                         {"components",
                          {{{"type", "Canvas"}, {"fields", {{"overrideSorting", true}}}},
                           {{"type", "BoxCollider2D"}},
                           {{"type", "BeatItemView"},
                            {"fields", {{"BeatData", {{"LevelID", 1}, {"ID", i + 1}, {"SkeletonDataAsset", "Bench/Beat_" + std::to_string(i + 1)},
                                                      {"AudioSource", "Tracks/Track" + n}}}}}}}}});
        // Integer division picks the row: slot 5 is column 1, row 1, at x = -1.5, y = 2. Slots are
        // 3 apart with colliders 2 wide, so neighbours don't overlap.
        slots.push_back({{"name", "Slot" + n},
                         {"transform", {{"localPosition", {-4.5 + 3 * (i % 4), 5.0 - 3 * (i / 4), 0.0}}}},
                         {"components",
                          {{{"type", "BoxCollider2D"}, {"fields", {{"size", {2, 2}}}}},
                           {{"type", "BeatItemGameplay"},
                            {"fields", {{"_vfx", "Stage/Slot" + n + "/Vfx"}, {"_skeletonGraphic", "Stage/Slot" + n + "/Dancer"},
                                        {"_defaultBeatAsset", "Bench/Empty"}, {"_enableAnim", "dance"}, {"_disableAnim", "muted"},
                                        {"_enableObj", "Stage/Slot" + n + "/On"}}}}}},
                         {"children",
                          {{{"name", "Vfx"}},
                           {{"name", "On"}},
                           {{"name", "Dancer"}, {"components", {{{"type", "SkeletonGraphic"}, {"fields", {{"skeletonDataAsset", "Bench/Empty"}}}}}}}}}});
        // Both path lists grow in index order, which lets the benchmark pair view i with slot i.
        views.push_back("Tray/Beat" + n);
        gameplays.push_back("Stage/Slot" + n);
    }
    return {{"name", "Level_1"},
            {"components",
             {{{"type", "Level"}, {"fields", {{"_inputManager", ""}, {"_beatItemViews", views}, {"_beatItemGameplays", gameplays}}}},
              {{"type", "InputManager"}}}},
            {"children", {{{"name", "Tracks"}, {"children", tracks}}, {{"name", "Tray"}, {"children", cards}}, {{"name", "Stage"}, {"children", slots}}}}};
}

// The audio rendered matches the time step: 735 sample frames are 1/60 s at 44.1 kHz. The mixer's
// frame opens before the game runs, and the mix is rendered after it, so it includes what the game
// changed.
void HostFrame() {
    auto& mixer = AudioMixer::Get();
    Input::BeginFrame();
    mixer.BeginFrame(mixer.SuggestFrameSample());
    Frame::Run(1.0 / 60);
    mixer.RenderOffline(735);
}

// The library may call this several times while it settles on an iteration count, so each call
// clears the process-wide scene and mixer, builds everything anew and tears it down at the end.
void BM_FullLevelFrame(benchmark::State& state) {
    Prefs::Open((std::filesystem::temp_directory_path() / "looproom_bench_level.sqlite").string());
    Assets::AddRoot(LOOPROOM_RESOURCES_DIR);
    RegisterBenchAssets();
    Scene::Current().Clear();
    AudioMixer::Get().Reset();
    auto main = Templates::InstantiateJson(Json::parse(R"({"name": "Main", "children": [
        {"name": "Camera", "components": [{"type": "Camera"}]},
        {"name": "Game", "components": [{"type": "GameController", "fields": {"UICamera": "Camera"}}]},
        {"name": "Sound", "components": [{"type": "SoundManager"}]},
        {"name": "UI", "rect": true, "components": [{"type": "UIController", "fields": {"GamePlay": "UI/GamePlay"}}],
         "children": [{"name": "GamePlay", "rect": true, "components": [{"type": "GamePlay", "fields": {"_reloadImage": "UI/GamePlay/Reload"}}],
                       "children": [{"name": "Reload", "rect": true, "components": [{"type": "Image"}]}]}]}]})"),
                                           "bench.json");
    auto lv = Templates::InstantiateJson(LevelTemplate(), "bench_level.json");
    GameController* gc = GameController::Instance();
    // The level is handed to the controller directly instead of through LoadLevel, as it comes
    // from the JSON above.
    gc->CurrentLevelObject = lv.root;
    gc->CurrentLevel = lv.root->GetComponent<Level>();
    Level* level = gc->CurrentLevel.Get();
    // Interleaved stereo: 176400 frames are 4 s at 44.1 kHz, twice that many floats.
    std::vector<float> noise(2 * 176400);
    // A quiet sine that restarts every 4410 values. All twelve tracks share the clip, so at full
    // volume their peaks add up to at most 12 x 0.05 = 0.6, below full scale.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = 0.05f * std::sin(0.01f * static_cast<float>(i % 4410));
    auto clip = AudioClip::FromSamples("bench", noise);
    for (auto& b : level->BeatItemViews()) b->BeatData.AudioSource->SetClip({"Bench/clip", clip});
    HostFrame();
    for (int i = 0; i < kBeats; ++i) {
        BeatItemView* beat = level->BeatItemViews()[i].Get();
        beat->Enable();
        level->BeatItemGameplays()[i]->Enable(beat);
    }
    UIController::Instance()->GamePlay->RunReload();
    // 240 frames of 735 samples are 176400, exactly one clip length.
    for (int i = 0; i < 240; ++i) HostFrame();  // one boundary: every track audible
    // Only this loop is timed; the setup and warm-up above stay out of the figure.
    for (auto _ : state) HostFrame();
    // Counts volumes of exactly 1, so a muted or partly faded track is left out; a full stage
    // gives 12.
    state.counters["audible"] = static_cast<double>(std::count_if(level->BeatItemViews().begin(), level->BeatItemViews().end(),
        [](auto& b) { return b->BeatData.AudioSource->volume() == 1.0f; }));
    // The name compared is the slots' _enableAnim from the template, so the two must change
    // together. A dancer with nothing on track 0 isn't counted.
    int dancing = 0;
    for (auto& s : level->BeatItemGameplays())
        if (auto* st = s->SkeletonGraphic()->AnimationState())
            if (auto* e = st->GetCurrent(0); e && e->Animation() && e->Animation()->name == "dance") ++dancing;
    state.counters["dancing"] = dancing;
    for (auto& e : lv.errors) state.SkipWithError(e.c_str());
    // The level and its views belong to the scene, so the counters have to be read before this
    // clear.
    Scene::Current().Clear();
    Tweens::Clear();
    AudioMixer::Get().Reset();
    Prefs::Close();
}
BENCHMARK(BM_FullLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
