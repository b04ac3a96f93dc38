// The game's audio mixer: sources playing clips, mixed into one master bus with a limiter, heard
// through the SDL audio device or rendered offline in lock-step with the fixed step (headless).
//
// Timing model. The mix runs on a sample clock (frames at 44 100 Hz since the mixer started). At the
// start of every game frame the host calls BeginFrame(frameSample); every call made during that frame
// acts at exactly that sample, on the audio thread too. So sources started in one frame start on the
// same sample, and the main thread can answer IsPlaying/GetTime from the commands it issued and the
// frame's sample, without looking at the audio thread. Volume and mute changes are the exception:
// they are heard from the next sample mixed, so a tap is not delayed by the lead (offline that is
// the frame sample anyway). Changes for a later sample are held by the audio thread until then.
//
// Host, every game frame:
//   windowed: OpenDevice() once; then BeginFrame(SuggestFrameSample()), the game's update,
//             FlushCommands().
//   headless: BeginFrame(SuggestFrameSample()), the game's update, RenderOffline(735).
// In headless mode a 4 s loop is exactly 240 frames, so loop boundaries fall on frame samples.
//
// Streamed clips (AudioClip::IsStreamed). The main side knows where every voice of a streamed clip
// reads (from the commands it sent) and keeps the pages for the samples from the device position
// up to kStreamAheadFrames past the frame sample decoded: on a worker thread in device mode, on the
// spot before mixing offline, so recordings stay repeatable. Pages no voice can reach any more are
// freed. A page the device reaches before it is decoded is heard as silence and counted.
//
// Threads. Every member is for the main thread. Commands reach the audio callback through a lock-free
// queue; the callback neither allocates nor locks, and clips it drops are released on the main thread.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace engine {

class DeviceBufferPolicy;

// Checked handle of a source. A destroyed source's id stays stale for good (the slot is reused with
// another generation); calls with a stale or default id do nothing and queries give defaults.
struct AudioSourceId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no source
    bool IsValid() const { return generation != 0; }
    bool operator==(const AudioSourceId&) const = default;
};

class WorkletOutput;

class AudioMixer {
public:
    static constexpr int kSampleRate = kAudioSampleRate;
    static constexpr int kMaxSources = 256;
    static constexpr int kVoicesPerSource = 8;  // the clip, overlapping one-shots and fading tails
    // Volume changes, stops and restarts ramp over this many frames (1.45 ms) so they do not click.
    // The ramp starts on the command's sample.
    static constexpr int kDeclickFrames = 64;
    // The master output (device and recording) lags the sample clock by the limiter's look-ahead.
    static constexpr int kOutputDelayFrames = 63;
    // The device buffer asked for; the device may give another size (DeviceBufferFrames()), and
    // one that runs dry kUnderrunsBeforeBackOff times is reopened with twice the buffer, up to
    // kMaxBufferFrames. After kStepDownHoldSeconds without an underrun a larger buffer is reopened
    // at half the size again, down to the first one (DeviceBufferPolicy).
    static constexpr int kWantedBufferFrames = 256;
    static constexpr int kMinBufferFrames = 64;
    static constexpr int kMaxBufferFrames = 4096;
    static constexpr int kUnderrunsBeforeBackOff = 3;
    static constexpr int kStepDownHoldSeconds = 30;
    // BeginFrame samples suggested in device mode lie DeviceLeadFrames() ahead of what the device
    // has mixed: a buffer a callback may be mixing while the frame's commands are handed over, and
    // one for the frame's update before they are. Changes for later samples (SetVolumeAtSample) are
    // held by the audio thread, so the lead need not cover a frame; a late command still acts, at
    // the start of the next buffer, together with the rest of its frame.
    static constexpr int kLeadBuffers = 2;
    // The lead with the buffer asked for (what tests of device timing assume).
    static constexpr int kDeviceLeadFrames = kLeadBuffers * kWantedBufferFrames;
    int DeviceBufferFrames() const { return deviceBufferFrames_; }
    int DeviceLeadFrames() const { return kLeadBuffers * deviceBufferFrames_; }
    // Times the device ran dry since the process started (seen from the callbacks' timing).
    int64_t DeviceUnderruns() const;
    // The latest volume or mute change heard at once: how many so far, when the device callback
    // that applied it started (0 offline) and the sample it is heard from. For latency tracing.
    struct ImmediateChange {
        int64_t count = 0, callbackNs = 0, sample = 0;
    };
    ImmediateChange LastImmediateChange() const;

