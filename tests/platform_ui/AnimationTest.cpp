// Interface tweens and authored tween animations, driven frame by frame.
#include "UiTestSupport.h"

#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/scene/Renderer.h"
#include "platform/scene/SkeletonComponents.h"
#include "platform/ui/TweenAnimation.h"
#include "platform/ui/UiTweens.h"

using namespace engine;

namespace {

::testing::AssertionResult SameColor(Color got, Color want) {
    // Interpolated channels can miss a decimal literal by a rounding error, so a difference up to
    // 1e-5 counts as equal; one channel that is 0.00002 off fails the whole colour.
    auto off = [](float a, float b) { return std::fabs(a - b) > 1e-5f; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a))
        return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << ")";
    return ::testing::AssertionSuccess();
}

// gtest builds a new fixture object for every test, so the camera and canvas made in SetUp are not
// carried over through its members. The canvas pointer is null until SetUp has run and is not
// deleted here.
class AnimationTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        MakeCamera();
        canvas = MakeCanvas("UI");
    }
    // Turns seconds into whole frames at 60 a second, so 0.25 gives 15. Rounding rather than
    // truncating keeps 0.3 * 60 at 18 frames even if float error leaves the product just below it.
    void Seconds(float s) { Idle(static_cast<int>(std::lround(s * 60))); }
    Canvas* canvas = nullptr;
};

TEST_F(AnimationTest, ShortcutsReachTheirEndValues) {
    Image* img = MakeImage(canvas->transform(), "Bar", {0, 0}, {100, 100});
    img->fillAmount = 0;
    auto* group = img->gameObject()->AddComponent<CanvasGroup>();
    group->alpha = 0;
    auto* dancer = Scene::Current().CreateObject("Dancer")->AddComponent<SkeletonAnimation>();
    auto* sprite = Scene::Current().CreateObject("Coin")->AddComponent<SpriteRenderer>();

    UiTweens::DOFillAmount(img, 1, 0.5f);
    UiTweens::DOFade(group, 1, 0.5f);
    UiTweens::DOColor(img, {1, 0, 0, 0.5f}, 0.5f);
    UiTweens::DOAnchorPos(img->rectTransform(), {30, -40}, 0.5f);
    UiTweens::DOColor(dancer, {0.2f, 0.4f, 0.6f, 1}, 0.5f);
    UiTweens::DOFade(sprite, 0.25f, 0.5f);
    // Half of the 0.5 s duration. The bounds that follow are loose on purpose of the check: they
    // prove the fill is under way without tying the test to one ease curve.
    Seconds(0.25f);
    EXPECT_GT(img->fillAmount, 0.3f);
    EXPECT_LT(img->fillAmount, 1.0f);
    // 15 frames plus 18 make 0.55 s, just past the duration, so the end values must now have been
    // written in full.
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(img->fillAmount, 1);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_TRUE(SameColor(img->color, {1, 0, 0, 0.5f}));
    EXPECT_EQ(img->rectTransform()->anchoredPosition, (Vec2{30, -40}));
    EXPECT_TRUE(SameColor(dancer->GetColor(), {0.2f, 0.4f, 0.6f, 1}));
    EXPECT_FLOAT_EQ(sprite->color.a, 0.25f);
}

TEST_F(AnimationTest, ShortcutTweensBelongToTheirObject) {
    Image* img = MakeImage(canvas->transform(), "Panel", {0, 0}, {100, 100});
    img->color.a = 0;
    UiTweens::DOFade(img, 1, 1);
    Seconds(0.2f);
    // The tween was started on the Image, yet it is found through the id of the game object. The
    // result is the number of tweens stopped, here the one fade.
    EXPECT_EQ(Tweens::Kill(img->gameObject()->Id()), 1);
    // A killed tween leaves the value where it was, neither jumping to the end nor back to 0, so
    // twelve more frames must not change it at all.
    float a = img->color.a;
    Seconds(0.2f);
    EXPECT_EQ(img->color.a, a);
    // A component gone mid-tween is no longer written, and nothing fails.
    Image* other = MakeImage(canvas->transform(), "Other", {0, 0}, {100, 100});
    UiTweens::DOFillAmount(other, 0, 1);
    Seconds(0.1f);
    GameObject::Destroy(other->gameObject());
    // Together with the 0.1 s before the destroy this outlasts the 1 s tween, so any write still
    // due to the destroyed Image would have happened by now.
    Seconds(1.2f);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

// The settings buttons of the level list: hidden at scale 0, "Out" pops them out, "In" folds them.
const char* kSettingButton = R"({
  "name": "SoundButton", "rect": true, "transform": {"localScale": [0, 0, 1]},
  "components": [
    {"type": "Image"},
    {"type": "TweenAnimation", "fields": {"id": "Out", "animationType": "Scale", "endValue": [1, 1, 1],
      "duration": 0.3, "ease": "OutBack", "autoPlay": false}},
    {"type": "TweenAnimation", "fields": {"id": "In", "animationType": "Scale", "endValue": [0, 0, 1],
      "duration": 0.3, "ease": "InBack", "autoPlay": false}}]
})";

