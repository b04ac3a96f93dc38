// The browser build decodes no video yet: FFmpeg is not among its libraries. Opening fails with a
// clear reason, which the player logs before showing its empty state.
#include "platform/video/VideoDecoder.h"

namespace engine {

struct VideoDecoder::Codec {};

namespace {
bool g_deterministic = false;
}

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() { Close(); }

bool VideoDecoder::Open(const std::string& path, std::string* error, const VideoOptions&) {
    if (error) *error = path + ": videos do not play in the browser build";
    return false;
}

bool VideoDecoder::Probe(const std::string& path, std::string* error, const VideoOptions&) {
    if (error) *error = path + ": videos do not play in the browser build";
    return false;
}

void VideoDecoder::Close() { open_ = false; }

bool VideoDecoder::FrameAt(double, const uint8_t*&, int&, int&) { return false; }

void VideoDecoder::SetDeterministicDefault(bool on) { g_deterministic = on; }
bool VideoDecoder::DeterministicDefault() { return g_deterministic; }

}  // namespace engine