    static AudioMixer& Get();

    // --- sources ---------------------------------------------------------------------------------
    // A new source: no clip, volume 1, not muted, not looping, stopped. Invalid id when all
    // kMaxSources are in use.
    AudioSourceId CreateSource();
    // Stops everything the source plays and frees it; the id turns stale.
    void DestroySource(AudioSourceId id);
    bool IsValid(AudioSourceId id) const;

    // Setting another clip stops the clip that plays (one-shots go on). Shared, not copied.
    void SetClip(AudioSourceId id, std::shared_ptr<AudioClip> clip);
    std::shared_ptr<AudioClip> GetClip(AudioSourceId id) const;
    // 0..1 (clamped). Scales the clip and the source's one-shots. Heard from the next sample the
    // audio thread mixes, which in device mode lies before the frame sample (see SetMute).
    void SetVolume(AudioSourceId id, float volume);
    float GetVolume(AudioSourceId id) const;
    // SetVolume for a later sample, such as the next loop boundary (from GetTimeSamples of a running
    // loop), so the change lands on that sample even when frames do not: the audio thread holds it
    // until then and it lands on that very sample, with a device or offline. GetVolume reports it
    // from the first frame whose sample reaches `sample`. A `sample` already reached acts as
    // SetVolume. A later SetVolume does not cancel it.
    void SetVolumeAtSample(AudioSourceId id, float volume, int64_t sample);
    // Silences the source without changing its volume. Like SetVolume, heard from the next sample
    // mixed (a tap should not wait for the frame sample's lead); held changes of the same kind for
    // samples up to the frame sample are replaced.
    void SetMute(AudioSourceId id, bool mute);
    bool GetMute(AudioSourceId id) const;
    // Takes effect at once, also while playing: the clip keeps its position and, when looping is
    // switched off, ends at the end of the pass it is in.
    void SetLoop(AudioSourceId id, bool loop);
    bool GetLoop(AudioSourceId id) const;

