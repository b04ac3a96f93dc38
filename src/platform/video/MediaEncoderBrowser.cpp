// The browser build has no encoders of its own (a browser export is a download of what the page
// renders): opening fails with a reason.
#include "platform/video/MediaEncoder.h"

#include <filesystem>

namespace engine {

struct MediaEncoder::Impl {};

bool MediaEncoder::KindFor(const std::string& path, MediaKind& kind) {
    const std::string ext = std::filesystem::path(path).extension().string();
    if (ext == ".wav") kind = MediaKind::Wav;
    else if (ext == ".ogg") kind = MediaKind::Ogg;
    else if (ext == ".mp4") kind = MediaKind::Mp4;
    else return false;
    return true;
}

MediaEncoder::MediaEncoder() : impl_(std::make_unique<Impl>()) {}
MediaEncoder::~MediaEncoder() = default;
bool MediaEncoder::Open(const MediaEncoderConfig&, std::string* error) {
    if (error) *error = "files cannot be encoded in the browser";
    return false;
}
bool MediaEncoder::IsOpen() const { return false; }
bool MediaEncoder::WriteAudio(const float*, int) { return false; }
bool MediaEncoder::WriteVideo(const uint8_t*, int) { return false; }
bool MediaEncoder::Finish(std::string* error) {
    if (error) *error = "files cannot be encoded in the browser";
    return false;
}
void MediaEncoder::Abort() {}

}  // namespace engine
