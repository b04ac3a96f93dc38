// The particle emitter's life cycle, and particles drawn inside a canvas.
#include "UiTestSupport.h"
#include "platform/scene/ParticleSystem.h"

using namespace engine;

namespace {

class ParticleTest : public ui_test::UiTest {
protected:
    ParticleSystem* Make(Transform* parent = nullptr) {
        auto* go = Scene::Current().CreateObject("Burst", parent, parent != nullptr);
        auto* p = go->AddComponent<ParticleSystem>();  // plays on creation (playOnAwake)
        return p;
    }
};

TEST_F(ParticleTest, EmitsBurstsAndRateThenLetsParticlesDie) {
    ParticleSystem* p = Make();
    p->Stop(true);
    p->burstCount = 12;
    p->emissionRate = 0;
    p->looping = false;
    p->duration = 0.5f;
    p->startLifetime = 0.3f;
    p->gravity = {0, -10};
    p->Play();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->particleCount(), 12);
    p->Simulate(0.1f);
    for (auto& q : p->particles()) EXPECT_LT(q.velocity.y, p->startSpeed);  // gravity pulls
    p->Simulate(0.25f);
    EXPECT_EQ(p->particleCount(), 0);  // past their lifetime
    p->Simulate(0.2f);
    EXPECT_FALSE(p->isPlaying());  // one cycle, not looping

    // A steady rate fills up to the cap and stops emitting when stopped.
    p->burstCount = 0;
    p->emissionRate = 100;
    p->startLifetime = 10;
    p->looping = true;
    p->maxParticles = 30;
    p->Play();
    for (int i = 0; i < 30; ++i) p->Simulate(1 / 60.0f);
    EXPECT_EQ(p->particleCount(), 30);
    p->Stop();
    p->Simulate(1);
    EXPECT_EQ(p->particleCount(), 30);  // in flight until they die
    p->Stop(true);
    EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(ParticleTest, SameSeedSameFlight) {
    auto run = [&] {
        ParticleSystem* p = Make();
        p->Stop(true);
        p->seed = 7;
        p->Awake();  // re-seeds
        p->Stop(true);
        p->Emit(5);
        p->Simulate(0.2f);
        std::vector<Vec2> out;
        for (auto& q : p->particles()) out.push_back(q.position);
        return out;
    };
    auto a = run();
    auto b = run();
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a, b);
}

TEST_F(ParticleTest, DrawnInsideACanvasInCanvasUnits) {
    OpenDevice();
    MakeCamera();
    Canvas* canvas = MakeCanvas("UI");
    ParticleSystem* p = Make(canvas->transform());
    p->Stop(true);
    p->startSpeed = 0;
    p->startSize = 200;  // canvas units: 100 px dots
    p->endSize = 200;
    p->startColor = p->endColor = {0, 0, 0.88f, 1};
    p->Emit(1);
    RasterImage shot = Render("canvas_particles.png");
    EXPECT_TRUE(ui_test::Near(ui_test::PixelAt(shot, 270, 480), {0, 0, 224}));
    EXPECT_TRUE(ui_test::Near(ui_test::PixelAt(shot, 270, 540), {255, 255, 255}));
}

}  // namespace
