#include "platform/video/MediaEncoder.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/audio/TruePeakLimiter.h"
#include "platform/video/Mp4Writer.h"

namespace engine {
namespace {

// Clamping first keeps loud samples from overflowing: 2.0 becomes 32767 and -1.0 becomes -32767.
inline int16_t ToPcm16(float x) { return static_cast<int16_t>(std::lrintf(std::clamp(x, -1.0f, 1.0f) * 32767.0f)); }

// The WAV/OGG/MP3 file under libsndfile, written through our own calls: sf_close ignores a write that
// fails while it closes, and that is where the OGG encoder writes its last pages.
struct SoundFile {
    int fd = -1;
    int writeErrno = 0;  // the first write that failed, 0 while all went through

    static sf_count_t Length(void* self) {
        struct stat st {};
        return fstat(static_cast<SoundFile*>(self)->fd, &st) == 0 ? st.st_size : -1;
    }
    static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
        return lseek(static_cast<SoundFile*>(self)->fd, offset, whence);
    }
    static sf_count_t Read(void* data, sf_count_t count, void* self) {
        const ssize_t n = ::read(static_cast<SoundFile*>(self)->fd, data, static_cast<size_t>(count));
        return n < 0 ? 0 : n;
    }
    static sf_count_t Write(const void* data, sf_count_t count, void* self) {
        auto& f = *static_cast<SoundFile*>(self);
        sf_count_t done = 0;
        while (done < count) {
            const ssize_t n = ::write(f.fd, static_cast<const char*>(data) + done, static_cast<size_t>(count - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (!f.writeErrno) f.writeErrno = n < 0 ? errno : ENOSPC;
                break;
            }
            done += n;
        }
        return done;
    }
    static sf_count_t Tell(void* self) { return lseek(static_cast<SoundFile*>(self)->fd, 0, SEEK_CUR); }
    static SF_VIRTUAL_IO* Io() {
        static SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
        return &io;
    }
};

// A lossy codec rebuilds the wave with its peaks up to half a dB or so higher (LAME at 192 kbit/s
// took the master's -1.1 dBTP to -0.7): what it is given is held at or under -2 dBTP, so the
// decoded file stays at or under -1. Only peaks are touched; the loudness stays as mastered.
constexpr float kLossyCeiling = 0.7943f;  // -2 dBTP

bool IsLossy(MediaKind kind) { return kind != MediaKind::Wav; }

// libsndfile spreads 0..1 over 320..32 kbit/s at a constant rate: this is 192 kbit/s.
constexpr double kMp3CompressionLevel = (320.0 - 192.0) / (320.0 - 32.0);

int SndFormat(MediaKind kind) {
    switch (kind) {
        case MediaKind::Wav: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        case MediaKind::Ogg: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        case MediaKind::Mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        default: return 0;
    }
}

void SetTags(SNDFILE* snd, const MediaTags& tags) {
    const std::pair<int, const std::string*> fields[] = {
        {SF_STR_TITLE, &tags.title}, {SF_STR_ARTIST, &tags.artist}, {SF_STR_ALBUM, &tags.album}, {SF_STR_COMMENT, &tags.comment}};
    for (const auto& [id, text] : fields)
        if (!text->empty()) sf_set_string(snd, id, text->c_str());
}

}  // namespace

struct MediaEncoder::Impl {
    MediaEncoderConfig config;
    std::string partPath;
    bool open = false;
    bool failed = false;
    std::string error;

    // WAV / OGG / MP3
    SNDFILE* snd = nullptr;
    SoundFile sndFile;
    std::vector<int16_t> pcm;
    // MP4, M4A
    std::unique_ptr<Mp4Writer> mp4;
    // Lossy kinds: the headroom limiter, and how many of its first output frames are still its
    // delay (dropped, so that the file starts on the first sample given).
    std::unique_ptr<TruePeakLimiter> headroom;
    int delayLeft = 0;
    std::vector<float> limited;

    bool Encode(const float* interleaved, int frames);
    bool FlushHeadroom();

    // Keeps the first message, which is nearest to the cause, and returns false so callers can
    // return the result directly.
    bool Fail(const std::string& message) {
        if (!failed) error = message;
        failed = true;
        return false;
    }

