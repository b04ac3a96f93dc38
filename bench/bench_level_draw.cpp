// The real levels in the real game, headless, with drawing (1080x1920, software renderer):
//   BM_LoadLevelToFirstDrawnFrame/N: GameController::LoadLevel(N) (template, art, skeletons, clips)
//       and the host frame that starts the level and draws it. The old level is destroyed and its
//       assets unloaded outside the timing, so every load is a cold one.
//   BM_Level1FullFrame/drawn: one host frame of level 1 with every stage slot holding a beat and
//       its dancer dancing, the loop running: input, updates, routines, tweens, skeletons, audio mix
//       and the draw (draw list, skeleton meshes, UI, rasterising into the frame).
//   BM_Level1FullFrame/undrawn: the same frame without the draw, as headless frames run; the
//       difference is the draw's share.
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

void BM_LoadLevelToFirstDrawnFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    bench::InProcessGame game("load_level", 1, true);
    if (!game.Ok()) {
        state.SkipWithError(game.Error().c_str());
        return;
    }
    GameController* gc = game.Controller();
    for (auto _ : state) {
        state.PauseTiming();
        gc->DestroyLevel();
        game.Frames(3);
        state.ResumeTiming();
        gc->LoadLevel(n);
        game.Host().Step();
    }
    if (!gc->CurrentLevel) state.SkipWithError("the level did not load");
}
BENCHMARK(BM_LoadLevelToFirstDrawnFrame)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->Iterations(10);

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

void BM_Level1FullFrame(benchmark::State& state) {
    const bool drawn = state.range(0) != 0;
    bench::InProcessGame game("level1_frame", 1, drawn);
    if (!game.Ok()) {
        state.SkipWithError(game.Error().c_str());
        return;
    }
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
BENCHMARK(BM_Level1FullFrame)->ArgName("drawn")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
