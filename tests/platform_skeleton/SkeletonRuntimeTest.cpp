/*
 * Checks the skeleton runtime from JSON text to the finished draw list, using one small rig and a
 * set of broken documents. Parsed data is shared, while a Skeleton holds a pose and an
 * AnimationState holds tracks and their times. Update advances the tracks and fires events, Apply
 * writes the pose, UpdateWorldTransform turns it into matrices, and CollectDraws builds the draw
 * list. Tests call just the stages they need, so the pose checks read local bone values without
 * world transforms. The loading tests write real files, since sharing, change detection and
 * variants work on files.
 */
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

using namespace engine;

namespace {

// Uses EXPECT because a fatal ASSERT can't return from a function that has a result. A parse
// failure is therefore recorded and a null pointer handed back, so the rig given here must be
// valid for the caller to go on.
std::shared_ptr<const SkeletonData> ParseOk(const std::string& json) {
    std::string err;
    auto d = SkeletonData::Parse(json, "test.json", err);
    EXPECT_TRUE(d) << err;
    return d;
}

// Two bones, one slot, a default and a named skin, and animations covering each timeline kind.
const char* kRig = R"({
  "skeleton": {"name": "t"},
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 1, "y": 0, "rotation": 90},
    {"name": "hand", "parent": "arm", "x": 2, "y": 0, "scaleX": 2}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body", "color": "ff8000ff"},
    {"name": "glove", "bone": "hand", "attachment": "glove"},
    {"name": "hat", "bone": "root"}
  ],
  "skins": {
    "default": {
      "body": {"body": {"image": "a/body.svg", "width": 2, "height": 4, "pivot": [0.5, 0]}},
      "glove": {"glove": {"image": "a/glove.svg", "width": 1, "height": 1}},
      "hat": {"cap": {"image": "a/cap.svg", "width": 1, "height": 1, "x": 0, "y": 3}}
    },
    "red": {
      "body": {"body": {"image": "a/body_red.svg", "width": 2, "height": 4, "pivot": [0.5, 0],
                        "color": "ffffff80"}},
      "glove": {"glove": null}
    }
  },
  "events": {"step": {"int": 7, "string": "left"}},
  "animations": {
    "turn": {
      "bones": {
        "arm": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]},
        "root": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": "stepped"}, {"time": 2, "x": 4, "y": 2}],
                 "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 2, "x": 3, "y": 1}]}
      },
      "slots": {
        "body": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 2, "color": "00000000"}]},
        "hat": {"attachment": [{"time": 0.5, "name": "cap"}, {"time": 1.5, "name": null}]}
      },
      "events": [{"time": 0, "name": "start"}, {"time": 0.5, "name": "step"},
                 {"time": 1.5, "name": "step", "int": 9}]
    },
    "eased": {
      "bones": {"arm": {"rotate": [{"time": 0, "value": 0, "curve": "ease-in-out"}, {"time": 1, "value": 100}]}}
    },
    "long": {"duration": 4, "bones": {"arm": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 10}]}}}
  }
})";

// Compares each axis on its own, strictly below eps, which absorbs the rounding of the sines and
// cosines in turned bones.
bool Near(Vec2 a, Vec2 b, float eps = 1e-4f) { return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps; }

}  // namespace

