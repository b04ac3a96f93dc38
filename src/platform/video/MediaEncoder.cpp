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
#include <vector>

#include "platform/video/Mp4Writer.h"

namespace engine {
namespace {

inline int16_t ToPcm16(float x) { return static_cast<int16_t>(std::lrintf(std::clamp(x, -1.0f, 1.0f) * 32767.0f)); }

// The WAV/OGG file under libsndfile, written through our own calls: sf_close ignores a write that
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

}  // namespace

struct MediaEncoder::Impl {
    MediaEncoderConfig config;
    std::string partPath;
    bool open = false;
    bool failed = false;
    std::string error;

    // WAV / OGG
    SNDFILE* snd = nullptr;
    SoundFile sndFile;
    std::vector<int16_t> pcm;
    // MP4
    std::unique_ptr<Mp4Writer> mp4;

    bool Fail(const std::string& message) {
        if (!failed) error = message;
        failed = true;
        return false;
    }

    bool FailWriting() {
        const int why = sndFile.writeErrno;
        return Fail(std::string("writing failed") + (why ? std::string(": ") + std::strerror(why) : " (disk full?)"));
    }

    // Closes the WAV/OGG file, false when any write to it failed or the file system refused it.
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
    if (ext == ".wav") kind = MediaKind::Wav;
    else if (ext == ".ogg") kind = MediaKind::Ogg;
    else if (ext == ".mp4") kind = MediaKind::Mp4;
    else return false;
    return true;
}

bool MediaEncoder::CanEncode(MediaKind kind, std::string* why) { return kind != MediaKind::Mp4 || Mp4Writer::Available(why); }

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
    if (config.kind == MediaKind::Mp4) {
        m.mp4 = std::make_unique<Mp4Writer>();
        ok = m.mp4->Open(config, m.partPath);
        if (!ok) m.Fail(m.mp4->Error());
    } else {
        SF_INFO info{};
        info.samplerate = config.sampleRate;
        info.channels = 2;
        info.format = config.kind == MediaKind::Wav ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16) : (SF_FORMAT_OGG | SF_FORMAT_VORBIS);
        m.sndFile.fd = ::open(m.partPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        m.snd = m.sndFile.fd < 0 ? nullptr : sf_open_virtual(SoundFile::Io(), SFM_WRITE, &info, &m.sndFile);
        if (!m.snd) {
            m.Fail(config.path + " cannot be written: " +
                   (m.sndFile.fd < 0 ? std::strerror(errno) : sf_strerror(nullptr)));
        } else {
            if (config.kind == MediaKind::Ogg) {
                double quality = 0.6;
                sf_command(m.snd, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
            }
            ok = true;
        }
    }
    if (!ok) {
        if (error) *error = m.error;
        Abort();
        return false;
    }
    m.open = true;
    return true;
}

bool MediaEncoder::WriteAudio(const float* interleaved, int frames) {
    Impl& m = *impl_;
    if (!m.open || m.failed || frames <= 0) return m.open && !m.failed;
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

bool MediaEncoder::WriteVideo(const uint8_t* rgba, int stride) {
    Impl& m = *impl_;
    if (!m.open || m.failed || !m.mp4) return false;
    return m.mp4->WriteVideo(rgba, stride) || m.Fail(m.mp4->Error());
}

bool MediaEncoder::Finish(std::string* error) {
    Impl& m = *impl_;
    if (!m.open) {
        if (error) *error = m.error.empty() ? "nothing was written" : m.error;
        return false;
    }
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
    const bool had = m.open || m.snd || m.mp4;
    m.Close();
    if (had && !m.partPath.empty()) {
        std::error_code ec;
        std::filesystem::remove(m.partPath, ec);
    }
}

}  // namespace engine
