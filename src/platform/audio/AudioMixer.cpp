/*
 * Mixes the game's sound sources into 44.1 kHz float stereo, for a sound device, for an offline
 * caller, or into nothing at wall-clock pace when no device opens. The public methods run on the
 * main side: they keep their own picture of each source, measured on frameSample_, and stage timed
 * commands that FlushCommands hands over together. The audio side lives in Impl, where MixBlock
 * applies each command at its sample, sums the voices, applies the master gain and runs the
 * limiter. Clip references go out with the commands and come back through a second queue, so their
 * deletion is left to the main side. Streamed clips also need UpdateStreams to run ahead of the
 * mix, since it has the pages decoded and evicts those left behind.
 */
#include "platform/audio/AudioMixer.h"

#include <SDL.h>
#include <sndfile.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/audio/DeviceBufferPolicy.h"
#include "platform/audio/OutputLatency.h"
#include "platform/audio/TruePeakLimiter.h"
#include "platform/audio/SpscQueue.h"
#include "platform/audio/UnderrunWatch.h"
#include "platform/trace/LatencyTrace.h"
#ifdef __EMSCRIPTEN__
#include "platform/audio/WorkletOutput.h"
#endif

namespace engine {

namespace {

using ClipHolder = std::shared_ptr<AudioClip>;

// A quarter of the range, not INT64_MAX, because the code adds to it: Voice::End computes
// fadeStart + kDeclick even while fadeStart is kNever, and that sum must not overflow.
constexpr int64_t kNever = INT64_MAX / 4;
// The largest piece MixBlock handles, and the size of acc. FlushCommands also relies on it to work
// out how late a published command may act, so blocks must not grow past it.
constexpr int kBlockFrames = 1024;
#ifdef __EMSCRIPTEN__
// device_ while the browser's worklet plays (no SDL device is open then).
constexpr uint32_t kWorkletDevice = 0xFFFFFFFFu;
#endif
constexpr int kDeclick = AudioMixer::kDeclickFrames;
// Callers learn the output delay from the mixer's constant while the limiter produces it, so a
// change to the limiter's delay has to be made in both places.
static_assert(AudioMixer::kOutputDelayFrames == TruePeakLimiter::kDelayFrames);

// The remainder counted from below, for positions before a loop's start: FloorMod(-1, 100) is 99
// where % gives -1. m must be positive, since zero would divide by zero.
int64_t FloorMod(int64_t a, int64_t m) {
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// Rounds towards minus infinity, in step with FloorMod: FloorDiv(-1, 100) is (-1 - 99) / 100 = -1,
// and FloorDiv(250, 100) is 2.
int64_t FloorDiv(int64_t a, int64_t m) { return (a - FloorMod(a, m)) / m; }

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline int16_t ToPcm16(float x) { return static_cast<int16_t>(std::lrintf(std::clamp(x, -1.0f, 1.0f) * 32767.0f)); }

enum class CommandType : uint8_t {
    None,  // dropped while held
    PlayClip,
    StopClip,
    StopAll,
    SetClipTiming,
    OneShot,
    SetVolume,
    SetMute,
    ResetGain,  // a new source in the slot: volume 1, not muted
    SetMasterGain,
    SetGroup,      // `group`: the group the source plays in
    SetGroupGain,  // `group`, `gain`: that group's volume
};

// What the main thread tells the audio thread. `at` is the sample the command acts on; a clip
// travels as a heap-held reference that the audio thread hands back when it is done with it.
// An `asap` change (volume, mute) is heard from the next sample mixed instead; `at` then only
// orders it against changes held for later samples.
struct Command {
    // Call sites fill the first six fields by position, as in {PlayClip, index, now, start, end,
    // holder}, so reordering them would silently change what those commands mean.
    CommandType type = CommandType::SetVolume;
    uint32_t source = 0;
    int64_t at = 0;
    int64_t start = 0;  // sample of the clip's frame 0
    int64_t end = 0;    // first sample after the voice (kNever: looping)
    // Owned by whoever has the command at the moment: Send deletes it when the queue refuses, and
    // otherwise it passes to a Voice or back through Release.
    ClipHolder* holder = nullptr;
    float gain = 1.0f;
    bool loop = false;
    bool mute = false;
    bool asap = false;
    uint8_t group = 0;
    uint64_t seq = 0;  // arrival order on the audio side
};

// One playing instance of a clip. Sample t of the mix plays clip frame t - start, so moving start
// moves the position, while began, end and fadeStart bound when it is heard.
struct Voice {
    ClipHolder* holder = nullptr;  // nullptr: slot free
    const int16_t* data = nullptr;
    const AudioClip* stream = nullptr;  // a streamed clip: read page by page instead of `data`
    int64_t frames = 0;
    int64_t start = 0;
    int64_t began = 0;  // first sample it may sound on
    int64_t end = kNever;
    int64_t fadeStart = kNever;
    bool loop = false;
    float gain = 1.0f;

    // The first sample on which the voice is no longer heard. A fade can only bring the end
    // forward: a clip that runs out during its fade still stops at `end`.
    int64_t End() const { return std::min(end, fadeStart + kDeclick); }
    // Falls in equal steps that reach neither 1 nor 0 within the fade. Were kDeclick 4, the four
    // samples from fadeStart would get 4/5, 3/5, 2/5 and 1/5, and End() cuts the voice off after
    // them. Callers must stay below End(), past which the value turns to zero and then negative.
    float FadeAt(int64_t t) const {
        return t < fadeStart ? 1.0f : static_cast<float>(fadeStart + kDeclick - t) / (kDeclick + 1);
    }
};

// A gain that moves linearly over kDeclick frames from the sample it is set on.
struct Ramp {
    float from = 1.0f, to = 1.0f;
    // Puts Settled() at -1, so a new ramp is already at its target when the clock starts at 0.
    int64_t start = -kDeclick;

    // The sample at `start` already takes the first step, so `to` is reached after kDeclick - 1
    // further samples. Were kDeclick 4, a ramp from 0 to 1 set on sample 100 would give 0.25, 0.5,
    // 0.75 and 1 on samples 100 to 103.
    int64_t Settled() const { return start + kDeclick - 1; }  // first sample at `to`
    float At(int64_t t) const {
        if (t >= Settled()) return to;
        if (t < start) return from;
        return from + (to - from) * (static_cast<float>(t - start + 1) / kDeclick);
    }
    // A smooth change starts from the gain of the sample just before, so one that arrives in the
    // middle of a ramp bends it without a jump. This is why `from` is computed first, while `to`
    // and `start` still describe the old ramp. A change that is not smooth backdates the start so
    // that `now` is already settled.
    void Set(float value, int64_t now, bool smooth) {
        from = smooth ? At(now - 1) : value;
        to = value;
        start = smooth ? now : now - kDeclick;
    }
};

struct MixSource {
    std::array<Voice, AudioMixer::kVoicesPerSource> voices{};
    // The voice that Play, SetLoop and Stop steer, or -1. Once a clip is stopped or restarted its
    // fading tail is an ordinary voice, and one-shots never get this role.
    int clipVoice = -1;
    // Has to match the number of voices with a holder: rendering and the end-of-block sweep skip
    // the whole source at zero.
    int activeVoices = 0;
    float volume = 1.0f;
    bool mute = false;
    uint8_t group = 0;
    Ramp gain;  // towards mute ? 0 : volume x the group's volume
};

// Commands for samples not mixed yet wait here, in sample order (arrival order among equals).
constexpr int kHeldCommands = 4096;

}  // namespace

struct AudioMixer::Impl {
    AudioMixer* owner = nullptr;
    SpscQueue<Command, 8192> commands;
    SpscQueue<ClipHolder*, 8192> released;
    // Holders the released queue had no room for; FlushOverflow offers them again at the start of
    // the next block. Touched on the audio side, and by ReleaseAll once nothing mixes.
    std::array<ClipHolder*, 512> releaseOverflow{};
    int releaseOverflowCount = 0;
    std::array<MixSource, kMaxSources> sources{};
    std::array<float, AudioMixer::kGroups> groupGains = [] {
        std::array<float, AudioMixer::kGroups> g{};
        g.fill(1.0f);
        return g;
    }();
    std::array<Command, kHeldCommands> held{};
    int heldCount = 0;
    uint64_t nextSeq = 0;
    TruePeakLimiter limiter{AudioMixer::kMasterCeiling};
    std::atomic<float> lowestLimiterGain{1.0f};
    Ramp master;
    int64_t clock = 0;  // next sample to mix
    std::array<float, kBlockFrames * 2> acc{};