// Each document has one fault, and the message must start with the file name and contain the path
// of the faulty element. Array entries are named by index where the fault is a key, as in
// rotate[1].time, and by name where the element has one, as in bones.b.parent.
TEST(SkeletonDataLoad, ErrorsNameTheFileAndTheElement) {
    struct Case {
        std::string json;
        const char* element;
    };
    // A valid fragment without its outer braces. The cases put "{" in front and add their own
    // skins, animations or events, so what they add or leave out is the sole fault.
    const std::string base = R"("bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}], )";
    const std::vector<Case> cases = {
        {R"({"bones": [{"name": "root"}, {"name": "b", "parent": "nope"}], "slots": [], "skins": {"default": {}}})",
         "bones.b.parent"},
        {R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "ghost"}], "skins": {"default": {}}})",
         "slots.s.bone"},
        {R"({"bones": [{"name": "root", "rotaton": 3}], "slots": [], "skins": {"default": {}}})", "bones[0].rotaton"},
        {("{" + base + R"("skins": {"default": {"s": {"a": {"image": "x.svg", "width": 0}}}}})"),
         "skins.default.s.a"},
        {("{" + base + R"("skins": {"default": {}}, "animations": {"run": {"bones": {"root": {"rotate": [
            {"time": 1, "value": 0}, {"time": 0.5, "value": 1}]}}}}})"),
         "animations.run.bones.root.rotate[1].time"},
        {("{" + base + R"("skins": {"default": {}}, "animations": {"run": {"slots": {"s": {"color": [
            {"time": 0, "color": "zz0000"}]}}}}})"),
         "animations.run.slots.s.color[0].color"},
        {("{" + base + R"("skins": {"default": {}}, "animations": {"run": {"bones": {"root": {"rotate": [
            {"time": 0, "value": 0, "curve": "wobbly"}]}}}}})"),
         "animations.run.bones.root.rotate[0].curve"},
        {("{" + base + R"("skins": {"other": {}}})"), "skins.default"},
        {R"({"bones": [}")", "invalid JSON"},
        // Hostile numbers: past a double, past a float, past an int.
        {R"({"bones": [{"name": "root", "x": 1e400}], "slots": [], "skins": {"default": {}}})", "invalid JSON"},
        {R"({"bones": [{"name": "root", "x": 1e300}], "slots": [], "skins": {"default": {}}})", "bones.root.x: number out of range"},
        {("{" + base + R"("skins": {"default": {}}, "events": {"e": {"int": 4294967296}}})"), "events.e.int: integer out of range"},
        {("{" + base + R"("skins": {"default": {}}, "animations": {"run": {"duration": -1e39}}})"), "animations.run.duration"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string err;
        EXPECT_FALSE(SkeletonData::Parse(cases[i].json, "Skeletons/Broken.json", err)) << cases[i].element;
        // rfind with start 0 can match only at position 0, so this is a starts-with test.
        EXPECT_EQ(err.rfind("Skeletons/Broken.json: ", 0), 0u) << err;
        EXPECT_NE(err.find(cases[i].element), std::string::npos) << "error was: " << err;
    }
}

// A variant file names a base and may choose a skin and add aliases. The test covers failures
// first, then sharing, reloading and the content of a variant that loads.
TEST(SkeletonDataLoad, MissingFileAndVariantErrors) {
    std::filesystem::path dir = std::filesystem::path(LOOPROOM_TEST_TMP) / "skeleton_variant";
    std::filesystem::create_directories(dir);
    // Each stream is a temporary, so its file is flushed and closed at the semicolon, before any
    // load reads it.
    std::ofstream(dir / "Base.json") << kRig;
    std::ofstream(dir / "Good.json") << R"({"base": "Base.json", "skin": "red", "aliases": {"spin": "turn"}})";
    std::ofstream(dir / "BadSkin.json") << R"({"base": "Base.json", "skin": "blue"})";
    std::ofstream(dir / "BadBase.json") << R"({"base": "Nope.json"})";
    std::ofstream(dir / "Self.json") << R"({"base": "Self.json"})";
    std::ofstream(dir / "RingA.json") << R"({"base": "RingB.json"})";
    std::ofstream(dir / "RingB.json") << R"({"base": "RingA.json"})";

    std::string err;
    EXPECT_FALSE(SkeletonData::LoadFile(dir / "Absent.json", err));
    EXPECT_NE(err.find("Absent.json"), std::string::npos) << err;

    EXPECT_FALSE(SkeletonData::LoadFile(dir / "BadSkin.json", err));
    EXPECT_NE(err.find("BadSkin.json: skin"), std::string::npos) << err;
    EXPECT_FALSE(SkeletonData::LoadFile(dir / "BadBase.json", err));
    // The message has to name the base that could not be found, so that the broken link can be
    // traced from the variant.
    EXPECT_NE(err.find("Nope.json"), std::string::npos) << err;
    // A variant that is its own base, or a ring of them, ends with an error, not a stack overflow.
    for (const char* ring : {"Self.json", "RingA.json"}) {
        EXPECT_FALSE(SkeletonData::LoadFile(dir / ring, err));
        EXPECT_NE(err.find("variants nest too deeply"), std::string::npos) << err;
    }

    auto good = SkeletonData::LoadFile(dir / "Good.json", err);
    ASSERT_TRUE(good) << err;
    // A file loaded again while held is shared; a changed file is read afresh.
    EXPECT_EQ(SkeletonData::LoadFile(dir / "Good.json", err), good);
    {
        std::ofstream(dir / "Good.json") << R"({"base": "Base.json", "skin": "default"})";
        // The time stamp is pushed 2 s ahead because a rewrite this soon after the first could get
        // the same stamp on a coarse file clock, and a check by time would miss it.
        std::filesystem::last_write_time(dir / "Good.json",
                                         std::filesystem::last_write_time(dir / "Good.json") + std::chrono::seconds(2));
        auto changed = SkeletonData::LoadFile(dir / "Good.json", err);
        ASSERT_TRUE(changed) << err;
        // The reload makes a new object and leaves the old one alone, so holders of good keep the
        // data they started with.
        EXPECT_NE(changed, good);
        EXPECT_EQ(changed->defaultSkin, "default");
    }
    // good was loaded before the rewrite, so a new skeleton still starts in "red" although the
    // file now says "default".
    Skeleton sk(good);
    EXPECT_EQ(sk.SkinName(), "red");
    ASSERT_TRUE(good->FindAnimation("spin"));
    // "spin" is an alias of "turn", whose last keys are at 2 s, and it is found by name like any
    // animation.
    EXPECT_FLOAT_EQ(good->FindAnimation("spin")->Duration(), 2.0f);
    // Events of the copied data point into the copy, not into the freed base.
    EXPECT_EQ(GetAnimationEventTime(*good, "spin", "step"), 0.5f);
    // Pointer identity matters here: events[1] is the "step" key at 0.5 s, and its data must be
    // the very object that FindEvent returns from the same rig.
    EXPECT_EQ(good->FindAnimation("spin")->eventTimelines[0].events[1].data, good->FindEvent("step"));
}

