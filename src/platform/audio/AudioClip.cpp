#include "platform/audio/AudioClip.h"

#include "platform/device/Log.h"

#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

// Kaiser-windowed sinc: 24 zero crossings a side and beta 9 keep aliasing and ripple well under the
// 16-bit floor, which linear or cubic interpolation does not for bright music.
constexpr int kZeroCrossings = 24;
constexpr int kTableResolution = 512;  // kernel samples per zero crossing, linearly interpolated
constexpr double kBeta = 9.0;
constexpr double kPassband = 0.95;  // of the lower Nyquist frequency

double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 64; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

const std::vector<float>& KernelTable() {
    static const std::vector<float> table = [] {
        std::vector<float> t(kZeroCrossings * kTableResolution + 2, 0.0f);
        const double norm = BesselI0(kBeta);
        for (int i = 0; i <= kZeroCrossings * kTableResolution; ++i) {
            const double u = static_cast<double>(i) / kTableResolution;
            const double sinc = i == 0 ? 1.0 : std::sin(M_PI * u) / (M_PI * u);
            const double r = u / kZeroCrossings;
            const double window = BesselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
            t[i] = static_cast<float>(sinc * window);
        }
        return t;
    }();
    return table;
}

// Kernel at u zero crossings from the centre (u >= 0).
inline double Kernel(const std::vector<float>& table, double u) {
    const double pos = u * kTableResolution;
    const auto i = static_cast<std::size_t>(pos);
    if (i >= static_cast<std::size_t>(kZeroCrossings * kTableResolution)) return 0.0;
    const double frac = pos - static_cast<double>(i);
    return table[i] + (table[i + 1] - table[i]) * frac;
}

// Rounded and clamped; +1.0 lands on 32767. NaN ends up at -32768 rather than undefined.
inline int16_t ToPcm(float x) {
    const float v = std::min(32767.0f, std::max(-32768.0f, x * 32768.0f));
    return static_cast<int16_t>(std::lrint(v));
}

// Appends `frames` frames of `channels` channels as stereo PCM: mono to both sides, extra
// channels dropped.
void AppendStereo(std::vector<int16_t>& out, const float* samples, int64_t frames, int channels) {
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(frames) * 2);
    int16_t* o = out.data() + at;
    for (int64_t f = 0; f < frames; ++f) {
        const float* in = samples + f * channels;
        o[f * 2] = ToPcm(in[0]);
        o[f * 2 + 1] = ToPcm(channels >= 2 ? in[1] : in[0]);
    }
}

int64_t ResampledFrames(int64_t frames, int fromRate, int toRate) {
    return (frames * toRate + fromRate / 2) / fromRate;
}

// Band-limited windowed-sinc rate conversion of interleaved `channels`-channel float into stereo
// PCM. Writes ResampledFrames() frames; the signal is taken as silent outside.
void ResampleToStereo(const float* samples, int64_t frames, int channels, int fromRate, int toRate,
                      int16_t* out) {
    const auto& table = KernelTable();
    const int64_t outFrames = ResampledFrames(frames, fromRate, toRate);
    const double step = static_cast<double>(fromRate) / toRate;  // input frames per output frame
    const double cutoff = kPassband * std::min(1.0, static_cast<double>(toRate) / fromRate);
    const double halfWidth = kZeroCrossings / cutoff;  // in input frames
    const int right = channels >= 2 ? 1 : 0;
    for (int64_t i = 0; i < outFrames; ++i) {
        const double t = static_cast<double>(i) * step;
        const auto first = static_cast<int64_t>(std::ceil(t - halfWidth));
        const auto last = static_cast<int64_t>(std::floor(t + halfWidth));
        double l = 0, r = 0, weights = 0;
        for (int64_t j = first; j <= last; ++j) {
            const double w = Kernel(table, std::abs(t - static_cast<double>(j)) * cutoff);
            weights += w;
            if (j < 0 || j >= frames) continue;
            l += w * samples[j * channels];
            r += w * samples[j * channels + right];
        }
        // Normalising by the weights keeps the gain at DC exactly 1 for every phase.
        const double g = weights != 0 ? 1.0 / weights : 0.0;
        out[i * 2] = ToPcm(static_cast<float>(l * g));
        out[i * 2 + 1] = ToPcm(static_cast<float>(r * g));
    }
}

