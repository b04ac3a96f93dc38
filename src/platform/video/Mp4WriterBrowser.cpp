// The browser build compiles no video encoder: MP4 exports are refused with the reason (sound files
// are made as on the desktop, MediaEncoder.cpp).
#include "platform/video/Mp4Writer.h"

namespace engine {

struct Mp4Writer::Impl {
    std::string error;
};

namespace {
constexpr const char* kNoVideos = "videos cannot be made in the browser; WAV and OGG can";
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
