// The main() of every test binary: each test runs on a fresh engine runtime, built before its
// fixture's SetUp and torn down after the fixture is gone, so no fixture resets engine state by hand.
#include <gtest/gtest.h>

#include <memory>

#include "FreshRuntime.h"
#include "platform/runtime/Runtime.h"

namespace {

std::unique_ptr<engine::Runtime> g_runtime;

class FreshRuntime : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { g_runtime = std::make_unique<engine::Runtime>(); }
    void OnTestEnd(const ::testing::TestInfo&) override { g_runtime.reset(); }
};

}  // namespace

void engine_test::RestartRuntime() {
    g_runtime.reset();
    g_runtime = std::make_unique<engine::Runtime>();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRuntime);
    return RUN_ALL_TESTS();
}
