// End-to-end runs of the looproom binary: command-line errors, and repeatable headless runs.
#include <gtest/gtest.h>

#include <string>

#include "../support/GameRun.h"

namespace {

using namespace game_run;

// Runs the real binary as a player or a build script would. Each test gets its own folder, which
// is also the working folder of the run, so relative paths in the arguments and in scripts resolve
// inside it.
class HostBinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = FreshTestDir("host_binary");
    }
    void Write(const fs::path& p, const std::string& text) { WriteFile(p, text); }
    RunResult Run(const fs::path& cwd, const std::string& args) { return RunGame(cwd, args); }
    fs::path dir;
};

TEST_F(HostBinaryTest, BadCommandLinesStopWithCodeTwoAndSayWhy) {
    Write(dir / "bad.txt", "at 0.5 tap 10 10\n\nat 1 tap-object\n");
    // 1e400 is beyond the largest double (about 1.8e308), so this file has to be refused while it
    // is being parsed.
    Write(dir / "overflow.json", R"({"networks": {"max": {"revenue": 1e400}}})");
    // 1e10 parses as JSON, so this case gets past the parser and must be stopped by the check of
    // the field's type, whose message gives the full path of the field.
    Write(dir / "typed.json", R"({"networks": {"max": {"failLoads": 1e10}}})");
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--headless --frobnicate", "unknown option --frobnicate"},
        {"--headless --size 100", "--size: expected WxH"},
        {"--headless --size 0x100", "--size: expected WxH"},
        {"--headless --seed x1", "--seed: expected a whole number"},
        {"--headless --seconds -3", "--seconds: expected a number of seconds > 0"},
        {"--headless --seconds", "--seconds needs a value"},
        {"--headless --network sometimes", "--network: expected online or offline"},
        {"--headless --level two", "--level: expected a level number"},
        {"--headless leftover", "unexpected argument \"leftover\""},
        {"--headless --script missing.txt", "script missing.txt: cannot be read"},
        {"--headless --script bad.txt", "script bad.txt:3: usage: at T tap-object PATH"},
        {"--headless --services missing.json", "--services"},
        {"--headless --log no/such/dir/log.txt", "--log no/such/dir/log.txt: cannot be written"},
        {"--headless --trace-latency no/such/dir/trace.txt", "--trace-latency no/such/dir/trace.txt: cannot be written"},
        {"--headless --services overflow.json", "--services overflow.json: not valid JSON"},
        {"--headless --services typed.json", "networks.max.failLoads must be a whole number"},
        {"--headless --resources no/such/folder", "--resources no/such/folder: not a folder"},
        {"--headless --resources", "--resources needs a value: a folder"},
    };
    for (const auto& c : cases) {
        RunResult r = Run(dir, c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.err;
        // The message is matched as a part of stderr, so text around it may change, while the exit
        // code has to be exactly 2.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST_F(HostBinaryTest, HelpListsTheOptions) {
    // Help is a success: it exits with 0 and is looked for on stdout, whereas the command-line
    // errors above are looked for on stderr.
    RunResult r = Run(dir, "--help");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* o : {"--headless", "--size", "--data-dir", "--resources", "--seed", "--seconds", "--script",
                          "--record-audio", "--log", "--network", "--services", "--level"})
        EXPECT_NE(r.out.find(o), std::string::npos) << o;
}