// Covers a rig that loads, a variant that is its own base and a file cut short. Preload gives back
// no result here, so failures have to come out of the later LoadFile with the usual message.
TEST(SkeletonDataLoad, PreloadedRigsAreParsedOnceAndKept) {
    std::filesystem::path dir = std::filesystem::path(LOOPROOM_TEST_TMP) / "skeleton_preload";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Base.json") << kRig;
    std::ofstream(dir / "Variant.json") << R"({"base": "Base.json", "skin": "red"})";
    std::ofstream(dir / "Self.json") << R"({"base": "Self.json"})";
    std::ofstream(dir / "Broken.json") << R"({"bones": [)";
    struct Case {
        const char* file;
        const char* error;  // "" when it loads
    } cases[] = {{"Base.json", ""}, {"Self.json", "variants nest too deeply"}, {"Broken.json", "Broken.json"}};
    // All files are preloaded before the first is asked for, so a failing one must not disturb the
    // others.
    for (const Case& c : cases) SkeletonData::Preload(dir / c.file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string err;
        std::shared_ptr<SkeletonData> data = SkeletonData::LoadFile(dir / c.file, err);
        // An empty error string marks the case that should load; its first character is then the
        // terminating zero, which tests false.
        if (*c.error) {
            EXPECT_FALSE(data);
            EXPECT_NE(err.find(c.error), std::string::npos) << err;
            continue;
        }
        ASSERT_TRUE(data) << err;
        // A variant loaded meanwhile shares the preloaded base.
        auto variant = SkeletonData::LoadFile(dir / "Variant.json", err);
        ASSERT_TRUE(variant) << err;
        // Equal pointers prove that the base was not parsed a second time for the variant.
        EXPECT_EQ(variant->base, data);
        // Held by nothing else, it stays parsed.
        std::weak_ptr<SkeletonData> kept = data;
        data.reset();
        // The variant refers to the rig through its base, so it has to go as well before the next
        // check can show that the preload alone keeps the rig alive.
        variant.reset();
        EXPECT_FALSE(kept.expired());
        // lock() gives the object that was kept, so equality means the load returned it and did
        // not parse the file again.
        EXPECT_EQ(SkeletonData::LoadFile(dir / c.file, err), kept.lock());
    }
}

