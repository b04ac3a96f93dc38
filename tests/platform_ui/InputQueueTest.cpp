// Pointer events the host feeds faster than frames come: each frame shows one press or release
// with the moves before it, in the order they happened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/Input.h"

using namespace engine;

namespace {

// One host step's events, written "d x" (down), "m x" (move), "u x" (up); y is always 0.
struct Case {
    const char* name;
    std::vector<std::vector<std::string>> steps;
    // What each frame shows: D pressed, H held, U released, then the pointer's x.
    std::vector<std::string> frames;
};

std::string Shown() {
    std::string s;
    if (Input::GetMouseButtonDown(0)) s += 'D';
    if (Input::GetMouseButton(0)) s += 'H';
    if (Input::GetMouseButtonUp(0)) s += 'U';
    return s + std::to_string(static_cast<int>(Input::mousePosition().x));
}

class InputQueue : public testing::TestWithParam<Case> {};

TEST_P(InputQueue, EachFrameShowsOnePressOrReleaseInOrder) {
    const Case& c = GetParam();
    Input::Reset();
    std::vector<std::string> frames;
    for (size_t i = 0; i < c.frames.size(); ++i) {
        Input::BeginFrame();
        if (i < c.steps.size()) {
            for (const std::string& e : c.steps[i]) {
                const Vec2 at{std::stof(e.substr(2)), 0};
                if (e[0] == 'd') Input::PointerDown(at);
                if (e[0] == 'm') Input::PointerMove(at);
                if (e[0] == 'u') Input::PointerUp(at);
            }
        }
        frames.push_back(Shown());
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_FALSE(Input::ReleasePending()) << "nothing left waiting";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, InputQueue,
    testing::Values(
        Case{"OneEventAStep", {{"d 1"}, {"m 2"}, {"u 3"}, {}}, {"DH1", "H2", "U3", "3"}},
        Case{"TapInOneStep", {{"d 5", "u 5"}}, {"DH5", "U5", "5"}},
        // The press is seen where it began, not where the finger went after.
        Case{"FlickInOneStep", {{"d 1", "m 2", "m 3", "m 4", "u 4"}}, {"DH1", "U4", "4"}},
        Case{"MovesBeforeThePressApplyAtOnce", {{"m 7", "m 8", "d 8", "m 9"}, {}}, {"DH8", "H9"}},
        // Two taps in one slow frame are two taps, not one press that never ends.
        Case{"TwoTapsInOneStep", {{"d 1", "u 1", "d 2", "u 2"}}, {"DH1", "U1", "DH2", "U2", "2"}},
        Case{"ReleaseThenHoverInOneStep", {{"d 1"}, {"u 2", "m 6"}}, {"DH1", "U2", "6"}}),
    [](const auto& info) { return std::string(info.param.name); });

// While frames stall, a finger moving about adds one entry, not one per event.
TEST(InputQueueFlood, MovesWhileWaitingKeepOnlyTheLast) {
    Input::Reset();
    Input::BeginFrame();
    Input::PointerDown({0, 0});
    for (int i = 1; i <= 10000; ++i) Input::PointerMove({static_cast<float>(i), 0});
    Input::BeginFrame();
    EXPECT_EQ(Shown(), "H10000");
    EXPECT_FALSE(Input::ReleasePending());
}

}  // namespace
