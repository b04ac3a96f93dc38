// The level-select screen: rows of level buttons, the back button to the room screen, and the
// settings group (sound, vibration, privacy page) that pops out of the settings button.
#pragma once
#include <vector>

#include "foundation/Singleton.h"
#include "platform/ui/Ui.h"

class ListLevel : public Singleton<ListLevel> {
    LR_COMPONENT(ListLevel)
public:
    // The settings button ignores presses for this long after each change, whatever the
    // animations' own lengths.
    static constexpr float kSettingAnimLockSeconds = 0.5f;

    bool showing = false;
    bool settingGroupShowing = false;
    bool isPlaySettingAnim = false;

    void VisitFields(engine::FieldVisitor& v) override;

    void OnOpen();
    void OnClose();
    void OnBeginDrag();
    void OnClickBackToMainMenu();

    void OnSettingButtonClick();
    void ZoomOutSetting();
    void ZoomInSetting();
    void ResetZoomSetting();
    // What the back key does while the settings group is out: puts it away, as its button does.
    void CloseSettingGroup();

    void OnSoundButtonClick();
    void OnVibrationButtonClick();
    void UpdateSoundState();
    void UpdateVibrationState();
    void OnClickPrivacy();

    engine::GameObject* Container() const { return _container.Get(); }
    const std::vector<engine::Handle<engine::Transform>>& SettingButtons() const { return _listSettingButton; }

private:
    void RestartSettingAnimations(const char* id);
    void SetSettingGroupShowing(bool on);

    engine::Handle<engine::GameObject> _container;
    std::vector<engine::Handle<engine::Transform>> _listSettingButton;
    // The settings group, whose own behaviours (its back key) are on only while it is out.
    engine::Handle<engine::GameObject> _settingGroupBack;
    engine::Handle<engine::Image> _soundImage;
    engine::AssetRef<engine::Sprite> _soundEnableSprite, _soundDisableSprite;
    engine::Handle<engine::Image> _vibrationImage;
    engine::AssetRef<engine::Sprite> _vibrationEnableSprite, _vibrationDisableSprite;
};
