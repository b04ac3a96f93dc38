/*
 * Steps the player's settings and keeps the labels in line with them. A change writes the new
 * value to AccessSettings or locale::Language, calls Refresh to redraw the labels from what is
 * stored, then announces the result. The panel keeps no copy of a setting, so the write has to
 * come before both the redraw and the announcement.
 */
#include "access/SettingsPanel.h"

#include <cmath>
#include <string>

#include "access/AccessSettings.h"
#include "locale/Language.h"
#include "platform/device/Device.h"

using namespace engine;

namespace {
// Rounds instead of truncating, so a float a hair under a whole percent does not show one less:
// 0.7 gives "70%".
std::string Percent(float volume) { return std::to_string(static_cast<int>(std::lround(volume * 100))) + "%"; }
}  // namespace

void SettingsPanel::VisitFields(FieldVisitor& v) {
    v("_panel", _panel);
    v("_language", _language);
    v("_music", _music);
    v("_effects", _effects);
    v("_motion", _motion);
    v.Runtime("isOpen", IsOpen());
}

// An empty handle counts as closed.
bool SettingsPanel::IsOpen() const { return _panel.Get() && _panel->activeSelf(); }

void SettingsPanel::OnOpen() {
    if (auto* p = _panel.Get()) p->SetActive(true);
    Refresh();  // the announcer names the panel by its title, as every popup
}

void SettingsPanel::OnClose() {
    if (auto* p = _panel.Get()) p->SetActive(false);
}

void SettingsPanel::Refresh() {
    const auto& list = locale::Languages();
    // With no match for the current code, the label keeps the text it had.
    for (const auto& l : list)
        if (locale::Language::Current() == l.code)
            if (auto* t = _language.Get()) t->text = l.nativeName;
    if (auto* t = _music.Get()) t->text = Percent(AccessSettings::MusicVolume());
    if (auto* t = _effects.Get()) t->text = Percent(AccessSettings::EffectsVolume());
    // Drawn through the catalogue, so these stay as the English msgids.
    if (auto* t = _motion.Get()) t->text = AccessSettings::ReducedMotion() ? N_("On") : N_("Off");
}

void SettingsPanel::StepLanguage(int by) {
    const auto& list = locale::Languages();
    const int n = static_cast<int>(list.size());
    int at = 0;
    // A current language that is not in the list leaves `at` at 0, so stepping starts from the
    // first entry.
    for (int i = 0; i < n; ++i)
        if (locale::Language::Current() == list[static_cast<size_t>(i)].code) at = i;
    // % keeps the sign of its left side, hence the added n: with 3 languages, stepping -1 from 0
    // gives -1, then 2, the last one. The list must not be empty, as n is the divisor.
    at = ((at + by) % n + n) % n;
    locale::Language::Use(list[static_cast<size_t>(at)].code, true);
    Refresh();
    Device::Announce(list[static_cast<size_t>(at)].nativeName);
}

void SettingsPanel::StepMusic(int by) {
    // No limit is applied here. The announcement below reads the volume back, so it speaks what
    // was kept, not what was asked for.
    AccessSettings::SetMusicVolume(AccessSettings::MusicVolume() + static_cast<float>(by) / AccessSettings::kVolumeSteps);
    Refresh();
    Device::Announce(locale::Tr("Music") + " " + Percent(AccessSettings::MusicVolume()));
}

void SettingsPanel::StepEffects(int by) {
    AccessSettings::SetEffectsVolume(AccessSettings::EffectsVolume() + static_cast<float>(by) / AccessSettings::kVolumeSteps);
    Refresh();
    Device::Announce(locale::Tr("Effects") + " " + Percent(AccessSettings::EffectsVolume()));
}

void SettingsPanel::OnMotionToggle() {
    AccessSettings::SetReducedMotion(!AccessSettings::ReducedMotion());
    Refresh();
    // On and Off are translated here, unlike the label, which Refresh leaves as a msgid.
    Device::Announce(locale::Tr("Reduced motion") + " " + locale::Tr(AccessSettings::ReducedMotion() ? "On" : "Off"));
}

void SettingsPanelButton::OnClick() { SettingsPanel::Instance()->OnOpen(); }

LR_REGISTER_COMPONENT(SettingsPanel, Behaviour, [](OpBinder<SettingsPanel>& o) {
    o("OnOpen", &SettingsPanel::OnOpen);
    o("OnClose", &SettingsPanel::OnClose);
    o("OnPreviousLanguage", &SettingsPanel::OnPreviousLanguage);
    o("OnNextLanguage", &SettingsPanel::OnNextLanguage);
    o("OnMusicDown", &SettingsPanel::OnMusicDown);
    o("OnMusicUp", &SettingsPanel::OnMusicUp);
    o("OnEffectsDown", &SettingsPanel::OnEffectsDown);
    o("OnEffectsUp", &SettingsPanel::OnEffectsUp);
    o("OnMotionToggle", &SettingsPanel::OnMotionToggle);
});
LR_REGISTER_COMPONENT(SettingsPanelButton, Behaviour, [](OpBinder<SettingsPanelButton>& o) {
    o("OnClick", &SettingsPanelButton::OnClick);
});
