// looproom --render-mix: a mix file rendered without a window into WAV, OGG, MP3, M4A or MP4; bad
// files stop with a message and a non-zero exit, and nothing half-written is left.
#include <gtest/gtest.h>

#include <cctype>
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
    EXPECT_NE(r.out.find("progress 1.00"), std::string::npos);
    const std::vector<int16_t> wav = ReadWav(dir / "groove.wav");
    ASSERT_EQ(wav.size(), 4u * 176400 * 2);
    EXPECT_GT(Rms(wav, 0, wav.size()), 500.0) << "the beats are heard";
    // Loop 1 has beat 1 alone, loop 2 adds beat 2: the second loop is louder.
    EXPECT_GT(Rms(wav, 2 * 176400, 2 * 176400), Rms(wav, 0, 2 * 176400));

    r = Run(dir, "--render-mix groove.mix.json --out groove.mp4");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string probe = Shell("ffprobe -v error -show_entries stream=codec_name,width,height,pix_fmt,r_frame_rate,duration "
                                    "-of compact '" + (dir / "groove.mp4").string() + "'");
    // Portrait unless told, in the 4:2:0 pixels every phone decodes.
    EXPECT_NE(probe.find("codec_name=h264|width=1080|height=1920|pix_fmt=yuv420p|r_frame_rate=30/1"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=aac"), std::string::npos) << probe;
    // The index comes before the media, so a phone plays it while it downloads.
    const std::string boxes = Shell("ffprobe -v trace '" + (dir / "groove.mp4").string() + "' 2>&1 | grep -o \"type:'m[od][oa][vt]'\"");
    EXPECT_EQ(Lines(boxes).size(), 2u) << boxes;
    EXPECT_EQ(boxes.find("type:'moov'"), 0u) << boxes;
    // 16 s of mix and 2 s of title card.
    for (const std::string& line : Lines(probe)) {
        const auto at = line.find("duration=");
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_NEAR(std::stod(line.substr(at + 9)), 18.0, 0.05) << line;
    }
    // The video's sound is the WAV within AAC's error: sample for sample (no shift) over 15 dB of
    // signal to noise (a perceptual codec drops what is not heard, hi-hats most), and every
    // half second at the WAV's level within 1 dB.
    Shell("ffmpeg -v error -y -i '" + (dir / "groove.mp4").string() + "' -f s16le -ac 2 -ar 44100 '" + (dir / "mp4.raw").string() + "'");
    std::vector<int16_t> aac = ReadRaw(dir / "mp4.raw");
    ASSERT_GE(aac.size(), wav.size());
    double signal = 0, noise = 0;
    for (size_t i = 0; i < wav.size(); ++i) {
        signal += double(wav[i]) * wav[i];
        noise += double(wav[i] - aac[i]) * (wav[i] - aac[i]);
    }
    EXPECT_GT(10 * std::log10(signal / noise), 15.0);
    for (size_t block = 0; block + 44100 <= wav.size(); block += 44100)
        EXPECT_NEAR(20 * std::log10(Rms(aac, block, 44100) / Rms(wav, block, 44100)), 0.0, 1.0) << "at " << block / 88200.0 << " s";
    EXPECT_LT(Rms(aac, wav.size(), aac.size() - wav.size()), 5.0) << "the title card is silent";
    const std::string frame = (dir / "frame.png").string();
    Shell("ffmpeg -v error -y -ss 17 -i '" + (dir / "groove.mp4").string() + "' -frames:v 1 '" + frame + "'");
    EXPECT_TRUE(fs::exists(frame));

    r = Run(dir, "--render-mix groove.mix.json --out groove.ogg");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(Shell("ffprobe -v error -show_entries stream=codec_name -of compact '" + (dir / "groove.ogg").string() + "'").find("vorbis"),
              std::string::npos);
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".part") << e.path();
}

// EBU R128 of a file as a player decodes it: integrated loudness (LUFS) and true peak (dBTP).
struct Loudness {
    double integrated = 0, truePeak = 0;
};
Loudness Measure(const fs::path& file) {
    const std::string out = Shell("ffmpeg -nostats -i '" + file.string() + "' -af ebur128=peak=true -f null - 2>&1");
    Loudness l;
    const auto summary = out.rfind("Summary:");
    if (summary == std::string::npos) return {99, 99};
    std::istringstream in(out.substr(summary));
    for (std::string word, unit; in >> word;) {
        if (word == "I:") in >> l.integrated >> unit;
        if (word == "Peak:") in >> l.truePeak >> unit;
    }
    return l;
}

