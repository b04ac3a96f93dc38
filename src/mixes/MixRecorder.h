// The record button of the gameplay screen. A press arms it: recording begins on the next loop
// boundary (or, on an empty stage, as the first beat starts the loop), and a count-in shows the
// seconds to it. While it records, a red ring and the loop count show; it stops on a boundary,
// when pressed again or after Mix::kMaxLoops loops, and saves the performance to My mixes.
// A mix that stops playing (last beat removed, loop restarted) ends the recording with the
// loops completed so far.
//
// What it keeps, frame by frame after the game's updates: the stage as each loop begins (as the
// last frame before the boundary left it) and every change inside a loop with its sample offset.
#pragma once
#include <cstdint>
#include <optional>
#include <set>

#include "mixes/Mix.h"
#include "platform/ui/Ui.h"

class MixRecorder : public engine::Behaviour {
    LR_COMPONENT(MixRecorder)
public:
    enum class State { Idle, Armed, Recording, Stopping };
    static constexpr int64_t kMinCountInSamples = 44100;  // a count-in shorter than 1 s waits a loop more

    void VisitFields(engine::FieldVisitor& v) override;
    void LateUpdate() override;
    void OnDisable() override;

    void OnRecordButtonClick();
    State CurrentState() const { return state_; }
    int RecordedLoops() const { return static_cast<int>(mix_.loops.size()); }

private:
    void Arm();
    void Finish(const std::string& why);
    void Reset();
    void Refresh();

    engine::Handle<engine::Image> _button;
    engine::AssetRef<engine::Sprite> _recordSprite, _stopSprite;
    engine::Handle<engine::GameObject> _ring;
    engine::Handle<engine::Text> _label;

    State state_ = State::Idle;
    Mix mix_;
    std::optional<int64_t> start_;   // mixer sample of the first recorded boundary
    int64_t loopStart_ = -1;         // the loop (GamePlay) the recording follows
    int stopAfter_ = Mix::kMaxLoops;
    StageState last_;
    std::vector<int> heard_;         // beats at full volume on the last frame
    int64_t now_ = 0;
};
