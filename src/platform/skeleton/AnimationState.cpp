/*
 * Plays keyframed animations on numbered tracks and turns the track times into a skeleton pose.
 * Update moves the time of each playing track and tells the listeners about the events and pass
 * ends it crossed; Apply then rebuilds the pose from those times. ApplyAnimation writes local bone
 * values only, so the skeleton's UpdateWorldTransform has to follow before drawing. A generation
 * counter in each track entry lets Update notice that a listener replaced or cleared the animation
 * it was working on.
 */
#include "platform/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Index of the key segment holding t, and the eased fraction into it.
template <typename Times>
size_t Segment(const Times& times, const std::vector<Curve>& curves, float t, float& frac) {
    size_t n = times.size();
    if (t <= times[0] || n == 1) {
        frac = 0;
        return 0;
    }
    // From the last key on there is no key i + 1, so the fraction is 0 and callers hold the last
    // value without reading beyond it.
    if (t >= times[n - 1]) {
        frac = 0;
        return n - 1;
    }
    // With keys at 0, 1 and 3 and t = 2, upper_bound stops at index 2, so i is 1 and the linear
    // fraction is (2 - 1) / 2 = 0.5.
    size_t i = size_t(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    float span = times[i + 1] - times[i];
    frac = span > 0 ? curves[i].Apply((t - times[i]) / span) : 1.0f;
    return i;
}

}  // namespace

void ApplyAnimation(const Animation& anim, Skeleton& sk, float time) {
    const SkeletonData& data = sk.Data();
    auto& bones = sk.Bones();
    auto& slots = sk.Slots();
    time = std::clamp(time, 0.0f, anim.duration);
    for (const BoneTimeline& tl : anim.boneTimelines) {
        const BoneData& setup = data.bones[size_t(tl.bone)];
        Bone& b = bones[size_t(tl.bone)];
        float f;
        size_t i = Segment(tl.times, tl.curves, time, f);
        if (tl.type == BoneTimeline::Type::Rotate) {
            float v = tl.values[i];
            // Plain number interpolation: from 350 to 10 the bone turns back through 180, not
            // across 360.
            if (f > 0) v += (tl.values[i + 1] - v) * f;
            b.rotation = setup.rotation + v;
            continue;
        }
        float x = tl.values[2 * i], y = tl.values[2 * i + 1];
        if (f > 0) {
            x += (tl.values[2 * i + 2] - x) * f;
            y += (tl.values[2 * i + 3] - y) * f;
        }
        if (tl.type == BoneTimeline::Type::Translate) {
            b.x = setup.x + x;
            b.y = setup.y + y;
        } else {
            b.scaleX = setup.scaleX * x;
            b.scaleY = setup.scaleY * y;
        }
    }
    for (const ColorTimeline& tl : anim.colorTimelines) {
        float f;
        size_t i = Segment(tl.times, tl.curves, time, f);
        slots[size_t(tl.slot)].color = f > 0 ? Lerp(tl.colors[i], tl.colors[i + 1], f) : tl.colors[i];
    }
    for (const AttachmentTimeline& tl : anim.attachmentTimelines) {
        // Before the first key the setup attachment shows.
        if (time < tl.times[0]) {
            slots[size_t(tl.slot)].attachment = data.slots[size_t(tl.slot)].attachment;
            continue;
        }
        size_t i = size_t(std::upper_bound(tl.times.begin(), tl.times.end(), time) - tl.times.begin()) - 1;
        slots[size_t(tl.slot)].attachment = tl.names[i];
    }
}

float TrackEntry::AnimationTime() const {
    if (!animation_) return 0;
    float d = animation_->duration;
    float t = std::max(trackTime_, 0.0f);
    if (loop_ && d > 0) return std::fmod(t, d);
    return std::min(t, d);
}

bool TrackEntry::IsComplete() const {
    return animation_ && trackTime_ >= animation_->duration;
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

TrackEntry* AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    return SetAnimation(track, data_->FindAnimation(name), loop);
}

