// Collider queries over a busy scene: 1 000 colliders (boxes, circles, concave polygons, some
// turned, some under a scaled parent) in a 100 x 100 field. A tap is one point query; the sync
// of every body to its transform runs before each query, so it is part of the figure.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/scene/Physics2D.h"

using namespace engine;

namespace {

std::vector<Transform*> BuildField(int count) {
    Scene::Current().Clear();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(0, 100), turn(0, 360), size(0.5f, 3);
    GameObject* group = Scene::Current().CreateObject("Group");
    group->transform()->SetLocalScale({1.5f, 1, 1});
    std::vector<Transform*> moved;
    for (int i = 0; i < count; ++i) {
        GameObject* o = Scene::Current().CreateObject("C", i % 4 == 0 ? group->transform() : nullptr);
        o->transform()->SetLocalPosition({pos(rng), pos(rng), 0});
        o->transform()->SetLocalEulerAngles({0, 0, turn(rng)});
        switch (i % 3) {
            case 0: o->AddComponent<BoxCollider2D>()->size = {size(rng), size(rng)}; break;
            case 1: o->AddComponent<CircleCollider2D>()->radius = size(rng) / 2; break;
            default: {
                float s = size(rng);
                o->AddComponent<PolygonCollider2D>()->points = {{0, 0}, {s, 0}, {s, s / 2}, {s / 2, s / 2}, {s / 2, s}, {0, s}};
            }
        }
        moved.push_back(o->transform());
    }
    return moved;
}

void BM_PointQuery(benchmark::State& state) {
    BuildField(static_cast<int>(state.range(0)));
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(0, 100);
    std::vector<RaycastHit2D> hits;
    size_t found = 0;
    for (auto _ : state) {
        Physics2D::RaycastAll({{pos(rng), pos(rng)}, {0, 0}}, hits);
        found += hits.size();
    }
    state.counters["hits/query"] = benchmark::Counter(static_cast<double>(found) / state.iterations());
    Scene::Current().Clear();
}
BENCHMARK(BM_PointQuery)->Arg(1000);

// A frame where ten cards moved: their bodies follow, then the tap is answered.
void BM_PointQueryAfterMoves(benchmark::State& state) {
    auto transforms = BuildField(static_cast<int>(state.range(0)));
    std::mt19937 rng(13);
    std::uniform_real_distribution<float> pos(0, 100);
    std::vector<RaycastHit2D> hits;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            transforms[rng() % transforms.size()]->SetLocalPosition({pos(rng), pos(rng), 0});
        Physics2D::RaycastAll({{pos(rng), pos(rng)}, {0, 0}}, hits);
    }
    Scene::Current().Clear();
}
BENCHMARK(BM_PointQueryAfterMoves)->Arg(1000);

// The per-frame trigger pass with 50 triggers among them.
void BM_TriggerStep(benchmark::State& state) {
    BuildField(static_cast<int>(state.range(0)));
    int n = 0;
    for (Collider2D* c : Physics2D::Colliders())
        if (n++ % 20 == 0) c->isTrigger = true;
    for (auto _ : state) Physics2D::Step();
    Scene::Current().Clear();
}
BENCHMARK(BM_TriggerStep)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