    // Device clock, for SuggestFrameSample.
    std::atomic<int64_t> lastCallbackNs{0};
    UnderrunWatch underrunWatch{kSampleRate};  // the callback's; restarted while no device runs
    std::atomic<int64_t> underruns{0};
    int64_t callbackNs = 0;  // when the running device callback started (0 offline)
    // The latest change heard at once, for latency tracing.
    std::atomic<int64_t> immediateCount{0}, immediateNs{0}, immediateSample{0};
    bool immediateStaged = false;  // main side: one is staged but not yet handed over
    int64_t droppedCommands = 0;
    std::atomic<int64_t> streamUnderrunFrames{0};  // frames of streamed clips mixed before they were decoded
    bool ownsAudioSubsystem = false;  // we started SDL audio, so closing the device ends it

    // Recording. Offline the renderer writes directly; from the device callback frames travel
    // through `recordRing` and the main thread writes them.
    SNDFILE* recordFile = nullptr;
    std::atomic<bool> recordFromDevice{false};
    SpscQueue<std::array<int16_t, 2>, (1 << 17)> recordRing;
    std::atomic<int64_t> recordDropped{0};

    // --- audio side (whoever mixes) ---

    void Release(ClipHolder* h) {
        // The holder is passed back instead of deleted because the last reference to a clip frees
        // its memory and may close its file, work that does not belong in an audio callback.
        if (!h) return;
        if (released.Push(h)) return;
        if (releaseOverflowCount < static_cast<int>(releaseOverflow.size())) releaseOverflow[releaseOverflowCount++] = h;
        // Beyond that the reference leaks rather than being freed on this thread.
    }

    void FlushOverflow() {
        while (releaseOverflowCount > 0 && released.Push(releaseOverflow[releaseOverflowCount - 1]))
            --releaseOverflowCount;
    }

    // The slot must be in use, since activeVoices is lowered without a check. Resetting the Voice
    // clears its holder, which is what marks the slot free for AllocVoice.
    void FreeVoice(MixSource& s, int i) {
        Release(s.voices[i].holder);
        s.voices[i] = Voice{};
        --s.activeVoices;
        if (s.clipVoice == i) s.clipVoice = -1;
    }

    void FadeVoice(MixSource& s, int i, int64_t now) {
        Voice& v = s.voices[i];
        if (v.began >= now) {  // not heard yet: nothing to fade
            FreeVoice(s, i);
            return;
        }
        // The minimum keeps a fade that is already running: a second stop must not start the fade
        // over and make the tail louder again.
        v.fadeStart = std::min(v.fadeStart, now);
    }

    // Returns a free slot, or takes the voice that began first, leaving the current clip's voice
    // alone. Apply clears clipVoice before it allocates for PlayClip, so the old clip's tail can
    // be chosen too. kVoicesPerSource has to be at least 2: with one slot held by the clip there
    // would be no victim to free.
    int AllocVoice(MixSource& s) {
        int victim = -1;
        for (int i = 0; i < kVoicesPerSource; ++i) {
            if (!s.voices[i].holder) return i;
            if (i != s.clipVoice && (victim < 0 || s.voices[i].began < s.voices[victim].began)) victim = i;
        }
        FreeVoice(s, victim);  // the oldest one-shot or tail makes room
        return victim;
    }

    // A voice that begins on `now` itself does not count. Nothing of it has been heard, so the
    // gain may jump to its value, and a clip started together with a volume change plays at that
    // volume from its first sample.
    bool AnyVoiceSounding(const MixSource& s, int64_t now) const {
        for (const Voice& v : s.voices)
            if (v.holder && v.began < now) return true;
        return false;
    }

    // At a group volume of 1 the product is the volume itself, to the bit.
    void UpdateGain(MixSource& s, int64_t now) {
        s.gain.Set(s.mute ? 0.0f : s.volume * groupGains[s.group], now, AnyVoiceSounding(s, now));
    }

    // Held commands of `type` (or gain commands, for None) for `source` that arrived before `seq`
    // and act by `at` are dropped.
    void DropHeld(uint32_t source, CommandType type, uint64_t seq, int64_t at) {
        // Entries are turned into None and not removed, because this can run from Apply while
        // MixBlock is walking the same array; MixBlock squeezes them out afterwards. With `at`
        // 3000, a volume held for sample 2000 is dropped and one scheduled for 5000 survives. The
        // kinds dropped here carry no clip holder, so nothing is left unreleased.
        for (int i = 0; i < heldCount; ++i) {
            Command& h = held[i];
            if (h.source != source || h.seq >= seq || h.at > at) continue;
            const bool gain = h.type == CommandType::SetVolume || h.type == CommandType::SetMute;
            if (type == CommandType::None ? gain : h.type == type) h.type = CommandType::None;
        }
    }

    void Apply(const Command& c, int64_t now) {
        if (c.type == CommandType::None) return;
        if (c.type == CommandType::SetMasterGain) {
            master.Set(c.gain, now, true);
            return;
        }
        if (c.type == CommandType::SetGroupGain) {
            // The gain is stored before the sources are updated, because UpdateGain reads it back
            // from groupGains. Slots without voices are updated too, so a later start finds the
            // right gain.
            groupGains[c.group] = c.gain;
            for (MixSource& each : sources)
                if (each.group == c.group) UpdateGain(each, now);
            return;
        }
        if (c.source >= static_cast<uint32_t>(kMaxSources)) {
            // A source index out of range still hands its clip back, or the reference would be
            // lost.
            Release(c.holder);
            return;
        }
        MixSource& s = sources[c.source];
        switch (c.type) {
            case CommandType::PlayClip:
            case CommandType::OneShot: {
                if (c.type == CommandType::PlayClip && s.clipVoice >= 0) {
                    const int old = s.clipVoice;
                    // Cleared before the fade so that AllocVoice below sees the old clip as just
                    // another tail, which it may reuse if all slots are taken.
                    s.clipVoice = -1;
                    FadeVoice(s, old, now);  // the restarted clip's tail fades under the new start
                }
                const int i = AllocVoice(s);
                Voice& v = s.voices[i];
                v.holder = c.holder;
                v.data = (*c.holder)->Pcm();
                v.stream = (*c.holder)->IsStreamed() ? c.holder->get() : nullptr;
                v.frames = (*c.holder)->Frames();
                // `start` and `began` differ when the command comes late. A clip due at sample
                // 1000 but applied at 1200 is heard from its frame 200, so it stays aligned with
                // the main side's idea of its position instead of running 200 samples behind.
                v.start = c.start;
                v.began = now;
                v.end = c.end;
                v.fadeStart = kNever;
                // An empty clip must not loop, as RenderVoice would take a position modulo zero
                // frames.
                v.loop = c.loop && v.frames > 0;
                v.gain = c.gain;
                ++s.activeVoices;
                if (c.type == CommandType::PlayClip) s.clipVoice = i;
                // Freed only after activeVoices and clipVoice have been set, so that FreeVoice
                // undoes both in the usual way.
                if (v.frames == 0) FreeVoice(s, i);
                break;
            }
            case CommandType::StopClip:
                if (s.clipVoice >= 0) {
                    const int old = s.clipVoice;
                    s.clipVoice = -1;
                    FadeVoice(s, old, now);
                }
                break;
            case CommandType::StopAll:
                s.clipVoice = -1;
                for (int i = 0; i < kVoicesPerSource; ++i)
                    if (s.voices[i].holder) FadeVoice(s, i, now);
                break;
            case CommandType::SetClipTiming:
                if (s.clipVoice >= 0) {
                    // Only the timing changes and the voice plays on without a fade. SetLoop picks
                    // a start that leaves the current position where it was.
                    Voice& v = s.voices[s.clipVoice];
                    v.start = c.start;
                    v.end = c.end;
                    v.loop = c.loop;
                }
                break;
            case CommandType::SetVolume:
                s.volume = c.gain;
                UpdateGain(s, now);
                break;
            case CommandType::SetMute:
                s.mute = c.mute;
                UpdateGain(s, now);
                break;
            case CommandType::SetGroup:
                s.group = c.group;
                UpdateGain(s, now);
                break;
            case CommandType::ResetGain:
                s.volume = 1.0f;
                s.mute = false;
                s.group = 0;
                UpdateGain(s, now);
                // Changes the slot's previous source left for later samples are not the new one's.
                DropHeld(c.source, CommandType::None, c.seq, kNever);
                break;
            case CommandType::None:
            case CommandType::SetMasterGain:
            case CommandType::SetGroupGain:
                break;
        }
    }

