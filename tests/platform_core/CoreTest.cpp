/*
 * Exercises the engine core through its public calls: building object trees from JSON templates,
 * component callbacks, handles, routines, tweens, scene dumps and nested rectangle transforms.
 * Most tests build a tree, advance it in fixed frames of 1/60 s and compare what happened with
 * exact expectations. Probe is the instrument: its callbacks append to g_calls, and its fields and
 * operations give templates something to set, reference and call. Since the log and the current
 * Scene are shared, a test clears the log before the part it measures, and the table-driven
 * template tests clear the scene after each case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/device/Log.h"
#include "platform/core/Fields.h"
#include "platform/core/Frame.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"

using namespace engine;

namespace {

// Callback log in the order the engine made the calls, each entry being label, dot, callback name.
// Expected lists compare the whole vector, so an extra or reordered call fails as surely as a
// missing one.
std::vector<std::string> g_calls;

// Has one field of each kind the template tests need: text, integer, object handle, component
// handle, vector, list and event. Error messages in the tables below quote these field names and
// the type name, so renaming either breaks them.
class Probe : public Behaviour {
    LR_COMPONENT(Probe)
public:
    std::string label = "p";
    int count = 0;
    Handle<GameObject> other;
    // Filled from an object name just as `other` is, but ends up holding the Probe on that object
    // rather than the object itself.
    Handle<Probe> peer;
    Vec3 offset;
    std::vector<int> numbers;
    ControlEvent onPoke;
    void VisitFields(FieldVisitor& v) override {
        v("label", label);
        v("count", count);
        v("other", other);
        v("peer", peer);
        v("offset", offset);
        v("numbers", numbers);
        v("onPoke", onPoke);
        // Kept apart from the template fields because it is state, not input; the dump test still
        // finds it under "fields".
        v.Runtime("updates", updates);
    }
    void Awake() override { g_calls.push_back(label + ".Awake"); }
    void OnEnable() override { g_calls.push_back(label + ".OnEnable"); }
    void Start() override { g_calls.push_back(label + ".Start"); }
    void Update() override {
        ++updates;
        // Only the first update is logged, so the log stays the same length however many frames
        // run; `updates` holds the full count.
        if (updates == 1) g_calls.push_back(label + ".Update");
    }
    void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
    void Poke() { ++count; }
    void Add(int n) { count += n; }
    int updates = 0;
};
// Binds the strings a template may give as "method" to the member functions. A string not bound
// here is reported as "has no operation", which the 'Nope' case relies on.
LR_REGISTER_COMPONENT(Probe, Behaviour, [](OpBinder<Probe>& o) {
    o("Poke", &Probe::Poke);
    o("Add", &Probe::Add);
});

// Smallest possible data asset, one integer, used by the damaged-file cases for wrong "fields"
// shapes and values.
class Sample : public DataAsset {
    LR_DATA_ASSET(Sample)
public:
    int amount = 0;
    void VisitFields(FieldVisitor& v) override { v("amount", amount); }
};
LR_REGISTER_DATA_ASSET(Sample);

struct CoreTest : ::testing::Test {
    void SetUp() override { g_calls.clear(); }
    void TearDown() override { g_calls.clear(); }
    // Frame length is fixed, so seconds turn into frame counts by multiplying by 60: a 0.5 s wait
    // is 30 frames, a 0.25 s delay 15.
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Frame::Run(1.0 / 60);
    }
};

// The root's "other" and "peer" name a child that appears later in the same JSON, so references
// have to be resolved once the whole tree exists. The root is labelled "root" and the child
// "child" to tell their log entries apart.
Json TwoLevelTree() {
    return Json::parse(R"({
      "name": "Root",
      "components": [{"type": "Probe", "fields": {"label": "root", "other": "Child", "peer": "Child"}}],
      "children": [{"name": "Child", "components": [{"type": "Probe", "fields": {"label": "child"}}]}]
    })");
}

}  // namespace

TEST_F(CoreTest, CreationStepsOfATreeRunBeforeAnyStartAndStartRunsOnceBeforeUpdate) {
    auto r = Templates::InstantiateJson(TwoLevelTree(), "tree.json");
    ASSERT_TRUE(r.errors.empty());
    // No frame has run yet: Awake and OnEnable come from the instantiation itself, as a pair for
    // each object, parent before child.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));
    Step(3);
    // Both Starts come before either Update, so a component's Update can count on the other having
    // started.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable",
                                                 "root.Start", "child.Start", "root.Update", "child.Update"}));
    EXPECT_EQ(r.root->GetComponent<Probe>()->updates, 3);
}

TEST_F(CoreTest, SwitchingOffPropagatesAndSwitchingOnAgainDoesNotRestart) {
    auto r = Templates::InstantiateJson(TwoLevelTree(), "tree.json");
    Step();
    g_calls.clear();
    r.root->SetActive(false);
    // Checked without running a frame, so SetActive has to make the calls before it returns.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"root.OnDisable", "child.OnDisable"}));
    GameObject* child = r.root->transform()->Find("Child")->gameObject();
    // The child's own switch is untouched by the parent's; only the state worked out through its
    // ancestors changes. That is what lets it come back when the root does.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    int before = child->GetComponent<Probe>()->updates;
    Step();
    EXPECT_EQ(child->GetComponent<Probe>()->updates, before);
    g_calls.clear();
    r.root->SetActive(true);
    Step();
    // Start must not appear again. Update does run in this frame but is not logged, because each
    // Probe had its first update before the log was cleared.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"root.OnEnable", "child.OnEnable"}));
}

TEST_F(CoreTest, InactiveObjectsAwakeOnlyWhenFirstSwitchedOn) {
    Json j = TwoLevelTree();
    // The child's own switch is off from the start, so instantiation must call nothing on it, not
    // even Awake, although its parent is active.
    j["children"][0]["active"] = false;
    auto r = Templates::InstantiateJson(j, "tree.json");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"root.Awake", "root.OnEnable"}));
    r.root->transform()->Find("Child")->gameObject()->SetActive(true);
    EXPECT_EQ(g_calls.back(), "child.OnEnable");
}

TEST_F(CoreTest, DestructionIsDeferredAndHandlesReadNoneAfterwards) {
    auto r = Templates::InstantiateJson(TwoLevelTree(), "tree.json");
    Step();
    Probe* rootProbe = r.root->GetComponent<Probe>();
    // Handles are copied out because rootProbe is a plain pointer into an object about to be
    // destroyed and must not be used afterwards.
    Handle<GameObject> child = rootProbe->other;
    Handle<Probe> peer = rootProbe->peer;
    ASSERT_TRUE(child);
    g_calls.clear();
    GameObject::Destroy(r.root);
    EXPECT_TRUE(child);  // still there until the end of the frame
    // Runs the deferred destruction directly, so the checks below see its effect without a frame
    // adding other calls to the log.
    Scene::Current().ProcessDestroyed();
    EXPECT_FALSE(child);
    EXPECT_FALSE(peer);
    // Going through a handle whose target is gone throws instead of reaching freed memory.
    EXPECT_THROW(peer->Poke(), MissingReferenceError);
    // The whole tree is disabled before any of it is destroyed, so the child's OnDisable precedes
    // the root's OnDestroy.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"root.OnDisable", "child.OnDisable", "root.OnDestroy", "child.OnDestroy"}));
}

// Each case plants one mistake in Holder's Probe and expects exactly one message. Most cases check
// the full prefix of file, object and field; the last checks only the end of its message.
TEST_F(CoreTest, TemplateErrorsNameFileObjectAndField) {
    struct Case {
        const char* fields;
        const char* expected;
    } cases[] = {
        {R"({"count": "three"})", "bad.json: Holder: Probe.count: expected an integer"},
        {R"({"colour": 1})", "bad.json: Holder: Probe.colour: unknown field"},
        {R"({"other": "Nowhere"})", "bad.json: Holder: Probe.other: missing reference 'Nowhere'"},
        {R"({"onPoke": [{"target": "Holder", "component": "Probe", "method": "Nope"}]})", "has no operation 'Nope'"},
    };
    for (const Case& c : cases) {
        Json j = Json::parse(R"({"name": "Root", "children": [{"name": "Holder", "components": [{"type": "Probe"}]}]})");
        j["children"][0]["components"][0]["fields"] = Json::parse(c.fields);
        auto r = Templates::InstantiateJson(j, "bad.json");
        ASSERT_NE(r.root, nullptr) << c.fields;  // created anyway
        ASSERT_EQ(r.errors.size(), 1u) << c.fields;
        EXPECT_NE(r.errors[0].find(c.expected), std::string::npos) << r.errors[0];
        Scene::Current().Clear();
    }
    // A template that cannot be found differs from one with bad fields: there is no root at all,
    // only errors.
    auto missing = Templates::Instantiate("No/Such/Template");
    EXPECT_EQ(missing.root, nullptr);
    EXPECT_FALSE(missing.errors.empty());
}

TEST_F(CoreTest, BindingsCallRegisteredOperationsWithTheirArguments) {
    Json j = Json::parse(R"({"name": "Root", "components": [{"type": "Probe", "fields": {
        "onPoke": [{"target": "", "component": "Probe", "method": "Poke"},
                   {"target": "", "component": "Probe", "method": "Add", "arg": 10}]}}]})");
    auto r = Templates::InstantiateJson(j, "b.json");
    // Reading errors[0] is fine here because gtest evaluates the streamed message only when the
    // assertion fails, which means the list is not empty.
    ASSERT_TRUE(r.errors.empty()) << r.errors[0];
    Probe* p = r.root->GetComponent<Probe>();
    p->onPoke.Invoke();
    // Both bindings ran once: Poke adds 1 and Add receives its "arg" of 10, so 0 + 1 + 10 = 11.
    EXPECT_EQ(p->count, 11);
}

TEST_F(CoreTest, RoutinesWaitInScaledTimeAndStopWithTheirOwner) {
    auto r = Templates::InstantiateJson(TwoLevelTree(), "tree.json");
    Probe* p = r.root->GetComponent<Probe>();
    int ran = 0;
    // Takes its state as parameters, which are copied into the coroutine frame and so survive each
    // suspension; the int behind the pointer must outlive the routine.
    auto body = [](int* ran, float t) -> Routine {
        co_await WaitSeconds{t};
        ++*ran;
    };
    p->StartCoroutine(body(&ran, 0));
    EXPECT_EQ(ran, 0);  // a zero wait still waits for the next frame
    Step();
    EXPECT_EQ(ran, 1);
    p->StartCoroutine(body(&ran, 0.5f));
    // 0.5 s is 30 frames: after 29 the routine must still be waiting, and the next frame resumes
    // it.
    Step(29);
    EXPECT_EQ(ran, 1);
    Step();
    EXPECT_EQ(ran, 2);
    p->StartCoroutine(body(&ran, 0.5f));
    Step(10);
    // Off and on again with 10 of the 30 frames waited. The routine is dropped at switch-off and
    // not revived, so 60 more frames leave the count at 2.
    r.root->SetActive(false);
    r.root->SetActive(true);
    Step(60);
    EXPECT_EQ(ran, 2);  // switched off before the time was up
}

TEST_F(CoreTest, NestedRoutineRunsInPlaceOfItsParent) {
    auto r = Templates::InstantiateJson(TwoLevelTree(), "tree.json");
    Probe* p = r.root->GetComponent<Probe>();
    std::vector<int> order;
    auto inner = [](std::vector<int>* o) -> Routine {
        o->push_back(1);
        co_await NextFrame{};
        o->push_back(2);
    };
    // `inner` is captured, and captures live in the lambda object, not in the coroutine frame, so
    // `outer` has to stay in scope until the routine has finished.
    auto outer = [inner](std::vector<int>* o) -> Routine {
        o->push_back(0);
        co_await inner(o);
        o->push_back(3);
    };
    p->StartCoroutine(outer(&order));
    // Starting runs the body at once up to its first real wait, straight through the nested call:
    // outer pushes 0, inner pushes 1 and then suspends.
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    Step();
    // One frame is enough for both 2 and 3: when inner ends, outer carries on in the same frame
    // rather than waiting for another.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(CoreTest, TweensEaseLoopAndCallBack) {
    float v = 0;
    int steps = 0, done = 0;
    // Target 1 over 1 s, played twice with Yoyo: frames 1 to 60 go from 0 to 1, frames 61 to 120
    // go back to 0. The step callback fires at the end of each pass, the completion callback once
    // after the last.
    auto h = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f)
                 .SetEase(Ease::Linear)
                 .SetLoops(2, LoopType::Yoyo)
                 .OnStepComplete([&] { ++steps; })
                 .OnComplete([&] { ++done; });
    Step(30);
    EXPECT_NEAR(v, 0.5f, 1e-4);
    Step(30);
    EXPECT_NEAR(v, 1.0f, 1e-4);
    EXPECT_EQ(steps, 1);
    Step(60);
    EXPECT_NEAR(v, 0.0f, 1e-4);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(CoreTest, TweenKillWithAndWithoutCompletingAndByTarget) {
    auto* o = Scene::Current().CreateObject("Mover");
    int done = 0;
    auto a = Tweens::DOLocalMove(o->transform(), {10, 0, 0}, 1).OnComplete([&] { ++done; });
    Step(2);
    // Killing without completing leaves the object where it had got to and skips OnComplete.
    a.Kill(false);
    EXPECT_EQ(done, 0);
    EXPECT_LT(o->transform()->localPosition().x, 10);
    auto b = Tweens::DOLocalMove(o->transform(), {10, 0, 0}, 1).OnComplete([&] { ++done; });
    // Killing with completion jumps to the end value and calls OnComplete before returning; no
    // frame has run since this tween was made.
    b.Kill(true);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(o->transform()->localPosition().x, 10);
    Tweens::DOScale(o->transform(), 2.0f, 1);
    // Returns how many tweens it stopped. The two moves on this object are already gone, so only
    // the scale tween counts.
    EXPECT_EQ(Tweens::Kill(o->Id()), 1);
    int called = 0;
    Tweens::DelayedCall(0.25f, [&] { ++called; });
    // 0.25 s is 15 frames, so 14 must not fire the call and the 15th must.
    Step(14);
    EXPECT_EQ(called, 0);
    Step();
    EXPECT_EQ(called, 1);
}

TEST_F(CoreTest, InfiniteRestartLoopFiresOncePerCycle) {
    float v = 0;
    int cycles = 0;
    Tweens::To([&] { return 0.0f; }, [&](float x) { v = x; }, 1.0f, 4.0f)
        .SetEase(Ease::Linear)
        .SetLoops(-1)
        .OnStepComplete([&] { ++cycles; });
    // A 4 s cycle is 240 frames, so five take 1200. The one extra frame makes up for rounding if
    // the summed steps fall just short of 20 s, and is nowhere near a sixth cycle.
    Step(1 + 240 * 5);
    EXPECT_EQ(cycles, 5);
}

TEST_F(CoreTest, DumpListsObjectsWithFieldsAndRuntimeState) {
    auto r = Templates::InstantiateJson(TwoLevelTree(), "tree.json");
    Step(2);
    Json d = Templates::DumpScene(Time::time, Time::frameCount);
    ASSERT_EQ(d["objects"].size(), 2u);
    EXPECT_EQ(d["objects"][1]["path"], "Root/Child");
    // Index 1, although Probe is the only component the template lists: the dump puts another
    // entry ahead of it.
    auto& probe = d["objects"][0]["components"][1];
    EXPECT_EQ(probe["type"], "Probe");
    // A handle is written as the full path of its target, not as the short name "Child" the
    // template used.
    EXPECT_EQ(probe["fields"]["other"], "Root/Child");
    EXPECT_EQ(probe["fields"]["updates"], 2);
}

TEST_F(CoreTest, EndOfFrameWaitEndsInTheSameFrame) {
    auto r = Templates::InstantiateJson(TwoLevelTree(), "tree.json");
    Probe* p = r.root->GetComponent<Probe>();
    // Starts at -1 so a routine that never resumed cannot pass for one that resumed in frame 0.
    int64_t resumedFrame = -1;
    auto body = [](int64_t* f) -> Routine {
        co_await EndOfFrame{};
        *f = Time::frameCount;
    };
    Step();
    int64_t startFrame = 0;
    FrameHooks hooks;
    // Started from inside a running frame, because the point is that the wait ends before that
    // same frame does; the frame number is recorded at the same moment for comparison.
    hooks.beforeUpdate = [&] {
        startFrame = Time::frameCount;
        p->StartCoroutine(body(&resumedFrame));
    };
    Frame::Run(1.0 / 60, hooks);
    EXPECT_EQ(resumedFrame, startFrame);
}

TEST_F(CoreTest, RoutineThatStartsManyRoutinesWhileResumedKeepsRunning) {
    // Starting routines from a resumed one grows the runner's list under it.
    auto r = Templates::InstantiateJson(TwoLevelTree(), "tree.json");
    Probe* p = r.root->GetComponent<Probe>();
    int started = 0, finished = 0;
    auto leaf = [](int* f) -> Routine {
        co_await NextFrame{};
        ++*f;
    };
    auto spawner = [leaf](Probe* owner, int* s, int* f) -> Routine {
        co_await NextFrame{};
        for (int i = 0; i < 200; ++i) {
            owner->StartCoroutine(leaf(f));
            ++*s;
        }
        co_await NextFrame{};
        ++*f;
    };
    p->StartCoroutine(spawner(p, &started, &finished));
    // The first frame resumes the spawner, which starts 200 leaves; both they and the spawner then
    // wait once more, and three frames cover it all. The 200 leaves and the spawner each add 1,
    // giving 201.
    Step(3);
    EXPECT_EQ(started, 200);
    EXPECT_EQ(finished, 201);
}

// Wrongly typed members are errors naming the file, the object and the member; the rest of the
// tree is still built and nothing throws.
TEST_F(CoreTest, WronglyTypedTemplatesAreErrorsNamingTheMember) {
    // `expected` is a fragment searched for in the first error, so some cases leave off the file
    // name. Messages call the top object "(root)" even when it has a name, and a child without a
    // usable name "GameObject". The JSON itself is well formed in every case: 1e300, for instance,
    // fits a double and fails only on reaching a float, whose limit is about 3.4e38.
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"name": 5})", "t.json: (root): name: expected a string"},
        {R"({"name": "R", "rect": 1})", "t.json: (root): rect: expected true or false"},
        {R"({"name": "R", "tag": 1})", "(root): tag: expected a string"},
        {R"({"name": "R", "layer": "UI"})", "(root): layer: expected an integer"},
        {R"({"name": "R", "transform": [1, 2]})", "(root): transform: expected an object"},
        {R"({"name": "R", "components": {"type": "Probe"}})", "(root): components: expected an array"},
        {R"({"name": "R", "components": [5]})", "(root): components[0]: expected an object"},
        {R"({"name": "R", "components": [{"type": 7}]})", "(root): components[0].type: expected a component type name"},
        {R"({"name": "R", "components": [{"type": "Probe", "enabled": "no"}]})", "Probe.enabled: expected true or false"},
        {R"({"name": "R", "components": [{"type": "Probe", "fields": [1]}]})", "Probe.fields: expected an object"},
        {R"({"name": "R", "children": {"name": "C"}})", "(root): children: expected an array"},
        {R"({"name": "R", "children": [{"name": 3}]})", "GameObject: name: expected a string"},
        {R"({"name": "R", "children": [{"template": 12}]})", "GameObject: template: expected a resource path"},
        // Hostile numbers: past an int, past a float.
        {R"({"name": "R", "components": [{"type": "Probe", "fields": {"count": 10000000000}}]})", "Probe.count: integer out of range"},
        {R"({"name": "R", "components": [{"type": "Probe", "fields": {"offset": [1e300, 0]}}]})", "Probe.offset: number out of range"},
        {R"({"name": "R", "components": [{"type": "Probe", "fields": {"onPoke": [{"target": 5, "method": "Poke"}]}}]})",
         "Probe.onPoke: binding 0: target: expected an object path"},
        {R"({"name": "R", "components": [{"type": "Probe", "fields": {"onPoke": [{"target": "", "component": 1, "method": "Poke"}]}}]})",
         "binding 0: component: expected a component type name"},
        {R"({"name": "R", "components": [{"type": "Probe", "fields": {"onPoke": [{"target": "", "component": "Probe", "method": "Add", "arg": {"ref": 2}}]}}]})",
         "binding 0: ref: expected an object path"},
    };
    for (const Case& c : cases) {
        auto r = Templates::InstantiateJson(Json::parse(c.json), "t.json");
        ASSERT_NE(r.root, nullptr) << c.json;
        // More than one error is allowed here, unlike in the field test above, but the expected
        // one must come first.
        ASSERT_FALSE(r.errors.empty()) << c.json;
        EXPECT_NE(r.errors[0].find(c.expected), std::string::npos) << c.json << " -> " << r.errors[0];
        Scene::Current().Clear();
    }
}

// Files on disk: damaged JSON, lists where objects belong, data assets of the wrong shape.
TEST_F(CoreTest, DamagedTemplateAndDataFilesAreErrorsNamingFileAndMember) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(LOOPROOM_TEST_TMP) / "damaged_files";
    // Starts from an empty directory so files from an earlier run cannot be loaded. The "T" folder
    // has to be made by hand because ofstream does not create directories.
    fs::remove_all(root);
    fs::create_directories(root / "T");
    Assets::AddRoot(root.string());
    // The stream is a temporary destroyed at the end of the statement, so the text is flushed and
    // the file closed before the loader opens it.
    auto write = [&](const std::string& rp, const std::string& text) { std::ofstream(root / (rp + ".json")) << text; };
    // A sound template that the override cases nest; it must exist before they load, so that the
    // only mistake is in their "overrides".
    write("T/Card", R"({"name": "Card", "children": [{"name": "Pic", "components": [{"type": "Probe"}]}]})");

    // The first two cases fail on the text itself, one with a number beyond even a double and one
    // cut off inside a string, so only the file name is expected. The rest parse and must also
    // name the member.
    struct Case {
        const char* resource;
        const char* text;
        bool data;  // a data asset rather than a template
        const char* expected;
    } cases[] = {
        {"T/Overflow", R"({"name": "R", "transform": {"localPosition": [1e400, 0, 0]}})", false, "T/Overflow.json: "},
        {"T/Truncated", R"({"name": "R", "chil)", false, "T/Truncated.json: "},
        {"T/OverrideList", R"({"name": "R", "children": [{"template": "T/Card", "overrides": ["Pic"]}]})", false,
         "T/OverrideList.json: GameObject: overrides: expected an object"},
        {"T/OverrideValue", R"({"name": "R", "children": [{"template": "T/Card", "overrides": {"Pic": 5}}]})", false,
         "GameObject/Pic: override: expected an object of components"},
        {"T/OverrideFields", R"({"name": "R", "children": [{"template": "T/Card", "overrides": {"Pic": {"Probe": [1]}}}]})",
         false, "GameObject/Pic: Probe: expected an object of fields"},
        {"T/NotAList", R"([1, 2])", true, "T/NotAList.json: expected an object"},
        {"T/TypeNumber", R"({"type": 5})", true, "T/TypeNumber.json: type: expected a data asset type name"},
        {"T/FieldsList", R"({"type": "Sample", "fields": [1]})", true, "T/FieldsList.json: fields: expected an object"},
        {"T/FieldWrong", R"({"type": "Sample", "fields": {"amount": "many"}})", true, "Sample.amount: expected an integer"},
    };
    for (const Case& c : cases) {
        write(c.resource, c.text);
        std::string said;
        // Collects log messages alongside the returned errors, so a case passes whichever way the
        // fault is reported.
        const int sink = Log::AddSink([&](Log::Level, std::string_view m) { said += std::string(m) + "\n"; });
        if (c.data) {
            std::string err;
            auto asset = Assets::Load<DataAsset>(c.resource, &err);
            said += err;
        } else {
            auto r = Templates::Instantiate(c.resource);
            for (auto& e : r.errors) said += e + "\n";
        }
        // The sink holds a reference to `said`, which dies at the end of this pass, so it has to
        // be removed before then.
        Log::RemoveSink(sink);
        EXPECT_NE(said.find(c.expected), std::string::npos) << c.resource << " -> " << said;
        Scene::Current().Clear();
    }
    Assets::ClearCache();
}

// LocalToWorld works a chain's rectangles out once from the root; it must give exactly the
// product of each ancestor's own LocalMatrix, bit for bit, or drawn pixels would move.
TEST_F(CoreTest, LocalToWorldOfNestedRectsIsTheProductOfLocalMatrices) {
    // Multiplies from the object up to the root, each ancestor on the left, giving root * (... *
    // (parent * own)). Float multiplication is not associative, so LocalToWorld must group its
    // products to the same effect to match exactly.
    auto product = [](const Transform* t) {
        Affine2 m = t->LocalMatrix();
        for (const Transform* p = t->parent(); p; p = p->parent()) m = p->LocalMatrix() * m;
        return m;
    };
    // Plain equality on purpose: a tolerance would hide the last-bit differences this test is
    // after. The depth in the message shows where a chain first goes wrong.
    auto expectSame = [](const Affine2& got, const Affine2& want, int depth) {
        EXPECT_EQ(got.a, want.a) << "depth " << depth;
        EXPECT_EQ(got.b, want.b) << "depth " << depth;
        EXPECT_EQ(got.c, want.c) << "depth " << depth;
        EXPECT_EQ(got.d, want.d) << "depth " << depth;
        EXPECT_EQ(got.tx, want.tx) << "depth " << depth;
        EXPECT_EQ(got.ty, want.ty) << "depth " << depth;
    };
    // Rects under rects, a plain transform part way (the rect below it has no parent rect), and
    // deeper than the walk keeps on its stack.
    GameObject* root = Scene::Current().CreateObject("Root");
    root->transform()->SetLocalScale({0.01f, 0.01f, 1});
    root->transform()->SetLocalEulerAngles({0, 0, 7});
    Transform* parent = root->transform();
    for (int depth = 1; depth <= 80; ++depth) {
        // The one object made without a rectangle; rectTransform() is null for it, so it takes the
        // plain position branch below.
        const bool plain = depth == 5;
        GameObject* o = Scene::Current().CreateObject("N" + std::to_string(depth), parent, !plain);
        if (RectTransform* rt = o->rectTransform()) {
            // Cycles through 0, 1/7 up to 6/7, mostly values binary floats cannot hold exactly, so
            // a changed order of operations is likely to show. At depth 10, f is 3/7 and the width
            // delta is 13.5 - 10 = 3.5; from depth 14 on that delta is negative, and at multiples
            // of 7 the height delta is zero.
            const float f = static_cast<float>(depth % 7) / 7.0f;
            rt->anchorMin = {0.1f * f, 0.3f};
            rt->anchorMax = {0.9f, 0.3f + 0.5f * f};
            rt->pivot = {f, 1 - f};
            rt->sizeDelta = {13.5f - depth, 40.25f * f};
            rt->anchoredPosition = {3.3f * depth, -1.7f};
        } else {
            o->transform()->SetLocalPosition({12.5f, -4.0f, 0});
        }
        o->transform()->SetLocalEulerAngles({0, 0, depth % 3 == 0 ? 15.0f : 0.0f});
        o->transform()->SetLocalScale({1.01f, 0.99f, 1});
        parent = o->transform();
        // Compared at every level as the chain grows, so depths before, at and just below the
        // plain object are covered as well as the deepest.
        expectSame(parent->LocalToWorld(), product(parent), depth);
    }
}
