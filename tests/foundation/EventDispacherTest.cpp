// Named events: order, duplicates, removal by a handler made anew, separate tables per argument types.
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/EventDispacher.h"
#include "foundation/EventName.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Tables live for the whole run, so every test raises names of its own.
std::string Name() {
    // Inside CallbackIdentity this gives "test.CallbackIdentity", the same on every call in that
    // test. GoogleTest has no current test outside a running one, so the function must not be used
    // in static initialisation.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("test.") + info->name();
}

// Removes in TearDown whatever a test subscribed, so no handler outlives its test's receivers.
class EventDispacherTest : public ::testing::Test {
protected:
    // The undo keeps its own copies of the name and the callback. The copy matters for lambda
    // callbacks, which equal only their own copies, so one built anew would not match. A test may
    // also remove the handler itself: the later undo then finds nothing and changes nothing.
    template <class Cb>
    void Add(const std::string& name, const Cb& cb) {
        EventDispacher::AddListener(name, cb);
        cleanup_.push_back([name, cb] { EventDispacher::RemoveListener(name, cb); });
    }
    // Runs after the test body has returned, when its log and listeners are already gone. The
    // handlers may therefore be removed here but no longer raised.
    void TearDown() override {
        for (auto& undo : cleanup_) undo();
    }

private:
    std::vector<std::function<void()>> cleanup_;
};

// Records its calls in a log shared with other listeners, so a test can check order as well as
// count. With id "A", OnInt(7) logs "A7" and OnPair(1, "x") logs "A1x". The log is not owned, and
// bound callbacks point at the listener, so both must outlive any dispatch.
struct Listener {
    std::vector<std::string>* log;
    std::string id;
    void OnEvent() { log->push_back(id); }
    void OnInt(int v) { log->push_back(id + std::to_string(v)); }
    void OnPair(int a, std::string b) { log->push_back(id + std::to_string(a) + b); }
};

// Subscribes through the EventName constant but raises the event by its text, so the two must stay
// the same string. This name is not the test's own, hence the removal by hand and the check that
// no entry is left.
TEST_F(EventDispacherTest, HandlersRunInOrderOfSubscription) {
    std::vector<std::string> log;
    Listener a{&log, "A"}, b{&log, "B"};
    Add(EventName::On_Vehicle_Changed, Callback::Bind(&a, &Listener::OnEvent));
    Add(EventName::On_Vehicle_Changed, Callback::Bind(&b, &Listener::OnEvent));
    EventDispacher::Dispatch("On_Vehicle_Changed");
    EXPECT_THAT(log, ElementsAre("A", "B"));
    EventDispacher::RemoveListener(EventName::On_Vehicle_Changed, Callback::Bind(&a, &Listener::OnEvent));
    EventDispacher::RemoveListener(EventName::On_Vehicle_Changed, Callback::Bind(&b, &Listener::OnEvent));
    EXPECT_FALSE(EventDispacher::HasEntry(EventName::On_Vehicle_Changed));
}

TEST_F(EventDispacherTest, DuplicateSubscriptionRunsTwiceAndRemovalTakesOneOff) {
    std::vector<std::string> log;
    Listener a{&log, "A"};
    const auto name = Name();
    Add(name, Callback::Bind(&a, &Listener::OnEvent));
    Add(name, Callback::Bind(&a, &Listener::OnEvent));
    EventDispacher::Dispatch(name);
    EXPECT_THAT(log, ElementsAre("A", "A"));
    log.clear();
    EventDispacher::RemoveListener(name, Callback::Bind(&a, &Listener::OnEvent));
    EventDispacher::Dispatch(name);
    EXPECT_THAT(log, ElementsAre("A"));
}

// Four subscriptions give A B A B. Taking off the last A leaves A B B, whereas taking off the
// first would leave B A B, so the log shows which one went.
TEST_F(EventDispacherTest, RemovalTakesTheLastEqualHandlerAndDropsEmptyNames) {
    std::vector<std::string> log;
    Listener a{&log, "A"}, b{&log, "B"};
    const auto name = Name();
    const Callback ca = Callback::Bind(&a, &Listener::OnEvent), cb = Callback::Bind(&b, &Listener::OnEvent);
    for (const auto& c : {ca, cb, ca, cb}) Add(name, c);
    EventDispacher::RemoveListener(name, ca);
    EventDispacher::Dispatch(name);
    EXPECT_THAT(log, ElementsAre("A", "B", "B"));

    // Neither an unknown name nor an unknown handler is an error, and the three remaining handlers
    // stay.
    EventDispacher::RemoveListener("absent name", ca);
    EventDispacher::RemoveListener(name, Callback([] {}));  // never added: no change
    EXPECT_EQ(EventDispacher::ListenerCount(name), 3u);

    // A B B shrinks to A B, then B, then nothing; with the last handler the name itself goes, and
    // raising it afterwards runs nothing.
    for (const auto& c : {cb, ca, cb}) EventDispacher::RemoveListener(name, c);
    EXPECT_FALSE(EventDispacher::HasEntry(name));
    log.clear();
    EventDispacher::Dispatch(name);
    EXPECT_THAT(log, IsEmpty());
}