    // Insertion from the back keeps the array sorted by sample and stable: with entries at 100,
    // 200 and 200, a new 200 goes last and a new 150 goes second. Order among equals matters,
    // since a StopAll and the ResetGain of the slot's next source often share a sample. The caller
    // must have checked that there is room.
    void Hold(const Command& c) {
        int i = heldCount++;
        for (; i > 0 && held[i - 1].at > c.at; --i) held[i] = held[i - 1];
        held[i] = c;
    }

    // A change heard at once, unless the slot's new source has not taken over yet. It replaces
    // changes of its kind held for samples up to its own.
    bool ApplyAtOnce(const Command& c, int64_t now) {
        if (c.type != CommandType::SetMasterGain && c.source < static_cast<uint32_t>(kMaxSources)) {
            // While a ResetGain is waiting, the change belongs to the slot's new source. Applied
            // now it would be wiped out by the reset, so false tells TakeCommands to hold it, and
            // its later arrival puts it behind the reset.
            for (int i = 0; i < heldCount; ++i)
                if (held[i].type == CommandType::ResetGain && held[i].source == c.source) return false;
            DropHeld(c.source, c.type, c.seq, c.at);
        }
        Apply(c, now);
        immediateNs.store(callbackNs, std::memory_order_relaxed);
        immediateSample.store(now, std::memory_order_relaxed);
        // The release increment comes after the two plain stores; LastImmediateChange reads the
        // count first with acquire and so sees values at least as new as that count.
        immediateCount.fetch_add(1, std::memory_order_release);
        return true;
    }

    // Everything the main side has handed over: changes heard at once are applied, the rest held.
    void TakeCommands(int64_t now) {
        // When the hold array is full the remaining commands stay in the queue, in order, until a
        // later block has made room.
        while (heldCount < kHeldCommands) {
            Command* f = commands.Front();
            if (!f) break;
            Command c = *f;
            commands.Pop();
            c.seq = nextSeq++;
            if (c.asap && ApplyAtOnce(c, now)) continue;
            Hold(c);
        }
    }

    // Adds one voice to acc for the part of [segStart, segEnd) in which it is heard. It goes in
    // runs that stop at the clip's end, at a loop's wrap and at a page boundary, so each run reads
    // contiguous samples. With 1000 frames, a looping voice at position 900 and 300 samples to
    // fill, the runs are 100 frames from 900 and then 200 from 0.
    void RenderVoice(const MixSource& s, const Voice& v, int64_t segStart, int64_t segEnd, int64_t blockStart) {
        const int64_t from = std::max(segStart, v.began);
        const int64_t to = std::min(segEnd, v.End());
        if (from >= to) return;
        int64_t pos = from - v.start;
        if (v.loop) pos = FloorMod(pos, v.frames);
        if (pos < 0 || pos >= v.frames) return;
        float* out = acc.data() + (from - blockStart) * 2;
        const int16_t* data = v.data;
        // True when neither the source's ramp nor the voice's fade touches this segment. One
        // constant gain then serves the whole run, in place of a gain worked out for each frame.
        const bool steady = from >= s.gain.Settled() && to <= v.fadeStart;
        int64_t t = from;
        while (t < to) {
            int64_t run = std::min(to - t, v.frames - pos);
            // A streamed clip has no data of its own: its samples come from the resident page.
            const int16_t* in = v.stream ? nullptr : data + pos * 2;
            if (v.stream) {
                constexpr int64_t kPage = AudioClip::kPageFrames;
                const int64_t page = pos / kPage;
                // Keeps the run inside one page, as neighbouring pages are separate allocations:
                // at position 16000 with pages of 16384 frames, at most 384 frames are read before
                // the next page is looked up.
                run = std::min(run, (page + 1) * kPage - pos);
                const int16_t* p = v.stream->ResidentPage(page);
                in = p ? p + (pos - page * kPage) * 2 : nullptr;
                // The run is skipped but time and position still move on, so the clip comes back
                // in at the right place once its page arrives.
                if (!in) streamUnderrunFrames.fetch_add(run, std::memory_order_relaxed);  // heard as silence
            }
            // The PCM scale is a power of two, so folding it into the gain rounds exactly as
            // converting each sample to float first would.
            if (in && steady) {
                const float g = s.gain.to * v.gain * kPcmToFloat;
                // At zero gain the additions are skipped, while the position below still advances;
                // a muted clip keeps its place.
                if (g != 0.0f)
                    for (int64_t k = 0; k < run * 2; ++k) out[k] += static_cast<float>(in[k]) * g;
            } else if (in) {
                for (int64_t k = 0; k < run; ++k) {
                    const float g = s.gain.At(t + k) * v.gain * v.FadeAt(t + k) * kPcmToFloat;
                    out[k * 2] += in[k * 2] * g;
                    out[k * 2 + 1] += in[k * 2 + 1] * g;
                }
            }
            out += run * 2;
            t += run;
            pos += run;
            if (pos >= v.frames) {
                if (!v.loop) break;
                pos = 0;
            }
        }
    }

    void RenderSegment(int64_t from, int64_t to, int64_t blockStart) {
        if (from >= to) return;
        for (const MixSource& s : sources) {
            if (s.activeVoices == 0) continue;
            for (const Voice& v : s.voices)
                if (v.holder) RenderVoice(s, v, from, to, blockStart);
        }
    }

    // Mixes one block of at most kBlockFrames, cutting it at every held command. For a block from
    // 10000 to 11024 with a stop at 10300, samples 10000 to 10299 are rendered as before, the stop
    // is applied, and the rest is rendered with the voice fading. This makes command timing exact
    // to the sample, whatever size of buffer the device asks for.
    void MixBlock(float* out, int frames) {
        FlushOverflow();
        const int64_t blockStart = clock, blockEnd = clock + frames;
        std::fill(acc.begin(), acc.begin() + frames * 2, 0.0f);
        TakeCommands(blockStart);
        int64_t cur = blockStart;
        int done = 0;
        for (; done < heldCount && held[done].at < blockEnd; ++done) {
            if (held[done].type == CommandType::None) continue;
            const int64_t at = std::max(cur, held[done].at);  // a late command acts as soon as it can
            RenderSegment(cur, at, blockStart);
            cur = at;
            // Copied before the slot is marked None: through a reference, Apply would see None and
            // do nothing.
            const Command c = held[done];
            held[done].type = CommandType::None;
            Apply(c, cur);
        }
        int kept = 0;
        // Closes the gaps left by dropped commands. The order is preserved, which Hold and the
        // loop above depend on.
        for (int i = done; i < heldCount; ++i)
            if (held[i].type != CommandType::None) held[kept++] = held[i];
        heldCount = kept;
        RenderSegment(cur, blockEnd, blockStart);

        // A settled master gain of 1 would change nothing, so the multiplication is skipped.
        // Otherwise the gain is applied ahead of the limiter, which therefore works on the level
        // that is really going out.
        if (!(blockStart >= master.Settled() && master.to == 1.0f)) {
            for (int i = 0; i < frames; ++i) {
                const float g = master.At(blockStart + i);
                acc[i * 2] *= g;
                acc[i * 2 + 1] *= g;
            }
        }
        limiter.Process(acc.data(), out, frames);
        // Lowers the shared minimum without losing a concurrent exchange by TakeLowestLimiterGain:
        // a failed exchange reloads `seen`, and the loop ends once the stored value is already as
        // low.
        for (float seen = lowestLimiterGain.load(std::memory_order_relaxed); limiter.LowestGain() < seen &&
             !lowestLimiterGain.compare_exchange_weak(seen, limiter.LowestGain(), std::memory_order_relaxed);) {
        }
        limiter.ResetLowestGain();

        // Voices whose last sample lies in this block are freed here, after rendering, and their
        // clips start on the way back. Looping voices have an end of kNever and stay until a fade
        // gives them one.
        for (MixSource& s : sources) {
            if (s.activeVoices == 0) continue;
            for (int i = 0; i < kVoicesPerSource; ++i)
                if (s.voices[i].holder && s.voices[i].End() <= blockEnd) FreeVoice(s, i);
        }
        clock = blockEnd;
        // Published after the block is complete, so the main side counts samples that have been
        // mixed and not ones still in progress.
        owner->samplesPlayed_.store(clock, std::memory_order_release);
    }

