// The scene of a combo's bonus, as its combo's content describes it: a colour wash over the stage,
// beams that move their own way, the stage itself moving like a camera, all on the beat of the
// level's tempo. The beat is read from the bonus track's clock, so the scene stays on what is heard.
// A player who asked for less motion gets the colours and no camera or flashes.
#pragma once
#include <string>

#include "platform/core/Fields.h"
#include "platform/scene/AudioSource.h"
#include "platform/ui/Ui.h"

struct ComboLook;

class ComboScene : public engine::Behaviour {
    LR_COMPONENT(ComboScene)
public:
    // The patterns a combo can name.
    static bool KnownLights(const std::string& name);
    static bool KnownCamera(const std::string& name);

    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;
    void OnDisable() override;

    // Shows the scene; `clock` is the bonus track, `beatSeconds` and `meter` the level's pulse and
    // beats to a bar, `seconds` how long the bonus lasts.
    void Play(const ComboLook& look, engine::AudioSource* clock, float beatSeconds, int meter, float seconds);
    void Stop();
    bool Playing() const { return playing_; }

private:
    void Apply(float beats);  // `beats` since the bonus started
    void Restore();

    engine::Handle<engine::Image> _wash;
    engine::Handle<engine::Image> _beams;
    engine::Handle<engine::Image> _confetti;
    engine::Handle<engine::Transform> _stage;       // moved as a camera would
    engine::Handle<engine::Transform> _background;  // moves with it

    bool playing_ = false;
    std::string lights_, camera_;
    engine::Color wash_ = engine::Color::White();
    engine::Handle<engine::AudioSource> clock_;
    float lastTime_ = 0;  // the clock's time last frame
    float elapsed_ = 0;   // seconds of the bonus heard so far (before the output's delay)
    float beat_ = 0.5f;
    int meter_ = 4;
    float seconds_ = 8;
    float beamsHome_ = 0;  // the beams' own x
};
