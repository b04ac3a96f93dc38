// Renders a replay into a file (--render-mix FILE --out OUT): the master output of exactly the
// mix's loops (the mixer sample range [start, start + loops x 4 s), taken from the output that
// lags it by the limiter's delay) and, for a video, every other 1/60 s frame of the stage alone
// (ShareView) and then 2 s of the title card with silence. Every file is tagged with the mix's
// name, its level and the game. Prints "progress P" lines (0..1) on stdout for a
// parent process that shows a bar.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/video/MediaEncoder.h"

// The two videos made for sharing: 1080x1920 for stories and reels, 1080x1080 for feeds.
enum class VideoShape { Portrait, Square };

class MixRender {
public:
    static constexpr double kCardSeconds = 2.0;
    static constexpr const char* kArtist = "Looproom";

    // "portrait" / "square"; false for any other word.
    static bool ParseShape(const std::string& word, VideoShape& shape);
    // The video's frame size in pixels.
    static void ShapeSize(VideoShape shape, int& width, int& height);

    // False with `error` when the file cannot be opened.
    bool Open(const std::string& out, int width, int height, const engine::MediaTags& tags, std::string* error);
    bool IsVideo() const { return kind_ == engine::MediaKind::Mp4; }
    // The mix's first mixer sample and its length in samples; the audio tap starts now.
    void Begin(int64_t startSample, int64_t lengthSamples);
    // Called on the replay's first frame at `startSample`: frames are captured from here.
    void BeginFrames();
    // Whether every sample of the mix has been written.
    bool AudioDone() const { return written_ >= length_; }
    // The title card's seconds of silence (video only).
    void WriteCardSilence();
    bool Finish(std::string* error);
    void Abort();
    void ReportProgress(double fraction);

private:
    engine::MediaEncoder encoder_;
    engine::MediaKind kind_ = engine::MediaKind::Wav;
    std::string out_;
    int64_t start_ = 0;
    int64_t length_ = 0;
    int64_t written_ = 0;
    int lastPercent_ = -1;
    bool failed_ = false;
};