    void Mix(float* out, int frames) {
        while (frames > 0) {
            const int n = std::min(frames, kBlockFrames);
            MixBlock(out, n);
            out += n * 2;
            frames -= n;
        }
    }

    // The entry point for the device thread. lastCallbackNs is taken after mixing, next to the new
    // sample count, because SuggestFrameSample adds the time since then to that count.
    void DeviceCallback(float* out, int frames) {
        callbackNs = SteadyNs();
        if (underrunWatch.Callback(callbackNs, clock)) underruns.fetch_add(1, std::memory_order_relaxed);
        Mix(out, frames);
        if (recordFromDevice.load(std::memory_order_relaxed)) {
            for (int i = 0; i < frames; ++i) {
                if (!recordRing.Push({ToPcm16(out[i * 2]), ToPcm16(out[i * 2 + 1])})) {
                    // With the ring full, the rest of this buffer is given up and counted, as
                    // waiting for the main thread would hold up the sound itself. StopRecording
                    // reports the total.
                    recordDropped.fetch_add(frames - i, std::memory_order_relaxed);
                    break;
                }
            }
        }
        lastCallbackNs.store(SteadyNs(), std::memory_order_release);
    }

    // --- main side ---

    // Staged until Publish, so the audio thread takes a frame's commands together.
    bool Send(const Command& c) {
        if (c.asap) immediateStaged = true;
        if (commands.Stage(c)) return true;
        commands.Publish();
        if (commands.Stage(c)) return true;
        // Only when nothing mixes for a long while (no device and no offline rendering).
        if (droppedCommands++ % 1000 == 0) spdlog::error("audio: command queue full, {} commands dropped", droppedCommands);
        delete c.holder;
        return false;
    }

    void DrainReleased() {
        ClipHolder* h = nullptr;
        while (released.TryPop(h)) delete h;
    }

    void WriteRecording(const float* out, int frames) {
        std::array<int16_t, kBlockFrames * 2> pcm{};
        while (frames > 0) {
            const int n = std::min(frames, kBlockFrames);
            for (int i = 0; i < n * 2; ++i) pcm[i] = ToPcm16(out[i]);
            sf_writef_short(recordFile, pcm.data(), n);
            out += n * 2;
            frames -= n;
        }
    }

    void DrainRecordRing() {
        std::array<int16_t, kBlockFrames * 2> pcm{};
        int n = 0;
        std::array<int16_t, 2> frame{};
        // The ring is emptied even without an open file, so old frames do not pile up. The last,
        // partly filled chunk is written after the loop.
        while (recordRing.TryPop(frame)) {
            pcm[n * 2] = frame[0];
            pcm[n * 2 + 1] = frame[1];
            if (++n == kBlockFrames) {
                if (recordFile) sf_writef_short(recordFile, pcm.data(), n);
                n = 0;
            }
        }
        if (n > 0 && recordFile) sf_writef_short(recordFile, pcm.data(), n);
    }

    // Everything the audio side still holds goes back; only when nothing mixes.
    void ReleaseAll() {
        // Staged commands must be published first, or TryPop would not reach them and their
        // holders would leak. The counters of each source are not reset, so this Impl must not mix
        // again; Reset replaces it and the destructor destroys it.
        commands.Publish();
        Command c;
        while (commands.TryPop(c)) delete c.holder;
        for (int i = 0; i < heldCount; ++i) delete held[i].holder;
        heldCount = 0;
        for (MixSource& s : sources)
            for (Voice& v : s.voices) {
                delete v.holder;
                v = Voice{};
            }
        for (int i = 0; i < releaseOverflowCount; ++i) delete releaseOverflow[i];
        releaseOverflowCount = 0;
        DrainReleased();
    }
};

// Decodes pages of streamed clips off the main thread, in request order.
struct AudioMixer::StreamWorker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<std::shared_ptr<AudioClip>, int64_t>> jobs;
    bool stop = false;
    // Declared last because members are built in order: Run starts at once and needs the mutex,
    // the queue and the stop flag to exist already.
    std::thread thread{[this] { Run(); }};

    ~StreamWorker() {
        {
            // Jobs not yet begun are discarded, while a page being decoded is finished before join
            // returns.
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_one();
        thread.join();
    }
    // The job holds its own reference, so the clip outlives every other user until its page has
    // been dealt with.
    void Post(std::shared_ptr<AudioClip> clip, int64_t page) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            jobs.emplace_back(std::move(clip), page);
        }
        wake.notify_one();
    }
    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !jobs.empty(); });
            if (stop) return;
            auto job = std::move(jobs.front());
            jobs.pop_front();
            // Decoding runs without the lock so that Post does not make the main thread wait for
            // it. The clip reference is also dropped before locking again, which keeps a clip's
            // destruction outside the lock.
            lock.unlock();
            job.first->DecodePage(job.second);
            job.first.reset();  // the last holder may be this thread; the clip has no thread affinity
            lock.lock();
        }
    }
};

namespace {

// SDL passes a length in bytes; a stereo float frame takes 8 of them, so 4096 bytes make 512
// frames.
void SDLCALL AudioCallback(void* userdata, Uint8* stream, int len) {
    static_cast<AudioMixer::Impl*>(userdata)->DeviceCallback(reinterpret_cast<float*>(stream),
                                                             len / static_cast<int>(sizeof(float) * 2));
}

}  // namespace

AudioMixer& AudioMixer::Get() {
    static AudioMixer mixer;
    return mixer;
}

AudioMixer::AudioMixer() : impl_(std::make_unique<Impl>()) {
    spdlog::default_logger_raw();  // the logger must outlive this static, which may log on exit
    impl_->owner = this;
    sources_.reserve(kMaxSources);
}

AudioMixer::~AudioMixer() {
    // The device goes first, as ReleaseAll may only run once no callback can mix. StopRecording
    // follows so that the callback's last frames still reach the file.
    CloseDevice();
    StopRecording();
    impl_->ReleaseAll();
    streamWorker_.reset();
}

float AudioMixer::TakeLowestLimiterGain() { return impl_->lowestLimiterGain.exchange(1.0f); }

// Returns the mixer to its initial state with the clock at sample 0. The device must be closed
// before impl_ is replaced, because the callback holds a raw pointer to it. Source ids handed out
// earlier must not be used afterwards, since the generation counts that expose stale ids are
// thrown away with the sources.
void AudioMixer::Reset() {
    CloseDevice();
    StopRecording();
    impl_->ReleaseAll();
    impl_ = std::make_unique<Impl>();
    impl_->owner = this;
    streamWorker_.reset();
    streamReads_.clear();
    pagedClips_.clear();
    sources_.clear();
    freeSlots_.clear();
    scheduledVolumes_.clear();
    frameSample_ = 0;
    lastSuggested_ = 0;
    reportedLatency_ = -1;
    latencyOffset_ = 0;
    masterVolume_ = 1.0f;
    groupVolumes_.fill(1.0f);
    deviceBufferFrames_ = kWantedBufferFrames;
    bufferPolicy_.reset();
    outputTap_ = nullptr;
    samplesPlayed_.store(0);
    silentRealtime_ = false;
}

