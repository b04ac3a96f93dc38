/*
 * Keeps a playback clock and copies the decoder's picture for that time into the target texture.
 * Play opens the decoder if needed, sets the clock to zero and shows the first picture it can get;
 * Update then adds the frame's time and calls ShowFrame. Pause only halts the clock, while Stop
 * also closes the decoder, so a later Play opens the file anew.
 */
#include "platform/scene/VideoPlayer.h"

#include <cstring>

#include "platform/device/Log.h"
#include "platform/video/VideoDecoder.h"
#include "platform/core/Time.h"

LR_ENUM_NAMES(engine::VideoPlayer::AudioOutputMode, {0, "None"}, {1, "AudioSource"}, {2, "Direct"})

namespace engine {

// Defined here, where VideoDecoder is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::VisitFields(FieldVisitor& v) {
    v("url", url);
    v("isLooping", isLooping);
    v("playOnAwake", playOnAwake);
    v("audioOutputMode", audioOutputMode);
    v("targetTexture", targetTexture);
    v.Runtime("isPlaying", playing_);
    v.Runtime("time", time_);
    v.Runtime("framesShown", framesShown_);
    v.Runtime("frameTime", lastFrameTime_);  // the shown picture's time within a pass
}

void VideoPlayer::Start() {
    if (playOnAwake && !url.empty()) Play();
}

void VideoPlayer::Play() {
    // A decoder that is still open on the same url without an error is reused, and only the clock
    // and counters start over.
    if (!decoder_ || openUrl_ != url || !decoder_->IsOpen() || !decoder_->Error().empty()) {
        if (!decoder_) decoder_ = std::make_unique<VideoDecoder>();
        decoder_->Close();
        openUrl_ = url;
        std::string error;
        if (!decoder_->Open(url, &error)) {
            Log::Warning("Video '{}' cannot be played: {}", url, error);
            playing_ = false;
            return;
        }
    }
    playing_ = true;
    time_ = 0;
    framesShown_ = 0;
    lastFrameTime_ = -1;
    ShowFrame();
}

void VideoPlayer::Pause() { playing_ = false; }

void VideoPlayer::Stop() {
    playing_ = false;
    time_ = 0;
    if (decoder_) decoder_->Close();
    // Forgetting the url makes the next Play reopen the file. The last picture stays in the
    // texture.
    openUrl_.clear();
}

void VideoPlayer::Update() {
    if (!playing_) return;
    // A file may turn out unplayable only after it opened (the browser finds out in the background).
    if (decoder_) {
        if (std::string why = decoder_->Error(); !why.empty()) {
            Log::Warning("Video '{}' cannot be played: {}", url, why);
            playing_ = false;
            return;
        }
    }
    time_ += Time::deltaTime;
    // A duration of 0 does not end playback. With a duration of 10, a step from 9.99 to 10.01
    // stops here and leaves the last picture shown.
    if (!isLooping && decoder_ && decoder_->Duration() > 0 && time_ >= decoder_->Duration()) {
        playing_ = false;
        return;
    }
    ShowFrame();
}

void VideoPlayer::ShowFrame() {
    RenderTexture* target = targetTexture.get();
    if (!decoder_ || !target) return;
    const uint8_t* rgba = nullptr;
    int w = 0, h = 0;
    // The decoder may have no picture for this time yet; the texture then keeps what it has.
    if (!decoder_->FrameAt(time_, rgba, w, h) || !rgba) return;
    const double shown = decoder_->CurrentFrameTime();
    // The same picture at the same size is not copied again and version stays put, so a 30 fps
    // video in a 60 fps game costs a copy about every second frame.
    if (framesShown_ > 0 && shown == lastFrameTime_ && target->width == w && target->height == h) return;
    lastFrameTime_ = shown;
    target->width = w;
    target->height = h;
    // Four bytes a pixel: 1920 by 1080 is 8294400 bytes. The casts make the product size_t rather
    // than int.
    target->rgba.assign(rgba, rgba + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    ++target->version;
    ++framesShown_;
}

void VideoPlayer::OnDestroy() {
    if (decoder_) decoder_->Close();
}

LR_REGISTER_COMPONENT(VideoPlayer, Behaviour);

}  // namespace engine
