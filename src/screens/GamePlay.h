// The screen over a loaded level. Owns the loop indicator, the 4-second clock of the whole mix:
// all of the level's tracks start on one sample, and at every 4-second boundary every beat's
// volume is brought in line with its state, so a newly placed beat joins on the boundary.
//
// The boundaries come from the audio clock (the mixer's frame sample since the tracks started),
// not from summed frame times, so they stay on the tracks' loop points however long the mix runs.
#pragma once
#include <cstdint>

#include "platform/core/Fields.h"
#include "platform/core/Tween.h"
#include "platform/ui/Ui.h"

class GamePlay : public engine::Behaviour {
    LR_COMPONENT(GamePlay)
public:
    static constexpr float kLoopSeconds = 4.0f;
    static constexpr int64_t kLoopSamples = 176400;  // 4 s at 44.1 kHz

    bool IsOpen = false;

    void VisitFields(engine::FieldVisitor& v) override;

    void OnOpen();
    void OnClose();
    // Starts (or restarts) the loop: indicator from empty, every track from its start.
    void RunReload();
    // Stops the loop and the level's tracks.
    void StopReload();
    void OnClickSelectLevel();
    void OnDisableAllButtonClick();
    void OnClickBtnRoom();

    bool IsLooping() const { return static_cast<bool>(_reloadTween); }
    // Mixer sample at which the running loop's tracks started.
    int64_t LoopStartSample() const { return _loopStartSample; }
    // Completed 4-second passes of the running loop.
    int64_t CompletedLoops() const { return _loopsDone; }

private:
    // Per frame while looping (the tween's update): fill from the audio position, and the cycle-end
    // step on the frame whose sample reaches a boundary.
    void SyncToAudioClock();
    // End of each 4-second pass.
    void OnReloadLoopComplete();

    engine::Handle<engine::Image> _reloadImage;
    engine::TweenHandle _reloadTween;
    int64_t _loopStartSample = 0;
    int64_t _loopsDone = 0;
};
