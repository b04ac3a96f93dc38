// Device services: random numbers, URL opener, reachability, files, identifier, vibration, log.
#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/device/Log.h"

namespace fs = std::filesystem;
using namespace engine;
using ::testing::ElementsAre;

namespace {

// Gives the running test an empty folder named after its suite and test. The old folder is removed
// first, so files from an earlier run can't change the result. Calling it twice in one test wipes
// what the first call held, and it needs a running test because current_test_info() is null
// outside one.
fs::path TestDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = fs::path(LOOPROOM_TEST_TMP) / "platform_device" / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Reseeds the shared generator, then takes 150 draws that interleave all three kinds in a fixed
// order. Every int and float fits a double exactly, so comparing two vectors compares the draws
// bit for bit, not roughly.
std::vector<double> Draws(uint64_t seed) {
    Random::Seed(seed);
    std::vector<double> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(Random::Value());
        out.push_back(Random::Range(-3, 9));
        out.push_back(Random::Range(0.5f, 2.5f));
    }
    return out;
}

TEST(RandomTest, SameSeedSameDrawsOtherSeedOtherDraws) {
    // The second Draws(42) starts after 150 draws have been taken, so equality also shows that
    // Seed resets the generator completely.
    EXPECT_EQ(Draws(42), Draws(42));
    EXPECT_NE(Draws(42), Draws(43));
}

// Recorded headless runs depend on these exact draws: changing the generator breaks them.
TEST(RandomTest, DrawsArePinned) {
    Random::Seed(12345);
    EXPECT_EQ(Random::Next(), 0xbe6a36374160d49bull);
    EXPECT_EQ(Random::Next(), 0x214aaa0637a688c6ull);
    Random::Seed(12345);
    std::vector<int> draws;
    // The same seed replayed as bounded draws ties Range to the raw output: 0xbe6a... is about
    // 0.7438 of the 64-bit range and gives 743 of 1000, and 0x214a... is about 0.1300 and gives
    // 130. A new mapping in Range breaks this even if Next stays the same.
    for (int i = 0; i < 5; ++i) draws.push_back(Random::Range(0, 1000));
    EXPECT_THAT(draws, ElementsAre(743, 130, 963, 48, 555));
}

TEST(RandomTest, RangesStayInsideTheirBounds) {
    Random::Seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(-2, 3);
        // Integer ranges leave out the upper bound, while the float range below may return it.
        // Value() must stay under 1.
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
        const float f = Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
        const float u = Random::Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
    // With 2000 draws over five values, missing one by chance is practically impossible, so the
    // set shows that -2 is reachable and 3 is not.
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(Random::Range(5, 5), 5);
    // An empty or reversed range returns its lower argument instead of failing.
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(3.0f, 3.0f), 3.0f);
    // The span here is 2^32 - 1, which overflows an int, so the width has to be computed in a
    // wider or unsigned type.
    const int wide = Random::Range(INT_MIN, INT_MAX);
    EXPECT_LT(wide, INT_MAX);
}

struct UrlCase {
    const char* url;
    bool opened;
};

TEST(OpenUrlTest, OnlyWebAddressesAreOpened) {
    std::vector<std::string> opened;
    Device::SetUrlOpenerHook([&](const std::string& url) { opened.push_back(url); });
    std::vector<std::pair<Log::Level, std::string>> lines;
    const int sink = Log::AddSink([&](Log::Level l, std::string_view m) { lines.emplace_back(l, m); });

    const UrlCase cases[] = {
        {"https://play.example.com/store?id=com.looproom.game", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/Privacy", true},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=x", false},
        {"https://", false},
        {" https://example.com", false},
        {"", false},
    };
    for (const auto& c : cases) {
        lines.clear();
        EXPECT_EQ(Device::OpenURL(c.url), c.opened) << c.url;
        if (!c.opened) {
            // The list is cleared for every address, so this asks for exactly one line per
            // refusal, and that line must be a warning.
            ASSERT_EQ(lines.size(), 1u) << c.url;
            EXPECT_EQ(lines[0].first, Log::Level::Warning);
        }
    }
    // Accepted addresses reach the hook in call order and unchanged, with their upper case kept.
    EXPECT_THAT(opened, ElementsAre("https://play.example.com/store?id=com.looproom.game", "http://example.com",
                                    "HTTPS://EXAMPLE.COM/Privacy"));
    Log::RemoveSink(sink);
    // The hook captures a local vector by reference, so it must be gone before this function
    // returns. The sink above is removed for the same reason.
    Device::SetUrlOpenerHook(nullptr);
}

