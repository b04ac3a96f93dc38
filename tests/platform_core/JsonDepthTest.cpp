/*
 * Runs a table of texts through JsonDepthWithin and compares each answer with the expected one, at
 * the limit, one past it, and with brackets hidden in string literals.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/JsonDepth.h"

using namespace engine;

TEST(JsonDepth, CountsOnlyBracketsOutsideStrings) {
    // nest(3) gives "[[[]]]", so n is exactly the depth reached.
    auto nest = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
    struct Case {
        const char* what;
        std::string text;
        bool within;
    } cases[] = {
        {"flat object", R"({"a": 1, "b": [1, 2]})", true},
        {"at the limit", nest(kMaxJsonDepth), true},
        {"one past the limit", nest(kMaxJsonDepth + 1), false},
        {"objects count as arrays do", std::string(kMaxJsonDepth + 1, '{'), false},
        {"siblings do not add up", nest(kMaxJsonDepth) + "," + nest(kMaxJsonDepth), true},
        {"brackets in a string", "[\"" + std::string(1000, '[') + "\"]", true},
        {"an escaped quote keeps the string open", "[\"\\\"" + std::string(1000, '{') + "\"]", true},
        {"an escaped backslash ends before the quote", "[\"\\\\\"" + nest(kMaxJsonDepth + 1) + "]", false},
        {"100 000 deep", nest(100000), false},
    };
    // The loop goes on after a mismatch, and the label tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(JsonDepthWithin(c.text), c.within) << c.what;
}
