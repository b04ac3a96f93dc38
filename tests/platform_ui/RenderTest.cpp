// The draw pass and canvas layout, checked on headless screenshots (saved under the test temp
// folder as platform_ui/*.png for a look).
#include "UiTestSupport.h"
#include "platform/core/Template.h"
#include "platform/scene/Physics2D.h"
#include "platform/scene/ParticleSystem.h"
#include "platform/scene/Renderer.h"
#include "platform/scene/SkeletonComponents.h"
#include "platform/ui/SkeletonGraphic.h"

using namespace engine;
using ui_test::Near;
using ui_test::PixelAt;
using ui_test::Rgb;

namespace {

const Rgb kWhite{255, 255, 255}, kGreen{0, 192, 0}, kRed{224, 0, 0}, kBlue{0, 0, 224};

class RenderTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        OpenDevice();
    }
    SpriteRenderer* MakeSprite(const std::string& name, const std::string& art, Vec2 world, float scale, int order,
                               const std::string& layer = "Default") {
        auto* go = Scene::Current().CreateObject(name);
        go->transform()->SetLocalPosition({world.x, world.y, 0});
        go->transform()->SetLocalScale({scale, scale, 1});
        auto* s = go->AddComponent<SpriteRenderer>();
        s->sprite = AssetRef<Sprite>::Load(art);
        s->sortingOrder = order;
        s->sortingLayerName = layer;
        return s;
    }
    // Pixels in a screen box that are clearly not the white background.
    static int Inked(const RasterImage& shot, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Rgb p = PixelAt(shot, x, y);
                if (p.r + p.g + p.b < 600) ++n;
            }
        return n;
    }
};

TEST_F(RenderTest, SpriteLoaderTakesNativeSizeFromSvgOrPng) {
    struct Case {
        const char* path;
        float width, height;
    } cases[] = {
        {"Art/Test/square_green", 100, 100},     // width/height attributes
        {"Art/Test/wide_viewbox", 240, 60},      // viewBox only
        {"Art/Test/pixels_4x2", 4, 2},           // PNG pixels
        {"Art/Test/star.svg", 40, 40},           // named with its extension
    };
    for (const Case& c : cases) {
        std::string err;
        auto s = Assets::Load<Sprite>(c.path, &err);
        ASSERT_TRUE(s) << c.path << ": " << err;
        EXPECT_EQ(s->width, c.width) << c.path;
        EXPECT_EQ(s->height, c.height) << c.path;
        EXPECT_EQ(s->pixelsPerUnit, 100) << c.path;
    }
    std::string err;
    EXPECT_FALSE(Assets::Load<Sprite>("Art/Test/missing", &err));
    EXPECT_NE(err.find("Art/Test/missing"), std::string::npos) << err;
}

TEST_F(RenderTest, RootCanvasCoversTheScreenAndSitsOnTheCamera) {
    Camera* cam = MakeCamera();
    cam->transform()->SetLocalPosition({3, -2, -10});
    Canvas* canvas = MakeCanvas("UI");
    Image* img = MakeImage(canvas->transform(), "Corner", {0, 0}, {100, 100});
    RectTransform* rt = img->rectTransform();
    rt->anchorMin = rt->anchorMax = {1, 1};  // top-right corner of the screen
    rt->pivot = {1, 1};
    CanvasLayout::Update();

    EXPECT_FLOAT_EQ(canvas->scaleFactor, 0.5f);
    Vec2 size = canvas->gameObject()->rectTransform()->size();
    EXPECT_FLOAT_EQ(size.x, 1080);
    EXPECT_FLOAT_EQ(size.y, 1920);
    Vec3 p = canvas->transform()->position();
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.y, -2);
    EXPECT_FLOAT_EQ(p.z, 0);
    // The corner element's world position is where the camera sees the screen's corner.
    Vec3 corner = img->transform()->position();
    Vec3 expect = cam->ScreenToWorldPoint({float(kWidth), float(kHeight), 0});
    EXPECT_NEAR(corner.x, expect.x, 1e-4);
    EXPECT_NEAR(corner.y, expect.y, 1e-4);
    // Dumps see it at the top-right in script pixels (top-left origin).
    auto r = SceneRenderer::ScreenRectOf(img->gameObject());
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->x, kWidth - 50, 1e-3);
    EXPECT_NEAR(r->y, 0, 1e-3);
    EXPECT_NEAR(r->w, 50, 1e-3);
    EXPECT_NEAR(r->h, 50, 1e-3);
}