TEST_F(RenderMix, EveryAudioFormatDecodesAtTheMasteredLoudnessUnderOneDecibelTruePeakAndIsTagged) {
    // Three loops of a full stage, the loudest the master makes: -14 LUFS, peaks near -1 dBTP.
    Write(dir / "full.mix.json", R"({"format":"looproom-mix","version":1,"name":"Full house","level":1,
        "loops":[{"slots":"1 2 3 4 5 6"},{"slots":"7 8 9 10 11 12"},{"slots":"1 8 3 10 5 12"}]})");
    ASSERT_EQ(Run(dir, "--render-mix full.mix.json --out full.wav").exitCode, 0);
    const Loudness master = Measure(dir / "full.wav");
    EXPECT_NEAR(master.integrated, -14.0, 1.5);
    EXPECT_LE(master.truePeak, -1.0);
    struct Case {
        const char* file;
        const char* codec;
    } cases[] = {{"full.ogg", "vorbis"}, {"full.mp3", "mp3"}, {"full.m4a", "aac"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult r = Run(dir, std::string("--render-mix full.mix.json --out ") + c.file);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Loudness l = Measure(dir / c.file);
        EXPECT_NEAR(l.integrated, master.integrated, 0.5);
        EXPECT_LE(l.truePeak, -1.0) << "the codec's rebuilt peaks stay under the ceiling";
        const std::string probe = Shell("ffprobe -v error -show_entries stream=codec_name,channels,sample_rate:format=duration:"
                                        "format_tags=title,artist:stream_tags=title,artist -of compact '" +
                                        (dir / c.file).string() + "'");
        EXPECT_NE(probe.find(std::string("codec_name=") + c.codec), std::string::npos) << probe;
        EXPECT_NE(probe.find("sample_rate=44100|channels=2"), std::string::npos) << probe;
        std::string tags = probe;  // Vorbis comments are upper case
        for (char& ch : tags) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_NE(tags.find("title=full house"), std::string::npos) << probe;
        EXPECT_NE(tags.find("artist=looproom"), std::string::npos) << probe;
        const auto at = probe.find("duration=");
        ASSERT_NE(at, std::string::npos) << probe;
        EXPECT_NEAR(std::stod(probe.substr(at + 9)), 12.0, 0.06) << probe;  // MP3 adds its encoder's delay
    }
}

// Peak signal to noise of one video frame against a picture, in dB.
double FramePsnr(const fs::path& video, int frame, const fs::path& picture) {
    const std::string out = Shell("ffmpeg -nostats -i '" + video.string() + "' -i '" + picture.string() +
                                  "' -filter_complex \"[0:v]select=eq(n\\," + std::to_string(frame) +
                                  ")[a];[a][1:v]psnr\" -f null - 2>&1");
    const auto at = out.rfind("average:");
    return at == std::string::npos ? 0 : std::atof(out.c_str() + at + 8);
}

TEST_F(RenderMix, ASquareVideoHoldsTheStageAloneAsAHeadlessReplayShowsIt) {
    Write(dir / "groove.mix.json", kFourLoops);
    RunResult r = Run(dir, "--render-mix groove.mix.json --out square.mp4 --video-shape square");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string probe = Shell("ffprobe -v error -show_entries stream=width,height,r_frame_rate,duration -of compact '" +
                                    (dir / "square.mp4").string() + "'");
    EXPECT_NE(probe.find("width=1080|height=1080|r_frame_rate=30/1|duration=17.9"), std::string::npos) << probe;

    // The same replay opened as the video shows it, and as the game shows it, at 10 s of game time.
    Write(dir / "shot.txt", "at 10 screenshot shared.png\nat 10.1 quit\n");
    ASSERT_EQ(Run(dir, "--headless --data-dir shared --open-mix groove.mix.json --video-shape square --script shot.txt").exitCode, 0);
    Write(dir / "shot.txt", "at 10 screenshot game.png\nat 10.1 quit\n");
    ASSERT_EQ(Run(dir, "--headless --data-dir game --size 1080x1080 --open-mix groove.mix.json --script shot.txt").exitCode, 0);
    // Video frames are every other 1/60 s step from the mix's start: about frame 300. The dancers
    // move slowly, so the best of the nearby frames is taken.
    int best = 0;
    double bestPsnr = 0;
    for (int k = 292; k <= 306; k += 2) {
        const double p = FramePsnr(dir / "square.mp4", k, dir / "shared.png");
        if (p > bestPsnr) bestPsnr = p, best = k;
    }
    EXPECT_GT(bestPsnr, 33.0) << "frame " << best << " is the headless picture within H.264's loss";
    EXPECT_LT(FramePsnr(dir / "square.mp4", best, dir / "game.png"), 25.0) << "the interface is not in the video";
}

TEST_F(RenderMix, BadFilesStopWithAMessageAndLeaveNoFile) {
    Write(dir / "damaged.mix.json", std::string(kFourLoops).substr(0, 100));
    Write(dir / "empty.mix.json", "");
    Write(dir / "unknown-beat.mix.json", R"({"format":"looproom-mix","version":1,"name":"x","level":1,"loops":[{"slots":"40 - - - - -"}]})");
    Write(dir / "slots.mix.json", R"({"format":"looproom-mix","version":1,"name":"x","level":1,"loops":[{"slots":"1 -"}]})");
    Write(dir / "level.mix.json", R"({"format":"looproom-mix","version":1,"name":"x","level":42,"loops":[{"slots":"1 - - - - -"}]})");
    Write(dir / "version.mix.json", R"({"format":"looproom-mix","version":2,"name":"x","level":1,"loops":[{"slots":"1 - - - - -"}]})");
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
        {"--render-mix good.mix.json --out a.flac", "must end in .wav, .ogg, .mp3, .m4a or .mp4"},
        {"--render-mix good.mix.json --out a.mp4 --video-shape round", "portrait or square"},
        {"--render-mix good.mix.json --out a.wav --video-shape square", "--video-shape goes with a .mp4 file"},
        {"--render-mix good.mix.json", "--render-mix needs --out"},
        {"--render-mix good.mix.json --out no/such/dir/a.wav", "cannot be written"},
    };
    for (const Case& c : cases) {
        RunResult r = Run(dir, c.args);
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
    for (const auto& e : fs::directory_iterator(dir)) {
        EXPECT_NE(e.path().extension(), ".part") << e.path();
        EXPECT_NE(e.path().extension(), ".wav") << e.path();
    }
}

}  // namespace
