// The stage as a shared video shows it: the level's art, lighting and dancers with none of the
// interface (the top bar and its loop indicator, the tray, the coin counter and its flights, the
// banners, hints, the slots' mute and solo buttons, the replay's own banner). The stage is given
// the whole screen, so both rows of dancers stand whole in a 1080x1920 or 1080x1080 frame.
//
// The interface is shrunk to nothing rather than switched off: the tray's beats carry the sound
// and the top bar keeps the loop, so they must go on running unseen.
//
// Used for a replay rendered to a video, and for a replay opened with --video-shape so that a
// headless screenshot shows the very frame the video holds.
#pragma once
#include <vector>

#include "platform/core/GameObject.h"

class Level;

class ShareView {
public:
    // Whether this run shows replays so (host --video-shape).
    static bool Wanted();

    // Lays the level's stage out over the whole screen and hides the interface.
    void Begin(Level& level, engine::Transform* replay);
    // Hides the interface again: game code may show a banner or a flight on any frame, so this
    // runs after every frame's updates.
    void Hold(Level& level, engine::Transform* replay);
    // Puts back everything Begin and Hold changed.
    void End();

private:
    struct Scaled {
        engine::Handle<engine::Transform> transform;
        engine::Vec3 scale;
    };
    struct Laid {
        engine::Handle<engine::Transform> transform;
        engine::Vec2 anchoredPosition, sizeDelta;
    };
    void Hide(engine::Transform* root, const char* path);
    void FillScreen(engine::Transform* root, const char* path);

    std::vector<Scaled> hidden_;
    std::vector<Laid> laid_;
};