TEST_F(RenderTest, DumpCarriesScreenRectanglesOfShownThings) {
    MakeCamera();
    Canvas* canvas = MakeCanvas("UI");
    MakeImage(canvas->transform(), "Button", {100, -200}, {200, 100});
    auto* box = Scene::Current().CreateObject("Box");
    box->transform()->SetPosition({-2, 2, 0});
    box->AddComponent<BoxCollider2D>()->size = {1, 2};
    Scene::Current().CreateObject("Empty");
    CanvasLayout::Update();
    Json dump = Templates::DumpScene(0, 0);
    std::map<std::string, Json> rects;
    for (auto& o : dump["objects"]) rects[o["path"].get<std::string>()] = o["screenRect"];
    // Canvas (100, -200) is screen (320, 380) from the bottom: 580 from the top.
    EXPECT_EQ(rects["UI/Button"], Json::array({270, 555, 100, 50}));
    // World (-2, 2) is screen (170, 580) from the bottom: 380 from the top; 1 x 2 units are 50 x 100 px.
    EXPECT_EQ(rects["Box"], Json::array({145, 330, 50, 100}));
    EXPECT_TRUE(rects["Empty"].is_null());
}

TEST_F(RenderTest, SceneOfWorldSpritesSkeletonTextFillAndFadedGroup) {
    MakeCamera();
    // World: 50 px a unit, the origin at the screen centre (270, 480).
    MakeSprite("Back", "Art/Test/square_blue", {-3, 6}, 2, 10, "Background");  // behind despite its order
    MakeSprite("Middle", "Art/Test/square_red", {-2.5f, 6}, 1, 0);
    MakeSprite("Front", "Art/Test/square_green", {-2, 6}, 1, 1);

    auto asset = std::make_shared<SkeletonDataAsset>();
    asset->skeletonJson = "Skeletons/Beats/L1_B01";
    asset->skin = "L1_B01";
    asset->scale = 1.5f;
    auto* dancerGo = Scene::Current().CreateObject("Dancer");
    dancerGo->transform()->SetLocalPosition({2.5f, 3, 0});
    auto* dancer = dancerGo->AddComponent<SkeletonAnimation>();
    dancer->SetSkeletonDataAsset(AssetRef<SkeletonDataAsset>{"Skeletons/Dancer/L1_B01", asset});
    dancer->Initialize(true);
    ASSERT_TRUE(dancer->skeleton());
    dancer->AnimationState()->SetAnimation(0, "dance-drums", true);
    dancer->core.Advance(0.37f);

    auto* sparkGo = Scene::Current().CreateObject("Sparkles");
    sparkGo->transform()->SetLocalPosition({-3, -6, 0});
    auto* spark = sparkGo->AddComponent<ParticleSystem>();
    spark->sprite = AssetRef<Sprite>::Load("Art/Test/star");
    spark->startSize = 0.4f;
    spark->spread = 60;
    for (int i = 0; i < 30; ++i) spark->Simulate(1 / 30.0f);

    Canvas* canvas = MakeCanvas("UI");
    auto* titleGo = Scene::Current().CreateObject("Title", canvas->transform(), true);
    titleGo->rectTransform()->anchoredPosition = {0, 700};
    titleGo->rectTransform()->sizeDelta = {900, 200};
    auto* title = titleGo->AddComponent<Text>();
    title->text = "Looproom";
    title->fontSize = 120;
    title->color = {0.25f, 0.1f, 0.5f, 1};
    title->outlineColor = {1, 0.8f, 0.2f, 1};

    // Canvas (-250, -300) is screen (145, 330); 300 units are 150 px.
    Image* fill = MakeImage(canvas->transform(), "Radial", {-250, -300}, {300, 300}, Color::White(), "Art/Test/square_green");
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Radial360;
    fill->fillOrigin = 2;  // top
    fill->fillAmount = 0.25f;

    auto* groupGo = Scene::Current().CreateObject("Faded", canvas->transform(), true);
    groupGo->AddComponent<CanvasGroup>()->alpha = 0.5f;
    MakeImage(groupGo->transform(), "Red", {250, -300}, {300, 300}, {1, 0, 0, 1});

    // Neither a switched-off object nor a disabled image draws.
    MakeImage(canvas->transform(), "HiddenObject", {0, 0}, {2000, 4000}, {0, 0, 0, 1})->gameObject()->SetActive(false);
    MakeImage(canvas->transform(), "DisabledImage", {0, 0}, {2000, 4000}, {0, 0, 0, 1})->SetEnabled(false);

    RasterImage shot = Render("scene.png");
    ASSERT_EQ(shot.width, kWidth);

    // Sorting: layer first (blue behind), then order (green over red).
    EXPECT_TRUE(Near(PixelAt(shot, 100, 780), kBlue));
    EXPECT_TRUE(Near(PixelAt(shot, 132, 780), kRed));
    EXPECT_TRUE(Near(PixelAt(shot, 160, 780), kGreen));
    EXPECT_TRUE(Near(PixelAt(shot, 20, 780), kWhite));
    // The dancer stands around world (2.5, 3): screen (395, 630) upwards.
    EXPECT_GT(Inked(shot, 345, 600, 445, 780), 1500);
    EXPECT_GT(Inked(shot, 170, 100, 260, 260) + Inked(shot, 60, 100, 230, 200), 50);  // sparkles
    // Title text around screen (270, 830).
    EXPECT_GT(Inked(shot, 60, 790, 480, 880), 1000);
    // 25 % radial fill from the top, clockwise: only the top-right quarter.
    EXPECT_TRUE(Near(PixelAt(shot, 190, 375), kGreen));
    EXPECT_TRUE(Near(PixelAt(shot, 100, 375), kWhite));
    EXPECT_TRUE(Near(PixelAt(shot, 100, 285), kWhite));
    EXPECT_TRUE(Near(PixelAt(shot, 190, 285), kWhite));
    // Half-transparent group over white.
    EXPECT_TRUE(Near(PixelAt(shot, 395, 330), {255, 128, 128}, 3));
}

