// The FFmpeg half of MediaEncoder: an MP4 (H.264 + AAC) or an M4A (AAC alone) written to a path,
// with the moov box first so it plays while it downloads, on the desktop (Mp4WriterNative.cpp); the
// browser build has no FFmpeg (Mp4WriterBrowser.cpp).
// After a failed call the writer stays failed and `error` says why. Internal to the platform layer.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/video/MediaEncoder.h"

namespace engine {

class Mp4Writer {
public:
    // False, with the reason in `why`, where this build cannot make videos (Open then fails too).
    static bool Available(std::string* why = nullptr);

    Mp4Writer();
    ~Mp4Writer();  // Close()
    Mp4Writer(const Mp4Writer&) = delete;
    Mp4Writer& operator=(const Mp4Writer&) = delete;

    // Writes to `path` (the encoder's ".part" file); size and rates from `config`.
    bool Open(const MediaEncoderConfig& config, const std::string& path);
    bool WriteAudio(const float* interleaved, int frames);
    bool WriteVideo(const uint8_t* rgba, int stride);
    // Flushes both encoders and writes the trailer; Close() after it either way.
    bool Finish();
    void Close();
    const std::string& Error() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