// Two bound callbacks are equal when object and method are the same, which is what lets a caller
// unsubscribe without keeping the original. A callback made from a lambda has to be kept or copied
// for that.
TEST_F(EventDispacherTest, CallbackIdentity) {
    std::vector<std::string> log;
    Listener a{&log, "A"}, b{&log, "B"};
    EXPECT_EQ(Callback::Bind(&a, &Listener::OnEvent), Callback::Bind(&a, &Listener::OnEvent));
    EXPECT_NE(Callback::Bind(&a, &Listener::OnEvent), Callback::Bind(&b, &Listener::OnEvent));
    EXPECT_NE(CallbackT<int>::Bind(&a, &Listener::OnInt), CallbackT<int>([&](int) {}));

    auto f = [&] { log.push_back("f"); };
    // Even the same lambda object wrapped twice gives two different handlers.
    const Callback one(f), two(f);
    const Callback copy = one;
    EXPECT_NE(one, two) << "each lambda callback is its own handler";
    EXPECT_EQ(one, copy);

    Callback empty;
    EXPECT_FALSE(empty);
    EXPECT_TRUE(one);
    empty.Invoke();  // nothing to run, nothing thrown
    EXPECT_EQ(empty, Callback());
}

TEST_F(EventDispacherTest, TablesAreSeparatePerArgumentTypes) {
    std::vector<std::string> log;
    Listener a{&log, "A"};
    const auto name = Name();
    Add(name, Callback::Bind(&a, &Listener::OnEvent));
    Add(name, CallbackT<int>::Bind(&a, &Listener::OnInt));
    Add(name, Callback2<int, std::string>::Bind(&a, &Listener::OnPair));

    // The explicit template arguments pick the table, so of the three handlers under this name
    // only the int one runs.
    EventDispacher::Dispatch<int>(name, 7);
    EXPECT_THAT(log, ElementsAre("A7"));
    EventDispacher::Dispatch<int, std::string>(name, 1, "x");
    EventDispacher::Dispatch(name);
    // A long is not converted to reach the int handler; the log checked next gains nothing from
    // this call.
    EventDispacher::Dispatch<long>(name, 9);  // nobody listens with a long
    EXPECT_THAT(log, ElementsAre("A7", "A1x", "A"));

    EventDispacher::RemoveListener(name, Callback::Bind(&a, &Listener::OnEvent));
    EXPECT_FALSE(EventDispacher::HasEntry(name));
    EXPECT_TRUE(EventDispacher::HasEntry<int>(name));
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // template arguments.
    EXPECT_TRUE((EventDispacher::HasEntry<int, std::string>(name)));
}

// The handlers run one after another in the caller's stack: "first" is logged, the second throws,
// and "third" is never reached.
TEST_F(EventDispacherTest, ThrowingHandlerStopsTheRestAndReachesTheCaller) {
    std::vector<std::string> log;
    const auto name = Name();
    Add(name, Callback([&] { log.push_back("first"); }));
    Add(name, Callback([] { throw std::runtime_error("boom"); }));
    Add(name, Callback([&] { log.push_back("third"); }));
    EXPECT_THROW(EventDispacher::Dispatch(name), std::runtime_error);
    EXPECT_THAT(log, ElementsAre("first"));
}

TEST_F(EventDispacherTest, HandlersMayUnsubscribeAndSubscribeWhileRaised) {
    std::vector<std::string> log;
    const auto name = Name();
    Callback second([&] { log.push_back("second"); });
    Callback late([&] { log.push_back("late"); });
    // Refers to second and late by reference, so both are declared before it and must live as long
    // as it can be raised.
    Callback first([&] {
        log.push_back("first");
        EventDispacher::RemoveListener(name, second);
        EventDispacher::AddListener(name, late);
    });
    Add(name, first);
    Add(name, second);
    // The raise runs the list as it was when it began.
    EventDispacher::Dispatch(name);
    EXPECT_THAT(log, ElementsAre("first", "second"));
    log.clear();
    // The list is now first, late. Without this removal the next raise would run first again,
    // which would subscribe late a second time.
    EventDispacher::RemoveListener(name, first);
    EventDispacher::Dispatch(name);
    EXPECT_THAT(log, ElementsAre("late"));
    // Subscribed from inside a handler and not through Add, so TearDown has no undo for it.
    EventDispacher::RemoveListener(name, late);
    EXPECT_FALSE(EventDispacher::HasEntry(name));
}

TEST_F(EventDispacherTest, SubscribingFromManyThreads) {
    const auto name = Name();
    std::vector<std::thread> threads;
    std::vector<Callback> handlers(400, Callback());
    // Gives each element an identity of its own, so that a thread removes exactly the handlers it
    // added.
    for (auto& h : handlers) h = Callback([] {});
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Thread t takes every fourth handler from t on, so thread 1 has 1, 5, up to 397, and
            // no two threads share one. AddListener is called directly because Add would also push
            // to cleanup_, which has no lock.
            for (int i = t; i < 400; i += 4) EventDispacher::AddListener(name, handlers[i]);
            for (int i = t; i < 400; i += 4) EventDispacher::RemoveListener(name, handlers[i]);
        });
    for (auto& th : threads) th.join();
    EXPECT_FALSE(EventDispacher::HasEntry(name));
}

}  // namespace