TEST_F(RenderTest, CanvasesDrawBySortingOrderOverTheWorld) {
    MakeCamera();
    auto* go = Scene::Current().CreateObject("WorldSquare");
    go->transform()->SetLocalScale({4, 4, 1});
    go->AddComponent<SpriteRenderer>()->sprite = AssetRef<Sprite>::Load("Art/Test/square_blue");
    // Made first but sorted above: order 5 beats order 0.
    Canvas* top = MakeCanvas("Top", 5);
    MakeImage(top->transform(), "Green", {0, 0}, {200, 200}, Color::White(), "Art/Test/square_green");
    Canvas* below = MakeCanvas("Below", 0);
    MakeImage(below->transform(), "Red", {100, 0}, {200, 200}, {0.88f, 0, 0, 1});
    // A nested canvas with its own order rises above the canvas with order 5.
    auto* nested = MakeCanvas("Nested", 9, below->transform());
    nested->overrideSorting = true;
    MakeImage(nested->transform(), "NestedBlue", {-100, 0}, {100, 100}, {0, 0, 0.88f, 1});

    RasterImage shot = Render("canvas_order.png");
    EXPECT_TRUE(Near(PixelAt(shot, 270, 480 + 40), kGreen));  // green over red and the world
    EXPECT_TRUE(Near(PixelAt(shot, 345, 480), kRed));          // red over the world square
    EXPECT_TRUE(Near(PixelAt(shot, 220, 480), kBlue));          // nested canvas over green
    EXPECT_TRUE(Near(PixelAt(shot, 270, 560), kBlue));          // world square, above the images
}

