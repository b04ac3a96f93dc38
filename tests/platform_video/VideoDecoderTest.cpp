#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "../support/TestDirs.h"
#include "platform/video/VideoDecoder.h"

using engine::VideoDecoder;
using engine::VideoOptions;

namespace {

// 2 s of ffmpeg's test pattern at 64x64, 25 frames per second: every frame looks different.
const std::string& TestVideo() {
    static const std::string path = [] {
        std::string dir = FreshTestDir("video");
        std::string out = dir + "/testsrc.mp4";
        std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc=duration=2:size=64x64:rate=25 "
                          "-pix_fmt yuv420p -c:v libx264 '" + out + "' || ffmpeg -nostdin -y -loglevel error -f lavfi "
                          "-i testsrc=duration=2:size=64x64:rate=25 -c:v mpeg4 '" + out + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return out;
    }();
    return path;
}

struct VideoDecoderTest : testing::Test {
    VideoDecoder video;
    void SetUp() override {
        VideoOptions o;
        o.deterministic = true;
        std::string error;
        ASSERT_TRUE(video.Open(TestVideo(), &error, o)) << error;
    }
    std::vector<uint8_t> At(double t) {
        const uint8_t* rgba = nullptr;
        int w = 0, h = 0;
        EXPECT_TRUE(video.FrameAt(t, rgba, w, h)) << t;
        if (!rgba) return {};
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 64);
        return std::vector<uint8_t>(rgba, rgba + w * h * 4);
    }
};

// Whether FFmpeg's libraries are mapped into this process (ctest runs each case in its own).
bool FFmpegMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libavformat") != std::string::npos) return true;
    return false;
}

TEST(VideoDecoderOpen, FFmpegIsLoadedByTheFirstVideoOnly) {
    EXPECT_FALSE(FFmpegMapped()) << "FFmpeg came with the program";
    VideoDecoder video;
    VideoOptions o;
    o.deterministic = true;
    std::string error;
    ASSERT_TRUE(video.Open(TestVideo(), &error, o)) << error;
    EXPECT_TRUE(FFmpegMapped());
}

TEST_F(VideoDecoderTest, DescribesTheFile) {
    EXPECT_EQ(video.Width(), 64);
    EXPECT_EQ(video.Height(), 64);
    EXPECT_NEAR(video.Duration(), 2.0, 0.05);
    EXPECT_NEAR(video.FrameRate(), 25.0, 0.01);
}

TEST_F(VideoDecoderTest, FramesFollowGameTimeAndLoop) {
    // Played frame by frame at 60 fps over two and a half passes, the frame shown is always the
    // one of the time within the pass, and it changes as time goes on.
    std::vector<std::vector<uint8_t>> firstPass;
    int changes = 0;
    std::vector<uint8_t> last;
    for (int frame = 0; frame < 300; ++frame) {
        double t = frame / 60.0;
        auto pixels = At(t);
        double within = std::fmod(t, video.Duration());
        double expected = std::floor(within * 25.0 + 1e-6) / 25.0;
        EXPECT_NEAR(video.CurrentFrameTime(), expected, 1e-6) << "t=" << t;
        if (!last.empty() && pixels != last) ++changes;
        last = pixels;
        if (t < 2.0) {
            firstPass.push_back(pixels);
        } else if (frame - 120 < static_cast<int>(firstPass.size())) {
            EXPECT_EQ(pixels, firstPass[frame - 120]) << "the second pass repeats the first at t=" << t;
        }
    }
    EXPECT_GE(changes, 5 * 25 - 2);
    // Alpha is opaque.
    for (size_t i = 3; i < last.size(); i += 4) ASSERT_EQ(last[i], 255);
}

TEST_F(VideoDecoderTest, JumpsBackAndFarAheadGiveTheSameFrames) {
    auto early = At(0.3);
    auto later = At(1.7);
    EXPECT_NE(early, later);
    EXPECT_EQ(At(0.3), early);           // back in time
    EXPECT_EQ(At(100.0 + 0.3), early);   // fifty passes ahead
    EXPECT_EQ(At(101.7), later);
}