// --- sources ---------------------------------------------------------------------------------------

AudioMixer::Source* AudioMixer::Find(AudioSourceId id) {
    if (id.index >= sources_.size()) return nullptr;
    Source& s = sources_[id.index];
    // Slots are reused, so the index alone does not identify a source; an id from before the reuse
    // fails on its generation and is treated as no source at all.
    return s.alive && s.generation == id.generation ? &s : nullptr;
}

const AudioMixer::Source* AudioMixer::Find(AudioSourceId id) const {
    return const_cast<AudioMixer*>(this)->Find(id);
}

bool AudioMixer::IsValid(AudioSourceId id) const { return Find(id) != nullptr; }

AudioSourceId AudioMixer::CreateSource() {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else if (sources_.size() < static_cast<std::size_t>(kMaxSources)) {
        index = static_cast<uint32_t>(sources_.size());
        sources_.emplace_back();
    } else {
        spdlog::error("audio: all {} sources in use", kMaxSources);
        return {};
    }
    Source& s = sources_[index];
    // The generation survives the reset of the slot, which is what keeps ids of earlier sources in
    // it from matching the new one.
    const uint32_t generation = s.generation;
    s = Source{};
    s.generation = generation;
    s.alive = true;
    // On the frame sample, not at once: the slot's previous source may still be fading out.
    impl_->Send({CommandType::ResetGain, index, frameSample_});
    return {index, generation};
}

void AudioMixer::DestroySource(AudioSourceId id) {
    Source* s = Find(id);
    if (!s) return;
    impl_->Send({CommandType::StopAll, id.index, frameSample_});
    EndStreamReads(id.index, false, frameSample_);
    s->alive = false;
    s->clip.reset();
    // Once the slot is reused `alive` is true again, and then only this step keeps old ids out.
    // The sound may still be fading, for which the audio side has its own reference to the clip.
    if (++s->generation == 0) s->generation = 1;
    freeSlots_.push_back(id.index);
}

bool AudioMixer::ClipPlaying(const Source& s) const { return s.playing && frameSample_ < s.end; }

void AudioMixer::SendVolume(uint32_t index, float volume, int64_t at, bool asap) {
    Command c{CommandType::SetVolume, index, at};
    c.gain = volume;
    c.asap = asap;
    impl_->Send(c);
}

// Starts or restarts the source's clip at `offset` frames by backdating its start: at frame sample
// 100000 with offset 44100, start becomes 55900 and the first position heard is 44100. A clip
// already playing is faded out by the PlayClip command itself.
void AudioMixer::StartClip(uint32_t index, Source& s, int64_t offset) {
    const int64_t now = frameSample_;
    s.start = now - offset;
    s.end = s.loop ? kNever : s.start + s.clip->Frames();
    s.playing = true;
    Command c{CommandType::PlayClip, index, now, s.start, s.end, new ClipHolder(s.clip)};
    c.loop = s.loop;
    impl_->Send(c);
    // The old read has to be ended before the new one is added, or the new one would be cut short
    // with it.
    EndStreamReads(index, true, now);
    if (s.clip->IsStreamed()) BeginStreamRead(index, s.clip, false, s.loop, s.start, s.end);
}

void AudioMixer::SetClip(AudioSourceId id, std::shared_ptr<AudioClip> clip) {
    Source* s = Find(id);
    // Setting the same clip again leaves it playing. A different one fades out the old clip but
    // spares the one-shots, and waits for Play before it is heard.
    if (!s || s->clip == clip) return;
    if (ClipPlaying(*s)) {
        impl_->Send({CommandType::StopClip, id.index, frameSample_});
        EndStreamReads(id.index, true, frameSample_);
    }
    s->playing = false;
    s->pendingOffset = 0;
    s->clip = std::move(clip);
}

std::shared_ptr<AudioClip> AudioMixer::GetClip(AudioSourceId id) const {
    const Source* s = Find(id);
    return s ? s->clip : nullptr;
}

void AudioMixer::SetVolume(AudioSourceId id, float volume) {
    Source* s = Find(id);
    if (!s) return;
    volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (volume == s->volume) return;
    s->volume = volume;
    if (LatencyTrace::On()) LatencyTrace::Mark("change", id.index);
    // Sent as soon as possible, so it replaces held volume changes up to the current frame sample.
    // Changes scheduled for later samples stay in force on both sides.
    SendVolume(id.index, volume, frameSample_, true);
}

void AudioMixer::SetVolumeAtSample(AudioSourceId id, float volume, int64_t sample) {
    if (!Find(id)) return;
    if (sample <= frameSample_) {
        SetVolume(id, volume);
        return;
    }
    volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    // The audio thread holds it for its sample; this side only reports it from then on.
    SendVolume(id.index, volume, sample, false);
    // upper_bound places a change after those for the same sample, matching the order in which the
    // audio side applies them, so both sides end at the same volume.
    const auto at = std::upper_bound(scheduledVolumes_.begin(), scheduledVolumes_.end(), sample,
                                     [](int64_t t, const ScheduledVolume& v) { return t < v.sample; });
    scheduledVolumes_.insert(at, {sample, id, volume});
}

// Brings the reported volumes up to the frame sample. No command is sent, as the audio side
// already holds each change, and entries of destroyed sources are passed over by Find.
void AudioMixer::RunScheduledVolumes() {
    std::size_t done = 0;
    for (; done < scheduledVolumes_.size() && scheduledVolumes_[done].sample <= frameSample_; ++done)
        if (Source* s = Find(scheduledVolumes_[done].id)) s->volume = scheduledVolumes_[done].volume;
    scheduledVolumes_.erase(scheduledVolumes_.begin(), scheduledVolumes_.begin() + done);
}

float AudioMixer::GetVolume(AudioSourceId id) const {
    const Source* s = Find(id);
    return s ? s->volume : 0.0f;
}

void AudioMixer::SetMute(AudioSourceId id, bool mute) {
    Source* s = Find(id);
    if (!s || s->mute == mute) return;
    s->mute = mute;
    if (LatencyTrace::On()) LatencyTrace::Mark("change", id.index);
    Command c{CommandType::SetMute, id.index, frameSample_};
    c.mute = mute;
    c.asap = true;
    impl_->Send(c);
}

bool AudioMixer::GetMute(AudioSourceId id) const {
    const Source* s = Find(id);
    return s && s->mute;
}

void AudioMixer::SetLoop(AudioSourceId id, bool loop) {
    Source* s = Find(id);
    if (!s || s->loop == loop) return;
    s->loop = loop;
    if (!ClipPlaying(*s)) return;
    const int64_t frames = s->clip->Frames();
    if (loop) {
        s->end = kNever;
    } else {
        // Finish the pass that plays: shift the start to this pass so the position is unchanged.
        s->start += FloorDiv(frameSample_ - s->start, frames) * frames;
        // With start 0, 1000 frames and a frame sample of 2500, two whole passes are added: start
        // is now 2000 and end 3000, and the position is still 500.
        s->end = s->start + frames;
    }
    Command c{CommandType::SetClipTiming, id.index, frameSample_, s->start, s->end};
    c.loop = loop;
    impl_->Send(c);
    if (s->clip->IsStreamed()) {
        // The old read described the other loop mode, and with it a different set of pages, so it
        // is replaced rather than edited.
        EndStreamReads(id.index, true, frameSample_);
        BeginStreamRead(id.index, s->clip, false, loop, s->start, s->end);
    }
}

bool AudioMixer::GetLoop(AudioSourceId id) const {
    const Source* s = Find(id);
    return s && s->loop;
}

void AudioMixer::Play(AudioSourceId id) {
    Source* s = Find(id);
    if (!s) return;
    if (!s->clip) {
        spdlog::debug("audio: Play on a source without a clip");
        return;
    }
    const int64_t offset = s->pendingOffset;
    s->pendingOffset = 0;
    StartClip(id.index, *s, offset);
}