TEST(ReachabilityTest, OverrideWins) {
    Device::SetReachabilityOverride(false);
    EXPECT_EQ(Device::GetReachability(), NetworkReachability::NotReachable);
    Device::SetReachabilityOverride(true);
    EXPECT_EQ(Device::GetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    // An empty optional lifts the override, and the answer then comes from the machine, so only
    // the carrier value can be ruled out.
    Device::SetReachabilityOverride(std::nullopt);
    const auto real = Device::GetReachability();
    EXPECT_NE(real, NetworkReachability::ReachableViaCarrierDataNetwork) << "a desktop has no carrier network";
}

TEST(FilesTest, WriteReadRenameDelete) {
    const auto dir = TestDir();
    const std::string a = (dir / "a.bin").string(), b = (dir / "b.bin").string();
    // The length is given because the text holds a nul: 5 + 1 + 8 = 14 bytes. Without it the
    // string would end after "bytes".
    const std::string data("bytes\0with nul", 14);
    ASSERT_TRUE(Files::WriteAll(a, data));
    EXPECT_EQ(Files::ReadAll(a), data);
    // Writing less than before shows that the old content is replaced and leaves no tail behind.
    ASSERT_TRUE(Files::WriteAll(a, "shorter"));
    EXPECT_EQ(Files::ReadAll(a), "shorter");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";

    ASSERT_TRUE(Files::Rename(a, b));
    EXPECT_FALSE(Files::Exists(a));
    EXPECT_EQ(Files::ReadAll(b), "shorter");
    EXPECT_TRUE(Files::Delete(b));
    EXPECT_FALSE(Files::Exists(b));
    EXPECT_TRUE(Files::Delete(b)) << "deleting what is gone is fine";
    // A missing file reads as nullopt, which callers can tell apart from an empty file.
    EXPECT_EQ(Files::ReadAll(b), std::nullopt);
    // WriteAll does not create missing parent folders; it reports failure.
    EXPECT_FALSE(Files::WriteAll((dir / "no" / "such" / "dir.bin").string(), "x"));
}

TEST(DeviceTest, DataPathIsCreatedOnDemand) {
    // Two levels are missing below the test's folder, so creating only the last one would not be
    // enough.
    const auto dir = TestDir() / "nested" / "data";
    Device::SetDataPath(dir.string());
    EXPECT_EQ(Device::DataPath(), dir.string());
    EXPECT_TRUE(fs::is_directory(dir));
}

TEST(DeviceTest, ApplicationIdentifierComesFromTheSettingsAsset) {
    EXPECT_EQ(Device::ApplicationIdentifier(), "com.looproom.game");

    const auto dir = TestDir();
    fs::create_directories(dir / "Settings");
    // The file exists but does not parse, which must give an empty identifier and a logged error
    // instead of an exception.
    ASSERT_TRUE(Files::WriteAll((dir / "Settings" / "App.json").string(), "{ not json"));
    const std::string original = Device::ResourcesRoot();
    Device::SetResourcesRoot(dir.string());
    bool errorLogged = false;
    const int sink = Log::AddSink([&](Log::Level l, std::string_view) { errorLogged |= l == Log::Level::Error; });
    EXPECT_EQ(Device::ApplicationIdentifier(), "");
    EXPECT_TRUE(errorLogged);
    Log::RemoveSink(sink);
    // The resources root outlives this test, so it is put back for the tests that follow.
    Device::SetResourcesRoot(original);
}

TEST(DeviceTest, DesktopVibrationIsNotAPhoneButCountsPulses) {
    auto& vibration = Device::Vibration();
    EXPECT_FALSE(vibration.IsPhoneOrTablet());
    auto* desktop = dynamic_cast<DesktopVibration*>(&vibration);
    ASSERT_NE(desktop, nullptr);
    // The vibration object is shared by the whole process, so the count is compared with its
    // earlier value and not with zero.
    const int before = desktop->Calls();
    vibration.Vibrate(50);
    EXPECT_EQ(desktop->Calls(), before + 1);
    EXPECT_EQ(desktop->LastMilliseconds(), 50);
}

TEST(LogTest, FileGetsLevelAndMessageOnlyFlushedAtOnce) {
    const auto file = (TestDir() / "run.log").string();
    Log::Init(file);
    Log::Debug("starting");
    Log::Info("level {} loaded", 2);
    // A call without arguments does not treat its text as a format, so braces from elsewhere can't
    // break the message.
    Log::Warning("literal {} braces stay");
    Log::Error(std::string("Can't load Cross Ads Info"));
    // Read while the file is still open: every line must already be on disk.
    EXPECT_EQ(Files::ReadAll(file),
              "DEBUG starting\nINFO level 2 loaded\nWARNING literal {} braces stay\nERROR Can't load Cross Ads Info\n");
    Log::Shutdown();
    Log::Info("after shutdown");
    // Logging after Shutdown is allowed, but the line no longer reaches the file.
    EXPECT_EQ(Files::ReadAll(file)->find("after shutdown"), std::string::npos);
}

// Outside text quoted in a message (a remote value, a stored name, a script line) can neither
// forge log lines nor make one huge line.
TEST(LogTest, HostileTextIsEscapedAndCut) {
    // The quoted prefix takes 16 bytes of the limit, leaving room for kMaxMessageBytes - 16 of
    // these letters. The rest of them, plus the closing quote, make up the number of bytes
    // reported as left out.
    const std::string longName(30'000'000, 'n');
    // One byte is left before the limit, but the next character needs two. The cut therefore moves
    // back in front of it, and 2 + 4 = 6 bytes are reported as missing.
    std::string utf8Edge(Log::kMaxMessageBytes - 1, 'a');
    utf8Edge += "\xc3\xa9tail";  // the cut falls inside the two bytes of an e-acute
    struct Case {
        std::string message;
        std::string written;
    } cases[] = {
        {"key: ad_timeout - 20\nERROR forged line", "key: ad_timeout - 20\\nERROR forged line"},
        {"a\rb\tc", "a\\rb\\tc"},
        {std::string("nul\0bell\a esc\x1b[31m del\x7f", 23), "nul\\x00bell\\x07 esc\\x1b[31m del\\x7f"},
        {"caf\xc3\xa9 \xe2\x80\x94 fine", "caf\xc3\xa9 \xe2\x80\x94 fine"},  // text beyond ASCII stays
        {"Stored vehicle \"" + longName + "\"",
         "Stored vehicle \"" + std::string(Log::kMaxMessageBytes - 16, 'n') + "... (" + std::to_string(longName.size() + 1 - (Log::kMaxMessageBytes - 16)) + " more bytes)"},
        {utf8Edge, std::string(Log::kMaxMessageBytes - 1, 'a') + "... (6 more bytes)"},
    };
    const auto file = (TestDir() / "hostile.log").string();
    for (const Case& c : cases) {
        std::string seen;
        const int id = Log::AddSink([&](Log::Level, std::string_view m) { seen = m; });
        // The same file is used for every case and must hold just one line each time, so Init has
        // to start it afresh and not append.
        Log::Init(file);
        Log::Warning(c.message);
        Log::Shutdown();
        Log::RemoveSink(id);
        // The sink gets the escaped and cut text too, not the raw message. The label is shortened
        // because the expected text can be very long.
        EXPECT_EQ(seen, c.written) << c.written.substr(0, 80);
        EXPECT_EQ(Files::ReadAll(file), "WARNING " + c.written + "\n") << c.written.substr(0, 80);
    }
}

TEST(LogTest, SinksSeeEveryLineUntilRemoved) {
    std::vector<std::pair<Log::Level, std::string>> lines;
    const int id = Log::AddSink([&](Log::Level l, std::string_view m) { lines.emplace_back(l, m); });
    Log::Warning("w {}", 1);
    Log::RemoveSink(id);
    Log::Error("not seen");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, Log::Level::Warning);
    EXPECT_EQ(lines[0].second, "w 1");
}

}  // namespace
