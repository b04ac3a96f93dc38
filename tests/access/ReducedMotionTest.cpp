// Reduced motion as the player sets it: stored (else the system's wish), eases that overshoot run
// without their bounce, and the confetti stays away, while everything else runs as timed.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "access/AccessSettings.h"
#include "gameplay/EffectComplete.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/scene/ParticleSystem.h"
#include "platform/core/Tween.h"
#include "platform/storage/Prefs.h"

namespace fs = std::filesystem;
using engine::Ease;
using engine::Tweens;

namespace {

// Gives each test an empty preference store of its own and undoes the global state it touches.
// Overshoot is the shared yardstick: it turns a whole ease curve into one number that is 0 when
// the curve stays within 0..1.
class ReducedMotion : public ::testing::Test {
protected:
    void SetUp() override {
        const auto dir = fs::path(LOOPROOM_TEST_TMP) / "access" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A value stored by an earlier run would otherwise survive and break the check that the
        // setting starts off.
        fs::remove_all(dir);
        ASSERT_TRUE(engine::Prefs::Open((dir / "prefs.sqlite").string()));
    }
    void TearDown() override {
        // The flag is static, so left on it would calm the eases of later tests in the same
        // process.
        Tweens::SetReducedMotion(false);
        engine::Scene::Current().Clear();
        engine::Prefs::Close();
    }
    // The largest overshoot past the end (or undershoot below the start) of an ease over 0..1.
    static float Overshoot(Ease e) {
        float worst = 0;
        for (int i = 0; i <= 200; ++i) {
            const float v = engine::EaseValue(e, i / 200.0f);
            // Both directions count as positive: 1.1 and -0.1 each give about 0.1. Starting from
            // 0, worst never goes negative.
            worst = std::max({worst, v - 1, -v});
        }
        return worst;
    }
};

TEST_F(ReducedMotion, IsStoredAndCalmsEveryBouncingEaseToTheSameEnds) {
    EXPECT_FALSE(AccessSettings::ReducedMotion()) << "off on a desktop that asks nothing";
    const Ease bouncy[] = {Ease::OutBack, Ease::InBack, Ease::InOutBack, Ease::OutElastic, Ease::InElastic};
    // Proves with the setting off that these eases do leave 0..1; without it the limit checked
    // below could pass on eases that never overshot.
    for (Ease e : bouncy) EXPECT_GT(Overshoot(e), 0.05f) << static_cast<int>(e);

    AccessSettings::SetReducedMotion(true);
    EXPECT_TRUE(AccessSettings::ReducedMotion());
    EXPECT_TRUE(engine::Prefs::Get().GetBool(AccessSettings::ReducedMotionKey, false));
    EXPECT_TRUE(Tweens::ReducedMotion());
    for (Ease e : bouncy) {
        EXPECT_LE(Overshoot(e), 1e-5f) << static_cast<int>(e);
        EXPECT_FLOAT_EQ(engine::EaseValue(e, 0), 0);
        EXPECT_FLOAT_EQ(engine::EaseValue(e, 1), 1);
    }
    // OutBounce bounces inside 0..1, where Overshoot sees nothing, so it is compared with the
    // curve that replaces it. Halfway, OutCubic gives 1 - 0.5^3 = 0.875.
    EXPECT_FLOAT_EQ(engine::EaseValue(Ease::OutBounce, 0.5f), engine::EaseValue(Ease::OutCubic, 0.5f));
    // Eases without a bounce keep their shape.
    EXPECT_FLOAT_EQ(engine::EaseValue(Ease::InOutSine, 0.3f), -(std::cos(3.14159265f * 0.3f) - 1) / 2);
}

TEST_F(ReducedMotion, TheConfettiStaysAway) {
    // With playOnAwake off, the burst can only be started by PlayEffect, so isPlaying shows what
    // that call did.
    const engine::Json effect = engine::Json::parse(R"({"name": "Effect", "components": [
        {"type": "EffectComplete", "fields": {"listParticles": ["Burst"]}}],
        "children": [{"name": "Burst", "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false}}]}]})");
    engine::InstantiateResult made = engine::Templates::InstantiateJson(effect, "effect");
    ASSERT_TRUE(made.errors.empty()) << made.errors.front();
    auto* fx = made.root->GetComponent<EffectComplete>();
    auto* burst = made.root->transform()->Find("Burst")->gameObject()->GetComponent<engine::ParticleSystem>();
    ASSERT_TRUE(fx && burst);

    // The calm case runs first, while the burst has not yet played. The second call on the same
    // effect then shows that the list is wired up and that the flag alone kept the burst still.
    Tweens::SetReducedMotion(true);
    fx->PlayEffect();
    EXPECT_FALSE(burst->isPlaying());
    Tweens::SetReducedMotion(false);
    fx->PlayEffect();
    EXPECT_TRUE(burst->isPlaying());
}

}  // namespace