TrackEntry* AnimationState::SetAnimation(int track, const Animation* animation, bool loop) {
    if (!animation || track < 0) return nullptr;
    if (size_t(track) >= tracks_.size()) tracks_.resize(size_t(track) + 1);
    auto& slot = tracks_[size_t(track)];
    // The entry object is reused, which keeps pointers handed out earlier valid; growing the
    // vector moves only the unique_ptrs.
    if (!slot) slot = std::make_unique<TrackEntry>();
    TrackEntry& e = *slot;
    e.animation_ = animation;
    e.track_ = track;
    e.trackTime_ = 0;
    e.timeScale_ = 1;
    e.loop_ = loop;
    ++e.generation_;
    return &e;
}

TrackEntry* AnimationState::GetCurrent(int track) {
    if (track < 0 || size_t(track) >= tracks_.size() || !tracks_[size_t(track)]) return nullptr;
    TrackEntry* e = tracks_[size_t(track)].get();
    return e->animation_ ? e : nullptr;
}

const TrackEntry* AnimationState::GetCurrent(int track) const {
    return const_cast<AnimationState*>(this)->GetCurrent(track);
}

void AnimationState::ClearTrack(int track) {
    if (TrackEntry* e = GetCurrent(track)) {
        e->animation_ = nullptr;
        ++e->generation_;
    }
}

void AnimationState::ClearTracks() {
    for (size_t i = 0; i < tracks_.size(); ++i) ClearTrack(int(i));
}

void AnimationState::FireEvents(TrackEntry& e, float from, float to, bool includeEnd, unsigned gen) {
    for (const EventTimeline& tl : e.animation_->eventTimelines) {
        for (const Event& ev : tl.events) {
            if (ev.time < from) continue;
            // Events are in time order, so the rest of this timeline lies later still. Leaving out
            // the end lets an event exactly on the border of two updates fire once, in the second.
            if (ev.time > to || (ev.time == to && !includeEnd)) break;
            onEvent_(e, ev);
            if (e.generation_ != gen) return;
        }
    }
}

void AnimationState::Update(float dt) {
    // Indexed because a listener may grow tracks_, which would invalidate iterators. A higher
    // track that it starts is advanced by this same dt.
    for (size_t ti = 0; ti < tracks_.size(); ++ti) {
        TrackEntry* e = tracks_[ti].get();
        if (!e || !e->animation_) continue;
        const unsigned gen = e->generation_;
        const float old = e->trackTime_;
        const float now = old + dt * timeScale_ * e->timeScale_;
        e->trackTime_ = now;
        if (!(now > old)) continue;
        const float dur = e->animation_->duration;
        if (e->loop_ && dur > 0) {
            // Each pass covers [start, end) of animation time; the event at 0 of the next pass
            // fires when the playhead wraps into it.
            long first = long(std::floor(std::max(old, 0.0f) / dur));
            long last = long(std::floor(now / dur));
            if (last - first > 2) first = last - 1;  // a huge step: only the final passes
            for (long pass = first; pass <= last; ++pass) {
                // The starting pass is worked out again because first may have been raised. With a
                // duration of 1, going from 0.8 to 2.3 covers 0.8 to 1, 0 to 1 and 0 to 0.3; going
                // from 0.5 to 10.2 covers only passes 9 and 10, both from 0.
                float lo = pass == long(std::floor(std::max(old, 0.0f) / dur)) ? old - float(pass) * dur : 0;
                float hi = pass == last ? now - float(pass) * dur : dur;
                if (onEvent_) FireEvents(*e, lo, hi, false, gen);
                if (e->generation_ != gen) break;
                if (pass < last && onComplete_) {
                    onComplete_(*e);
                    if (e->generation_ != gen) break;
                }
            }
        } else {
            // The old < dur test keeps a finished animation from firing again on later updates;
            // one of zero length fires on the step that leaves time 0. Reaching the end includes
            // an event placed exactly there.
            if (onEvent_ && (old < dur || (dur == 0 && old == 0))) FireEvents(*e, std::max(old, 0.0f), std::min(now, dur), now >= dur, gen);
            if (e->generation_ != gen) continue;
            if (old < dur && now >= dur && onComplete_) onComplete_(*e);
        }
    }
}

void AnimationState::Apply(Skeleton& skeleton) const {
    // Without the reset, bones and slots that no current track touches would keep the previous
    // pose.
    skeleton.SetToSetupPose();
    for (const auto& e : tracks_) {
        if (!e || !e->animation_) continue;
        ApplyAnimation(*e->animation_, skeleton, e->AnimationTime());
    }
}

}  // namespace engine