TEST(Skeleton, BoneHierarchyWorldTransforms) {
    auto data = ParseOk(kRig);
    Skeleton sk(data);
    // World matrices are computed by this call, not when a bone or the root transform is set, so
    // it must come before any read of world and again after SetRootTransform.
    sk.UpdateWorldTransform();
    const auto& bones = sk.Bones();
    // arm: at (1,0), turned 90°, so its x axis points up; hand sits 2 along it.
    EXPECT_TRUE(Near(bones[1].world.Apply({0, 0}), {1, 0}));
    EXPECT_TRUE(Near(bones[2].world.Apply({0, 0}), {1, 2}));
    // hand's scaleX 2 stretches its own x axis, which points up in the world.
    EXPECT_TRUE(Near(bones[2].world.Apply({1, 0}), {1, 4}));

    sk.SetRootTransform(Affine2::TRS({10, 0}, 0, {-1, 1}));  // placed and flipped
    sk.UpdateWorldTransform();
    // The hand was at (1, 2): the flip makes it (-1, 2) and the move by 10 then gives (9, 2), so
    // scale is applied before translation.
    EXPECT_TRUE(Near(bones[2].world.Apply({0, 0}), {9, 2}));
}

TEST(AnimationState, TimelinesInterpolate) {
    auto data = ParseOk(kRig);
    Skeleton sk(data);
    const Animation& turn = *data->FindAnimation("turn");

    // Poses the skeleton directly at a given time, with no track, loop or event involved. At 0.5 s
    // the rotation is halfway through its 1 s span and the 2 s timelines are a quarter through.
    ApplyAnimation(turn, sk, 0.5f);
    EXPECT_NEAR(sk.Bones()[1].rotation, 90 + 45, 1e-4);  // relative to setup, linear
    EXPECT_NEAR(sk.Bones()[0].x, 0, 1e-6);                 // stepped holds the first key
    // Scale runs from 1 to 3 over 2 s: 1 + 2 * 0.25 = 1.5.
    EXPECT_NEAR(sk.Bones()[0].scaleX, 1.5f, 1e-5);
    // Red falls from 1 to 0 over 2 s: 1 - 0.25 = 0.75.
    EXPECT_NEAR(sk.Slots()[0].color.r, 0.75f, 1e-5);
    // A slot stores its attachment as an index into attachmentNames, with -1 for none, so it must
    // be checked against -1 before such a lookup. The key at 0.5 s already counts at exactly 0.5
    // s.
    EXPECT_EQ(data->attachmentNames[size_t(sk.Slots()[2].attachment)], "cap");

    ApplyAnimation(turn, sk, 2.0f);
    EXPECT_NEAR(sk.Bones()[0].x, 4, 1e-6);
    EXPECT_NEAR(sk.Bones()[0].y, 2, 1e-6);
    EXPECT_NEAR(sk.Bones()[1].rotation, 180, 1e-4);  // held after the last key
    EXPECT_EQ(sk.Slots()[2].attachment, -1);          // null key hides

    sk.SetToSetupPose();
    ApplyAnimation(turn, sk, 0.25f);  // before the first attachment key: setup (none)
    EXPECT_EQ(sk.Slots()[2].attachment, -1);

    const Animation& eased = *data->FindAnimation("eased");
    ApplyAnimation(eased, sk, 0.5f);
    // The tolerance is half a degree, far wider than for the linear keys, so the curve may be
    // evaluated approximately.
    EXPECT_NEAR(sk.Bones()[1].rotation, 90 + 50, 0.5);  // symmetric ease passes the middle
    ApplyAnimation(eased, sk, 0.2f);
    // A linear curve would give 90 + 20 = 110 here; the eased one must lag by more than 5 degrees.
    EXPECT_LT(sk.Bones()[1].rotation, 90 + 20 - 5);  // slow start
    ApplyAnimation(eased, sk, 0.8f);
    // The mirror case: linear would give 170, and the eased value must already be past 175.
    EXPECT_GT(sk.Bones()[1].rotation, 90 + 80 + 5);  // slow end
}