std::vector<int16_t> ConvertToClipFormat(const float* samples, int64_t frames, int channels, int sampleRate) {
    std::vector<int16_t> pcm;
    if (sampleRate == kAudioSampleRate) {
        pcm.reserve(static_cast<std::size_t>(frames) * 2);
        AppendStereo(pcm, samples, frames, channels);
    } else if (frames > 0) {
        pcm.resize(static_cast<std::size_t>(ResampledFrames(frames, sampleRate, kAudioSampleRate)) * 2);
        ResampleToStereo(samples, frames, channels, sampleRate, kAudioSampleRate, pcm.data());
    }
    return pcm;
}

// Ogg Vorbis at the mix rate with a known length.
bool Streamable(const SF_INFO& info) {
    return (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS &&
           info.samplerate == kAudioSampleRate && info.channels >= 1 && info.frames > 0 &&
           info.frames < static_cast<sf_count_t>(kAudioSampleRate) * 3600 * 24;
}

// The format, rate, channels and length of an Ogg Vorbis file from its headers and last page.
// libsndfile's open also builds the decoder (every codebook unpacked), which made this probe most
// of a level's load on the main thread; libvorbisfile leaves that to the first read.
bool ProbeVorbis(const std::string& path, SF_INFO& info) {
    char magic[4] = {};
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        const size_t n = std::fread(magic, 1, sizeof magic, f);
        std::fclose(f);
        if (n != sizeof magic || std::memcmp(magic, "OggS", 4) != 0) return false;
    } else {
        return false;
    }
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return false;
    const vorbis_info* vi = ov_info(&vf, -1);
    const ogg_int64_t frames = ov_pcm_total(&vf, -1);
    const bool ok = vi && frames >= 0 && ov_streams(&vf) == 1;
    if (ok) {
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        info.samplerate = static_cast<int>(vi->rate);
        info.channels = vi->channels;
        info.frames = frames;
    }
    ov_clear(&vf);
    return ok;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> interleavedStereo)
    : name_(std::move(name)), pcm_(std::move(interleavedStereo)),
      frames_(static_cast<int64_t>(pcm_.size() / 2)) {
    pcm_.resize(static_cast<std::size_t>(frames_) * 2);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> interleavedStereo) {
    return FromSamples(std::move(name), interleavedStereo.data(),
                       static_cast<int64_t>(interleavedStereo.size() / 2));
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, const float* samples, int64_t frames,
                                                  int channels, int sampleRate) {
    if (!samples || frames < 0 || channels < 1 || sampleRate <= 0) return nullptr;
    return std::make_shared<AudioClip>(std::move(name), ConvertToClipFormat(samples, frames, channels, sampleRate));
}

AudioClip::~AudioClip() {
    // The worker writes into this clip; a decode not begun is not needed any more.
    if (decode_ && !decode_->Cancel()) decode_->Wait();
    if (auto* vf = static_cast<OggVorbis_File*>(file_)) {
        ov_clear(vf);
        delete vf;
    }
    for (auto& p : pages_) delete[] p.load(std::memory_order_relaxed);
}

float AudioClip::SampleAt(int64_t frame, int channel) const {
    if (!streamed_) return Pcm()[frame * 2 + channel] * kPcmToFloat;
    const int16_t* page = ResidentPage(frame / kPageFrames);
    return page ? page[(frame % kPageFrames) * 2 + channel] * kPcmToFloat : 0.0f;
}

size_t AudioClip::ResidentBytes() const {
    Wait();
    if (!streamed_) return pcm_.capacity() * sizeof(int16_t);
    size_t n = 0;
    for (const auto& p : pages_)
        if (p.load(std::memory_order_acquire)) n += static_cast<size_t>(kPageFrames) * 2 * sizeof(int16_t);
    return n;
}