    bool FailWriting() {
        const int why = sndFile.writeErrno;
        return Fail(std::string("writing failed") + (why ? std::string(": ") + std::strerror(why) : " (disk full?)"));
    }

    // Closes the WAV/OGG/MP3 file, false when any write to it failed or the file system refused it.
    bool CloseSound() {
        bool ok = true;
        if (snd) ok = sf_close(snd) == 0;
        snd = nullptr;
        if (sndFile.fd >= 0) {
            // Written out before it is renamed into place, so a saved export is on the disk.
            ok = fsync(sndFile.fd) == 0 && ok;
            ok = ::close(sndFile.fd) == 0 && ok;
            sndFile.fd = -1;
        }
        return ok && sndFile.writeErrno == 0;
    }

    void Close() {
        CloseSound();
        if (mp4) mp4->Close();
        mp4.reset();
        open = false;
    }
};

bool MediaEncoder::KindFor(const std::string& path, MediaKind& kind) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (MediaKind k : {MediaKind::Wav, MediaKind::Ogg, MediaKind::Mp3, MediaKind::M4a, MediaKind::Mp4})
        if (ext == Extension(k)) {
            kind = k;
            return true;
        }
    return false;
}

const char* MediaEncoder::Extension(MediaKind kind) {
    switch (kind) {
        case MediaKind::Wav: return ".wav";
        case MediaKind::Ogg: return ".ogg";
        case MediaKind::Mp3: return ".mp3";
        case MediaKind::M4a: return ".m4a";
        case MediaKind::Mp4: return ".mp4";
    }
    return "";
}

bool MediaEncoder::CanEncode(MediaKind kind, std::string* why) {
    if (kind == MediaKind::M4a || kind == MediaKind::Mp4) return Mp4Writer::Available(why);
    if (kind != MediaKind::Mp3) return true;
    // sf_format_check accepts MPEG even where libsndfile was built without it (the browser's):
    // the list of major formats names only the ones built in.
    static const bool built = [] {
        int count = 0;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
        for (int i = 0; i < count; ++i) {
            SF_FORMAT_INFO f{};
            f.format = i;
            if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &f, sizeof(f)) == 0 && (f.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG)
                return true;
        }
        return false;
    }();
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SndFormat(MediaKind::Mp3);
    if (built && sf_format_check(&info)) return true;
    if (why) *why = "MP3 files cannot be made here: this build has no MP3 encoder";
    return false;
}

MediaEncoder::MediaEncoder() : impl_(std::make_unique<Impl>()) {}
MediaEncoder::~MediaEncoder() { Abort(); }

bool MediaEncoder::IsOpen() const { return impl_->open; }