TEST(VideoDecoderOpen, RefusesOversizedAndUnreadableFiles) {
    VideoDecoder video;
    VideoOptions small;
    small.maxWidth = 32;
    std::string error;
    EXPECT_FALSE(video.Open(TestVideo(), &error, small));
    EXPECT_NE(error.find("larger than 32x2048"), std::string::npos) << error;
    EXPECT_FALSE(video.IsOpen());

    std::string dir = FreshTestDir("video_bad");
    std::string notVideo = WriteTextFile(dir + "/cache1.mp4", "<html>not a video</html>");
    EXPECT_FALSE(video.Open(notVideo, &error));
    EXPECT_NE(error.find(notVideo), std::string::npos);
    EXPECT_FALSE(video.Open(dir + "/missing.mp4", &error));

    const uint8_t* rgba = nullptr;
    int w = 0, h = 0;
    EXPECT_FALSE(video.FrameAt(0.0, rgba, w, h));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The test video with its index first, as web videos are: the atoms before the pictures.
struct FastStart {
    std::string bytes;
    size_t pictures = 0;  // offset of the mdat atom's payload; 0 if none was found
};
FastStart FastStartVideo(const std::string& dir) {
    const std::string path = dir + "/fast.mp4";
    EXPECT_EQ(std::system(("ffmpeg -nostdin -y -loglevel error -i '" + TestVideo() + "' -c copy -movflags +faststart '" +
                           path + "'").c_str()),
              0);
    FastStart fast{ReadBytes(path)};
    size_t at = 0;
    while (at + 8 <= fast.bytes.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(fast.bytes.data() + at);
        const size_t size = (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3];
        if (fast.bytes.compare(at + 4, 4, "mdat") == 0) {
            if (at + 8 < fast.bytes.size()) fast.pictures = at + 8;
            break;
        }
        if (size < 8) break;
        at += size;
    }
    return fast;
}
// Its pictures overwritten, its index intact: as a download damaged on the way.
std::string Wrecked(const FastStart& fast) {
    std::string wrecked = fast.bytes;
    for (size_t i = fast.pictures; i < wrecked.size(); ++i) wrecked[i] = static_cast<char>(i * 131);
    return wrecked;
}

// On the desktop the answer comes before Probe returns.
bool ProbeNow(const std::string& path, std::string* error, const VideoOptions& options = {}) {
    std::optional<bool> answer;
    VideoDecoder::Probe(path, [&](bool playable, const std::string& why) {
        answer = playable;
        *error = why;
    }, options);
    EXPECT_TRUE(answer.has_value()) << path << ": no answer before Probe returned";
    return answer.value_or(false);
}

// What a download can hand over as "the video": only a file whose first picture decodes passes.
TEST(VideoDecoderProbe, AcceptsOnlyFilesWithADecodablePicture) {
    const std::string dir = FreshTestDir("video_probe");
    const std::string good = ReadBytes(TestVideo());
    ASSERT_GT(good.size(), 4000u);
    std::string audioOnly = dir + "/audio.m4a";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -y -loglevel error -f lavfi -i sine=duration=0.5 -c:a aac '" + audioOnly +
                           "'").c_str()),
              0);
    const FastStart fast = FastStartVideo(dir);
    ASSERT_GT(fast.pictures, 0u);
    const std::string wrecked = Wrecked(fast);
    struct Case {
        const char* name;
        std::string bytes;
        bool playable;
    };
    const Case cases[] = {
        {"the test video", good, true},
        {"empty", "", false},
        {"html page", "<!doctype html><html><body>Moved</body></html>", false},
        {"first half", good.substr(0, good.size() / 2), false},
        {"first kilobyte", good.substr(0, 1024), false},
        {"index first", fast.bytes, true},
        {"index first, cut before the pictures", fast.bytes.substr(0, fast.pictures), false},
        {"index first, pictures overwritten", wrecked, false},
        {"random bytes", std::string(20000, '\x5a'), false},
    };
    for (const Case& c : cases) {
        const std::string path = WriteTextFile(dir + "/body.mp4", c.bytes);
        std::string error;
        EXPECT_EQ(ProbeNow(path, &error), c.playable) << c.name << ": " << error;
        if (!c.playable) {
            EXPECT_NE(error.find(path), std::string::npos) << c.name;
        }
    }
    std::string error;
    EXPECT_FALSE(ProbeNow(audioOnly, &error));
    EXPECT_NE(error.find("no video stream"), std::string::npos) << error;
    VideoOptions small;
    small.maxWidth = 32;
    EXPECT_FALSE(ProbeNow(TestVideo(), &error, small));
}

