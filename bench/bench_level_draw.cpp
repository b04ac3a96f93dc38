// The real levels in the real game, headless, with drawing (1080x1920, software renderer):
//   BM_ColdLoadInNewProcess/N/W: level N loaded for the first time in a new process on a new data
//       folder, at W pixels wide (1080: 1080x1920, 540: the default window), as a player's first
//       level after install: a forked child runs the loading bar and the room screen (undrawn but
//       for the room's last frames), then does what the room's Play button does for level N and
//       times LoadLevel(N) and the frame that starts and draws it. Each iteration is a new child;
//       the time is its figure, max_ms the slowest, rasterised the SVGs the load drew without a
//       baked image of the size it asked for.
//   BM_LoadLevelToFirstDrawnFrame/N: GameController::LoadLevel(N) (template, sprites, skeletons,
//       clips) and the host frame that starts the level and draws it. The old level is destroyed
//       and its assets unloaded outside the timing; the renderer keeps the textures it rasterised,
//       so first_ms (the first load of the level in the process) is the cold figure and the mean
//       is a load with the level's art already rasterised.
//   BM_Level1FullFrameDrawn/1: one host frame of level 1 with every stage slot holding a beat and
//       its dancer dancing, the loop running: input, updates, routines, tweens, skeletons, audio mix
//       and the draw (draw list, skeleton meshes, UI, rasterising into the frame).
//       Counters: items_cached (drawn from the composite of unchanging items), items_drawn (over
//       it), composed (share of frames that drew the composite again).
//   BM_Level1FullFrameDrawn/0: the same with every item drawn every frame.
//       own_triangles: triangles a frame our own rasteriser drew (the rest went to SDL).
//   BM_Level1FullFrameDrawnBySdl/1 and /0: the same two with every triangle left to SDL's
//       software renderer, as before our rasteriser.
//   BM_Level1FullFrameUndrawn: the same frame without the draw, as headless frames run; the
//       difference is the draw's share.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "FullStage.h"
#include "GameBench.h"
#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/GameState.h"
#include "platform/render/TextureCache.h"
#include "platform/render/RenderDevice.h"
#include "platform/scene/AudioSource.h"
#include "platform/scene/SkeletonComponents.h"
#include "rooms/RoomPopup.h"
#include "screens/GamePlay.h"
#include "screens/UIController.h"

namespace {

struct ColdLoad {
    double ms = -1;
    double rasterised = 0;
};

// In the child: the game started as a player starts it, then level n opened from the room screen.
ColdLoad ColdLoadOf(int n, int width) {
    bench::InProcessGame game("cold_" + std::to_string(n), 0, false, {}, width);
    ColdLoad r;
    if (!game.Ok()) return r;
    game.Frames(8 * 60);  // the loading bar, then the room screen
    game.Host().SetDrawEveryFrame(true);
    game.Frames(3);
    GameController* gc = game.Controller();
    UIController* ui = UIController::Instance();
    if (!ui || !ui->RoomPopup || !ui->GamePlay || gc->CurrentLevel) return r;
    const double before = static_cast<double>(game.Host().Textures()->Stats().rasterised);
    const auto start = std::chrono::steady_clock::now();
    // RoomPopup::OnClickGamePlay's change of screen, for level n.
    gc->ChangeState(GameState::GamePlay);
    ui->GamePlay->OnOpen();
    gc->LoadLevel(n);
    ui->RoomPopup->OnClose();
    game.Host().Step();
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    r.rasterised = static_cast<double>(game.Host().Textures()->Stats().rasterised) - before;
    if (!gc->CurrentLevel) r.ms = -1;
    return r;
}

void BM_ColdLoadInNewProcess(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), width = static_cast<int>(state.range(1));
    double worst = 0, rasterised = 0;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const ColdLoad r = ColdLoadOf(n, width);
            const ssize_t wrote = write(fds[1], &r, sizeof r);
            _exit(wrote == static_cast<ssize_t>(sizeof r) ? 0 : 1);  // no teardown: only the figure matters
        }
        close(fds[1]);
        ColdLoad r;
        const bool got = pid > 0 && read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        close(fds[0]);
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
        if (!got || r.ms < 0) {
            state.SkipWithError("the child did not load the level");
            return;
        }
        state.SetIterationTime(r.ms / 1e3);
        worst = std::max(worst, r.ms);
        rasterised = std::max(rasterised, r.rasterised);
    }
    state.counters["max_ms"] = worst;
    state.counters["rasterised"] = rasterised;
}
// First, while this process runs no game (its threads would not survive the fork).
BENCHMARK(BM_ColdLoadInNewProcess)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 8, 1), {1080, 540}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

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
BENCHMARK(BM_LoadLevelToFirstDrawnFrame)->DenseRange(1, 8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void RunFullFrame(benchmark::State& state, bench::InProcessGame& game) {
    if (!game.Ok()) {
        state.SkipWithError(game.Error().c_str());
        return;
    }
    game.Controller()->LoadLevel(1);
    game.Frames(2);
    Level* level = game.Controller()->CurrentLevel.Get();
    const int filled = bench::FillEverySlot(level);
    game.Frames(240);  // past a loop boundary: every placed track audible, every dancer dancing
    engine::RenderDevice* device = game.Host().Render();
    int cached = 0, drawn = 0, composed = 0, own = 0, frames = 0;
    for (auto _ : state) {
        game.Host().Step();
        if (device && device->IsOpen()) {
            const engine::DrawStats& st = device->Draw().Stats();
            cached += st.cachedItems;
            drawn += st.drawnItems;
            composed += st.composed;
            own += st.ownTriangles;
            ++frames;
        }
    }
    if (frames > 0) {
        state.counters["items_cached"] = double(cached) / frames;
        state.counters["items_drawn"] = double(drawn) / frames;
        state.counters["composed"] = double(composed) / frames;
        state.counters["own_triangles"] = double(own) / frames;
    }
    const int dancing = bench::DancingSlots(level);
    state.counters["slots"] = static_cast<double>(level->BeatItemGameplays().size());
    state.counters["filled"] = filled;
    state.counters["dancing"] = dancing;
}
void RunFullFrameDrawn(benchmark::State& state, bool ownRasterizer) {
    bench::InProcessGame& game = DrawnGame();
    engine::RenderDevice* device = game.Ok() ? game.Host().Render() : nullptr;
    if (device) {
        device->Draw().Layers().SetEnabled(state.range(0) != 0);
        device->SetOwnRasterizer(ownRasterizer);
    }
    RunFullFrame(state, game);
    if (device) device->SetOwnRasterizer(true);
}
void BM_Level1FullFrameDrawn(benchmark::State& state) { RunFullFrameDrawn(state, true); }
BENCHMARK(BM_Level1FullFrameDrawn)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
void BM_Level1FullFrameDrawnBySdl(benchmark::State& state) { RunFullFrameDrawn(state, false); }
BENCHMARK(BM_Level1FullFrameDrawnBySdl)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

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