bool AudioClip::HasPagesBeyondFirst() const {
    for (size_t k = 1; k < pages_.size(); ++k)
        if (pageState_[k].load(std::memory_order_acquire) != 0) return true;
    return false;
}

bool AudioClip::ClaimPage(int64_t page) {
    if (!streamed_ || page < 0 || page >= static_cast<int64_t>(pages_.size())) return false;
    uint8_t expected = 0;
    return pageState_[page].compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
}

// Streams decode with libvorbisfile: its seek is sample-exact and it gives the same floats as
// libsndfile's whole decode, whereas libsndfile's own Vorbis seek misses by up to a page at times
// (Debian 12's 1.2.0).
bool AudioClip::OpenDecoder(int64_t frame) {
    auto* vf = static_cast<OggVorbis_File*>(file_);
    if (!vf) {
        vf = new OggVorbis_File;
        if (ov_fopen(path_.c_str(), vf) != 0) {
            delete vf;
            return false;
        }
        file_ = vf;
        nextFrame_ = 0;
    }
    if (nextFrame_ != frame) {
        if (ov_pcm_seek(vf, frame) != 0) return false;
        nextFrame_ = frame;
    }
    return true;
}

void AudioClip::DecodePage(int64_t page) {
    if (!streamed_ || page < 0 || page >= static_cast<int64_t>(pages_.size())) return;
    if (pageState_[page].load(std::memory_order_acquire) != 1) return;
    std::lock_guard<std::mutex> lock(decoder_);
    const int64_t first = page * kPageFrames;
    const int64_t want = std::min(kPageFrames, frames_ - first);
    auto* pcm = new int16_t[static_cast<size_t>(kPageFrames) * 2]();
    int64_t got = 0;
    if (OpenDecoder(first)) {
        auto* vf = static_cast<OggVorbis_File*>(file_);
        while (got < want) {
            float** in = nullptr;
            int section = 0;
            const long n = ov_read_float(vf, &in, static_cast<int>(want - got), &section);
            if (n <= 0) break;
            const int channels = ov_info(vf, section) ? ov_info(vf, section)->channels : 1;
            for (long f = 0; f < n; ++f) {
                pcm[(got + f) * 2] = ToPcm(in[0][f]);
                pcm[(got + f) * 2 + 1] = ToPcm(channels >= 2 ? in[1][f] : in[0][f]);
            }
            got += n;
        }
        nextFrame_ = first + got;
    }
    if (got < want) {
        Log::Error("audio stream " + path_ + ": page " + std::to_string(page) + " decoded short");
        nextFrame_ = -1;  // seek next time
    }
    pages_[page].store(pcm, std::memory_order_release);  // silence where it came short
    pageState_[page].store(2, std::memory_order_release);
}

void AudioClip::EvictPage(int64_t page) {
    if (!streamed_ || page <= 0 || page >= static_cast<int64_t>(pages_.size())) return;
    if (pageState_[page].load(std::memory_order_acquire) != 2) return;
    delete[] pages_[page].exchange(nullptr, std::memory_order_acq_rel);
    pageState_[page].store(0, std::memory_order_release);
}