// A PNG whose header states 16000x16000 and whose one row is all there is: decoded whole, it
// would take a gigabyte.
std::string HugePngHeader() {
    auto crc = [](const std::string& bytes) {
        uint32_t c = 0xffffffffu;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return c ^ 0xffffffffu;
    };
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc(type + data));
    };
    const std::string ihdr = be32(16000) + be32(16000) + std::string{8, 6, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) +
           chunk("IDAT", std::string("\x78\x01\x01\x01\x00\xfe\xff\x00\x00\x01\x00\x01", 12)) + chunk("IEND", "");
}

// What a server can pass off as a promotion video: only the containers and codecs such a video
// comes in are read, and a playlist never leads to other files.
TEST(VideoDecoderProbe, RefusesWhatIsNotAPromotionVideo) {
    const std::string dir = FreshTestDir("video_not_promotion");
    auto make = [&](const std::string& name, const std::string& args) {
        const std::string out = dir + "/" + name;
        EXPECT_EQ(std::system(("ffmpeg -nostdin -y -loglevel error -f lavfi " + args + " '" + out + "'").c_str()), 0) << name;
        return ReadBytes(out);
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"a PNG", make("still.png", "-i testsrc=size=64x64 -frames:v 1")},
        {"a GIF", make("moving.gif", "-i testsrc=size=64x64:rate=10:duration=0.5")},
        {"a 16000x16000 PNG", HugePngHeader()},
        {"a playlist naming a local video", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" +
                                                TestVideo() + "\n#EXT-X-ENDLIST\n"},
        {"a motion JPEG video", make("mjpeg.mkv", "-i testsrc=size=64x64:rate=10:duration=0.5 -c:v mjpeg")},
    };
    for (const Case& c : cases) {
        const std::string path = WriteTextFile(dir + "/body.mp4", c.bytes);
        std::string error;
        EXPECT_FALSE(ProbeNow(path, &error)) << c.name;
        EXPECT_NE(error.find(path), std::string::npos) << c.name << ": " << error;
        VideoDecoder video;
        EXPECT_FALSE(video.Open(path, &error)) << c.name;
    }
}

// A file may open and still give no picture: the reason is there for the player to log.
TEST(VideoDecoderOpen, FileWhosePicturesDoNotDecodeSaysWhy) {
    const std::string dir = FreshTestDir("video_wrecked");
    const FastStart fast = FastStartVideo(dir);
    ASSERT_GT(fast.pictures, 0u);
    const std::string path = WriteTextFile(dir + "/cache2.mp4", Wrecked(fast));
    VideoDecoder video;
    VideoOptions o;
    o.deterministic = true;
    std::string error;
    ASSERT_TRUE(video.Open(path, &error, o)) << "the index alone opens: " << error;
    const uint8_t* rgba = nullptr;
    int w = 0, h = 0;
    EXPECT_FALSE(video.FrameAt(0.5, rgba, w, h));
    EXPECT_NE(video.Error(), "");

    ASSERT_TRUE(video.Open(TestVideo(), &error, o)) << error;
    EXPECT_TRUE(video.FrameAt(0.5, rgba, w, h));
    EXPECT_EQ(video.Error(), "") << "a file that plays has no error, also after one that did not";
}