bool MediaEncoder::Open(const MediaEncoderConfig& config, std::string* error) {
    Abort();
    Impl& m = *impl_;
    m = Impl{};
    m.config = config;
    m.partPath = config.path + ".part";
    bool ok = false;
    if (config.kind == MediaKind::Mp4 || config.kind == MediaKind::M4a) {
        m.mp4 = std::make_unique<Mp4Writer>();
        ok = m.mp4->Open(config, m.partPath);
        if (!ok) m.Fail(m.mp4->Error());
    } else {
        SF_INFO info{};
        info.samplerate = config.sampleRate;
        info.channels = 2;
        info.format = SndFormat(config.kind);
        m.sndFile.fd = ::open(m.partPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        m.snd = m.sndFile.fd < 0 ? nullptr : sf_open_virtual(SoundFile::Io(), SFM_WRITE, &info, &m.sndFile);
        if (!m.snd) {
            m.Fail(config.path + " cannot be written: " +
                   (m.sndFile.fd < 0 ? std::strerror(errno) : sf_strerror(nullptr)));
        } else {
            if (config.kind == MediaKind::Ogg) {
                double quality = 0.6;
                sf_command(m.snd, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
            } else if (config.kind == MediaKind::Mp3) {
                // Constant 192 kbit/s: every player seeks it and keeps its length right.
                int mode = SF_BITRATE_MODE_CONSTANT;
                sf_command(m.snd, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
                double level = kMp3CompressionLevel;
                sf_command(m.snd, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
            }
            SetTags(m.snd, config.tags);
            ok = true;
        }
    }
    if (!ok) {
        if (error) *error = m.error;
        Abort();
        return false;
    }
    if (IsLossy(config.kind)) {
        m.headroom = std::make_unique<TruePeakLimiter>(kLossyCeiling, 0.08f, config.sampleRate);
        m.delayLeft = TruePeakLimiter::kDelayFrames;
    }
    m.open = true;
    return true;
}

bool MediaEncoder::WriteAudio(const float* interleaved, int frames) {
    Impl& m = *impl_;
    if (!m.open || m.failed || frames <= 0) return m.open && !m.failed;
    if (!m.headroom) return m.Encode(interleaved, frames);
    m.limited.resize(2 * static_cast<size_t>(frames));
    m.headroom->Process(interleaved, m.limited.data(), frames);
    const int skip = std::min(m.delayLeft, frames);
    m.delayLeft -= skip;
    return skip == frames || m.Encode(m.limited.data() + 2 * skip, frames - skip);
}

bool MediaEncoder::Impl::Encode(const float* interleaved, int frames) {
    Impl& m = *this;
    if (m.snd) {
        if (m.config.kind == MediaKind::Wav) {
            m.pcm.resize(2 * static_cast<size_t>(frames));
            for (size_t i = 0; i < m.pcm.size(); ++i) m.pcm[i] = ToPcm16(interleaved[i]);
            if (sf_writef_short(m.snd, m.pcm.data(), frames) != frames) return m.FailWriting();
        } else if (sf_writef_float(m.snd, interleaved, frames) != frames || m.sndFile.writeErrno) {
            return m.FailWriting();
        }
        return true;
    }
    return m.mp4->WriteAudio(interleaved, frames) || m.Fail(m.mp4->Error());
}

bool MediaEncoder::Impl::FlushHeadroom() {
    if (!headroom) return true;
    // The limiter still holds its delay's worth of the end.
    std::vector<float> silence(2 * TruePeakLimiter::kDelayFrames, 0.0f), tail(silence.size());
    headroom->Process(silence.data(), tail.data(), TruePeakLimiter::kDelayFrames);
    const int skip = delayLeft;  // a file shorter than the delay
    delayLeft = 0;
    return skip >= TruePeakLimiter::kDelayFrames || Encode(tail.data() + 2 * skip, TruePeakLimiter::kDelayFrames - skip);
}

bool MediaEncoder::WriteVideo(const uint8_t* rgba, int stride) {
    Impl& m = *impl_;
    // Returns false for a WAV or OGG file without marking the encoder as failed.
    if (!m.open || m.failed || !m.mp4) return false;
    return m.mp4->WriteVideo(rgba, stride) || m.Fail(m.mp4->Error());
}

bool MediaEncoder::Finish(std::string* error) {
    Impl& m = *impl_;
    if (!m.open) {
        if (error) *error = m.error.empty() ? "nothing was written" : m.error;
        return false;
    }
    if (!m.failed) m.FlushHeadroom();
    if (m.mp4 && !m.failed && !m.mp4->Finish()) m.Fail(m.mp4->Error());
    if (m.snd && !m.CloseSound()) {
        const int why = m.sndFile.writeErrno;
        m.Fail("finishing " + m.config.path + " failed" + (why ? std::string(" (") + std::strerror(why) + ")" : ""));
    }
    const bool failed = m.failed;
    const std::string message = m.error;
    m.Close();
    std::error_code ec;
    if (!failed) std::filesystem::rename(m.partPath, m.config.path, ec);
    if (failed || ec) {
        std::filesystem::remove(m.partPath, ec);
        if (error) *error = failed ? message : "the file could not be moved into place";
        return false;
    }
    return true;
}

void MediaEncoder::Abort() {
    Impl& m = *impl_;
    // Read before Close, which clears these members. After a successful Finish they are already
    // empty, so the destructor deletes nothing.
    const bool had = m.open || m.snd || m.mp4;
    m.Close();
    if (had && !m.partPath.empty()) {
        std::error_code ec;
        std::filesystem::remove(m.partPath, ec);
    }
}

}  // namespace engine
