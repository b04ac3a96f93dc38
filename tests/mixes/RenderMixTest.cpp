// looproom --render-mix: a mix file rendered without a window into WAV, OGG or MP4; bad files
// stop with a message and a non-zero exit, and nothing half-written is left.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "MixTestSupport.h"

namespace fs = std::filesystem;
using namespace mixes_test;

namespace {

class RenderMix : public BinaryTest {};

TEST_F(RenderMix, WavHoldsExactlyTheLoopsAndAVideoDecodesToTheSameSound) {
    Write(dir / "groove.mix.json", kFourLoops);
    RunResult r = Run(dir, "--render-mix groove.mix.json --out groove.wav");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Progress goes to standard output and has to arrive at 1.00, not merely stop near it.
    EXPECT_NE(r.out.find("progress 1.00"), std::string::npos);
    const std::vector<int16_t> wav = ReadWav(dir / "groove.wav");
    // 4 loops of 176400 frames in 2 channels are 1411200 values; a lead-in or a tail after the
    // last loop would change the count.
    ASSERT_EQ(wav.size(), 4u * 176400 * 2);
    EXPECT_GT(Rms(wav, 0, wav.size()), 500.0) << "the beats are heard";
    // Loop 1 has beat 1 alone, loop 2 adds beat 2: the second loop is louder.
    EXPECT_GT(Rms(wav, 2 * 176400, 2 * 176400), Rms(wav, 0, 2 * 176400));

    r = Run(dir, "--render-mix groove.mix.json --out groove.mp4");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The compact format prints a line per stream with its fields joined by bars, so one search
    // string can tie the codec to the picture size of the same stream.
    const std::string probe = Shell("ffprobe -v error -show_entries stream=codec_name,width,height,duration -of compact '" +
                                    (dir / "groove.mp4").string() + "'");
    EXPECT_NE(probe.find("codec_name=h264|width=540|height=960"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=aac"), std::string::npos) << probe;
    // 16 s of mix and 2 s of title card.
    for (const std::string& line : Lines(probe)) {
        // The number starts 9 characters on, after "duration=", and stod stops at the first
        // character that cannot belong to it. Sound and picture are both held to 16 + 2 = 18 s.
        const auto at = line.find("duration=");
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_NEAR(std::stod(line.substr(at + 9)), 18.0, 0.05) << line;
    }
    // The video's sound is the WAV within AAC's error: sample for sample (no shift) over 15 dB of
    // signal to noise (a perceptual codec drops what is not heard, hi-hats most), and every
    // half second at the WAV's level within 1 dB.
    Shell("ffmpeg -v error -y -i '" + (dir / "groove.mp4").string() + "' -f s16le -ac 2 -ar 44100 '" + (dir / "mp4.raw").string() + "'");
    std::vector<int16_t> aac = ReadRaw(dir / "mp4.raw");
    // Must hold before the loops below, which index the decoded sound up to the WAV's length.
    ASSERT_GE(aac.size(), wav.size());
    // Energies are summed as doubles, since squares of 16-bit values over a million samples
    // outgrow an int. 15 dB means the signal's energy is about 32 times that of the difference,
    // and a shift in time would count as difference.
    double signal = 0, noise = 0;
    for (size_t i = 0; i < wav.size(); ++i) {
        signal += double(wav[i]) * wav[i];
        noise += double(wav[i] - aac[i]) * (wav[i] - aac[i]);
    }
    EXPECT_GT(10 * std::log10(signal / noise), 15.0);
    // A block of 44100 values is 22050 stereo frames, half a second; dividing the index by 88200
    // turns it into seconds for the message.
    for (size_t block = 0; block + 44100 <= wav.size(); block += 44100)
        EXPECT_NEAR(20 * std::log10(Rms(aac, block, 44100) / Rms(wav, block, 44100)), 0.0, 1.0) << "at " << block / 88200.0 << " s";
    // Whatever follows the WAV's length is the title card's part, and it may hold only a trace of
    // codec noise.
    EXPECT_LT(Rms(aac, wav.size(), aac.size() - wav.size()), 5.0) << "the title card is silent";
    const std::string frame = (dir / "frame.png").string();
    // 17 s lies in the middle of the title card, which runs from 16 to 18 s, so a frame there
    // shows that the picture goes on after the music.
    Shell("ffmpeg -v error -y -ss 17 -i '" + (dir / "groove.mp4").string() + "' -frames:v 1 '" + frame + "'");
    EXPECT_TRUE(fs::exists(frame));

    r = Run(dir, "--render-mix groove.mix.json --out groove.ogg");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(Shell("ffprobe -v error -show_entries stream=codec_name -of compact '" + (dir / "groove.ogg").string() + "'").find("vorbis"),
              std::string::npos);
    // Checked after three successful renders: the finished files stay, but no .part file may
    // remain beside them.
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".part") << e.path();
}

TEST_F(RenderMix, BadFilesStopWithAMessageAndLeaveNoFile) {
    // The first 100 characters of a valid mix break off inside the JSON, unlike the empty file
    // below, which has its own message.
    Write(dir / "damaged.mix.json", std::string(kFourLoops).substr(0, 100));
    Write(dir / "empty.mix.json", "");
    // The slot count is right here and only beat 40 is wrong; the next three files likewise differ
    // from a valid mix in one respect, so each message has a single cause.
    Write(dir / "unknown-beat.mix.json", R"({"format":"looproom-mix","version":1,"name":"x","level":1,"loops":[{"slots":"40 - - - - -"}]})");
    Write(dir / "slots.mix.json", R"({"format":"looproom-mix","version":1,"name":"x","level":1,"loops":[{"slots":"1 -"}]})");
    Write(dir / "level.mix.json", R"({"format":"looproom-mix","version":1,"name":"x","level":42,"loops":[{"slots":"1 - - - - -"}]})");
    Write(dir / "version.mix.json", R"({"format":"looproom-mix","version":2,"name":"x","level":1,"loops":[{"slots":"1 - - - - -"}]})");
    // The last three cases use this valid mix, so their failures come from the output argument
    // alone.
    Write(dir / "good.mix.json", kFourLoops);
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--render-mix missing.mix.json --out a.wav", "cannot be read"},
        {"--render-mix damaged.mix.json --out a.wav", "damaged"},
        {"--render-mix empty.mix.json --out a.wav", "empty"},
        {"--render-mix unknown-beat.mix.json --out a.wav", "level 1 has no beat 40"},
        {"--render-mix slots.mix.json --out a.wav", "2 stage slots, level 1 has 6"},
        {"--render-mix level.mix.json --out a.wav", "level 42 does not exist"},
        {"--render-mix version.mix.json --out a.wav", "version 2 is not supported"},
        {"--render-mix good.mix.json --out a.flac", "must end in .wav, .ogg or .mp4"},
        {"--render-mix good.mix.json", "--render-mix needs --out"},
        {"--render-mix good.mix.json --out no/such/dir/a.wav", "cannot be written"},
    };
    for (const Case& c : cases) {
        RunResult r = Run(dir, c.args);
        EXPECT_NE(r.exitCode, 0) << c.args;
        // The message must be on standard error; the exit code alone would not show that the run
        // failed for the expected reason.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
    // Looked at once after all the cases: none of them may succeed, so a single .wav here is
    // already an error.
    for (const auto& e : fs::directory_iterator(dir)) {
        EXPECT_NE(e.path().extension(), ".part") << e.path();
        EXPECT_NE(e.path().extension(), ".wav") << e.path();
    }
}

}  // namespace
