// A mix as a file and as a link: what is written reads back as the same performance, and what is
// damaged, truncated or hostile is refused with a sentence that says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "mixes/Mix.h"
#include "mixes/MixLibrary.h"
#include "mixes/MixLink.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"

namespace fs = std::filesystem;

namespace {

// Builds a stage from slot text such as "1 2m -": one slot for each word, an "m" at the end for
// muted, "-" for an empty slot. std::stoi stops at the first character that is no digit, so "2m"
// gives beat 2 without cutting off the "m".
StageState Stage(const std::string& slots, int solo = 0) {
    StageState s;
    std::istringstream in(slots);
    std::string w;
    while (in >> w) {
        StageSlot slot;
        if (w != "-") {
            slot.muted = w.back() == 'm';
            slot.beat = std::stoi(w);
        }
        // An empty slot is pushed too, with the defaults of StageSlot, so that later beats keep
        // their position: "- - 9" puts beat 9 on the third slot.
        s.slots.push_back(slot);
    }
    s.solo = solo;
    return s;
}

// 16 loops over six slots, with mutes, a solo and changes inside loops: the busiest mix a player
// can record.
Mix FullMix() {
    Mix m;
    m.name = "Late night groove";
    m.level = 3;
    m.created = "2026-01-01T12:00:04Z";
    // A count-in beat that the mix does not sound at its start is refused (see the "count-in not
    // heard" case), so beat 1 has to stay unmuted in stages[0].
    m.countIn = {1};
    const char* stages[] = {"1 2 - - - -",      "1 2 3 - - -",      "1 2 3 4 - -",      "1 2m 3 4 - -",
                            "1 2m 3 4 5 -",     "1 2m 3 4 5 6",     "1m 2m 3m 4 5m 6m", "1m 2m 3m 4 5m 6m",
                            "1 2 3 4 5 6",      "7 2 3 4 5 6",      "7 8 3 4 5 6",      "7 8 9 4 5 6",
                            "7 8 9 10 5 6",     "7 8 9 10 11 6",    "7 8 9 10 11 12",   "- - 9 - - 12"};
    for (int i = 0; i < 16; ++i) {
        MixLoop l;
        l.stage = Stage(stages[i], i == 6 || i == 7 ? 4 : 0);
        // Loops i = 1, 4, 7, 10 and 13 get a change at samples 58065 to 66885. At i = 7 it ends
        // the solo; at the others it repeats the stage it follows, so dropping changes without
        // effect would break the comparisons of loops below.
        if (i % 3 == 1) l.changes.push_back({i * 735 + 57330, Stage(stages[i], 0)});
        // Sample 175665 is the last multiple of 735 before the loop ends (240 * 735 = 176400). The
        // change already sets the stage and solo that loop i = 6 starts with.
        if (i == 5) l.changes.push_back({176400 - 735, Stage("1m 2m 3m 4 5m 6m", 4)});
        m.loops.push_back(l);
    }
    return m;
}

TEST(MixFile, WrittenTextReadsBackAsTheSameMix) {
    const Mix m = FullMix();
    std::string error;
    auto back = Mix::Parse(m.ToText(), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, m);
    // Small and readable: a line a loop.
    EXPECT_LT(m.ToText().size(), 3000u);
    EXPECT_NE(m.ToText().find("\"slots\":\"1 2m 3 4 - -\""), std::string::npos) << m.ToText();

    // A remix names the mix it came from; a mix that is none says nothing of it.
    EXPECT_EQ(m.ToText().find("remixOf"), std::string::npos);
    Mix remix = m;
    remix.remixOf = "Sunny day";
    back = Mix::Parse(remix.ToText(), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->remixOf, "Sunny day");
}

TEST(MixFile, DamagedTruncatedHostileAndEmptyFilesAreRefusedWithAReason) {
    const std::string good = FullMix().ToText();
    // Each of the 10000 loops is valid by itself, so the count alone is the reason to refuse this
    // text.
    std::string manyLoops = R"({"format":"looproom-mix","version":1,"name":"x","level":1,"loops":[)";
    for (int i = 0; i < 10000; ++i) manyLoops += std::string(i ? "," : "") + R"({"slots":"1"})";
    manyLoops += "]}";
    // These brackets are never closed. A parser that calls itself for each one could run out of
    // stack here instead of reporting an error.
    const std::string deep = std::string(200000, '[');
    // Wraps the loops in an otherwise valid mix, so that a refusal comes from the part under test.
    // The text in extra lands before "loops" and has to bring its own trailing comma, as
    // "countIn":[1], does.
    auto withLoops = [](const std::string& loops, const std::string& extra = "") {
        return R"({"format":"looproom-mix","version":1,"name":"x","level":1,)" + extra + R"("loops":[)" + loops + "]}";
    };
    struct Case {
        const char* what;
        std::string text;
        // A part of the expected sentence, not all of it; new wording in the parser means new
        // wording here.
        const char* message;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"blank", " \n\t", "the file is empty"},
        {"truncated", good.substr(0, good.size() / 2), "damaged (not JSON)"},
        {"not a mix", R"({"hello":"world"})", "not a mix"},
        {"format as a number", R"({"format":444444444444444444444444})", "not a mix"},  // found by fuzz_mix
        {"an array", "[1,2,3]", "not a mix"},
        {"wrong version", R"({"format":"looproom-mix","version":7,"name":"x","level":1,"loops":[]})",
         "mix version 7 is not supported"},
        {"version as text", R"({"format":"looproom-mix","version":"1","name":"x","level":1,"loops":[]})", "no version number"},
        {"no name", R"({"format":"looproom-mix","version":1,"level":1,"loops":[{"slots":"1"}]})", "has no name"},
        {"name with a control character", R"({"format":"looproom-mix","version":1,"name":"a\u0007b","level":1,"loops":[{"slots":"1"}]})",
         "control character"},
        {"remixOf as a number", R"({"format":"looproom-mix","version":1,"name":"x","remixOf":7,"level":1,"loops":[{"slots":"1"}]})",
         "\"remixOf\" is not a name"},
        {"remixOf too long", R"({"format":"looproom-mix","version":1,"name":"x","level":1,"loops":[{"slots":"1"}],"remixOf":")" +
             std::string(41, 'a') + "\"}", "\"remixOf\" is longer than 40 characters"},
        {"level -1", R"({"format":"looproom-mix","version":1,"name":"x","level":-1,"loops":[{"slots":"1"}]})", "level -1 does not exist"},
        {"no loops", withLoops(""), "has no loops"},
        {"huge loop count", manyLoops, "at most 16"},
        {"17 loops", withLoops(R"({"slots":"1"},{"slots":"1"},{"slots":"1"},{"slots":"1"},{"slots":"1"},{"slots":"1"},{"slots":"1"},{"slots":"1"},{"slots":"1"},{"slots":"1"},{"slots":"1"},{"slots":"1"},{"slots":"1"},{"slots":"1"},{"slots":"1"},{"slots":"1"},{"slots":"1"})"),
         "17 loops, at most 16"},
        {"deep nesting", deep, "damaged"},
        {"deep nesting that closes", withLoops(R"({"slots":"1"})", R"("extra":)" + std::string(100000, '[') + std::string(100000, ']') + ","),
         "nested deeper than 256 levels"},
        {"beat 999", withLoops(R"({"slots":"999 -"})"), "is not a stage"},
        {"beat 0", withLoops(R"({"slots":"0 -"})"), "is not a stage"},
        {"beat word", withLoops(R"({"slots":"kick -"})"), "is not a stage"},
        {"a beat on two slots", withLoops(R"({"slots":"3 3"})"), "beat 3 stands on two slots"},
        {"slot count changes", withLoops(R"({"slots":"1 -"},{"slots":"1 - -"})"), "loop 2 has 3 slots"},
        {"no slots", withLoops(R"({"slots":""})"), "no slots"},
        {"too many slots", withLoops(R"({"slots":"- - - - - - - - - - - - - - - - -"})"), "at most 16 slots"},
        {"solo beyond the beats", withLoops(R"({"slots":"1","solo":500})"), "solo beat 500 does not exist"},
        {"change outside its loop", withLoops(R"({"slots":"1","changes":[{"at":176400,"slots":"1m"}]})"), "outside the loop"},
        {"changes out of order", withLoops(R"({"slots":"1","changes":[{"at":900,"slots":"1m"},{"at":800,"slots":"1"}]})"),
         "not in order"},
        {"change without at", withLoops(R"({"slots":"1","changes":[{"slots":"1m"}]})"), "no \"at\" sample"},
        {"count-in not heard", withLoops(R"({"slots":"1m 2"})", R"("countIn":[1],)"), "count-in beat 1 is not heard"},
        {"too big", std::string(Mix::kMaxFileBytes + 1, ' '), "too large"},
    };
    // The last case is all spaces, one byte over the limit. It must be called too large rather
    // than empty, so the size has to be checked before the text is tested for being blank.
    for (const Case& c : cases) {
        std::string error;
        auto mix = Mix::Parse(c.text, &error);
        EXPECT_FALSE(mix) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(MixLink, CarriesTheSamePerformanceInAFewHundredCharacters) {
    Mix m = FullMix();
    const std::string link = MixLink::Link(m);
    EXPECT_EQ(link.rfind(std::string(MixLink::kWebAddress) + "#mix=", 0), 0u);
    EXPECT_LT(link.size(), 600u) << link;
    // The four forms are the whole address, the fragment with its "#", the fragment without it,
    // and the bare payload. Decode has to take each of them.
    for (const std::string& form : {link, link.substr(link.find('#')), link.substr(link.find('#') + 1), MixLink::Encode(m)}) {
        std::string error;
        auto back = MixLink::Decode(form, &error);
        ASSERT_TRUE(back) << form << ": " << error;
        Mix expected = m;
        expected.created.clear();  // a link carries the performance, not the date
        EXPECT_EQ(*back, expected);
    }
}

// Whatever a mix file may hold, a link carries: 16 loops of the most changes on the most slots,
// and 16 loops of 20 changes as a player records them.
TEST(MixLink, CarriesTheBusiestMixTheRulesAllow) {
    // Changes sit 2000 samples apart, so at most 88 of them fit in a loop (88 * 2000 = 176000,
    // below 176400). A larger kMaxChangesPerLoop would need a smaller step here.
    for (int changes : {20, Mix::kMaxChangesPerLoop}) {
        Mix m;
        m.name = std::string(Mix::kMaxNameChars, 'x');
        m.level = 2;
        for (int i = 0; i < Mix::kMaxLoops; ++i) {
            MixLoop l;
            std::string slots;
            // Beat s + 1 stands on slot s, so no beat appears twice, and loop i mutes slot i: loop
            // 0 reads "1m 2 3 ...", loop 1 reads "1 2m 3 ...".
            for (int s = 0; s < Mix::kMaxSlots; ++s) slots += std::to_string(s + 1) + (s == i ? "m " : " ");
            l.stage = Stage(slots, 0);
            // The solo moves on by one beat with each change and wraps at 16 slots: in loop i = 3,
            // c = 12 gives beat 16 and c = 13 gives beat 1. It stays on beats the stage holds.
            for (int c = 0; c < changes; ++c)
                l.changes.push_back({(c + 1) * 2000, Stage(slots, 1 + (c + i) % Mix::kMaxSlots)});
            m.loops.push_back(l);
        }
        std::string error;
        ASSERT_TRUE(m.Validate(&error)) << error;
        auto back = MixLink::Decode(MixLink::Link(m), &error);
        ASSERT_TRUE(back) << changes << " changes a loop: " << error;
        EXPECT_EQ(back->loops, m.loops) << changes << " changes a loop";
    }
}

TEST(MixLink, BrokenLinksAreRefusedWithAReason) {
    const std::string good = MixLink::Encode(FullMix());
    std::string flipped = good;
    // The replacement always differs from the character there and is itself a base64 character, so
    // the payload still decodes and the check sum is what has to notice.
    flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
    Mix bad = FullMix();
    // Only the first loop stays. It has no changes and no other loop to disagree with on the
    // number of slots, so the doubled beat is what is wrong. Encode writes such a mix all the
    // same; the refusal is expected from Decode.
    bad.loops.resize(1);
    bad.loops[0].stage = Stage("1 1");  // two slots with one beat: the checksum is right, the mix is not
    struct Case {
        const char* what;
        std::string link;
        const char* message;
    } cases[] = {
        {"empty", "", "holds no mix"},
        {"no fragment", "https://looproom.app/play/index.html", "no \"#mix=\""},
        {"empty fragment", "https://looproom.app/play/index.html#mix=", "holds no mix"},
        {"not base64", "#mix=***", "does not decode"},
        {"truncated", "#mix=" + good.substr(0, good.size() / 2), "damaged"},
        {"a character changed", "#mix=" + flipped, "check sum"},
        {"too long", "#mix=" + std::string(MixLink::kMaxPayloadChars + 1, 'A'), "too long"},
        {"not playable", "#mix=" + MixLink::Encode(bad), "not hold a playable mix"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(MixLink::Decode(c.link, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

class MixLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a folder of its own name, emptied before the test rather than after it,
        // so the files of a failed run can still be looked at. A mix left from an earlier run
        // would make Save choose a name ending in " 2".
        dir = fs::path(LOOPROOM_TEST_TMP) / "mixes" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        engine::Device::SetDataPath((dir / "data").string());
    }
    fs::path dir;
};

TEST_F(MixLibraryTest, TypedNamesBecomeFileNamesInsideTheMixesFolder) {
    struct Case {
        const char* name;
        // What remains once separators, leading dots and hyphens and surplus spaces are gone.
        // "mix" stands in when nothing is left, as for "..". A hyphen inside the name stays: "--rm
        // -rf" becomes "rm -rf".
        const char* stem;
    } cases[] = {
        {"Late night groove", "Late night groove"}, {"../../etc/passwd", "etcpasswd"}, {"..", "mix"},
        {"/", "mix"},  {"a/b\\c", "abc"}, {"  spaced   out  ", "spaced out"}, {"--rm -rf", "rm -rf"}, {"", "mix"},
        {"night*?<>|:\"", "night"},
    };
    for (const Case& c : cases) EXPECT_EQ(MixLibrary::FileStem(c.name), c.stem) << c.name;
    Mix m = FullMix();
    m.name = "../../../outside";
    std::string error;
    const std::string path = MixLibrary::Save(m, &error);
    ASSERT_FALSE(path.empty()) << error;
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(MixLibrary::Folder()));
    EXPECT_EQ(fs::path(path).filename(), "outside.mix.json");
}

TEST_F(MixLibraryTest, SaveListRenameAndDelete) {
    std::string error;
    const std::string a = MixLibrary::Save(FullMix(), &error);
    const std::string b = MixLibrary::Save(FullMix(), &error);
    EXPECT_EQ(fs::path(a).filename(), "Late night groove.mix.json");
    EXPECT_EQ(fs::path(b).filename(), "Late night groove 2.mix.json");
    std::ofstream(fs::path(MixLibrary::Folder()) / "broken.mix.json") << "{\"format\":";
    // This file lacks the .mix.json ending and is left out of the list, while the damaged mix is
    // listed with its error and no mix: two saved and one broken make three entries.
    std::ofstream(fs::path(MixLibrary::Folder()) / "notes.txt") << "not a mix";

    auto list = MixLibrary::List();
    ASSERT_EQ(list.size(), 3u);
    int broken = 0;
    for (const auto& e : list)
        if (!e.mix) {
            ++broken;
            EXPECT_NE(e.error.find("damaged"), std::string::npos);
        }
    EXPECT_EQ(broken, 1);

    // Rename trims the outer spaces, moves the file and returns its new path. The file at b is
    // gone afterwards, so the rest of the test goes on with renamed.
    const std::string renamed = MixLibrary::Rename(b, "  Sunrise  ", &error);
    ASSERT_FALSE(renamed.empty()) << error;
    EXPECT_FALSE(fs::exists(b));
    auto back = MixLibrary::Load(renamed, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->name, "Sunrise");
    EXPECT_EQ(back->loops, FullMix().loops);
    // Unlike FileStem, which turns an empty name into "mix", Rename refuses one.
    EXPECT_TRUE(MixLibrary::Rename(renamed, "", &error).empty());
    EXPECT_NE(error.find("no name"), std::string::npos);
    EXPECT_TRUE(fs::exists(renamed)) << "a refused rename keeps the mix";

    // Only files of the mixes folder can be deleted.
    std::ofstream(dir / "keep.mix.json") << "{}";
    EXPECT_FALSE(MixLibrary::Delete((dir / "keep.mix.json").string()));
    // This path begins with the mixes folder but climbs back out to the file in dir, so comparing
    // the start of the path as text would not be enough.
    EXPECT_FALSE(MixLibrary::Delete(MixLibrary::Folder() + "/../../keep.mix.json"));
    EXPECT_TRUE(fs::exists(dir / "keep.mix.json"));
    EXPECT_TRUE(MixLibrary::Delete(renamed));
    EXPECT_FALSE(fs::exists(renamed));
    // No temporary files are left by the atomic writes.
    for (const auto& e : fs::directory_iterator(MixLibrary::Folder()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// Names are counted in characters, whatever their language; text that is not whole UTF-8 (as a
// cut made in bytes would leave) is refused with a reason and the mix keeps its name and file.
TEST_F(MixLibraryTest, RenamesAreCountedInCharactersAndMustBeWholeText) {
    // Forty characters but 80 bytes, exactly at the limit; a limit counted in bytes would refuse
    // it.
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += "\xC3\xA9";  // é, two bytes each
    // In the table, "a\xA9" "b" is split in two because a hex escape takes in all the hex digits
    // that follow, and b is one.
    struct Case {
        const char* what;
        std::string name;
        const char* refusal;  // nullptr: renamed
    } cases[] = {
        {"40 two-byte characters", forty, nullptr},
        {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\xAE\xE3\x83\x9F\xE3\x83\x83\xE3\x82\xAF\xE3\x82\xB9", nullptr},
        {"an emoji", "Groove \xF0\x9F\x8E\xB6", nullptr},
        {"41 characters", std::string(41, 'a'), "longer than 40 characters"},
        {"41 two-byte characters", forty + "\xC3\xA9", "longer than 40 characters"},
        {"a character cut at 40 bytes", std::string(39, 'a') + "\xC3", "not valid text"},
        {"a stray continuation byte", "a\xA9" "b", "not valid text"},
        {"an overlong slash", "a\xC0\xAF", "not valid text"},
        {"a surrogate", "a\xED\xA0\x80", "not valid text"},
    };
    std::string error;
    std::string path = MixLibrary::Save(FullMix(), &error);
    ASSERT_FALSE(path.empty()) << error;
    for (const Case& c : cases) {
        const std::string before = engine::Files::ReadAll(path).value_or("");
        const std::string renamed = MixLibrary::Rename(path, c.name, &error);
        if (c.refusal) {
            EXPECT_TRUE(renamed.empty()) << c.what;
            EXPECT_NE(error.find(c.refusal), std::string::npos) << c.what << ": " << error;
            EXPECT_EQ(engine::Files::ReadAll(path).value_or(""), before) << c.what << ": the mix is kept as it was";
            continue;
        }
        ASSERT_FALSE(renamed.empty()) << c.what << ": " << error;
        auto back = MixLibrary::Load(renamed, &error);
        ASSERT_TRUE(back) << c.what << ": " << error;
        EXPECT_EQ(back->name, c.name) << c.what;
        auto fromLink = MixLink::Decode(MixLink::Link(*back), &error);
        ASSERT_TRUE(fromLink) << c.what << ": " << error;
        EXPECT_EQ(fromLink->name, c.name) << c.what << ": the link carries the whole name";
        // The rename moved the file, so the next case has to start from its new path; after a
        // refusal path stays as it was.
        path = renamed;
    }
}

TEST_F(MixLibraryTest, EntriesThatCannotBeLookedAtAreLeftOutAndLogged) {
    std::string error;
    const std::string kept = MixLibrary::Save(FullMix(), &error);
    ASSERT_FALSE(kept.empty()) << error;
    const fs::path folder = MixLibrary::Folder();
    // Each of these two links points to the other, so following either one never reaches a file.
    fs::create_symlink("loop b.mix.json", folder / "loop a.mix.json");
    fs::create_symlink("loop a.mix.json", folder / "loop b.mix.json");
    fs::create_symlink("nowhere.mix.json", folder / "dangling.mix.json");
    fs::create_directory(folder / "folder.mix.json");
    std::string log;
    // The sink holds a reference to the local log, so it has to be removed before log goes out of
    // scope.
    const int sink = engine::Log::AddSink([&](engine::Log::Level, std::string_view m) { log += std::string(m) + "\n"; });
    const auto list = MixLibrary::List();
    engine::Log::RemoveSink(sink);
    ASSERT_EQ(list.size(), 1u) << log;
    EXPECT_EQ(list[0].path, kept);
    EXPECT_TRUE(list[0].mix);
    EXPECT_NE(log.find("loop a.mix.json cannot be read"), std::string::npos) << log;
    EXPECT_NE(log.find("loop b.mix.json cannot be read"), std::string::npos) << log;
    // A new mix of the same name goes beside the loop, not through it.
    Mix named = FullMix();
    // The name is taken by a link that leads to no file, so a check that follows links would call
    // it free. Save has to see the link itself and move on to "loop a 2".
    named.name = "loop a";
    EXPECT_EQ(fs::path(MixLibrary::Save(named, &error)).filename(), "loop a 2.mix.json") << error;
}

}  // namespace
