// A player records a performance on the gameplay screen; the saved mix, rendered with
// --render-mix and replayed on the stage, sounds exactly like the session it came from.
#include <gtest/gtest.h>

#include <regex>

#include <nlohmann/json.hpp>

#include "MixTestSupport.h"
#include "mixes/Mix.h"
#include "mixes/MixLink.h"

using namespace mixes_test;

namespace {

// Counted in frames: what the mixer makes at sample 1000 stands at frame 1063 of the recorded WAV.
constexpr int64_t kHeard = 63;  // the master output lags the mixer by the limiter's delay
constexpr size_t kWavHeader = 44;

const char* kLevel = "Main/Canvas/LevelRoot/Level_1";

// Writes one script line that drags a beat from the tray to a slot: Drag(17.5, 5, 1) gives "at
// 17.5 drag-object .../Tray/Beat05 .../Stage/Slot01 0.4". %02d matches the two-digit object names,
// and a line of about 110 characters fits the buffer.
std::string Drag(double at, int beat, int slot) {
    char line[256];
    std::snprintf(line, sizeof line, "at %g drag-object %s/Tray/Beat%02d %s/Stage/Slot%02d 0.4\n", at, kLevel, beat, kLevel, slot);
    return line;
}

// Finds the mixer sample that the log gives after the text in what, or returns -1, which the
// callers' ASSERT_GT(..., 0) turns into a failure. The text goes into the pattern as it is, so
// characters with a meaning in a regex would need escaping.
int64_t LoggedSample(const std::string& log, const std::string& what) {
    std::smatch m;
    if (!std::regex_search(log, m, std::regex(what + " from mixer sample ([0-9]+)"))) return -1;
    return std::stoll(m[1]);
}

// fromFrame counts stereo frames, while samples counts single values of both channels: frame 100
// with 4 samples gives the values at 200 to 203. A range outside the recording gives an empty
// vector, so the comparison with a render fails instead of reading past the end.
std::vector<int16_t> Slice(const std::vector<int16_t>& s, int64_t fromFrame, size_t samples) {
    // The sign is tested first because a negative frame would turn into a huge number in the cast
    // to size_t.
    if (fromFrame < 0 || static_cast<size_t>(2 * fromFrame) + samples > s.size()) return {};
    return std::vector<int16_t>(s.begin() + 2 * fromFrame, s.begin() + 2 * fromFrame + static_cast<std::ptrdiff_t>(samples));
}

class RecordReplay : public BinaryTest {};

// Beat 1 plays; record is pressed mid-loop (count-in), beats join and one leaves inside loops,
// and the second press ends the recording on the next boundary.
TEST_F(RecordReplay, TheRenderedMixIsTheSessionBitForBitAndSoIsTheReplayOnTheStage) {
    // Beat 1 leaves slot 1 at 15.3 and beat 5 takes the same slot at 17.5, before the second press
    // of Record at 18, so one slot changes its beat within the recording.
    std::string script = Drag(1, 1, 1) + "at 2 tap-object Main/Canvas/GamePlay/Top/Record\n" + Drag(6, 2, 2) + Drag(11, 3, 4) +
                         "at 15.3 tap-object " + kLevel + "/Stage/Slot01\n" + Drag(17.5, 5, 1) +
                         "at 18 tap-object Main/Canvas/GamePlay/Top/Record\n"
                         "at 26 quit\n";
    Write(dir / "session.txt", script);
    RunResult r = Run(dir, "--headless --data-dir data --level 1 --script session.txt --log session.log --record-audio session.wav");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string log = ReadFile(dir / "session.log");
    // session.wav holds the whole session, not just the recording, so the log has to tell where
    // the recording began.
    const int64_t recorded = LoggedSample(log, "recording");
    ASSERT_GT(recorded, 0) << log;
    const fs::path mixFile = dir / "data" / "mixes" / "Level 1 mix 1.mix.json";
    ASSERT_TRUE(fs::exists(mixFile)) << log;
    const std::string mixText = ReadFile(mixFile);
    EXPECT_NE(mixText.find("\"countIn\": [1]"), std::string::npos) << mixText;
    EXPECT_NE(log.find("Saved \"Level 1 mix 1\" (4 loops) to My mixes"), std::string::npos) << log;

    r = Run(dir, "--render-mix 'data/mixes/Level 1 mix 1.mix.json' --out render.wav");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<int16_t> render = ReadWav(dir / "render.wav");
    // Four loops of 176400 frames with two channels make 1411200 values: the render has no lead-in
    // and no tail.
    ASSERT_EQ(render.size(), 4u * 176400 * 2);
    const std::vector<int16_t> session = ReadWav(dir / "session.wav");
    EXPECT_TRUE(Slice(session, recorded + kHeard, render.size()) == render) << "the render differs from the session";

    // Played on the stage as My mixes does, through the game's own frames.
    r = Run(dir, "--headless --data-dir data2 --open-mix 'data/mixes/Level 1 mix 1.mix.json' --seconds 30 --log replay.log "
                 "--record-audio replay.wav");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string replayLog = ReadFile(dir / "replay.log");
    const int64_t replayed = LoggedSample(replayLog, "replaying \"Level 1 mix 1\"");
    ASSERT_GT(replayed, 0) << replayLog;
    EXPECT_NE(replayLog.find("Mixes: replay finished"), std::string::npos);
    EXPECT_TRUE(Slice(ReadWav(dir / "replay.wav"), replayed + kHeard, render.size()) == render) << "the replay differs from the render";
}

// How a recording begins and ends decides what the mix holds.
TEST_F(RecordReplay, ARecordingKeepsTheWholeLoopsItHeard) {
    struct Case {
        const char* what;
        std::string script;
        const char* saved;       // the message, with the loop count
        const char* countIn;     // as written in the file
    } cases[] = {
        {"armed on an empty stage, it starts with the first beat",
         "at 1 tap-object Main/Canvas/GamePlay/Top/Record\n" + Drag(2, 1, 1) + Drag(5, 2, 2) +
             "at 10 tap-object Main/Canvas/GamePlay/Top/Record\n",
         "(2 loops)", "\"countIn\": []"},
        {"removing the last beat stops it with the loops completed so far",
         Drag(1, 1, 1) + "at 2 tap-object Main/Canvas/GamePlay/Top/Record\nat 14 tap-object " + kLevel + "/Stage/Slot01\n",
         "(2 loops) to My mixes: the mix stopped playing", "\"countIn\": [1]"},
        {"it stops by itself after 16 loops", Drag(1, 1, 1) + "at 2 tap-object Main/Canvas/GamePlay/Top/Record\n",
         "(16 loops)", "\"countIn\": [1]"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case runs in its own folder, so its mix is the first one there and gets the name
        // "Level 1 mix 1" that is read below.
        const fs::path run = dir / std::to_string(++n);
        // The quit at 75 is shared by the cases. The last one never presses Record again and needs
        // that time to reach 16 loops.
        Write(run / "session.txt", c.script + "at 75 quit\n");
        RunResult r = Run(run, "--headless --data-dir data --level 1 --script session.txt --log session.log");
        ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.err;
        const std::string log = ReadFile(run / "session.log");
        EXPECT_NE(log.find(c.saved), std::string::npos) << c.what << "\n" << log;
        EXPECT_NE(ReadFile(run / "data" / "mixes" / "Level 1 mix 1.mix.json").find(c.countIn), std::string::npos) << c.what;
    }
}

// A friend's link is opened and remixed: the replay hands its stage over, a beat is added, and the
// recording saved is the player's own, named after the mix it came from and holding its beats.
TEST_F(RecordReplay, ARemixedLinkIsRecordedWithTheOriginalsStagePlusTheChange) {
    std::string error;
    const std::optional<Mix> original = Mix::Parse(R"({"format":"looproom-mix","version":1,"name":"Sunny day","level":1,
        "loops":[{"slots":"1 2 - - - -"},{"slots":"1 2 - - - -"},{"slots":"1 2 - - - -"},{"slots":"1 2 - - - -"}]})", &error);
    ASSERT_TRUE(original) << error;
    const std::string link = MixLink::Link(*original);
    const std::string replay = "Main/Canvas/Mixes/Replay";
    // The two dumps stand on either side of the tap on Remix. Beat 5 is added before Record is
    // pressed, so the saved loops hold it from their beginning and list no changes.
    Write(dir / "remix.txt", "at 6 dump replaying.json\n"
                             "at 6.2 tap-object " + replay + "/Banner/Remix\n" + Drag(6.5, 5, 4) +
                             "at 7.5 dump remixing.json\n"
                             "at 8 tap-object Main/Canvas/GamePlay/Top/Record\n"
                             "at 14 tap-object Main/Canvas/GamePlay/Top/Record\n"
                             "at 22 quit\n");
    RunResult r = Run(dir, "--headless --data-dir data --open-mix '" + link + "' --script remix.txt --log remix.log");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string log = ReadFile(dir / "remix.log");
    EXPECT_NE(log.find("Mixes: remixing \"Sunny day\""), std::string::npos) << log;
    // Tells whether the object at this path is active in the dump; an object that is not there
    // counts as hidden.
    auto shown = [&](const char* file, const std::string& path) {
        const nlohmann::json dump = nlohmann::json::parse(ReadFile(dir / file));
        for (const auto& o : dump["objects"])
            if (o["path"] == path) return o["activeInHierarchy"].get<bool>();
        return false;
    };
    EXPECT_TRUE(shown("replaying.json", replay + "/Banner/Remix"));
    EXPECT_FALSE(shown("remixing.json", replay)) << "the replay's banner goes with the replay";
    EXPECT_TRUE(shown("remixing.json", "Main/Canvas/GamePlay/Top/Record"));
    // Reads spectator from the first Level component in the dump. A dump without a Level also
    // gives false, so of the two checks below only the one that expects true shows that a Level
    // was found.
    auto watched = [&](const char* file) {
        const nlohmann::json dump = nlohmann::json::parse(ReadFile(dir / file));
        for (const auto& o : dump["objects"])
            for (const auto& c : o["components"])
                if (c["type"] == "Level") return c["fields"]["spectator"].get<bool>();
        return false;
    };
    EXPECT_TRUE(watched("replaying.json")) << "a replay is watched, not played";
    EXPECT_FALSE(watched("remixing.json")) << "a remix is played: rewards as in normal play";

    const fs::path saved = dir / "data" / "mixes" / "Sunny day remix.mix.json";
    ASSERT_TRUE(fs::exists(saved)) << log;
    const std::optional<Mix> remix = Mix::Parse(ReadFile(saved), &error);
    ASSERT_TRUE(remix) << error;
    EXPECT_EQ(remix->name, "Sunny day remix");
    EXPECT_EQ(remix->remixOf, "Sunny day");
    EXPECT_EQ(remix->level, 1);
    ASSERT_GE(remix->loops.size(), 1u);
    for (const MixLoop& loop : remix->loops) {
        EXPECT_EQ(loop.stage.SlotsText(), "1 2 - 5 - -") << "the original's beats and the one added";
        EXPECT_TRUE(loop.changes.empty());
    }
}

TEST_F(RecordReplay, ABadLinkOpensTheLevelListWithAMessage) {
    Write(dir / "shot.txt", "at 2 dump state.json\nat 2.1 quit\n");
    // The refused link must not end the game: it runs on to the scripted quit and exits with 0.
    RunResult r = Run(dir, "--headless --data-dir data --open-mix 'https://looproom.app/play/index.html#mix=AAAA' --script shot.txt --log run.log");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string log = ReadFile(dir / "run.log");
    EXPECT_NE(log.find("This mix link cannot be played: the link is damaged"), std::string::npos) << log;
    const nlohmann::json dump = nlohmann::json::parse(ReadFile(dir / "state.json"));
    // Both start as false, so an object missing from the dump fails the test too.
    bool listOpen = false, messageShown = false;
    for (const auto& o : dump["objects"]) {
        if (o["path"] == "Main/Canvas/ListLevel/Container") listOpen = o["activeInHierarchy"];
        // The text counts only while it is shown; a hidden message that holds the sentence does
        // not pass.
        if (o["path"] == "Main/Canvas/Mixes/Message/Text" && o["activeInHierarchy"])
            for (const auto& c : o["components"])
                if (c["type"] == "Text") messageShown = c["fields"]["text"].get<std::string>().find("cannot be played") != std::string::npos;
    }
    EXPECT_TRUE(listOpen);
    EXPECT_TRUE(messageShown);
}

}  // namespace