void AudioMixer::Stop(AudioSourceId id) {
    Source* s = Find(id);
    if (!s) return;
    impl_->Send({CommandType::StopAll, id.index, frameSample_});
    EndStreamReads(id.index, false, frameSample_);
    s->playing = false;
    s->pendingOffset = 0;
    // Clearing this makes IsPlaying false at once, although the voices are still heard for their
    // short fade.
    s->oneShotEnd = 0;
}

void AudioMixer::SetTime(AudioSourceId id, double seconds) {
    Source* s = Find(id);
    if (!s) return;
    int64_t offset = std::isfinite(seconds) ? std::max<int64_t>(0, std::llround(seconds * kSampleRate)) : 0;
    if (!s->clip) {
        s->pendingOffset = offset;
        return;
    }
    const int64_t frames = s->clip->Frames();
    // A loop wraps and other clips stop at their end: 3 s into a 2 s clip gives frame 44100 when
    // looping and 88200, the very end, when not. A source that is playing restarts there;
    // otherwise the offset waits for the next Play.
    offset = s->loop && frames > 0 ? offset % frames : std::min(offset, frames);
    if (ClipPlaying(*s)) {
        StartClip(id.index, *s, offset);
    } else {
        s->playing = false;
        s->pendingOffset = offset;
    }
}

void AudioMixer::PlayOneShot(AudioSourceId id, std::shared_ptr<AudioClip> clip, float volumeScale) {
    Source* s = Find(id);
    if (!s || !clip) return;
    const int64_t now = frameSample_;
    // Registered before the clip pointer is moved into the command below, after which it can no
    // longer be used.
    if (clip->IsStreamed()) BeginStreamRead(id.index, clip, true, false, now, now + clip->Frames());
    Command c{CommandType::OneShot, id.index, now, now, now + clip->Frames(), new ClipHolder(std::move(clip))};
    // The scale has no upper bound, unlike a source's volume; peaks above full scale are left to
    // the limiter.
    c.gain = std::isnan(volumeScale) ? 0.0f : std::max(0.0f, volumeScale);
    s->oneShotEnd = std::max(s->oneShotEnd, c.end);
    impl_->Send(c);
}

// --- streaming ---------------------------------------------------------------------------------------

int64_t AudioMixer::StreamUnderrunFrames() const {
    return impl_->streamUnderrunFrames.load(std::memory_order_relaxed);
}

void AudioMixer::BeginStreamRead(uint32_t source, const std::shared_ptr<AudioClip>& clip, bool oneShot, bool loop,
                                 int64_t start, int64_t end) {
    streamReads_.push_back({clip, source, oneShot, loop, start, frameSample_, loop ? kNever : end, kNever});
    // With a device the frame sample is only a lead ahead of it: ask for the first pages now.
    if (device_ != 0) UpdateStreams(SamplesPlayed(), frameSample_ + kStreamAheadFrames, false);
}

void AudioMixer::EndStreamReads(uint32_t source, bool clipOnly, int64_t at) {
    // With a device the end is only known once the stop is handed over (FlushCommands).
    for (StreamRead& r : streamReads_) {
        if (r.source != source || (clipOnly && r.oneShot)) continue;
        if (device_ != 0) r.stopAt = std::min(r.stopAt, at);
        else if (r.end > at + kDeclick) r.end = at + kDeclick;
    }
}

void AudioMixer::FlushCommands() {
    // Must come before SamplesPlayed is read below. Blocks mixed between an earlier reading and
    // the publishing would make the estimated end too early, and pages could be evicted while a
    // voice still reads them.
    impl_->commands.Publish();
    if (impl_->immediateStaged) {
        impl_->immediateStaged = false;
        if (LatencyTrace::On()) LatencyTrace::Mark("flush");
    }
    // A command the callback sees late acts as soon as it can: at the latest at the start of the
    // block after the one being mixed now. The voice then fades for kDeclick frames.
    const int64_t soonest = device_ != 0 ? SamplesPlayed() + kBlockFrames : 0;
    for (StreamRead& r : streamReads_) {
        if (r.stopAt == kNever) continue;
        // For a stop at 10000 when 10500 samples are already mixed, the latest start of the fade
        // is 10500 + 1024 = 11524, so pages are kept until kDeclick frames past that.
        r.end = std::min(r.end, std::max(r.stopAt, soonest) + kDeclick);
        r.stopAt = kNever;
    }
}

// Makes the pages that reads need over mix samples [from, to) resident and evicts the others.
// `from` must not lie beyond what is already mixed, as pages behind it go. With decodeNow the
// pages are ready on return, for callers about to mix; otherwise they are queued for the worker,
// which is created on first need.
void AudioMixer::UpdateStreams(int64_t from, int64_t to, bool decodeNow) {
    if (streamReads_.empty() && pagedClips_.empty()) return;
    std::erase_if(streamReads_, [&](const StreamRead& r) { return r.end <= from; });
    // Pages wanted, per clip: every read's positions over the window.
    std::vector<std::pair<AudioClip*, std::vector<uint8_t>>> wanted;
    auto wantedOf = [&](AudioClip* clip) -> std::vector<uint8_t>& {
        for (auto& w : wanted)
            if (w.first == clip) return w.second;
        wanted.emplace_back(clip, std::vector<uint8_t>(static_cast<size_t>(clip->PageCount()), 0));
        return wanted.back().second;
    };
    constexpr int64_t kPage = AudioClip::kPageFrames;
    for (const StreamRead& r : streamReads_) {
        const int64_t a = std::max(from, r.from), b = std::min(to, r.end);
        // Looked up before the early continue on purpose: a clip whose read has nothing in the
        // window still gets an entry, so the last step does not treat it as unread.
        auto& want = wantedOf(r.clip.get());
        const int64_t frames = r.clip->Frames();
        if (a >= b || frames <= 0) continue;
        auto mark = [&](int64_t x, int64_t y) {  // positions [x, y) within the clip
            x = std::clamp<int64_t>(x, 0, frames);
            y = std::clamp<int64_t>(y, 0, frames);
            // The last page is found from y - 1, so a range that ends on a page boundary does not
            // pull in the next page. An empty range marks nothing.
            for (int64_t p = x / kPage; x < y && p <= (y - 1) / kPage; ++p) want[static_cast<size_t>(p)] = 1;
        };
        int64_t p0 = a - r.start;
        const int64_t len = b - a;
        if (!r.loop) {
            mark(p0, p0 + len);
        } else if (len >= frames) {
            mark(0, frames);
        } else {
            // A window across the loop point becomes two ranges. With 100000 frames, p0 90000 and
            // a length of 30000, positions 90000 to 99999 need pages 5 and 6, and 0 to 19999 need
            // pages 0 and 1.
            p0 = FloorMod(p0, frames);
            mark(p0, p0 + len);
            if (p0 + len > frames) mark(0, p0 + len - frames);
        }
        if (std::find(pagedClips_.begin(), pagedClips_.end(), r.clip) == pagedClips_.end())
            pagedClips_.push_back(r.clip);
    }
    for (auto& [clip, want] : wanted)
        for (size_t p = 0; p < want.size(); ++p) {
            // The claim fails for pages that are resident or already being decoded, so windows
            // that overlap from frame to frame request each page once.
            if (!want[p] || !clip->ClaimPage(static_cast<int64_t>(p))) continue;
            if (decodeNow) {
                clip->DecodePage(static_cast<int64_t>(p));
                continue;
            }
            if (!streamWorker_) streamWorker_ = std::make_unique<StreamWorker>();
            auto it = std::find_if(pagedClips_.begin(), pagedClips_.end(),
                                   [c = clip](const std::shared_ptr<AudioClip>& q) { return q.get() == c; });
            // The search finds an entry, since a page is marked only for clips that the loop above
            // has put in pagedClips_.
            streamWorker_->Post(*it, static_cast<int64_t>(p));
        }
    // Pages behind every read (and those of clips nothing reads) go.
    std::erase_if(pagedClips_, [&](const std::shared_ptr<AudioClip>& clip) {
        const std::vector<uint8_t>* want = nullptr;
        for (auto& w : wanted)
            if (w.first == clip.get()) want = &w.second;
        // Starts at 1 because page 0 stays resident for immediate starts and loop passes.
        for (int64_t p = 1; p < clip->PageCount(); ++p)
            if (!want || !(*want)[static_cast<size_t>(p)]) clip->EvictPage(p);
        // A page still being decoded cannot be evicted yet. Its clip stays listed until a later
        // pass has freed the page, or it would remain in memory unnoticed.
        return !want && !clip->HasPagesBeyondFirst();
    });
}

