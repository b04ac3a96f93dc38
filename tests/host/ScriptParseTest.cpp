// Script lines: what each command reads, and the message a malformed line stops the host with.
#include <gtest/gtest.h>

#include "host/Script.h"

using namespace engine;
using Kind = ScriptCommand::Kind;

TEST(ScriptParse, ReadsEveryCommand) {
    // One line for each command, mixed with what the parser has to tolerate: a comment, a blank
    // line, trailing comments, a Windows line ending, and quoted names with spaces or a # in them.
    const char* text =
        "# a comment line\n"
        "\n"
        "at 0 down 10 20\n"
        "at 0.25 move 11.5 -3   # trailing comment\n"
        "at 1 up 12 22\r\n"
        "at 1 tap 540 960\n"
        "at 2 tap-object Canvas/Menu/Play\n"
        "at 3 drag-object \"Canvas/Beat 1\" \"Canvas/Slot#1\" 0.5 # onto the first slot\n"
        "at 4 key escape\n"
        "at 5 network offline\n"
        "at 6 ad skip\n"
        "at 7 screenshot shots/a.png\n"
        "at 7 dump \"out dir/d.json\"\n"
        "at 9 quit\n";
    std::string error;
    auto s = Script::Parse(text, "t.txt", &error);
    ASSERT_TRUE(s) << error;
    const auto& c = s->Commands();
    // Fourteen lines less the comment and the blank one.
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c[0].kind, Kind::Down);
    // Skipped lines still count, so line numbers match what an editor shows.
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[0].point, (Vec2{10, 20}));
    EXPECT_EQ(c[1].kind, Kind::Move);
    EXPECT_DOUBLE_EQ(c[1].at, 0.25);
    EXPECT_EQ(c[1].point, (Vec2{11.5f, -3}));
    // This line ends in \r\n. The \r must not stick to the 22, since a number with anything after
    // it is refused. The tap at the same time stays behind it, in file order.
    EXPECT_EQ(c[2].kind, Kind::Up);
    EXPECT_EQ(c[3].kind, Kind::Tap);
    EXPECT_EQ(c[4].kind, Kind::TapObject);
    EXPECT_EQ(c[4].path, "Canvas/Menu/Play");
    EXPECT_EQ(c[5].kind, Kind::DragObject);
    EXPECT_EQ(c[5].path, "Canvas/Beat 1");
    EXPECT_EQ(c[5].path2, "Canvas/Slot#1");  // quoted: not a comment
    // Commands with a single word argument keep it in path as well: the key's name, the network
    // state, the ad's answer or the output file.
    EXPECT_EQ(c[6].path, "escape");
    EXPECT_EQ(c[7].kind, Kind::Network);
    EXPECT_EQ(c[7].path, "offline");
    EXPECT_EQ(c[8].path, "skip");
    EXPECT_EQ(c[10].path, "out dir/d.json");
    EXPECT_EQ(c[11].kind, Kind::Quit);
    EXPECT_TRUE(s->HasQuit());
    EXPECT_DOUBLE_EQ(c[5].seconds, 0.5);
}

TEST(ScriptParse, DragSecondsAfterQuotedPaths) {
    std::string error;
    // Split at spaces alone this would be five arguments; the quotes make it three, with the
    // seconds last.
    auto s = Script::Parse("at 3 drag-object \"A B\" \"C D\" 0.5\n", "t", &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->Commands()[0].path, "A B");
    EXPECT_EQ(s->Commands()[0].path2, "C D");
    EXPECT_DOUBLE_EQ(s->Commands()[0].seconds, 0.5);
}

TEST(ScriptParse, MalformedLinesNameFileAndLine) {
    // A malformed line and a part of the message it must give. The cases cover a bad time, an
    // unknown command, too few or too many arguments, and values that are malformed or out of
    // range.
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"tap 1 2", "expected \"at T command\""},
        {"at", "missing time"},
        {"at x tap 1 2", "time \"x\" is not a number"},
        {"at -1 tap 1 2", "time \"-1\""},
        {"at nan tap 1 2", "time \"nan\""},
        {"at 1", "missing command"},
        {"at 1 jump", "unknown command \"jump\""},
        {"at 1 tap 3", "usage: at T tap X Y"},
        {"at 1 tap 3 4 5", "usage: at T tap X Y"},
        {"at 1 down a 4", "x \"a\" is not a number"},
        {"at 1 move 3 4px", "y \"4px\" is not a number"},
        {"at 1 tap-object", "usage: at T tap-object PATH"},
        {"at 1 drag-object A B", "usage: at T drag-object PATH PATH2 SECONDS"},
        {"at 1 drag-object A B -2", "seconds \"-2\" must be >= 0"},
        {"at 1 key", "usage: at T key NAME"},
        {"at 1 network maybe", "usage: at T network online|offline"},
        {"at 1 ad close", "usage: at T ad watch|skip"},
        {"at 1 screenshot", "usage: at T screenshot FILE.png"},
        {"at 1 dump a.json b.json", "usage: at T dump FILE.json"},
        {"at 1 quit now", "usage: at T quit"},
        {"at 1 tap-object \"Canvas/Play", "unclosed quote"},
    };
    for (const auto& c : cases) {
        std::string error;
        // The bad line sits third, between valid ones, so a single fault has to refuse the whole
        // script and the number in the message can be checked.
        std::string text = std::string("# header\nat 0 tap 1 1\n") + c.line + "\nat 5 quit\n";
        EXPECT_FALSE(Script::Parse(text, "dir/s.txt", &error)) << c.line;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        EXPECT_EQ(error.rfind("script dir/s.txt:3: ", 0), 0u) << c.line << " -> " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.line << " -> " << error;
    }
}

TEST(ScriptParse, UnreadableFileIsAnError) {
    std::string error;
    // A file that cannot be read gives no script, unlike an empty one, and the error names the
    // path.
    EXPECT_FALSE(Script::Load("/nonexistent/script.txt", &error));
    EXPECT_NE(error.find("/nonexistent/script.txt"), std::string::npos);
}
