// Core engine costs: update dispatch, tweens, routines, and heap allocations per steady frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/Fields.h"
#include "platform/core/Frame.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"

#include "support/CountingAllocator.h"

using namespace engine;

namespace {

// The workload component: its Update does a single addition, so the timings mostly show what it
// costs to reach 10 000 of them. The routine benchmarks also use it as the owner of their
// coroutines.
class Spinner : public Behaviour {
    LR_COMPONENT(Spinner)
public:
    float angle = 0;
    void Update() override { angle += Time::deltaTime; }
};

// Never finishes: each resume adds one to *n and suspends until the next frame. The counter is
// held by pointer, so it must outlive the routine; the benchmarks call Reset while their n is
// still in scope.
Routine Ticker(int* n) {
    for (;;) {
        ++*n;
        co_await NextFrame{};
    }
}

// Scene, tweens, routines and clock belong to the process, so the benchmarks call this first and
// last to keep one from inheriting another's load.
void Reset() {
    Scene::Current().Clear();
    Tweens::Clear();
    RoutineRunner::Clear();
    Time::Reset();
}

void BM_UpdateDispatch10k(benchmark::State& state) {
    Reset();
    for (int i = 0; i < 10000; ++i) Scene::Current().CreateObject("s")->AddComponent<Spinner>();
    // One untimed frame takes any first-frame work of the new components out of the figure.
    Frame::Run(1.0 / 60);
    for (auto _ : state) Frame::Run(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * 10000);
    Reset();
}
BENCHMARK(BM_UpdateDispatch10k);

void BM_Tweens10k(benchmark::State& state) {
    Reset();
    Tweens::Reserve(10000);
    std::vector<float> values(10000);
    // Endless yoyo loops keep all 10 000 tweens running however many iterations the library picks.
    // The lambdas hold values by reference, so the closing Reset has to drop the tweens before the
    // vector goes.
    for (int i = 0; i < 10000; ++i)
        Tweens::To([&values, i] { return values[i]; }, [&values, i](float v) { values[i] = v; }, 1.0f, 2.0f)
            .SetLoops(-1, LoopType::Yoyo);
    for (auto _ : state) {
        Time::Advance(1.0 / 60);
        Tweens::Update();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    Reset();
}
BENCHMARK(BM_Tweens10k);

void BM_Routines10k(benchmark::State& state) {
    Reset();
    auto* owner = Scene::Current().CreateObject("o")->AddComponent<Spinner>();
    int n = 0;
    for (int i = 0; i < 10000; ++i) owner->StartCoroutine(Ticker(&n));
    for (auto _ : state) {
        // Only the clock and the routine phase run here, not a whole Frame::Run, so component
        // dispatch stays out of the figure.
        Time::Advance(1.0 / 60);
        RoutineRunner::ResumeFramePhase();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    Reset();
}
BENCHMARK(BM_Routines10k);

// A scene of 1 000 updating components with running tweens and routines: heap allocations per
// steady-state frame (target zero).
void BM_SteadyFrameAllocations(benchmark::State& state) {
    Reset();
    Tweens::Reserve(1000);
    int n = 0;
    for (int i = 0; i < 1000; ++i) {
        auto* o = Scene::Current().CreateObject("s");
        auto* s = o->AddComponent<Spinner>();
        Tweens::DOLocalMove(o->transform(), {1, 1, 0}, 1.5f).SetLoops(-1, LoopType::Yoyo);
        // Every tenth object (0, 10, ... 990) gets a routine: 100 routines beside 1 000 tweens.
        if (i % 10 == 0) s->StartCoroutine(Ticker(&n));
    }
    // Warm-up: containers that grow in the first frames do so before the allocation count is read.
    for (int i = 0; i < 10; ++i) Frame::Run(1.0 / 60);
    long before = static_cast<long>(bench::AllocationCount());
    long frames = 0;
    for (auto _ : state) {
        Frame::Run(1.0 / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(static_cast<long>(bench::AllocationCount()) - before) / double(frames);
    Reset();
}
BENCHMARK(BM_SteadyFrameAllocations);

}  // namespace

LR_REGISTER_COMPONENT(Spinner, Behaviour);

BENCHMARK_MAIN();