TEST_F(HostBinaryTest, SameInputsGiveByteIdenticalOutputs) {
    // The last dump and the quit share the time 2.0, so the dump must still be written before the
    // run ends.
    const std::string script =
        "at 0.2 tap 540 960\n"
        "at 0.4 key escape\n"
        "at 0.6 network offline\n"
        "at 1.0 dump out/state.json\n"
        "at 1.5 tap 100 200\n"
        "at 2.0 dump out/later.json\n"
        "at 2.0 quit\n";
    const std::string args =
        "--headless --seed 7 --data-dir data --script script.txt --log run.log --record-audio mix.wav";
    // Both runs get the same command line and script and differ only in their working folder.
    // Relative paths keep the folder's name out of the arguments.
    for (const char* run : {"a", "b"}) {
        Write(dir / run / "script.txt", script);
        RunResult r = Run(dir / run, args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    for (const char* file : {"run.log", "out/state.json", "out/later.json", "mix.wav", "data/events.jsonl"}) {
        std::string a = ReadFile(dir / "a" / file), b = ReadFile(dir / "b" / file);
        // Two empty strings would also compare equal, so the file's existence is checked
        // separately.
        EXPECT_TRUE(fs::exists(dir / "a" / file)) << file;
        EXPECT_EQ(a, b) << file << " differs between two runs";
    }
    // 2 s at 60 frames of 735 stereo 16-bit frames, after the 44-byte header.
    EXPECT_EQ(fs::file_size(dir / "a/mix.wav"), 44u + 120u * 735u * 4u);
    // The preferences database is only checked for having content; it is not among the files
    // compared byte by byte.
    EXPECT_EQ(fs::file_size(dir / "a/data/prefs.sqlite") > 0, true);
}

TEST_F(HostBinaryTest, SecondsLimitAHeadlessRunWithoutQuit) {
    // There is no quit here, so only --seconds can end the run. The dump shows that the script
    // still plays under that limit.
    Write(dir / "s.txt", "at 0.1 dump first.json\n");
    RunResult r = Run(dir, "--headless --seconds 0.5 --data-dir data --script s.txt --record-audio m.wav");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 0.5 s is 30 frames: 30 * 735 * 4 + 44 = 88,244 bytes.
    EXPECT_EQ(fs::file_size(dir / "m.wav"), 44u + 30u * 735u * 4u);
    EXPECT_TRUE(fs::exists(dir / "first.json"));
}

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const fs::path& p) {
    std::string b = ReadFile(p);
    // Width and height end at byte 24: 8 bytes of signature, 8 of chunk length and type, then 4
    // each. A shorter file gives 0 x 0, which matches no expected size.
    if (b.size() < 24) return {0, 0};
    auto be = [&](size_t at) {
        // PNG stores numbers with the high byte first. The casts matter where char is signed: a
        // byte of 0x80 or more would otherwise turn negative and spoil the other bits. 1080 is
        // stored as 00 00 04 38, that is 4 * 256 + 56.
        return (uint8_t(b[at]) << 24) | (uint8_t(b[at + 1]) << 16) | (uint8_t(b[at + 2]) << 8) | uint8_t(b[at + 3]);
    };
    return {int(be(16)), int(be(20))};
}

TEST_F(HostBinaryTest, ScreenSizeFollowsModeAndSizeOption) {
    Write(dir / "s.txt", "at 0.1 screenshot shot.png\nat 0.2 quit\n");
    struct Case {
        const char* args;
        // The windowed 388 x 690 keeps the proportion of 1080 x 1920: 690 * 1080 / 1920 = 388.125.
        std::pair<int, int> size;
    } cases[] = {
        {"--headless", {1080, 1920}},
        // A window (SDL's dummy video driver here, whose desktop is 1024x768): upright, fitted to it.
        {"", {388, 690}},
        {"--size 540x960", {540, 960}},
        {"--headless --size 300x200", {300, 200}},
    };
    for (const auto& c : cases) {
        // Without this, a case that wrote no screenshot would be judged by the one before it.
        fs::remove(dir / "shot.png");
        RunResult r = Run(dir, std::string(c.args) + " --data-dir data --script s.txt");
        ASSERT_EQ(r.exitCode, 0) << c.args << "\n" << r.err;
        EXPECT_EQ(PngSize(dir / "shot.png"), c.size) << c.args;
    }
}

}  // namespace

namespace {

// A copy of the content is what the game runs on: a scene missing from the copy is missing,
// although the source tree has it.
TEST_F(HostBinaryTest, ResourcesOptionRunsOnACopyOfTheContent) {
    const fs::path copy = dir / "mod";
    fs::copy(LOOPROOM_RESOURCES_DIR, copy, fs::copy_options::recursive);
    fs::remove(copy / "Scenes/Main.json");
    RunResult r = Run(dir, "--headless --seconds 0.1 --data-dir data --log run.log --resources mod");
    // A missing main scene is reported in the log and does not change the exit code.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(ReadFile(dir / "run.log").find("Main scene Scenes/Main could not be loaded"), std::string::npos);

    // The counterpart without --resources shows that the message came from the copy. It reuses
    // run.log, so it also needs the second run to replace the first run's text.
    r = Run(dir, "--headless --seconds 0.1 --data-dir data --log run.log");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "run.log").find("could not be loaded"), std::string::npos);
}

}  // namespace