TEST(AnimationState, LoopingAndTrackTime) {
    auto data = ParseOk(kRig);
    AnimationState st(data);
    // A track that was never set gives null, as does setting an animation the rig doesn't have.
    EXPECT_EQ(st.GetCurrent(0), nullptr);
    EXPECT_EQ(st.SetAnimation(0, "missing", true), nullptr);

    TrackEntry* e = st.SetAnimation(0, "turn", true);
    ASSERT_TRUE(e);
    EXPECT_EQ(st.GetCurrent(0), e);
    EXPECT_EQ(st.SetAnimation(0, "missing", true), nullptr);
    EXPECT_EQ(st.GetCurrent(0)->Animation()->name, "turn");  // a failed set keeps the track

    st.Update(5.5f);
    EXPECT_FLOAT_EQ(e->TrackTime(), 5.5f);
    // Track time keeps growing while animation time wraps at the 2 s length: 5.5 - 2 * 2 = 1.5.
    EXPECT_FLOAT_EQ(e->AnimationTime(), 1.5f);
    EXPECT_TRUE(e->IsComplete());

    e->SetTrackTime(0.25f);
    e->SetTimeScale(2);
    st.SetTimeScale(0.5f);
    st.Update(1);
    // Both scales multiply the step: 0.25 + 1 * 0.5 * 2 = 1.25.
    EXPECT_FLOAT_EQ(e->TrackTime(), 1.25f);
    // Completion follows the current track time and is not a latch: it was true at 5.5 s and is
    // false again at 1.25 s, short of the first end at 2 s.
    EXPECT_FALSE(e->IsComplete());

    // Once: clamps at the end.
    TrackEntry* once = st.SetAnimation(1, "turn", false);
    once->SetTrackTime(7);
    EXPECT_FLOAT_EQ(once->AnimationTime(), 2.0f);

    // The pose is a function of track time: the same time gives the same pose on any state.
    Skeleton a(data), b(data);
    // 9 s is 1 s into the fifth pass of the 2 s loop, so it must match the fresh state set to 1 s.
    e->SetTrackTime(9.0f);
    // The other state plays track 0 alone, so track 1 has to be gone before the two poses can be
    // compared.
    st.ClearTrack(1);
    st.Apply(a);
    AnimationState fresh(data);
    fresh.SetAnimation(0, "turn", true)->SetTrackTime(1.0f);
    fresh.Apply(b);
    EXPECT_FLOAT_EQ(a.Bones()[1].rotation, b.Bones()[1].rotation);

    // "long" has an authored duration past its last key.
    EXPECT_FLOAT_EQ(GetAnimationDuration(*data, "long"), 4.0f);
    EXPECT_FLOAT_EQ(GetAnimationDuration(*data, "turn"), 2.0f);
    // An unknown name gives 0 rather than an error, so callers can't tell it from an animation of
    // no length.
    EXPECT_FLOAT_EQ(GetAnimationDuration(*data, "nothing"), 0.0f);
}

// Update fires the events whose key lies between the old and the new track time. The start counts
// and the end does not, so a key on the boundary fires once, in the later step.
TEST(AnimationState, EventsFireWhenPassedIncludingAcrossTheLoop) {
    auto data = ParseOk(kRig);
    AnimationState st(data);
    std::vector<std::pair<std::string, int>> fired;
    int completes = 0;
    st.SetEventListener([&](TrackEntry&, const Event& ev) { fired.emplace_back(ev.data->name, ev.intValue); });
    st.SetCompleteListener([&](TrackEntry&) { ++completes; });
    st.SetAnimation(0, "turn", true);

    st.Update(0.5f);  // [0, 0.5): "start" only
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].first, "start");
    st.Update(1.75f);  // 0.5 .. 2.25 wraps: step(7), step(9), then start of the next pass
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[1], (std::pair<std::string, int>("step", 7)));  // declared default value
    EXPECT_EQ(fired[2], (std::pair<std::string, int>("step", 9)));  // the key's own value
    EXPECT_EQ(fired[3].first, "start");
    // The step passed the 2 s end once, so a looping track reports completion per pass rather than
    // never.
    EXPECT_EQ(completes, 1);

    // A jump fires nothing on its own.
    st.GetCurrent(0)->SetTrackTime(1.0f);
    EXPECT_EQ(fired.size(), 4u);

    // A listener replacing the animation stops the old entry's remaining events.
    st.SetEventListener([&](TrackEntry&, const Event& ev) {
        fired.emplace_back(ev.data->name, ev.intValue);
        st.SetAnimation(0, "long", true);
    });
    // The single pass would reach all three events of "turn" within the 3 s step. The first one
    // switches to "long", which has no events, so exactly one call is recorded.
    st.SetAnimation(0, "turn", false);
    fired.clear();
    st.Update(3);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(st.GetCurrent(0)->Animation()->name, "long");
}

