// The screen over a loaded level. Owns the loop indicator, the 4-second clock of the whole mix:
// all of the level's tracks start on one sample, and at every 4-second boundary every beat's
// volume is brought in line with its state, so a newly placed beat joins on the boundary.
//
// The boundaries come from the audio clock (the mixer's frame sample since the tracks started),
// not from summed frame times, so they stay on the tracks' loop points however long the mix runs.
// Frames rarely fall on a boundary (in a window the frame sample follows the device), so the
// cycle-end step runs on the last frame before it and its volume changes are scheduled for the
// boundary sample itself.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "platform/core/Fields.h"
#include "platform/core/Tween.h"
#include "platform/ui/Ui.h"

class GamePlay : public engine::Behaviour {
    LR_COMPONENT(GamePlay)
public:
    static constexpr float kLoopSeconds = 4.0f;
    static constexpr int64_t kLoopSamples = 176400;  // 4 s at 44.1 kHz

    bool IsOpen = false;
    // Runs first in every cycle-end step, with the boundary sample the step is for (a replay
    // puts the next loop's stage in place here, so the step makes it heard on the boundary).
    std::function<void(int64_t boundarySample)> BeforeLoopStep;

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
    // Completed 4-second passes of the running loop, as of the frame's sample.
    int64_t CompletedLoops() const { return _loopsDone; }
    // Boundaries whose cycle-end step has run (one ahead of CompletedLoops just before a boundary).
    int64_t SteppedLoops() const { return _loopsStepped; }

private:
    // Per frame while looping (the tween's update): fill from the audio position, and the cycle-end
    // step on the last frame before a boundary.
    void SyncToAudioClock();
    // How far ahead of a boundary the step must run so that no frame passes it first: a frame and
    // a half of the longest recent frame.
    int64_t StepLeadSamples() const;
    // End of each 4-second pass; the volume changes land on `boundarySample` (or at once when the
    // frame is already past it).
    void OnReloadLoopComplete(int64_t boundarySample);

    engine::Handle<engine::Image> _reloadImage;
    engine::TweenHandle _reloadTween;
    int64_t _loopStartSample = 0;
    int64_t _loopsDone = 0;
    int64_t _loopsStepped = 0;
    int64_t _lastFrameSample = -1;
    std::array<int64_t, 8> _recentFrameSamples{};  // lengths of the last frames, in samples
    std::size_t _recentFrameIndex = 0;
};