std::shared_ptr<AudioClip> AudioClip::MakeStream(const std::string& path, int64_t frames) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::filesystem::path(path).stem().string();
    clip->path_ = path;
    clip->streamed_ = true;
    clip->frames_ = frames;
    const auto pages = static_cast<size_t>((frames + kPageFrames - 1) / kPageFrames);
    clip->pages_ = std::vector<std::atomic<const int16_t*>>(pages);
    clip->pageState_ = std::make_unique<std::atomic<uint8_t>[]>(pages);
    // Page 0 stays: every start from the beginning and every loop pass needs it at once.
    clip->ClaimPage(0);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::OpenStream(const std::string& path, std::string* error) {
    SF_INFO info{};
    SNDFILE* probe = sf_open(path.c_str(), SFM_READ, &info);
    if (!probe) {
        if (error) *error = path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    sf_close(probe);
    if (!Streamable(info)) return Load(path, error);
    auto clip = MakeStream(path, info.frames);
    clip->DecodePage(0);
    return clip;
}

void AudioClip::WaitSlow() const {
    if (decode_) decode_->Wait();  // one not begun is decoded here
}

std::shared_ptr<AudioClip> AudioClip::LoadInBackground(const std::string& path, std::string* error) {
    SF_INFO info{};
    if (!ProbeVorbis(path, info)) {
        SNDFILE* probe = sf_open(path.c_str(), SFM_READ, &info);
        if (!probe) {
            if (error) *error = path + ": " + sf_strerror(nullptr);
            return nullptr;
        }
        sf_close(probe);
    }
    if (Streamable(info) && info.frames > kStreamAboveFrames) {
        auto clip = MakeStream(path, info.frames);
        clip->ready_.store(false, std::memory_order_release);
        AudioClip* raw = clip.get();
        clip->decode_ = WorkerPool::Background().Submit([raw] {
            raw->DecodePage(0);
            raw->ready_.store(true, std::memory_order_release);
        });
        return clip;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::filesystem::path(path).stem().string();
    clip->ready_.store(false, std::memory_order_release);
    AudioClip* raw = clip.get();
    clip->decode_ = WorkerPool::Background().Submit([raw, path] {
        std::string err;
        auto decoded = Load(path, &err);
        if (decoded) {
            raw->pcm_ = std::move(decoded->pcm_);
            raw->frames_ = decoded->frames_;
        } else {
            Log::Error("audio clip failed to decode: " + err);  // the clip stays empty
        }
        raw->ready_.store(true, std::memory_order_release);
    });
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        if (error) *error = path + ": " + why;
        return nullptr;
    };
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return fail(sf_strerror(nullptr));
    if (info.channels < 1 || info.samplerate <= 0) {
        sf_close(file);
        return fail("no audio channels");
    }
    // Vorbis files may not know their length up front, so read until the decoder runs dry. At
    // 44 100 Hz each block goes straight into the clip's buffer; other rates need the whole
    // signal for the resampler, so they are kept as float until then.
    constexpr sf_count_t kBlock = 4096;
    const bool direct = info.samplerate == kAudioSampleRate;
    // The header's length only sizes the buffer; an unknown one (SF_COUNT_MAX) or one past an
    // hour is not trusted for that.
    constexpr sf_count_t kTrustedFrames = static_cast<sf_count_t>(kAudioSampleRate) * 3600;
    const auto expected =
        static_cast<std::size_t>(info.frames > 0 && info.frames <= kTrustedFrames ? info.frames : 0);
    std::vector<int16_t> pcm;
    std::vector<float> raw;
    if (direct) pcm.reserve(expected * 2);
    else raw.reserve(expected * info.channels);
    std::vector<float> block(static_cast<std::size_t>(kBlock) * info.channels);
    for (;;) {
        const sf_count_t got = sf_readf_float(file, block.data(), kBlock);
        if (got <= 0) break;
        if (direct) AppendStereo(pcm, block.data(), got, info.channels);
        else raw.insert(raw.end(), block.begin(), block.begin() + got * info.channels);
    }
    const int err = sf_error(file);
    sf_close(file);
    if (err != SF_ERR_NO_ERROR) return fail(sf_error_number(err));
    if (!direct) {
        pcm = ConvertToClipFormat(raw.data(), static_cast<int64_t>(raw.size()) / info.channels, info.channels,
                                  info.samplerate);
        std::vector<float>().swap(raw);
    } else if (pcm.capacity() > pcm.size() + pcm.size() / 8) {
        pcm.shrink_to_fit();  // the header promised more frames than the decoder gave
    }
    return std::make_shared<AudioClip>(std::filesystem::path(path).stem().string(), std::move(pcm));
}

}  // namespace engine