TEST(AnimationUtility, FirstEventTimeOrZero) {
    auto data = ParseOk(kRig);
    EXPECT_FLOAT_EQ(GetAnimationEventTime(*data, "turn", "step"), 0.5f);
    // A key at 0 s and an event that isn't there both give 0, so the result alone can't tell them
    // apart.
    EXPECT_FLOAT_EQ(GetAnimationEventTime(*data, "turn", "start"), 0.0f);
    EXPECT_FLOAT_EQ(GetAnimationEventTime(*data, "turn", "jump"), 0.0f);
    EXPECT_FLOAT_EQ(GetAnimationEventTime(*data, "eased", "step"), 0.0f);
    EXPECT_FLOAT_EQ(GetAnimationEventTime(*data, "missing", "step"), 0.0f);
}

TEST(Skeleton, DrawsFollowSkinSlotColourAndTint) {
    auto data = ParseOk(kRig);
    Skeleton sk(data);
    std::vector<SkeletonDraw> draws;
    sk.UpdateWorldTransform();
    sk.CollectDraws(draws);
    ASSERT_EQ(draws.size(), 2u);  // the hat slot shows nothing in the setup pose
    EXPECT_EQ(draws[0].image, "a/body.svg");
    // body: 2 x 4, pivot bottom-centre at the root: the quad spans x -1..1, y 0..4.
    EXPECT_TRUE(Near(draws[0].world.Apply({0, 0}), {-1, 0}));
    // A draw's matrix maps the unit square onto the image's place in the world. With width 2 and
    // pivot 0.5, x runs from -0.5 * 2 = -1 to 1; with height 4 and pivot 0, y runs from 0 to 4.
    EXPECT_TRUE(Near(draws[0].world.Apply({1, 1}), {1, 4}));
    EXPECT_EQ(draws[1].image, "a/glove.svg");

    sk.SetColor({0.5f, 1, 1, 0.5f});
    // The vector is passed in with its old draws still inside. It is refilled, not added to, which
    // is why later counts stay at 2 and can reach 0.
    sk.CollectDraws(draws);
    EXPECT_FLOAT_EQ(draws[0].color.r, 0.5f);             // tint x slot red 1
    EXPECT_NEAR(draws[0].color.g, 128 / 255.0f, 1e-6);   // slot green 0x80
    EXPECT_FLOAT_EQ(draws[0].color.b, 0.0f);
    EXPECT_FLOAT_EQ(draws[0].color.a, 0.5f);
    EXPECT_FLOAT_EQ(sk.GetColor().a, 0.5f);

    // The named skin overrides body (with its own alpha) and hides the glove; hat still from default.
    ASSERT_TRUE(sk.SetSkin("red"));
    // An unknown skin is refused and the current one stays in place.
    EXPECT_FALSE(sk.SetSkin("blue"));
    EXPECT_EQ(sk.SkinName(), "red");
    // Shows the hat by writing the index directly, the same field an attachment key sets. The name
    // must exist in the rig for the index to lead to an image.
    sk.FindSlot("hat")->attachment = data->FindAttachmentName("cap");
    sk.CollectDraws(draws);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].image, "a/body_red.svg");
    // Three alphas multiply: tint 0.5, slot 1 and the red skin's 0x80, which gives about 0.251.
    EXPECT_NEAR(draws[0].color.a, 0.5f * 128 / 255.0f, 1e-6);
    EXPECT_EQ(draws[1].image, "a/cap.svg");

    sk.SetColor({1, 1, 1, 0});  // fully transparent parts are left out
    sk.CollectDraws(draws);
    EXPECT_TRUE(draws.empty());
}