TEST_F(RenderTest, NestedCanvasAtItsParentsOrderStaysUnderLaterSiblings) {
    MakeCamera();
    Canvas* root = MakeCanvas("Root", 0);
    // A card with a canvas of its own, at rest (its parent's order) and raised (as while dragged).
    auto* resting = MakeCanvas("RestingCard", 0, root->transform());
    resting->overrideSorting = true;
    MakeImage(resting->transform(), "Red", {0, 0}, {200, 200}, {0.88f, 0, 0, 1});
    auto* raised = MakeCanvas("RaisedCard", 1, root->transform());
    raised->overrideSorting = true;
    MakeImage(raised->transform(), "Blue", {200, 0}, {200, 200}, {0, 0, 0.88f, 1});
    // A popup made after both cards.
    MakeImage(root->transform(), "Popup", {100, 0}, {200, 200}, Color::White(), "Art/Test/square_green");

    RasterImage shot = Render("nested_canvas_order.png");
    EXPECT_TRUE(Near(PixelAt(shot, 245, 480), kRed));    // the card alone
    EXPECT_TRUE(Near(PixelAt(shot, 295, 480), kGreen));  // the popup over the resting card
    EXPECT_TRUE(Near(PixelAt(shot, 345, 480), kBlue));   // the raised card over the popup
}

TEST_F(RenderTest, ImageShapesAndSkeletonGraphic) {
    MakeCamera();
    Canvas* canvas = MakeCanvas("UI");
    // A 4:1 pill in a square keeps its shape: 400 units wide, 100 high, centred.
    Image* pill = MakeImage(canvas->transform(), "Pill", {-250, 500}, {400, 400}, Color::White(), "Art/Test/wide_viewbox");
    pill->preserveAspect = true;
    // 30 % horizontal fill from the right.
    Image* bar = MakeImage(canvas->transform(), "Bar", {250, 500}, {400, 100}, Color::White(), "Art/Test/square_green");
    bar->type = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    bar->fillOrigin = 1;
    bar->fillAmount = 0.3f;
    // The animated title of the loading screen is a skeleton inside a canvas.
    auto asset = std::make_shared<SkeletonDataAsset>();
    asset->skeletonJson = "Skeletons/Beats/L1_B02";
    asset->skin = "L1_B02";
    auto* titleGo = Scene::Current().CreateObject("Title", canvas->transform(), true);
    titleGo->rectTransform()->anchoredPosition = {0, -600};
    auto* title = titleGo->AddComponent<SkeletonGraphic>();
    title->pixelsPerUnit = 250;
    title->SetSkeletonDataAsset(AssetRef<SkeletonDataAsset>{"", asset});
    title->Initialize(true);
    title->AnimationState()->SetAnimation(0, "idle-1", true);
    title->core.Advance(0.5f);
    titleGo->AddComponent<CanvasGroup>()->alpha = 0.5f;

    RasterImage shot = Render("shapes.png");
    Rgb pillBlue{59, 123, 255};
    EXPECT_TRUE(Near(PixelAt(shot, 145, 730), pillBlue));   // centre of the pill (canvas -250, 500)
    EXPECT_TRUE(Near(PixelAt(shot, 145, 770), kWhite));     // above it, inside the square rect
    EXPECT_TRUE(Near(PixelAt(shot, 490, 730), kGreen));     // right end of the bar
    EXPECT_TRUE(Near(PixelAt(shot, 420, 730), kWhite));     // beyond 30 % from the right
    // The half-faded dancer: inked, but nothing fully dark.
    int inked = 0, dark = 0;
    for (int y = 180; y < 420; ++y)
        for (int x = 170; x < 370; ++x) {
            Rgb p = PixelAt(shot, x, y);
            inked += p.r + p.g + p.b < 700;
            dark += p.r + p.g + p.b < 200;
        }
    EXPECT_GT(inked, 2000);
    EXPECT_EQ(dark, 0);
}

