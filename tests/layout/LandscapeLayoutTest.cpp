// An element with an upright and a sideways place, under a canvas that turns: each shape gets
// its own rectangle, the safe-area insets are kept from the one in use, and turning back gives
// the template's rectangle exactly, however often the screen turns.
#include "../platform_ui/UiTestSupport.h"
#include "foundation/LayoutPlace.h"
#include "layout/AspectMatch.h"
#include "layout/LandscapeLayout.h"
#include "platform/core/Template.h"
#include "platform/device/Device.h"

using namespace engine;

namespace {

class RestingPlace : public Behaviour, public LayoutPlace {
    LR_COMPONENT(RestingPlace)
public:
    Vec2 rest{0, 0};
    int laidOut = 0;
    void OnLaidOut() override {
        rest = gameObject()->rectTransform()->anchoredPosition;
        ++laidOut;
    }
};
LR_REGISTER_COMPONENT(RestingPlace, Behaviour);

const char* kScreen = R"({
  "name": "Screen", "rect": true,
  "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "fields": {"referenceResolution": [1080, 1920]}},
                 {"type": "AspectMatch", "fields": {"turns": true}}],
  "children": [
    {"name": "Tray", "rect": true,
     "transform": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 460]},
     "components": [{"type": "LandscapeLayout", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 1], "pivot": [1, 0],
                                                           "anchoredPosition": [0, 0], "sizeDelta": [560, -200]}},
                    {"type": "SafeAreaFit", "fields": {"bottom": true}}, {"type": "RestingPlace"}]}]
})";

class LandscapeLayoutTest : public ui_test::UiTest {
protected:
    void TearDown() override {
        Device::SetSafeArea({});
        UiTest::TearDown();
    }
};

TEST_F(LandscapeLayoutTest, EachShapeGetsItsRectangleWithTheInsetsAndTurningBackRestoresTheTemplate) {
    Device::SetSafeArea({0, 0, 0, 60});  // a home bar
    MakeCamera();
    Camera::screenPixels = {1080, 1920};
    auto r = Templates::InstantiateJson(Json::parse(kScreen), "screen");
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    auto* scaler = r.root->GetComponent<CanvasScaler>();
    RectTransform* tray = Scene::Current().Find("Screen/Tray")->rectTransform();
    auto* place = tray->gameObject()->GetComponent<RestingPlace>();
    struct Case {
        Vec2 screen;
        Vec2 reference;
        Vec2 anchorMin, anchoredPosition, sizeDelta;
    };
    // Upright the tray rises by the home bar (60 px at 1 px a unit); sideways, 1920 x 1080 is
    // 1 px a unit too, and 2560 x 1440 is 0.75 unit a pixel: 45 units.
    const Case cases[] = {
        {{1080, 1920}, {1080, 1920}, {0, 0}, {0, 60}, {0, 460}},
        {{1920, 1080}, {1920, 1080}, {1, 0}, {0, 60}, {560, -260}},
        {{1080, 1920}, {1080, 1920}, {0, 0}, {0, 60}, {0, 460}},
        {{2560, 1440}, {1920, 1080}, {1, 0}, {0, 45}, {560, -245}},
        {{1080, 1920}, {1080, 1920}, {0, 0}, {0, 60}, {0, 460}},
    };
    int turns = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)));
        Camera::screenPixels = c.screen;
        Idle(2);
        EXPECT_EQ(scaler->referenceResolution.x, c.reference.x);
        EXPECT_EQ(scaler->referenceResolution.y, c.reference.y);
        EXPECT_EQ(tray->anchorMin.x, c.anchorMin.x);
        EXPECT_NEAR(tray->anchoredPosition.y, c.anchoredPosition.y, 0.01f);
        EXPECT_NEAR(tray->sizeDelta.x, c.sizeDelta.x, 0.01f);
        EXPECT_NEAR(tray->sizeDelta.y, c.sizeDelta.y, 0.01f);
        // What remembers the tray's resting place was told of each turn.
        EXPECT_EQ(place->laidOut, ++turns);
    }
}

TEST_F(LandscapeLayoutTest, TheScreenTurnsFromFourToThree) {
    for (auto [w, h, sideways] : {std::tuple{1280, 1024, false}, {1366, 1024, true}, {1024, 768, true}, {768, 1024, false}})
        EXPECT_EQ(LandscapeLayout::IsLandscape({float(w), float(h)}), sideways) << w << "x" << h;
}

}  // namespace