bool AudioMixer::IsPlaying(AudioSourceId id) const {
    const Source* s = Find(id);
    return s && (ClipPlaying(*s) || frameSample_ < s->oneShotEnd);
}

int64_t AudioMixer::GetTimeSamples(AudioSourceId id) const {
    const Source* s = Find(id);
    if (!s) return 0;
    if (!ClipPlaying(*s)) return s->pendingOffset;
    const int64_t pos = frameSample_ - s->start;
    // A loop's start stays where it was first set, so the distance from it grows with every pass
    // and has to be wrapped.
    return s->loop ? FloorMod(pos, s->clip->Frames()) : pos;
}

double AudioMixer::GetTime(AudioSourceId id) const {
    return static_cast<double>(GetTimeSamples(id)) / kSampleRate;
}

// --- master bus and clock ----------------------------------------------------------------------------

void AudioMixer::SetGroup(AudioSourceId id, int group) {
    if (!IsValid(id) || group < 0 || group >= kGroups) return;
    Command c{CommandType::SetGroup, id.index, frameSample_};
    c.group = static_cast<uint8_t>(group);
    c.asap = true;
    impl_->Send(c);
}

void AudioMixer::SetGroupVolume(int group, float volume) {
    // Group 0 is where sources begin and its volume is fixed at 1, which GetGroupVolume also
    // reports for it.
    if (group <= 0 || group >= kGroups) return;
    volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (groupVolumes_[group] == volume) return;
    groupVolumes_[group] = volume;
    Command c{CommandType::SetGroupGain, 0, frameSample_};
    c.group = static_cast<uint8_t>(group);
    c.gain = volume;
    c.asap = true;
    impl_->Send(c);
}

float AudioMixer::GetGroupVolume(int group) const {
    return group > 0 && group < kGroups ? groupVolumes_[group] : 1.0f;
}

void AudioMixer::SetMasterVolume(float volume) {
    volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (volume == masterVolume_) return;
    masterVolume_ = volume;
    Command c{CommandType::SetMasterGain, 0, frameSample_};
    c.gain = volume;
    c.asap = true;
    impl_->Send(c);
}

void AudioMixer::ReleaseFinishedClips() {
    impl_->DrainReleased();
    if (impl_->recordFromDevice.load(std::memory_order_relaxed)) impl_->DrainRecordRing();
}

// Starts a frame at the given sample. Commands from the previous frame are handed over first, so
// the silent mix that may follow includes them. The frame sample moves only forwards, and
// scheduled volumes and streams are brought up to date after it has moved.
void AudioMixer::BeginFrame(int64_t frameSample) {
    FlushCommands();
    if (device_ != 0) AdaptDeviceBuffer();
    if (silentRealtime_) RenderSilentToWallClock();
    if (frameSample < frameSample_) {
        spdlog::warn("audio: frame sample {} before the previous {}, kept", frameSample, frameSample_);
    } else {
        frameSample_ = frameSample;
    }
    RunScheduledVolumes();
    ReleaseFinishedClips();
    if (device_ != 0) UpdateStreams(SamplesPlayed(), frameSample_ + kStreamAheadFrames, false);
}

