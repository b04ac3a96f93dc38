// The four level templates and the gameplay screen as the game loads them: every reference,
// binding and asset must resolve, and the layout must leave every card and slot reachable.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "foundation/SectionSettings.h"
#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/Level.h"
#include "progression/BonusCombos.h"
#include "progression/ComboScene.h"
#include "platform/core/Assets.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/scene/AudioSource.h"
#include "platform/scene/Physics2D.h"
#include "platform/scene/SkeletonComponents.h"
#include "screens/BaseButton.h"
#include "screens/GamePlay.h"

using namespace engine;

namespace {

constexpr float kScreenW = 1080, kScreenH = 1920;

Json Fields(Component* c) {
    FieldDumper d;
    c->VisitFields(d);
    return d.Result();
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Inside the reference screen, whose parent rect is centred on the origin.
bool OnScreen(const Rect& r) {
    return r.x >= -kScreenW / 2 && r.x + r.width <= kScreenW / 2 && r.y >= -kScreenH / 2 &&
           r.y + r.height <= kScreenH / 2;
}

std::string Describe(const Rect& r) {
    return "[" + std::to_string(r.x) + ", " + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height) + "]";
}

// World rectangle of an interface element (its rect transform through its world transform).
Rect WorldRect(RectTransform* rt) {
    Affine2 m = rt->LocalToWorld();
    Rect lr = rt->rect();
    Vec2 a = m.Apply({lr.x, lr.y}), b = m.Apply({lr.x + lr.width, lr.y + lr.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// Every element of an object's tree that takes pointer hits, shown now or later.
std::vector<std::pair<std::string, Rect>> HitAreas(GameObject* o) {
    std::vector<Image*> images;
    o->GetComponentsInChildren<Image>(images, true);
    std::vector<std::pair<std::string, Rect>> out;
    for (Image* img : images)
        if (img->raycastTarget) out.emplace_back(img->gameObject()->Path(), WorldRect(img->rectTransform()));
    return out;
}

std::shared_ptr<SkeletonData> SkeletonOf(const AssetRef<SkeletonDataAsset>& a) {
    return a ? a->GetSkeletonData() : nullptr;
}

struct LevelsTest : ::testing::Test {
    Transform* canvas = nullptr;

    void SetUp() override {
        Assets::AddRoot(LOOPROOM_RESOURCES_DIR);
        Assets::AddRoot(LOOPROOM_GENERATED_DIR);
        // Stands in for the game controller's level parent: the main canvas at reference size.
        GameObject* c = Scene::Current().CreateObject("Canvas", nullptr, true);
        c->rectTransform()->sizeDelta = {kScreenW, kScreenH};
        canvas = c->transform();
    }

    GameObject* Load(const std::string& path) {
        InstantiateResult r = Templates::Instantiate(path, canvas);
        for (const std::string& e : r.errors) ADD_FAILURE() << e;
        return r.root;
    }
};

TEST_F(LevelsTest, CardSlotAndScreenTemplatesLoadCleanly) {
    for (const char* path : {"Cards/BeatCard", "Cards/StageSlot", "Screens/GamePlay"}) {
        SCOPED_TRACE(path);
        EXPECT_NE(Load(path), nullptr);
    }
}

class EveryLevel : public LevelsTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryLevel, BeatsAreCompleteAndPlayable) {
    const int n = GetParam();
    GameObject* root = Load("Levels/Level_" + std::to_string(n));
    ASSERT_NE(root, nullptr);
    Level* level = root->GetComponent<Level>();
    ASSERT_NE(level, nullptr);
    EXPECT_NE(Fields(level)["_inputManager"], nullptr);

    const auto& views = level->BeatItemViews();
    EXPECT_GE(views.size(), 10u);
    std::set<int> ids;
    std::set<const AudioSource*> sources;
    int videoBeats = 0;
    for (const auto& h : views) {
        BeatItemView* view = h.Get();
        ASSERT_NE(view, nullptr);
        SCOPED_TRACE(view->gameObject()->Path());
        const BeatData& d = view->BeatData;
        EXPECT_EQ(d.LevelID, n);
        EXPECT_TRUE(ids.insert(d.ID).second) << "beat number " << d.ID << " twice";
        videoBeats += d.UnlockByAds ? 1 : 0;

        // The track: a clip of its own that loops, silent until the loop indicator raises it.
        AudioSource* src = d.AudioSource.Get();
        ASSERT_NE(src, nullptr);
        EXPECT_TRUE(sources.insert(src).second) << "audio source shared with another beat";
        EXPECT_NE(src->clip(), nullptr) << "clip did not load";
        EXPECT_TRUE(src->loop());
        EXPECT_EQ(src->volume(), 0.0f);

        // The dancer: the slot plays "idle-1" on arrival, then its enable and disable animations.
        auto data = SkeletonOf(d.SkeletonDataAsset);
        ASSERT_NE(data, nullptr) << "skeleton data did not load";
        EXPECT_NE(data->FindSkin(d.SkeletonDataAsset->skin), nullptr) << d.SkeletonDataAsset->skin;
        for (const char* anim : {"idle-1", "dance", "muted"})
            EXPECT_NE(data->FindAnimation(anim), nullptr) << anim;

        Json f = Fields(view);
        for (const char* sprite : {"_frameDisableSprite", "_frameEnableSprite", "_disableSprite", "_enableSprite"})
            EXPECT_TRUE(f[sprite].is_string()) << sprite << " not set";
        EXPECT_NE(f["_disableSprite"], f["_enableSprite"]);
        for (const char* ref : {"_frameImage", "_image", "_lockObj", "_adsObj", "_canvas"})
            EXPECT_TRUE(f[ref].is_string()) << ref << " not set";
        ASSERT_NE(view->CardCanvas(), nullptr);
        EXPECT_TRUE(view->CardCanvas()->overrideSorting);
        EXPECT_NE(view->GetComponent<BoxCollider2D>(), nullptr);
    }
    EXPECT_GE(videoBeats, 2);
}

TEST_P(EveryLevel, SlotsAreWiredToTheirDancerAndButtons) {
    GameObject* root = Load("Levels/Level_" + std::to_string(GetParam()));
    ASSERT_NE(root, nullptr);
    const auto& slots = root->GetComponent<Level>()->BeatItemGameplays();
    EXPECT_GE(slots.size(), 6u);
    EXPECT_LE(slots.size(), 7u);
    std::set<std::string> buttons;
    for (const auto& h : slots) {
        BeatItemGameplay* slot = h.Get();
        ASSERT_NE(slot, nullptr);
        SCOPED_TRACE(slot->gameObject()->Path());
        Json f = Fields(slot);
        EXPECT_EQ(f["_enableAnim"], "dance");
        EXPECT_EQ(f["_disableAnim"], "muted");
        for (const char* ref : {"_vfx", "_skeletonGraphic", "_enableObj", "_muteButtonImage", "_aloneButtonImage"})
            EXPECT_TRUE(f[ref].is_string()) << ref << " not set";

        // An empty slot shows the default figure idling on "idle-1" or "idle-2".
        auto asset = AssetRef<SkeletonDataAsset>{f["_defaultBeatAsset"].get<std::string>(),
                                                 Assets::LoadData<SkeletonDataAsset>(f["_defaultBeatAsset"])};
        auto data = SkeletonOf(asset);
        ASSERT_NE(data, nullptr);
        for (const char* anim : {"idle-1", "idle-2"}) EXPECT_NE(data->FindAnimation(anim), nullptr) << anim;

        // Mute, solo and the slot's own click reach the slot.
        std::set<std::string> methods;
        std::vector<Button*> found;
        slot->gameObject()->GetComponentsInChildren<Button>(found, true);
        for (Button* b : found)
            for (const Binding& bind : b->onClick.bindings) {
                EXPECT_EQ(bind.target.Get(), slot->gameObject());
                methods.insert(bind.method);
            }
        EXPECT_EQ(methods, (std::set<std::string>{"OnItemClick", "OnMuteButtonClick", "PlayOnlyButtonClick"}));
        EXPECT_NE(slot->GetComponent<BoxCollider2D>(), nullptr);
    }
}

// Cards and slots are found by a point query: none may cover another or leave the screen, and
// the stage must stay clear of the tray and of the gameplay screen's top bar.
TEST_P(EveryLevel, LayoutKeepsEveryTargetReachable) {
    GameObject* root = Load("Levels/Level_" + std::to_string(GetParam()));
    ASSERT_NE(root, nullptr);
    GameObject* screen = Load("Screens/GamePlay");
    ASSERT_NE(screen, nullptr);
    Level* level = root->GetComponent<Level>();

    std::vector<std::pair<std::string, Rect>> cards, slots;
    for (const auto& h : level->BeatItemViews())
        cards.emplace_back(h->gameObject()->Path(), h->GetComponent<BoxCollider2D>()->WorldBounds());
    for (const auto& h : level->BeatItemGameplays())
        slots.emplace_back(h->gameObject()->Path(), h->GetComponent<BoxCollider2D>()->WorldBounds());

    auto noOverlaps = [](const std::vector<std::pair<std::string, Rect>>& a, const std::vector<std::pair<std::string, Rect>>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            for (size_t j = 0; j < b.size(); ++j)
                if (&a != &b || i < j)
                    EXPECT_FALSE(Overlap(a[i].second, b[j].second)) << a[i].first << " covers " << b[j].first;
    };
    noOverlaps(cards, cards);
    noOverlaps(slots, slots);
    noOverlaps(cards, slots);
    for (auto* list : {&cards, &slots})
        for (auto& [path, r] : *list) EXPECT_TRUE(OnScreen(r)) << path << " leaves the screen: " << Describe(r);

    Transform* top = screen->transform()->Find("Top");
    ASSERT_NE(top, nullptr);
    std::vector<Image*> hud;
    top->gameObject()->GetComponentsInChildren<Image>(hud, true);
    for (Image* img : hud) {
        Rect r = WorldRect(img->rectTransform());
        for (auto& [path, s] : slots) EXPECT_FALSE(Overlap(r, s)) << img->gameObject()->Path() << " covers " << path;
    }

    // A tap goes to the topmost element under the finger: no card's or slot's hit area may reach
    // over another's (a front slot over the mute button of the slot behind it, say).
    std::vector<std::vector<std::pair<std::string, Rect>>> owners;
    for (const auto& h : level->BeatItemViews()) owners.push_back(HitAreas(h->gameObject()));
    for (const auto& h : level->BeatItemGameplays()) owners.push_back(HitAreas(h->gameObject()));
    for (size_t i = 0; i < owners.size(); ++i)
        for (size_t j = i + 1; j < owners.size(); ++j)
            for (auto& [pa, ra] : owners[i])
                for (auto& [pb, rb] : owners[j]) EXPECT_FALSE(Overlap(ra, rb)) << pa << " reaches over " << pb;
}

// Each combo's scene is its own: within a level no two combos share a colour, a light pattern, a
// camera move or a dance move, each named pattern is one the scene plays, and every dancer of the
// combo can dance its move.
TEST_P(EveryLevel, EachComboHasASceneOfItsOwn) {
    const int n = GetParam();
    GameObject* root = Load("Levels/Level_" + std::to_string(n));
    ASSERT_NE(root, nullptr);
    BonusCombos* bonus = root->GetComponent<BonusCombos>();
    ASSERT_NE(bonus, nullptr);
    const ComboList* list = bonus->Combos.get();
    ASSERT_NE(list, nullptr);
    EXPECT_GT(list->Tempo, 0);
    EXPECT_GT(list->Meter, 0);
    EXPECT_NE(Fields(bonus)["_scene"], nullptr);
    std::set<std::string> washes, lights, cameras, moves;
    for (const Combo& c : list->Combos) {
        SCOPED_TRACE(c.Name);
        const ComboLook& look = c.Look;
        char wash[16];
        std::snprintf(wash, sizeof wash, "%.3f %.3f %.3f", look.Wash.r, look.Wash.g, look.Wash.b);
        EXPECT_TRUE(washes.insert(wash).second) << "colour shared";
        EXPECT_TRUE(lights.insert(look.Lights).second) << look.Lights << " shared";
        EXPECT_TRUE(cameras.insert(look.Camera).second) << look.Camera << " shared";
        EXPECT_TRUE(moves.insert(look.Move).second) << look.Move << " shared";
        EXPECT_TRUE(ComboScene::KnownLights(look.Lights)) << look.Lights;
        EXPECT_TRUE(ComboScene::KnownCamera(look.Camera)) << look.Camera;
        for (const auto& h : root->GetComponent<Level>()->BeatItemViews()) {
            const BeatData& d = h->BeatData;
            if (std::find(c.Beats.begin(), c.Beats.end(), d.ID) == c.Beats.end()) continue;
            auto data = SkeletonOf(d.SkeletonDataAsset);
            ASSERT_NE(data, nullptr);
            EXPECT_NE(data->FindAnimation(look.Move), nullptr) << "beat " << d.ID << " cannot dance " << look.Move;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, SectionSettings::TotalLevel + 1));

// Unlock flags are stored under LevelID followed by ID; two beats of the game must never share one.
TEST_F(LevelsTest, UnlockKeysAreUniqueAcrossTheGame) {
    std::map<std::string, std::string> owner;
    for (int n = 1; n <= SectionSettings::TotalLevel; ++n) {
        GameObject* root = Load("Levels/Level_" + std::to_string(n));
        ASSERT_NE(root, nullptr);
        for (const auto& h : root->GetComponent<Level>()->BeatItemViews()) {
            std::string key = h->BeatData.GetSerializeID();
            std::string path = h->gameObject()->Path();
            auto [it, fresh] = owner.emplace(key, path);
            EXPECT_TRUE(fresh) << path << " and " << it->second << " share the unlock key " << key;
        }
        Scene::Current().DestroyImmediate(root);
    }
}

TEST_F(LevelsTest, GameplayScreenHasTheLoopIndicatorAndItsButtons) {
    GameObject* root = Load("Screens/GamePlay");
    ASSERT_NE(root, nullptr);
    GamePlay* screen = root->GetComponent<GamePlay>();
    ASSERT_NE(screen, nullptr);
    Json f = Fields(screen);
    ASSERT_TRUE(f["_reloadImage"].is_string());
    Transform* fill = root->transform()->Find(f["_reloadImage"].get<std::string>().substr(root->Path().size() + 1));
    ASSERT_NE(fill, nullptr);
    Image* ring = fill->gameObject()->GetComponent<Image>();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->type, Image::Type::Filled);
    EXPECT_EQ(ring->fillMethod, Image::FillMethod::Radial360);
    EXPECT_TRUE(ring->sprite);
    EXPECT_FALSE(fill->gameObject()->activeSelf()) << "the indicator shows only while the loop runs";

    std::set<std::string> methods;
    std::vector<BaseButton*> buttons;
    root->GetComponentsInChildren<BaseButton>(buttons, true);
    for (BaseButton* b : buttons)
        for (const Binding& bind : b->onClick.bindings) methods.insert(bind.method);
    EXPECT_EQ(methods, (std::set<std::string>{"OnClickSelectLevel", "OnDisableAllButtonClick", "OnClickBtnRoom", "OnRecordButtonClick"}));
}

}  // namespace
