// Decodes a video file on its own thread into RGBA frames, looping for ever. The player asks for
// the frame of a point in time; in deterministic mode (headless) it waits for that frame, so the
// picture on a given frame never depends on the decoder's speed.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct VideoOptions {
    int maxWidth = 2048;   // files with larger frames are refused
    int maxHeight = 2048;
    int queueFrames = 8;   // decoded frames kept ahead of the player
    std::optional<bool> deterministic;  // unset: VideoDecoder::DeterministicDefault()
};

class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens the file and starts decoding; false with a reason (unreadable, no video, too large).
    bool Open(const std::string& path, std::string* error, const VideoOptions& options = {});
    void Close();
    // On the calling thread, without starting a decoder: true when the file opens as a video
    // within the size cap and its first picture decodes. Reads at most kProbePackets packets.
    static bool Probe(const std::string& path, std::string* error, const VideoOptions& options = {});
    static constexpr int kProbePackets = 64;
    bool IsOpen() const { return open_; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    double Duration() const { return duration_; }  // seconds of one pass; 0 if the file does not say
    double FrameRate() const { return frameRate_; }

    // Main thread. The frame showing at `seconds` from the start of playback, the video looping
    // over its duration. `rgba` (width * height * 4 bytes, rows top-down) stays valid until the
    // next FrameAt or Close. False until a first frame is available (or when not open).
    bool FrameAt(double seconds, const uint8_t*& rgba, int& width, int& height);

    // Presentation time, within one pass, of the frame last returned.
    double CurrentFrameTime() const { return currentTime_; }

    // The mode of decoders opened from now on (the headless host sets it).
    static void SetDeterministicDefault(bool on);
    static bool DeterministicDefault();

private:
    struct Frame {
        double time = 0;  // seconds from the start of playback (passes before it included)
        double passTime = 0;
        uint64_t generation = 0;
        std::vector<uint8_t> rgba;
    };
    struct Codec;

    void Run();
    void Restart(long long pass);

    std::unique_ptr<Codec> codec_;
    bool open_ = false;
    bool deterministic_ = false;
    int width_ = 0, height_ = 0;
    double duration_ = 0, frameRate_ = 0;
    int queueFrames_ = 8;
    int maxWidth_ = 0, maxHeight_ = 0;

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Frame> queue_;
    bool stopping_ = false;
    bool ended_ = false;          // decoding failed for good: no more frames will come
    uint64_t generation_ = 0;     // bumped by each restart; older frames are dropped
    std::optional<long long> restartPass_;
    double decodeStart_ = 0;      // playback time at which the decoder's current run began

    std::optional<Frame> current_;
    double currentTime_ = 0;
    std::thread worker_;
};

}  // namespace engine
