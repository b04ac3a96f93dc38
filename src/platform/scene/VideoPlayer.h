// Plays a video file into a RenderTexture, looping, timed by scaled game time (a paused game
// pauses the video). Decoding runs beside the game (the decoder's thread, or the browser); each
// frame the player copies the picture of its playback time into the texture, resizing the texture
// to the video's frames. A file that cannot be played is logged once per Play and shows nothing.
#pragma once
#include <memory>
#include <string>

#include "platform/core/Fields.h"
#include "platform/scene/RenderTexture.h"

namespace engine {

class VideoDecoder;

class VideoPlayer : public Behaviour {
    LR_COMPONENT(VideoPlayer)
public:
    enum class AudioOutputMode { None, AudioSource, Direct };

    std::string url;                    // file path of the video
    bool isLooping = true;              // false: stops at the end of the first pass
    bool playOnAwake = false;
    AudioOutputMode audioOutputMode = AudioOutputMode::None;  // the decoder plays no sound
    AssetRef<RenderTexture> targetTexture;

    VideoPlayer();
    ~VideoPlayer() override;
    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Opens `url` when it changed since the last play and plays from the start; an unreadable
    // file is logged and nothing plays.
    void Play();
    void Pause();
    void Stop();
    bool isPlaying() const { return playing_; }
    double time() const { return time_; }  // seconds since Play, passes included
    // Whether a frame has reached the texture since Play.
    bool HasFrame() const { return framesShown_ > 0; }
    int FramesShown() const { return framesShown_; }

private:
    void ShowFrame();

    std::unique_ptr<VideoDecoder> decoder_;
    std::string openUrl_;
    bool playing_ = false;
    double time_ = 0;
    int framesShown_ = 0;
    double lastFrameTime_ = -1;
};

}  // namespace engine
