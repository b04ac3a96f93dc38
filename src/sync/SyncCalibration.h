// "Sync" in the settings: a click every half second and a Tap button. The player taps along to
// what they hear; the median lag of their taps behind the click, past the delay the device
// already reports (AudioMixer::VisualDelayFrames without the offset), becomes the stored latency
// offset, which the dancers and the loop indicator wait for from then on (AudioMixer::
// SetLatencyOffset). The first taps, while the player finds the beat, are not counted.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/Singleton.h"
#include "platform/audio/AudioMixer.h"
#include "platform/ui/Ui.h"

class SyncCalibration : public ::Singleton<SyncCalibration> {
    LR_COMPONENT(SyncCalibration)
public:
    static constexpr int64_t kClickFrames = 22050;  // a click every 0.5 s
    static constexpr int kWarmUpTaps = 2;
    static constexpr int kCountedTaps = 6;
    static constexpr double kMinOffset = -0.25, kMaxOffset = 0.5;  // seconds
    static constexpr const char* kOffsetKey = "SyncOffsetMs";  // whole milliseconds

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDisable() override;

    void Open();
    void OnTapClick();
    void OnResetClick();
    void OnDoneClick();

    // The offset stored by the last calibration, seconds (0 when none was made).
    static double StoredOffset();
    // The offset for taps lagging the clicks by `lags` frames each: their median, in seconds,
    // within kMinOffset..kMaxOffset.
    static double OffsetFor(std::vector<int64_t> lags);

private:
    void StopClick();
    void Show(const std::string& status);

    engine::Handle<engine::GameObject> _panel;
    engine::Handle<engine::Text> _status;
    engine::AudioSourceId click_;
    int64_t clickStart_ = 0;
    std::vector<int64_t> lags_;
    bool measured_ = false;  // the result shows until Reset or the next Open
};

// The level list's settings-group button that opens the sync: the group is put away first.
class SyncCalibrationButton : public engine::Behaviour {
    LR_COMPONENT(SyncCalibrationButton)
public:
    void OnClick();
};
