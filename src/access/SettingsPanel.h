// The settings panel, opened from the level list's settings group: the language (each named in
// its own), music and effects volumes in tenths, and reduced motion. Every change is stored and
// shown at once.
#pragma once
#include "foundation/Singleton.h"
#include "platform/ui/Ui.h"

class SettingsPanel : public ::Singleton<SettingsPanel> {
    LR_COMPONENT(SettingsPanel)
public:
    void VisitFields(engine::FieldVisitor& v) override;

    void OnOpen();
    void OnClose();
    bool IsOpen() const;

    void OnPreviousLanguage() { StepLanguage(-1); }
    void OnNextLanguage() { StepLanguage(1); }
    void OnMusicDown() { StepMusic(-1); }
    void OnMusicUp() { StepMusic(1); }
    void OnEffectsDown() { StepEffects(-1); }
    void OnEffectsUp() { StepEffects(1); }
    void OnMotionToggle();
    void Refresh();

private:
    void StepLanguage(int by);
    void StepMusic(int by);
    void StepEffects(int by);

    engine::Handle<engine::GameObject> _panel;
    engine::Handle<engine::Text> _language, _music, _effects, _motion;
};

// The settings group's button that opens the panel.
class SettingsPanelButton : public engine::Behaviour {
    LR_COMPONENT(SettingsPanelButton)
public:
    void OnClick();
};
