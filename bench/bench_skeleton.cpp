// One frame of a 30-bone skeleton: advance the animation state, pose, world transforms, draw list.
// Target: at most 5 microseconds.
#include <string>

#include <benchmark/benchmark.h>

#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/SkeletonData.h"

using namespace engine;

namespace {

// A chain-and-branch rig of 30 bones, each with a slot and a part, and a 2 s animation that
// rotates, moves and scales every bone with eased keys every quarter second.
std::string MakeRig() {
    std::string bones = R"({"name": "b0"})", slots, skin, timelines;
    for (int i = 1; i < 30; ++i) {
        int parent = i < 10 ? i - 1 : (i % 10);
        bones += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(parent) +
                 R"(", "x": 0.1, "y": 0.3, "rotation": )" + std::to_string(i * 7) + "}";
    }
    for (int i = 0; i < 30; ++i) {
        std::string n = std::to_string(i);
        slots += std::string(i ? ", " : "") + R"({"name": "s)" + n + R"(", "bone": "b)" + n + R"(", "attachment": "p"})";
        skin += std::string(i ? ", " : "") + R"("s)" + n +
                R"(": {"p": {"image": "Art/p.svg", "width": 0.3, "height": 0.5, "pivot": [0.5, 0.9]}})";
        std::string rot, tr, sc;
        for (int k = 0; k <= 8; ++k) {
            std::string t = std::to_string(k * 0.25);
            std::string sep = k ? ", " : "";
            rot += sep + R"({"time": )" + t + R"(, "value": )" + std::to_string((k % 2) * 20 - 10) +
                   R"(, "curve": "ease-in-out"})";
            tr += sep + R"({"time": )" + t + R"(, "x": 0, "y": )" + std::to_string((k % 2) * 0.05) + "}";
            sc += sep + R"({"time": )" + t + R"(, "x": 1, "y": )" + std::to_string(1 + (k % 2) * 0.03) + "}";
        }
        timelines += std::string(i ? ", " : "") + R"("b)" + n + R"(": {"rotate": [)" + rot + R"(], "translate": [)" +
                     tr + R"(], "scale": [)" + sc + "]}";
    }
    return R"({"bones": [)" + bones + R"(], "slots": [)" + slots + R"(], "skins": {"default": {)" + skin +
           R"(}}, "animations": {"dance": {"bones": {)" + timelines + "}}}}";
}

void BM_SkeletonFrame(benchmark::State& state) {
    std::string err;
    auto data = SkeletonData::Parse(MakeRig(), "bench.json", err);
    if (!data) {
        state.SkipWithError(err.c_str());
        return;
    }
    Skeleton skeleton(data);
    AnimationState anim(data);
    anim.SetAnimation(0, "dance", true);
    std::vector<SkeletonDraw> draws;
    for (auto _ : state) {
        anim.Update(1.0f / 60.0f);
        anim.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        skeleton.CollectDraws(draws);
        benchmark::DoNotOptimize(draws.data());
    }
    state.counters["draws"] = double(draws.size());
}
BENCHMARK(BM_SkeletonFrame);

// Loading the dancer rig every beat shares (resources/Skeletons/Dancer.json), and one beat's variant
// of it with the rig already held, as the second and later beats of a level load.
void BM_LoadDancerRig(benchmark::State& state) {
    const std::string file = std::string(LOOPROOM_SOURCE_DIR) + "/resources/Skeletons/Dancer.json";
    for (auto _ : state) {
        std::string error;
        auto data = SkeletonData::LoadFile(file, error);
        if (!data) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_LoadDancerRig)->Unit(benchmark::kMillisecond);

void BM_LoadBeatVariant(benchmark::State& state) {
    const std::string dir = std::string(LOOPROOM_SOURCE_DIR) + "/resources/Skeletons/";
    std::string error;
    auto rig = SkeletonData::LoadFile(dir + "Dancer.json", error);
    for (auto _ : state) {
        auto data = SkeletonData::LoadFile(dir + "Beats/L5_B01.json", error);
        if (!data) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_LoadBeatVariant)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
