// The browser decodes the videos (VideoDecoderBrowser.js): the file's bytes go to an offscreen
// <video> element, which plays along with the times FrameAt asks for, and every picture it shows
// is copied into the buffer FrameAt hands out. Everything runs on the main thread and never waits:
// size, length and failures arrive a few frames after Open, a probe's answer between two frames.
#include "platform/video/VideoDecoder.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/device/Device.h"

extern "C" {
// The page's side (VideoDecoderBrowser.js).
void lr_video_probe(int token, const char* bytes, int length, int maxWidth, int maxHeight, double timeoutMs);
void lr_video_open(int token, const char* bytes, int length, int maxWidth, int maxHeight);
int lr_video_state(int token, double* sizeAndLength);  // 0 loading, 1 playing, 2 failed
char* lr_video_error(int token);                         // malloc'd
double lr_video_frame(int token, double seconds, uint8_t* rgba, int bytes);
void lr_video_close(int token);
}

namespace engine {

struct VideoDecoder::Codec {
    int token = 0;
    std::vector<uint8_t> rgba;  // the page copies each new picture here
    bool hasFrame = false;
    bool failed = false;
    std::string error;
};

namespace {

bool g_deterministic = false;  // kept for the interface: nothing in the browser waits
int g_nextToken = 1;

struct PendingProbe {
    std::string path;
    VideoDecoder::ProbeDone done;
};
std::map<int, PendingProbe>& Probes() {
    static auto* probes = new std::map<int, PendingProbe>();
    return *probes;
}

void Answer(int token, bool playable, const std::string& why) {
    auto it = Probes().find(token);
    if (it == Probes().end()) return;
    PendingProbe probe = std::move(it->second);
    Probes().erase(it);
    if (probe.done) probe.done(playable, playable ? std::string() : probe.path + ": " + why);
}

}  // namespace

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void lr_video_probe_done(int token, int playable, const char* why) {
    engine::Answer(token, playable != 0, why ? why : "");
}

namespace engine {

void VideoDecoder::SetDeterministicDefault(bool on) { g_deterministic = on; }
bool VideoDecoder::DeterministicDefault() { return g_deterministic; }

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() { Close(); }

// The page answers from its event loop, between two frames: nothing here waits.
struct VideoProbe::State {
    bool answered = false, playable = false;
    std::string error;
};

VideoProbe::VideoProbe(const std::string& path, const VideoOptions& options) : state_(std::make_shared<State>()) {
    VideoDecoder::Probe(path, [state = state_](bool playable, const std::string& error) {
        state->answered = true;
        state->playable = playable;
        state->error = error;
    }, options);
}

VideoProbe::~VideoProbe() = default;
bool VideoProbe::Answered() { return state_->answered; }
bool VideoProbe::Playable() const { return state_->playable; }
std::string VideoProbe::Error() const { return state_->error; }

void VideoDecoder::Probe(const std::string& path, ProbeDone done, const VideoOptions& options) {
    const int token = g_nextToken++;
    Probes()[token] = {path, std::move(done)};
    std::optional<std::string> bytes = Files::ReadAll(path);
    if (!bytes) {
        // Answered like the page's answers: from the event loop, after this call.
        emscripten_async_call([](void* token) { Answer(static_cast<int>(reinterpret_cast<intptr_t>(token)), false,
                                                      "cannot open: the file cannot be read"); },
                              reinterpret_cast<void*>(static_cast<intptr_t>(token)), 0);
        return;
    }
    lr_video_probe(token, bytes->data(), static_cast<int>(bytes->size()), options.maxWidth, options.maxHeight,
                   kProbeTimeoutSeconds * 1000);
}

bool VideoDecoder::Open(const std::string& path, std::string* error, const VideoOptions& options) {
    Close();
    std::optional<std::string> bytes = Files::ReadAll(path);
    if (!bytes) {
        if (error) *error = path + ": cannot open: the file cannot be read";
        return false;
    }
    codec_ = std::make_unique<Codec>();
    codec_->token = g_nextToken++;
    maxWidth_ = options.maxWidth;
    maxHeight_ = options.maxHeight;
    deterministic_ = false;
    currentTime_ = 0;
    lr_video_open(codec_->token, bytes->data(), static_cast<int>(bytes->size()), maxWidth_, maxHeight_);
    open_ = true;
    return true;
}

void VideoDecoder::Close() {
    if (codec_) lr_video_close(codec_->token);
    codec_.reset();
    open_ = false;
    width_ = height_ = 0;
    duration_ = frameRate_ = 0;
    currentTime_ = 0;
}

std::string VideoDecoder::Error() const {
    if (!codec_) return "";
    Codec& k = *codec_;
    if (!k.failed) {
        double info[3] = {};
        if (lr_video_state(k.token, info) != 2) return "";
        char* why = lr_video_error(k.token);
        k.error = why && *why ? why : "the browser cannot play it";
        std::free(why);
        k.failed = true;
    }
    return k.error;
}

bool VideoDecoder::FrameAt(double seconds, const uint8_t*& rgba, int& width, int& height) {
    if (!open_ || !codec_) return false;
    if (seconds < 0 || !std::isfinite(seconds)) seconds = 0;
    Codec& k = *codec_;
    if (width_ == 0) {
        double info[3] = {};
        if (lr_video_state(k.token, info) != 1) return false;
        width_ = static_cast<int>(info[0]);
        height_ = static_cast<int>(info[1]);
        duration_ = info[2];
        k.rgba.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    }
    const double shown = lr_video_frame(k.token, seconds, k.rgba.data(), static_cast<int>(k.rgba.size()));
    if (shown >= 0) {
        k.hasFrame = true;
        currentTime_ = shown;
    }
    if (!k.hasFrame) return false;
    rgba = k.rgba.data();
    width = width_;
    height = height_;
    return true;
}

}  // namespace engine