// "Out" first starts at scale 0 and "In" at scale 1. Each restart goes back to that first start
// value, whatever the scale is when it is called.
TEST_F(AnimationTest, OutAndInRestartFromTheValuesTheyFirstStartedFrom) {
    auto r = Templates::InstantiateJson(Json::parse(kSettingButton), "settings button", canvas->transform());
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list. A failure also leaves the test before the root is used.
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    Transform* t = r.root->transform();
    Idle(10);
    EXPECT_EQ(t->localScale().x, 0);  // nothing plays by itself

    EXPECT_EQ(TweenAnimation::RestartById(r.root, "Out"), 1);
    // 24 frames against a duration of 0.3 s, or 18 frames, so the pop has finished and the
    // overshoot of OutBack has settled on 1.
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(t->localScale().x, 1);
    TweenAnimation::RestartById(r.root, "In");
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(t->localScale().x, 0);
    // Out again: half way through, a restart snaps back to its start (0) and plays again.
    TweenAnimation::RestartById(r.root, "Out");
    Seconds(0.15f);
    EXPECT_GT(t->localScale().x, 0.5f);
    TweenAnimation::RestartById(r.root, "Out");
    // No frame runs between the restart and this check, so the restart itself must write the start
    // value rather than leave it to the next update.
    EXPECT_EQ(t->localScale().x, 0);
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(t->localScale().x, 1);
    EXPECT_EQ(TweenAnimation::RestartById(r.root, "Sideways"), 0);
}

TEST_F(AnimationTest, AuthoredAnimationKindsPlayOnStart) {
    const char* kPanel = R"({
      "name": "Panel", "rect": true,
      "components": [
        {"type": "CanvasGroup", "fields": {"alpha": 0}},
        {"type": "Image", "fields": {"color": "#ffffff"}},
        {"type": "TweenAnimation", "fields": {"animationType": "Fade", "endFloat": 1, "duration": 0.2, "delay": 0.3}},
        {"type": "TweenAnimation", "fields": {"animationType": "AnchorPos", "endValue": [0, 120, 0], "duration": 0.2,
          "ease": "Linear", "loops": 2, "loopType": "Yoyo"}},
        {"type": "TweenAnimation", "fields": {"animationType": "Rotate", "endValue": [0, 0, 90], "duration": 0.2,
          "ignoreTimeScale": true}},
        {"type": "TweenAnimation", "fields": {"animationType": "Color", "endColor": "#ff0000", "duration": 0.2}}]
    })";
    auto r = Templates::InstantiateJson(Json::parse(kPanel), "panel", canvas->transform());
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    auto* group = r.root->GetComponent<CanvasGroup>();
    // Set before the first frame runs, so the animations that play on start are slowed from their
    // beginning.
    Time::timeScale = 0.5f;
    // These 15 frames are 0.25 s of real time but 0.125 s of scaled time. The fade is still inside
    // its 0.3 s delay, while the unscaled rotation has passed its 0.2 s.
    Seconds(0.25f);
    EXPECT_EQ(group->alpha, 0);  // still in its delay
    EXPECT_FLOAT_EQ(r.root->transform()->localEulerAngles().z, 90);  // unscaled: done
    // The time scale is static state and outlives the test object, so it has to go back to 1; the
    // checks before this line do not return early.
    Time::timeScale = 1;
    // Scaled time reaches 0.725 s. That covers the fade, which ends at 0.3 + 0.2 = 0.5 s, and the
    // two 0.2 s loops of the yoyo, which end at 0.4 s.
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_EQ(r.root->rectTransform()->anchoredPosition, (Vec2{0, 0}));  // there and back
    EXPECT_TRUE(SameColor(r.root->GetComponent<Image>()->color, {1, 0, 0, 1}));

    // A bad enum name in a template is an error naming the field.
    auto bad = Templates::InstantiateJson(
        Json::parse(R"({"name": "Bad", "components": [{"type": "TweenAnimation", "fields": {"animationType": "Wobble"}}]})"),
        "bad panel");
    // Stops the test unless there is exactly one error, because the next line indexes the list.
    ASSERT_EQ(bad.errors.size(), 1u);
    EXPECT_NE(bad.errors[0].find("animationType"), std::string::npos) << bad.errors[0];
}

}  // namespace
