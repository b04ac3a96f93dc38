// Writes rendered sound, and for video the rendered frames, into a media file: WAV (16-bit PCM,
// the same rounding as the mixer's recording, so the samples match it bit for bit), OGG Vorbis or
// MP3 (libsndfile; MP3 where its build has LAME), M4A (AAC) or MP4 (H.264 + AAC) through FFmpeg's
// libraries (Mp4Writer; none in the browser). Every kind carries the tags it is given.
//
// Everything goes to "<path>.part"; Finish renames it to `path`, Abort (or the destructor without
// Finish) deletes it, so a cancelled or failed export leaves no partial file behind.
// One thread at a time; not tied to the main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

enum class MediaKind { Wav, Ogg, Mp3, M4a, Mp4 };

// What a player's library shows for the file; empty members are left out.
struct MediaTags {
    std::string title, artist, album, comment;
};

struct MediaEncoderConfig {
    std::string path;
    MediaKind kind = MediaKind::Wav;
    int sampleRate = 44100;  // stereo
    // Mp4 only: frame size (even numbers) and rate.
    int width = 720, height = 1280;
    int framesPerSecond = 30;
    MediaTags tags;
};

class MediaEncoder {
public:
    // The kind for a file name's extension (.wav, .ogg, .mp3, .m4a, .mp4); false for any other.
    static bool KindFor(const std::string& path, MediaKind& kind);
    static const char* Extension(MediaKind kind);
    // Whether this build can write `kind` at all (the browser build makes no M4A or video); when
    // not, `why` is a sentence for the player.
    static bool CanEncode(MediaKind kind, std::string* why = nullptr);

    MediaEncoder();
    ~MediaEncoder();
    MediaEncoder(const MediaEncoder&) = delete;
    MediaEncoder& operator=(const MediaEncoder&) = delete;

    bool Open(const MediaEncoderConfig& config, std::string* error);
    bool IsOpen() const;
    // Interleaved stereo floats, -1..1.
    bool WriteAudio(const float* interleaved, int frames);
    // One frame of RGBA pixels (`stride` bytes a row) of the configured size.
    bool WriteVideo(const uint8_t* rgba, int stride);
    // Flushes the encoders, closes the file and moves it into place.
    bool Finish(std::string* error);
    // Closes and deletes what was written.
    void Abort();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