TEST_F(RenderTest, RawImageShowsPixelsAndFollowsTheirVersion) {
    MakeCamera();
    Canvas* canvas = MakeCanvas("UI");
    auto* go = Scene::Current().CreateObject("Video", canvas->transform(), true);
    go->rectTransform()->sizeDelta = {400, 400};
    auto* raw = go->AddComponent<RawImage>();
    auto tex = std::make_shared<RenderTexture>();
    tex->width = tex->height = 2;
    tex->rgba.assign(16, 0);
    auto paint = [&](uint8_t r, uint8_t g, uint8_t b) {
        for (int i = 0; i < 4; ++i) {
            tex->rgba[size_t(i) * 4] = r;
            tex->rgba[size_t(i) * 4 + 1] = g;
            tex->rgba[size_t(i) * 4 + 2] = b;
            tex->rgba[size_t(i) * 4 + 3] = 255;
        }
        tex->version++;
    };
    raw->texture = AssetRef<RenderTexture>{"", tex};
    paint(0, 0, 224);
    EXPECT_TRUE(Near(PixelAt(Render("raw1.png"), 270, 480), kBlue));
    paint(0, 192, 0);
    EXPECT_TRUE(Near(PixelAt(Render("raw2.png"), 270, 480), kGreen));
}

// Past the texture budget, art drawn a moment ago stays (a dancer's other frame, a blinking light)
// instead of loading again a frame later; art not drawn for a while still goes.
TEST_F(RenderTest, ArtDrawnAMomentAgoOutlastsTheBudget) {
    MakeCamera();
    SpriteRenderer* a = MakeSprite("A", "Art/Test/square_red", {-1, 0}, 3, 0);
    SpriteRenderer* b = MakeSprite("B", "Art/Test/square_blue", {1, 0}, 3, 0);
    renderer->SetTextureBudget(1);  // less than either: every new texture asks for room
    auto frame = [&](bool showA) {
        a->gameObject()->SetActive(showA);
        b->gameObject()->SetActive(!showA);
        Step();
        device.BeginFrame(SceneRenderer::ClearColor());
        renderer->Draw(device);
        device.EndFrame();
    };
    frame(true);
    frame(false);
    const uint64_t warm = textures->Stats().misses;
    for (int i = 0; i < 20; ++i) frame(i % 2 == 0);
    EXPECT_EQ(textures->Stats().misses, warm) << "turns of two pieces of art load neither again";
    for (int i = 0; i < 60; ++i) frame(true);  // a second of A alone
    frame(false);
    EXPECT_EQ(textures->Stats().misses, warm + 1) << "B, not drawn for a second, had gone";
}

TEST_F(RenderTest, ScrollViewportClipsItsContent) {
    MakeCamera();
    Canvas* canvas = MakeCanvas("UI");
    auto* viewGo = Scene::Current().CreateObject("List", canvas->transform(), true);
    viewGo->rectTransform()->sizeDelta = {400, 400};
    auto* scroll = viewGo->AddComponent<ScrollRect>();
    Image* content = MakeImage(viewGo->transform(), "Content", {0, 0}, {400, 1200}, {0.88f, 0, 0, 1});
    scroll->content = Handle<RectTransform>(content->rectTransform());
    RasterImage shot = Render("clip.png");
    EXPECT_TRUE(Near(PixelAt(shot, 270, 480 + 90), kRed));     // inside the 200 px viewport
    EXPECT_TRUE(Near(PixelAt(shot, 270, 480 + 110), kWhite));  // content beyond it is cut
}

}  // namespace