int64_t AudioMixer::SuggestFrameSample() {
    int64_t suggested;
    if (device_ != 0) {
        const int64_t played = SamplesPlayed();
        const int64_t sinceCallback = SteadyNs() - impl_->lastCallbackNs.load(std::memory_order_acquire);
        // Between callbacks the sample count stands still, so the time since the last one is
        // added: 5 ms make 220 samples. It is capped at one buffer, so that a stalled device does
        // not let the estimate run away.
        const int64_t refine = std::clamp<int64_t>(sinceCallback * kSampleRate / 1'000'000'000, 0, deviceBufferFrames_);
        suggested = played + refine + DeviceLeadFrames();
    } else {
        if (silentRealtime_) RenderSilentToWallClock();
        suggested = SamplesPlayed();
    }
    // Holding on to the highest suggestion keeps time from running backwards when a new callback
    // corrects the estimate downwards.
    lastSuggested_ = std::max(lastSuggested_, suggested);
    return lastSuggested_;
}

// Without a device the mix still runs (into nothing) so that clips end and are released on time.
void AudioMixer::RenderSilentToWallClock() {
    const int64_t target = silentStartSample_ + (SteadyNs() - silentStartNs_) * kSampleRate / 1'000'000'000;
    int64_t behind = target - impl_->clock;
    if (behind <= 0) return;
    std::array<float, kBlockFrames * 2> scratch{};
    behind = std::min<int64_t>(behind, kSampleRate);  // after a long stall, catch up in steps
    // The pages are decoded on this thread before mixing, as the loop below runs faster than real
    // time and would outpace the worker.
    UpdateStreams(impl_->clock, impl_->clock + behind, true);
    while (behind > 0) {
        const int n = static_cast<int>(std::min<int64_t>(behind, kBlockFrames));
        impl_->Mix(scratch.data(), n);
        behind -= n;
    }
}

// --- backends ----------------------------------------------------------------------------------------

bool AudioMixer::OpenDevice() {
    if (device_ != 0) return true;
#ifdef __EMSCRIPTEN__
    // SDL's browser audio mixes on the page's main thread, where every slow frame is a gap.
    if (OpenWorklet()) return true;
    spdlog::warn("audio: this browser has no AudioWorklet, playing silently");
    PlaySilently();
    return false;
#endif
    const bool wasInit = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    if (!wasInit && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::warn("audio: no audio ({}), playing silently", SDL_GetError());
    } else {
        // Remembered so that SDL audio is shut down later only if it was started here; another
        // user of the subsystem keeps it running.
        impl_->ownsAudioSubsystem = !wasInit;
        if (OpenSdlDevice(kWantedBufferFrames)) {
            bufferPolicy_ = std::make_unique<DeviceBufferPolicy>(kMaxBufferFrames, kUnderrunsBeforeBackOff,
                                                                 int64_t{kStepDownHoldSeconds} * 1'000'000'000);
            bufferPolicy_->Started(deviceBufferFrames_, SteadyNs(), DeviceUnderruns());
            return true;
        }
        spdlog::warn("audio: cannot open a device ({}), playing silently", SDL_GetError());
        if (impl_->ownsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        impl_->ownsAudioSubsystem = false;
    }
    PlaySilently();
    return false;
}

void AudioMixer::PlaySilently() {
    silentRealtime_ = true;
    silentStartNs_ = SteadyNs();
    // Anchors the wall clock to the current mix position, so falling back after a device was lost
    // continues without a jump in the sample count.
    silentStartSample_ = impl_->clock;
}

// Opens a device that mixes from impl_, starting at its current clock, and reports whether that
// worked. SDL opens devices paused, so the underrun watch and the callback time are set before the
// unpausing at the end lets the callback use them.
bool AudioMixer::OpenSdlDevice(int bufferFrames) {
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(bufferFrames);
    want.callback = AudioCallback;
    want.userdata = impl_.get();
    // Only the buffer size may change: SDL converts to whatever the hardware wants, so the
    // callback always sees 44.1 kHz float stereo, in buffers of the size the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) return false;
    deviceBufferFrames_ = std::max<int>(have.samples, kMinBufferFrames);
    const char* driver = SDL_GetCurrentAudioDriver();
    // A browser's audio context closes with the device, and a new one waits for a gesture to play.
    reopenable_ = std::string_view(driver ? driver : "") != "emscripten";
    impl_->underrunWatch.Restart(deviceBufferFrames_);
    silentRealtime_ = false;
    impl_->lastCallbackNs.store(SteadyNs());
    SDL_PauseAudioDevice(device_, 0);
    spdlog::info("audio: device open ({}, {} frames a buffer, {} frames of lead)", driver ? driver : "?",
                 have.samples, DeviceLeadFrames());
    return true;
}

bool AudioMixer::OpenWorklet() {
#ifdef __EMSCRIPTEN__
    if (!worklet_) worklet_ = std::make_unique<WorkletOutput>();
    // Captured as a raw pointer, so the worklet has to be ended before impl_ is replaced or
    // destroyed; CloseDevice sees to that.
    Impl* impl = impl_.get();
    deviceBufferFrames_ = WorkletOutput::kChunkFrames;
    impl_->underrunWatch.Restart(deviceBufferFrames_);
    impl_->lastCallbackNs.store(SteadyNs());
    if (!worklet_->Begin([impl](float* out, int frames) {
            impl->DeviceCallback(out, frames);
            return impl->clock;
        }))
        return false;
    device_ = kWorkletDevice;
    reopenable_ = false;
    silentRealtime_ = false;
    spdlog::info("audio: worklet output ({} frames a chunk, {} queued)", WorkletOutput::kChunkFrames,
                 WorkletOutput::kTargetFrames);
    return true;
#else
    return false;
#endif
}

// Gives the mutex that keeps the worklet from rendering, or null when the device belongs to SDL
// and its own lock applies.
std::mutex* AudioMixer::WorkletLock() {
#ifdef __EMSCRIPTEN__
    if (device_ == kWorkletDevice) return &worklet_->RenderLock();
#endif
    return nullptr;
}

void AudioMixer::LockDevice() {
    if (std::mutex* lock = WorkletLock()) lock->lock();
    else SDL_LockAudioDevice(device_);
}

void AudioMixer::UnlockDevice() {
    if (std::mutex* lock = WorkletLock()) lock->unlock();
    else SDL_UnlockAudioDevice(device_);
}

AudioMixer::ImmediateChange AudioMixer::LastImmediateChange() const {
    ImmediateChange c;
    c.count = impl_->immediateCount.load(std::memory_order_acquire);
    c.callbackNs = impl_->immediateNs.load(std::memory_order_relaxed);
    c.sample = impl_->immediateSample.load(std::memory_order_relaxed);
    return c;
}

int64_t AudioMixer::DeviceUnderruns() const { return impl_->underruns.load(std::memory_order_relaxed); }

// A device that keeps running dry gets twice the buffer (and the lead that goes with it), and
// a larger buffer than the first goes back to half after a clean stretch (DeviceBufferPolicy).
// The mix goes on from where it was; only the gap while the device reopens is lost.
void AudioMixer::AdaptDeviceBuffer() {
    if (!reopenable_ || !bufferPolicy_) return;
    const int64_t underruns = DeviceUnderruns();
    const int frames = bufferPolicy_->Check(SteadyNs(), underruns);
    // Zero means the present size is kept.
    if (frames == 0) return;
    if (frames > deviceBufferFrames_) {
        spdlog::warn("audio: the device ran dry with {} frames a buffer ({} underruns in all), reopening it with {}",
                     deviceBufferFrames_, underruns, frames);
    } else {
        spdlog::info("audio: no underrun for {} s with {} frames a buffer, reopening the device with {}",
                     bufferPolicy_->HoldNs(deviceBufferFrames_) / 1'000'000'000, deviceBufferFrames_, frames);
    }
    // Impl is left untouched, so voices, held commands and the clock carry over to the new device.
    // Its callback cannot run in between, as SDL waits for a running one before the close returns.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (OpenSdlDevice(frames)) {
        bufferPolicy_->Opened(deviceBufferFrames_, SteadyNs(), DeviceUnderruns());
        return;
    }
    spdlog::error("audio: cannot reopen the device ({}), playing silently", SDL_GetError());
    if (impl_->recordFromDevice.exchange(false)) impl_->DrainRecordRing();
    if (impl_->ownsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    impl_->ownsAudioSubsystem = false;
    PlaySilently();
}

void AudioMixer::CloseDevice() {
    if (device_ == 0) return;
    // Done while device_ is still set, so that stops not yet handed over get an end for their
    // stream reads by the rules for a running device.
    FlushCommands();
#ifdef __EMSCRIPTEN__
    if (device_ == kWorkletDevice) worklet_->End();  // waits for a running render
    else
#endif
        SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
    spdlog::info("audio: device closed ({} underruns, {} frames a buffer)", DeviceUnderruns(), deviceBufferFrames_);
    // The flag is cleared and the ring drained after the callback has ended, so the last frames it
    // recorded are written.
    if (impl_->recordFromDevice.exchange(false)) impl_->DrainRecordRing();
    if (impl_->ownsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    impl_->ownsAudioSubsystem = false;
}

void AudioMixer::RenderOffline(int frames) {
    std::array<float, kBlockFrames * 2> scratch{};
    while (frames > 0) {
        const int n = std::min(frames, kBlockFrames);
        RenderOffline(scratch.data(), n);
        frames -= n;
    }
}

void AudioMixer::RenderOffline(float* out, int frames) {
    // Refused while a device is open, because its callback mixes from the same Impl and two mixers
    // at once would corrupt it.
    if (device_ != 0 || frames <= 0) return;
    FlushCommands();
    const int64_t first = SamplesPlayed();
    UpdateStreams(impl_->clock, impl_->clock + frames, true);
    impl_->Mix(out, frames);
    if (impl_->recordFile) impl_->WriteRecording(out, frames);
    // The tap gets the sample number of the first frame, read before mixing moved the count on.
    if (outputTap_) outputTap_(out, frames, first);
    impl_->DrainReleased();
}

bool AudioMixer::StartRecording(const std::string& path) {
    StopRecording();
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        spdlog::error("audio: cannot record to {}: {}", path, sf_strerror(nullptr));
        return false;
    }
    // Keep the header in step with the data, so even a killed process leaves a playable file.
    sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    impl_->recordFile = file;
    if (device_ != 0) {
        LockDevice();
        std::array<int16_t, 2> stale{};
        // Leftover frames are thrown out under the device lock, and the flag is set before it is
        // released. The callback thus adds nothing in between, and the file begins with fresh
        // sound.
        while (impl_->recordRing.TryPop(stale)) {
        }
        impl_->recordFromDevice.store(true);
        UnlockDevice();
    }
    return true;
}

void AudioMixer::StopRecording() {
    if (!impl_->recordFile) return;
    if (device_ != 0) {
        // Taking the lock waits for a running callback, so no frame is pushed after the final
        // drain below.
        LockDevice();
        impl_->recordFromDevice.store(false);
        UnlockDevice();
    }
    impl_->recordFromDevice.store(false);
    impl_->DrainRecordRing();
    if (const int64_t dropped = impl_->recordDropped.exchange(0))
        spdlog::warn("audio: recording lost {} frames", dropped);
    sf_close(impl_->recordFile);
    impl_->recordFile = nullptr;
}

bool AudioMixer::IsRecording() const { return impl_->recordFile != nullptr; }

// Prefers a latency reported to the mixer, then the platform's figure, where a negative value
// means there is none, and last an estimate of one device buffer.
double AudioMixer::OutputLatency() const {
    if (reportedLatency_ >= 0) return reportedLatency_;
    const double reported = PlatformOutputLatency();
    if (reported >= 0) return reported;
    return IsDeviceOpen() ? static_cast<double>(deviceBufferFrames_) / kSampleRate : 0.0;
}

int64_t AudioMixer::VisualDelayFrames() const {
    const double lead = IsDeviceOpen() ? static_cast<double>(DeviceLeadFrames()) : 0.0;
    // With 2048 frames of lead, 0.02 s of latency and an offset of 0.01 s this is 2048 + 1323 =
    // 3371 frames. A negative offset can pull the sum below zero, which is returned as 0.
    const double frames = lead + (OutputLatency() + latencyOffset_) * kSampleRate;
    return frames > 0 ? std::llround(frames) : 0;
}

}  // namespace engine
