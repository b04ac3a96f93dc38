// Plays animations of one SkeletonData on numbered tracks; later tracks are applied over earlier.
// Switching an animation is immediate (no cross-fade): the pose is a function of track times,
// which is what lets a dancer jump to a music track's playback position.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

namespace engine {

// Poses the skeleton's bones and slots at `time` seconds of the animation (relative to the
// setup pose for bones). Time is clamped to 0..duration; callers wrap looping time themselves.
void ApplyAnimation(const Animation& animation, Skeleton& skeleton, float time);

class AnimationState;

// The animation playing on one track. Owned by the AnimationState; the pointer stays usable for
// the state's whole life, but once the track is set again or cleared it describes the new entry.
class TrackEntry {
public:
    const engine::Animation* Animation() const { return animation_; }
    int TrackIndex() const { return track_; }

    // Seconds since the animation started on this track, before wrapping; grows without bound
    // while looping.
    float TrackTime() const { return trackTime_; }
    // Jumps to a time; events between the old and the new time are not fired.
    void SetTrackTime(float seconds) { trackTime_ = seconds; }
    // Time inside the animation: wrapped when looping, clamped to the duration otherwise.
    float AnimationTime() const;

    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s; }
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    // True once the track time reached the duration (for a looping entry: after the first pass).
    bool IsComplete() const;

private:
    friend class AnimationState;
    const engine::Animation* animation_ = nullptr;
    int track_ = 0;
    float trackTime_ = 0;
    float timeScale_ = 1;
    bool loop_ = false;
    unsigned generation_ = 0;  // bumped on every set/clear, so listeners can detect replacement
};

class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);

    // Starts the named animation from time 0 on a track, replacing what played there. Returns
    // null and leaves the track as it was when the data has no such animation.
    TrackEntry* SetAnimation(int track, std::string_view name, bool loop);
    TrackEntry* SetAnimation(int track, const Animation* animation, bool loop);
    // The entry playing on a track, or null when it is empty.
    TrackEntry* GetCurrent(int track);
    const TrackEntry* GetCurrent(int track) const;
    void ClearTrack(int track);
    void ClearTracks();

    // Advances every track by dt seconds times the time scales, firing events passed over
    // (an event at time e fires when the playhead moves from before e to e or past it) and
    // completions (each pass of a looping entry; the end of a non-looping one).
    void Update(float dt);
    // Resets the skeleton to its setup pose, then applies the tracks in index order.
    void Apply(Skeleton& skeleton) const;

    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s; }

    // Called from Update. A listener may set or clear tracks; the replaced entry fires no more.
    using EventListener = std::function<void(TrackEntry& entry, const Event& event)>;
    using CompleteListener = std::function<void(TrackEntry& entry)>;
    void SetEventListener(EventListener l) { onEvent_ = std::move(l); }
    void SetCompleteListener(CompleteListener l) { onComplete_ = std::move(l); }

    const SkeletonData& Data() const { return *data_; }

private:
    void FireEvents(TrackEntry& e, float from, float to, bool includeEnd, unsigned gen);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<std::unique_ptr<TrackEntry>> tracks_;
    float timeScale_ = 1;
    EventListener onEvent_;
    CompleteListener onComplete_;
};

}  // namespace engine
