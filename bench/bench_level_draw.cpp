// The real levels in the real game, headless, with drawing (1080x1920, software renderer):
//   BM_LoadLevelToFirstDrawnFrame/N: GameController::LoadLevel(N) (template, sprites, skeletons,
//       clips) and the host frame that starts the level and draws it. The old level is destroyed
//       and its assets unloaded outside the timing; the renderer keeps the textures it rasterised,
//       so first_ms (the first load of the level in the process) is the cold figure and the mean
//       is a load with the level's art already rasterised.
//   BM_Level1FullFrameDrawn: one host frame of level 1 with every stage slot holding a beat and
//       its dancer dancing, the loop running: input, updates, routines, tweens, skeletons, audio mix
//       and the draw (draw list, skeleton meshes, UI, rasterising into the frame).
//   BM_Level1FullFrameUndrawn: the same frame without the draw, as headless frames run; the
//       difference is the draw's share.
#include <chrono>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "GameBench.h"
#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "platform/scene/AudioSource.h"
#include "platform/scene/SkeletonComponents.h"
#include "screens/GamePlay.h"
#include "screens/UIController.h"

namespace {

// One game drawing every frame for the benchmarks that draw: the service layer comes up once a
// process, so a second game in the process would run without it.
std::unique_ptr<bench::InProcessGame> drawnGame;
bench::InProcessGame& DrawnGame() {
    if (!drawnGame) drawnGame = std::make_unique<bench::InProcessGame>("level_draw", 1, true);
    return *drawnGame;
}

void BM_LoadLevelToFirstDrawnFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    bench::InProcessGame& game = DrawnGame();
    if (!game.Ok()) {
        state.SkipWithError(game.Error().c_str());
        return;
    }
    GameController* gc = game.Controller();
    double first = -1;
    for (auto _ : state) {
        gc->DestroyLevel();
        game.Frames(3);
        const auto start = std::chrono::steady_clock::now();
        gc->LoadLevel(n);
        game.Host().Step();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (first < 0) first = s;
        state.SetIterationTime(s);
    }
    if (!gc->CurrentLevel) state.SkipWithError("the level did not load");
    state.counters["first_ms"] = 1e3 * first;
}
BENCHMARK(BM_LoadLevelToFirstDrawnFrame)->DenseRange(1, 8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(std::getenv("LR_LOAD_ITERS") ? std::atoi(std::getenv("LR_LOAD_ITERS")) : 10);

// Every slot of level 1 takes a beat, in tray order, as drops would; the loop starts with the first.
int FillEverySlot(Level* level) {
    int filled = 0;
    const auto& beats = level->BeatItemViews();
    for (auto& slot : level->BeatItemGameplays()) {
        if (!slot || filled >= static_cast<int>(beats.size())) continue;
        BeatItemView* beat = beats[filled].Get();
        beat->Enable();
        slot->Enable(beat);
        ++filled;
    }
    if (auto* gp = UIController::Instance()->GamePlay.Get()) gp->RunReload();
    return filled;
}

void RunFullFrame(benchmark::State& state, bench::InProcessGame& game) {
    if (!game.Ok()) {
        state.SkipWithError(game.Error().c_str());
        return;
    }
    game.Controller()->LoadLevel(1);
    game.Frames(2);
    Level* level = game.Controller()->CurrentLevel.Get();
    const int filled = FillEverySlot(level);
    game.Frames(240);  // past a loop boundary: every placed track audible, every dancer dancing
    for (auto _ : state) game.Host().Step();
    int dancing = 0;
    for (auto& s : level->BeatItemGameplays())
        if (auto* sg = s ? s->SkeletonGraphic() : nullptr)
            if (auto* st = sg->AnimationState())
                if (auto* e = st->GetCurrent(0); e && e->Animation() && e->Animation()->name == "dance") ++dancing;
    state.counters["slots"] = static_cast<double>(level->BeatItemGameplays().size());
    state.counters["filled"] = filled;
    state.counters["dancing"] = dancing;
}
void BM_Level1FullFrameDrawn(benchmark::State& state) { RunFullFrame(state, DrawnGame()); }
BENCHMARK(BM_Level1FullFrameDrawn)->Unit(benchmark::kMicrosecond);

// Last: a second game in the process, without the service layer (analytics only on these paths).
void BM_Level1FullFrameUndrawn(benchmark::State& state) {
    drawnGame.reset();  // one game at a time: the scene and the engine clocks are the process's
    bench::InProcessGame game("level_undrawn", 1, false);
    RunFullFrame(state, game);
}
BENCHMARK(BM_Level1FullFrameUndrawn)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    drawnGame.reset();  // before the engine's statics go
    benchmark::Shutdown();
    return 0;
}
