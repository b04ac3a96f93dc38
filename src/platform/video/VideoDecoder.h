// Decodes a video file into RGBA frames, looping for ever. The player asks for the frame of a point
// in time. On the desktop FFmpeg decodes on the decoder's own thread; in deterministic mode
// (headless) FrameAt waits for that frame, so the picture on a given frame never depends on the
// decoder's speed. In the browser the page decodes (an offscreen <video>, VideoDecoderBrowser.js)
// and nothing ever waits: the element plays along with the times asked for, and FrameAt gives the
// newest picture it has shown.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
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

// VideoDecoder::Probe away from the main thread, for a file just downloaded: on the desktop a
// background worker reads it; in the browser the page does, as for Probe. Main thread only.
class VideoProbe {
public:
    explicit VideoProbe(const std::string& path, const VideoOptions& options = {});
    ~VideoProbe();  // a check not begun is dropped; one under way finishes on its own
    VideoProbe(const VideoProbe&) = delete;
    VideoProbe& operator=(const VideoProbe&) = delete;

    // Whether the answer is in. In deterministic mode (headless) the desktop waits for it here,
    // so it comes on the first frame that asks, whatever the machine's speed.
    bool Answered();
    bool Playable() const;
    std::string Error() const;  // the refusal, naming the file

    struct State;

private:
    std::shared_ptr<State> state_;
};

class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens the file and starts decoding; false with a reason (unreadable, no video, too large).
    // The browser learns most of this only after Open has returned: see Error().
    bool Open(const std::string& path, std::string* error, const VideoOptions& options = {});
    void Close();
    // Whether the file opens as a video within the size cap and its first picture decodes, without
    // starting a decoder. `done` gets the answer on the main thread: on the desktop before Probe
    // returns (read on the calling thread, at most kProbePackets packets); in the browser later,
    // between two frames, once the page has a first picture or gives up. A refusal's `error`
    // names the file and the reason.
    using ProbeDone = std::function<void(bool playable, const std::string& error)>;
    static void Probe(const std::string& path, ProbeDone done, const VideoOptions& options = {});
    static constexpr int kProbePackets = 64;
    static constexpr double kProbeTimeoutSeconds = 15;  // the browser's wait for a first picture
    // A frame shown for less than this is never seen: one that follows sooner is dropped and a
    // shorter duration counts as this long, so made-up times (1 us frames) cannot make the
    // decoder run through thousands of passes a second.
    static constexpr double kMinFrameSeconds = 0.001;
    bool IsOpen() const { return open_; }
    // Why no more frames will come, once decoding has failed for good after Open ("" until then).
    std::string Error() const;

    // 0 in the browser until the page has read the file's header.
    int Width() const { return width_; }
    int Height() const { return height_; }
    double Duration() const { return duration_; }  // seconds of one pass; 0 if the file does not say
    double FrameRate() const { return frameRate_; }  // 0 if unknown (always in the browser)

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

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Frame> queue_;
    bool stopping_ = false;
    bool ended_ = false;          // decoding failed for good: no more frames will come
    std::string error_;           // why, when ended_
    uint64_t generation_ = 0;     // bumped by each restart; older frames are dropped
    std::optional<long long> restartPass_;
    double decodeStart_ = 0;      // playback time at which the decoder's current run began
    double passLength_ = 0;       // a pass's length once one has been decoded, when the file states none
    double PassLength() const { return duration_ > 0 ? duration_ : passLength_; }  // caller holds mutex_

    std::optional<Frame> current_;
    double currentTime_ = 0;
    std::thread worker_;
};

}  // namespace engine
