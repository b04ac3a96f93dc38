// The stage as a value: what each slot holds and how it sounds, the solo and the loop. Level reads
// it from its slots and tells its observers when it changes and at every loop boundary, so what
// follows the mix (combos, rewards, hints, the recorder) reads one description of it and whether a
// beat is heard is worked out in one place (BeatItemGameplay::State).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Object.h"

namespace engine {
class AudioSource;
}

struct SlotState {
    int beat = 0;          // the placed beat's ID, 0 when the slot is free
    bool muted = false;
    bool audible = false;  // placed and not muted: meant to be heard
    bool heard = false;    // audible and its track raised at a boundary
    bool waiting = false;  // audible, its track not yet raised (placed mid-loop)

    bool operator==(const SlotState&) const = default;
};

struct Stage {
    std::vector<SlotState> slots;  // in the level's slot order
    int solo = 0;                  // the beat played alone, 0 for none
    bool looping = false;          // the loop runs
    int64_t loopStart = 0;         // mixer sample the running loop started at
    bool watched = false;          // someone's mix replays on it: watched, not played (Level::spectator)

    int Placed() const;
    bool Full() const { return !slots.empty() && Placed() == static_cast<int>(slots.size()); }
    // The first free slot, or -1.
    int FirstFree() const;
    // Some slot holds `beat`, audible.
    bool Audible(int beat) const;
    // A slot other than `slot` holds an audible beat.
    bool AudibleBesides(size_t slot) const;

    bool operator==(const Stage&) const = default;
};

// Told by Level about its stage. Components on the level's own object that implement it are its
// observers; each call gets the stage as it is at that moment.
class StageObserver {
public:
    virtual ~StageObserver() = default;
    // Once per frame in which the stage differs from the last one told, after the frame's updates.
    virtual void OnStageChanged(const Stage&) {}
    // A loop boundary at mixer sample `sample`; every track starts again from it when `restart`.
    virtual void OnLoopBoundary(const Stage&, int64_t /*sample*/, bool /*restart*/) {}
    // Tracks of its own to be started with the level's, so they stay in step.
    virtual void AppendTracks(std::vector<engine::Handle<engine::AudioSource>>&) const {}
    // The engine mute of those tracks (while the room screen covers the level).
    virtual void SetTracksMuted(bool) {}
};