    // Plays the clip from the start, or from the time given to SetTime since it last stopped.
    // Restarts a clip that plays.
    void Play(AudioSourceId id);
    // Stops the clip and every one-shot of the source; the time goes back to 0.
    void Stop(AudioSourceId id);
    // Seconds into the clip. While playing it jumps there; otherwise the next Play starts there.
    // Wraps for a looping source, is clamped to the clip otherwise.
    void SetTime(AudioSourceId id, double seconds);
    // Plays `clip` once at volumeScale x the source volume, overlapping whatever the source plays.
    void PlayOneShot(AudioSourceId id, std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    // The clip or a one-shot is playing at the current frame's sample.
    bool IsPlaying(AudioSourceId id) const;
    // Playback position of the clip at the current frame's sample, in seconds (within the clip; a
    // looping clip wraps). While stopped: where the next Play starts.
    double GetTime(AudioSourceId id) const;
    // Same position in frames, for code that must stay sample-exact.
    int64_t GetTimeSamples(AudioSourceId id) const;

    // --- streaming -------------------------------------------------------------------------------
    static constexpr int kStreamAheadFrames = kSampleRate;  // decoded ahead of the frame sample
    // Frames of streamed clips the device mixed before their page was decoded (heard as silence).
    int64_t StreamUnderrunFrames() const;
    // Streamed clips holding pages beyond their first, and the reads being followed (for tests).
    int StreamedClipsPaged() const { return static_cast<int>(pagedClips_.size()); }
    int StreamReads() const { return static_cast<int>(streamReads_.size()); }

    // --- groups ----------------------------------------------------------------------------------
    // Each source plays in a group (0 until set; a new source in a slot is back in 0). Every source
    // of a group is heard at its own volume x the group's, ramped like a volume change; group 0
    // always stays at 1. GetVolume reports the source's own volume.
    static constexpr int kGroups = 4;
    void SetGroup(AudioSourceId id, int group);
    void SetGroupVolume(int group, float volume);  // 0..1, heard from the next sample mixed
    float GetGroupVolume(int group) const;

    // --- master bus ------------------------------------------------------------------------------
    // The limiter's ceiling, -1 dBTP: the highest the output's wave may reach, between samples too.
    static constexpr float kMasterCeiling = 0.8912f;
    void SetMasterVolume(float volume);  // 0..1, heard from the next sample mixed
    float GetMasterVolume() const { return masterVolume_; }
    // The smallest gain the master limiter applied since the last call (1: it never acted), and
    // starts measuring afresh. Exact offline; in device mode as of the latest callback.
    float TakeLowestLimiterGain();

    // --- clock -----------------------------------------------------------------------------------
    // Starts a game frame: calls until the next BeginFrame act at `frameSample`. Never goes back (a
    // smaller value is ignored). Also hands over what is left of the last frame, releases clips the
    // audio thread has finished with, and reopens the device with a larger or smaller buffer when it
    // keeps running dry or has kept up for long (kStepDownHoldSeconds).
    void BeginFrame(int64_t frameSample);
    // Hands the commands given so far to the audio thread, all at once, so a frame's commands act
    // on one sample even when they arrive late. The host calls it after the game's update and at
    // the end of the frame; BeginFrame and RenderOffline call it too.
    void FlushCommands();
    int64_t CurrentFrameSample() const { return frameSample_; }
    // Frames the device or the offline renderer has mixed so far.
    int64_t SamplesPlayed() const { return samplesPlayed_.load(std::memory_order_acquire); }
    // The frame sample to hand to BeginFrame: in device mode SamplesPlayed() (refined by the time
    // since the last callback) plus DeviceLeadFrames(); otherwise SamplesPlayed(). Never decreases.
    int64_t SuggestFrameSample();

    // --- what is heard when ----------------------------------------------------------------------
    // A frame's sample is heard later than the frame is drawn: in device mode it lies
    // DeviceLeadFrames() ahead of what the device has taken, the device's buffer is played after
    // that, and what follows the device (a browser's output, wireless headphones: about 0.2 s)
    // adds its own latency. Visuals that move with the music (dancers, the loop indicator) take
    // HeardSample() so that they move with what the player hears.
    //
    // The output latency after the mix, seconds: as set here (the host's --output-latency), else
    // as the platform reports it (a browser's outputLatency + baseLatency), else one device buffer
    // in device mode and nothing offline. Negative: not set.
    void SetReportedOutputLatency(double seconds) { reportedLatency_ = seconds; }
    double OutputLatency() const;
    // A calibrated offset for what nothing reports (the player tapped along to a click), seconds,
    // added to the rest; may be negative.
    void SetLatencyOffset(double seconds) { latencyOffset_ = seconds; }
    double LatencyOffset() const { return latencyOffset_; }
    // Frames from the frame sample to the sample being heard now: the lead, the output latency and
    // the offset, never negative.
    int64_t VisualDelayFrames() const;
    double VisualDelaySeconds() const { return static_cast<double>(VisualDelayFrames()) / kSampleRate; }
    // The sample being heard as this frame is shown.
    int64_t HeardSample() const { return frameSample_ - VisualDelayFrames(); }

    // --- backends --------------------------------------------------------------------------------
    // Opens the SDL audio device (44.1 kHz float stereo, asking for a kWantedBufferFrames buffer and
    // taking the size the device prefers) and mixes in its callback.
    // When no device opens, the mixer keeps working silently, its clock following the wall clock.
    // Returns whether a device opened.
    bool OpenDevice();
    void CloseDevice();
    bool IsDeviceOpen() const { return device_ != 0; }
    // Headless: mixes the next `frames` frames on the calling thread (735 per 1/60 s step; call it
    // after the frame's game update) and appends them to the recording, if one runs. Ignored while
    // a device is open.
    void RenderOffline(int frames);
    // Like RenderOffline, also copying the master output (interleaved stereo) into `out`.
    void RenderOffline(float* out, int frames);

    // Offline only: receives every block of master output (interleaved stereo) as it is rendered,
    // with the output position of its first frame (output lags the frame sample by
    // kOutputDelayFrames). For exporters that keep part of a run; nullptr removes it.
    using OutputTap = std::function<void(const float* interleaved, int frames, int64_t firstFrame)>;
    void SetOutputTap(OutputTap tap) { outputTap_ = std::move(tap); }

    // Writes the master output from now on as a 44.1 kHz stereo 16-bit PCM WAV; the header is
    // complete once StopRecording returns. False (and a log line) when the file cannot be created.
    bool StartRecording(const std::string& path);
    void StopRecording();
    bool IsRecording() const;

    // Back to the state of a new process: device closed, recording stopped, every source destroyed,
    // clock at 0. For tests and host restarts.
    void Reset();

    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    struct Impl;  // audio-thread state, public only for the SDL callback in the .cpp

private:
    AudioMixer();

    struct Source {
        uint32_t generation = 1;
        bool alive = false;
        std::shared_ptr<AudioClip> clip;
        float volume = 1.0f;
        bool mute = false;
        bool loop = false;
        bool playing = false;       // the clip was started and not stopped; see ClipPlaying()
        int64_t start = 0;          // sample at which the clip's frame 0 plays(ed)
        int64_t end = 0;            // first sample after the clip (non-looping)
        int64_t pendingOffset = 0;  // frames: where the next Play starts
        int64_t oneShotEnd = 0;     // first sample after the last one-shot
    };

    Source* Find(AudioSourceId id);
    const Source* Find(AudioSourceId id) const;
    bool ClipPlaying(const Source& s) const;
    void StartClip(uint32_t index, Source& s, int64_t offset);
    void SendVolume(uint32_t index, float volume, int64_t at, bool asap);
    bool OpenSdlDevice(int bufferFrames);
    bool OpenWorklet();
    // Keeps the device's thread out of the mix (SDL's device lock, or the worklet's).
    void LockDevice();
    void UnlockDevice();
    // The worklet's render lock while the browser's worklet plays; null on an SDL device.
    std::mutex* WorkletLock();
    void PlaySilently();
    void AdaptDeviceBuffer();
    void RunScheduledVolumes();
    void ReleaseFinishedClips();
    void RenderSilentToWallClock();

    // Where one voice of a streamed clip reads: frame (t - start) at samples t in [from, end),
    // wrapped when looping. `end` is kNever until the voice stops or its clip ends.
    struct StreamRead {
        std::shared_ptr<AudioClip> clip;
        uint32_t source = 0;
        bool oneShot = false;
        bool loop = false;
        int64_t start = 0, from = 0, end = 0;
        int64_t stopAt = INT64_MAX / 4;  // a stop not yet handed to the device's thread (then `end` follows)
    };
    void BeginStreamRead(uint32_t source, const std::shared_ptr<AudioClip>& clip, bool oneShot, bool loop,
                         int64_t start, int64_t end);
    // The source's reads (its clip's only, or all of them) stop at `at`.
    void EndStreamReads(uint32_t source, bool clipOnly, int64_t at);
    // Decodes (now, or by the worker) the pages reads need in [from, to); frees pages none needs.
    void UpdateStreams(int64_t from, int64_t to, bool decodeNow);
    struct StreamWorker;
    std::vector<StreamRead> streamReads_;
    std::vector<std::shared_ptr<AudioClip>> pagedClips_;
    std::unique_ptr<StreamWorker> streamWorker_;

    std::unique_ptr<Impl> impl_;
    OutputTap outputTap_;
    std::vector<Source> sources_;
    std::vector<uint32_t> freeSlots_;
    struct ScheduledVolume {
        int64_t sample;
        AudioSourceId id;
        float volume;
    };
    std::vector<ScheduledVolume> scheduledVolumes_;  // by sample, then by call order
    int64_t frameSample_ = 0;
    double reportedLatency_ = -1;
    double latencyOffset_ = 0;
    int64_t lastSuggested_ = 0;
    float masterVolume_ = 1.0f;
    std::array<float, kGroups> groupVolumes_ = {1.0f, 1.0f, 1.0f, 1.0f};
    std::atomic<int64_t> samplesPlayed_{0};
    uint32_t device_ = 0;
    int deviceBufferFrames_ = kWantedBufferFrames;
    std::unique_ptr<DeviceBufferPolicy> bufferPolicy_;
    bool reopenable_ = false;  // a browser's device is never reopened
#ifdef __EMSCRIPTEN__
    std::unique_ptr<WorkletOutput> worklet_;  // the browser's output, when device_ is kWorkletDevice
#endif
    bool silentRealtime_ = false;  // no device could open: the clock follows the wall clock
    int64_t silentStartNs_ = 0;
    int64_t silentStartSample_ = 0;
};

}  // namespace engine