TEST(VideoDecoderOpen, FreeRunningModeNeverBlocksAndCatchesUp) {
    VideoDecoder video;
    VideoOptions o;
    o.deterministic = false;
    std::string error;
    ASSERT_TRUE(video.Open(TestVideo(), &error, o)) << error;
    const uint8_t* rgba = nullptr;
    int w = 0, h = 0;
    bool got = false;
    for (int i = 0; i < 500 && !got; ++i) {
        got = video.FrameAt(0.5, rgba, w, h);
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(got);
    EXPECT_LE(video.CurrentFrameTime(), 0.5 + 1e-9);
}

// Times a server can make up: a 1.9 KB file with a 1e-9 time base, frames 1 us apart, no frame
// durations and no stated length. Looked up frame by frame as the game does, each lookup comes back
// (a watchdog ends a hung run) and pictures come.
TEST(VideoDecoderOpen, FramesMicrosecondsApartDoNotStallTheLookup) {
    const std::string path = std::string(LOOPROOM_TESTS_DIR) + "/platform_video/data/microsecond_frames.mp4";
    for (bool deterministic : {true, false}) {
        VideoDecoder video;
        VideoOptions o;
        o.deterministic = deterministic;
        std::string error;
        ASSERT_TRUE(video.Open(path, &error, o)) << error;
        std::atomic<bool> done{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!done) {
                ADD_FAILURE() << "the frame lookup hangs (deterministic " << deterministic << ")";
                std::_Exit(1);
            }
        });
        int pictures = 0;
        for (int frame = 0; frame < 180; ++frame) {
            const uint8_t* rgba = nullptr;
            int w = 0, h = 0;
            pictures += video.FrameAt(frame / 60.0, rgba, w, h);
            if (!deterministic) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        done = true;
        watchdog.join();
        EXPECT_GT(pictures, 90) << "deterministic " << deterministic;
        EXPECT_EQ(video.Error(), "");
    }
}

// Frame sizes that are not multiples of the scaler's SIMD block, down to 2x2, each a solid colour
// so that any row written from the wrong stride shows. Under the sanitizer build a write past the
// frame is caught here too.
struct OddSizedVideo {
    int width, height;
    const char* pixelFormat;
};

class VideoDecoderSizes : public testing::TestWithParam<OddSizedVideo> {};

TEST_P(VideoDecoderSizes, DecodesEveryPixelOfEveryRow) {
    const OddSizedVideo& v = GetParam();
    std::string dir = FreshTestDir("video_sizes");
    std::string out = dir + "/" + std::to_string(v.width) + "x" + std::to_string(v.height) + ".mkv";
    std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -i color=c=0x3366cc:duration=0.4:rate=10:size=" +
                      std::to_string(v.width) + "x" + std::to_string(v.height) + ",format=" + v.pixelFormat +
                      " -c:v libx264 '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    VideoDecoder video;
    VideoOptions o;
    o.deterministic = true;
    std::string error;
    ASSERT_TRUE(video.Open(out, &error, o)) << error;
    for (double t : {0.0, 0.15, 0.35, 0.45}) {  // the last one is in the second pass
        const uint8_t* rgba = nullptr;
        int w = 0, h = 0;
        ASSERT_TRUE(video.FrameAt(t, rgba, w, h)) << t;
        ASSERT_EQ(w, v.width);
        ASSERT_EQ(h, v.height);
        for (int i = 0; i < w * h; ++i) {
            const uint8_t* p = rgba + i * 4;
            ASSERT_NEAR(p[0], 0x33, 12) << "pixel " << i % w << "," << i / w;
            ASSERT_NEAR(p[1], 0x66, 12) << "pixel " << i % w << "," << i / w;
            ASSERT_NEAR(p[2], 0xcc, 12) << "pixel " << i % w << "," << i / w;
            ASSERT_EQ(p[3], 255);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HostileSizes, VideoDecoderSizes,
                         testing::Values(OddSizedVideo{426, 240, "yuv420p"}, OddSizedVideo{2, 2, "yuv420p"},
                                         OddSizedVideo{1080, 1920, "yuv420p"}, OddSizedVideo{17, 9, "yuv444p"},
                                         OddSizedVideo{1, 1, "yuv444p"}),
                         [](const testing::TestParamInfo<OddSizedVideo>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
