// The browser build compiles no FFmpeg, so no AAC or H.264 encoder: M4A and MP4 exports are refused
// with the reason (WAV, OGG and MP3 are made as on the desktop, MediaEncoder.cpp).
#include "platform/video/Mp4Writer.h"

namespace engine {

struct Mp4Writer::Impl {
    std::string error;
};

namespace {
constexpr const char* kNoVideos = "M4A files and videos cannot be made in the browser: it has no AAC or H.264 encoder";
}  // namespace

bool Mp4Writer::Available(std::string* why) {
    if (why) *why = kNoVideos;
    return false;
}
Mp4Writer::Mp4Writer() : impl_(std::make_unique<Impl>()) {}
Mp4Writer::~Mp4Writer() = default;
bool Mp4Writer::Open(const MediaEncoderConfig&, const std::string&) {
    impl_->error = kNoVideos;
    return false;
}
bool Mp4Writer::WriteAudio(const float*, int) { return false; }
bool Mp4Writer::WriteVideo(const uint8_t*, int) { return false; }
bool Mp4Writer::Finish() { return false; }
void Mp4Writer::Close() {}
const std::string& Mp4Writer::Error() const { return impl_->error; }

}  // namespace engine
