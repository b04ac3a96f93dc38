/*
 * Drives the level-select screen and its pop-out settings group. OnOpen shows the container,
 * starts the list music and resets the group, so each visit begins with the settings put away. The
 * settings button picks ZoomOutSetting or ZoomInSetting from settingGroupShowing; both restart the
 * buttons' animations by name and set isPlaySettingAnim, which a delayed task clears. The sound
 * and vibration buttons flip a stored setting and then refresh their icon.
 */
#include "screens/ListLevel.h"

#include "sound/SoundManager.h"
#include "foundation/SectionSettings.h"
#include "foundation/TaskUtil.h"
#include "platform/device/Log.h"
#include "platform/core/Tween.h"
#include "screens/UIController.h"
#include "services/Bridge.h"
#if __has_include("rooms/RoomPopup.h")
#include "rooms/Room.h"  // RoomPopup.h uses the complete type
#include "rooms/RoomPopup.h"
// Set only when the room popup's header is present; without it the way back to the menu just
// closes the list.
#define LR_HAVE_ROOM_POPUP 1
#endif
#include "platform/ui/TweenAnimation.h"

using namespace engine;

void ListLevel::VisitFields(FieldVisitor& v) {
    v("_container", _container);
    v("_listSettingButton", _listSettingButton);
    v("_settingGroupBack", _settingGroupBack);
    v("_soundImage", _soundImage);
    v("_soundEnableSprite", _soundEnableSprite);
    v("_soundDisableSprite", _soundDisableSprite);
    v("_vibrationImage", _vibrationImage);
    v("_vibrationEnableSprite", _vibrationEnableSprite);
    v("_vibrationDisableSprite", _vibrationDisableSprite);
    v.Runtime("showing", showing);
    v.Runtime("settingGroupShowing", settingGroupShowing);
    v.Runtime("isPlaySettingAnim", isPlaySettingAnim);
}

void ListLevel::OnOpen() {
    if (auto* c = _container.Get()) {
        c->SetActive(true);
        c->transform()->SetLocalPosition({0, 0, 0});
    }
    showing = true;
    SoundManager* sm = SoundManager::Instance();
    sm->PlayBackgroundSound(sm->listMusicSelectLevel);
    ResetZoomSetting();
}

void ListLevel::OnClose() {
    showing = false;
    if (auto* c = _container.Get()) c->SetActive(false);
}

void ListLevel::OnBeginDrag() { SoundManager::Instance()->PlayNextPageLevel(); }

void ListLevel::OnClickBackToMainMenu() {
    Handle<ListLevel> self(this);
    UIController::Instance()->StartFadeScreen([self] {
#ifdef LR_HAVE_ROOM_POPUP
        // The room opens before the list closes, both inside the fade's callback.
        if (auto* room = UIController::Instance()->RoomPopup.Get()) room->OnOpen(false);
#endif
        if (auto* list = self.Get()) list->OnClose();
    });
}

void ListLevel::OnSettingButtonClick() {
    // Dropped during the lock, so quick taps cannot restart the animations halfway.
    if (isPlaySettingAnim) return;
    SoundManager* sm = SoundManager::Instance();
    sm->PlayAudioClip(sm->settingButton);
    if (settingGroupShowing) ZoomInSetting();
    else ZoomOutSetting();
}

// Restarts the animation named by the id on each settings button. Empty handles are passed over,
// and a button without such an animation is logged while the others still play.
void ListLevel::RestartSettingAnimations(const char* id) {
    for (auto& t : _listSettingButton) {
        Transform* tr = t.Get();
        if (!tr) continue;
        if (TweenAnimation::RestartById(tr->gameObject(), id) == 0)
            Log::Warning(std::string("ListLevel: '") + tr->gameObject()->name() + "' has no '" + id + "' animation");
    }
}

// Keeps the flag and the group's own behaviours in step, so both change together whichever way the
// group is opened, closed or reset.
void ListLevel::SetSettingGroupShowing(bool on) {
    settingGroupShowing = on;
    if (GameObject* group = _settingGroupBack.Get()) {
        std::vector<Behaviour*> own;
        group->GetComponents(own);
        for (Behaviour* b : own) b->SetEnabled(on);
    }
}

// The group counts as showing from the start of the animation, not its end, so CloseSettingGroup
// works while the buttons are still popping out.
void ListLevel::ZoomOutSetting() {
    SetSettingGroupShowing(true);
    isPlaySettingAnim = true;
    RestartSettingAnimations("Out");
    Handle<ListLevel> self(this);
    // The unlock runs on a fixed delay and not on the animations' end; the handle covers a list
    // that is gone by then.
    TaskUtil::Delay(this, [self] {
        if (auto* l = self.Get()) l->isPlaySettingAnim = false;
    }, kSettingAnimLockSeconds);
}

void ListLevel::ZoomInSetting() {
    // Switches the group's behaviours off at once, while the buttons are still animating in.
    SetSettingGroupShowing(false);
    isPlaySettingAnim = true;
    RestartSettingAnimations("In");
    Handle<ListLevel> self(this);
    TaskUtil::Delay(this, [self] {
        if (auto* l = self.Get()) l->isPlaySettingAnim = false;
    }, kSettingAnimLockSeconds);
}

// Puts the group away without animation and lifts the lock.
void ListLevel::ResetZoomSetting() {
    SetSettingGroupShowing(false);
    isPlaySettingAnim = false;
    for (auto& t : _listSettingButton) {
        Transform* tr = t.Get();
        if (!tr) continue;
        // Running animations are killed before the scale is set; one left alive could write its
        // own scale over the zero.
        TweenAnimation::KillAll(tr->gameObject(), false);
        tr->SetLocalScale({0, 0, 0});
    }
}

// Not held back by the button's lock: back right after opening still closes.
void ListLevel::CloseSettingGroup() {
    if (!settingGroupShowing) return;
    SoundManager* sm = SoundManager::Instance();
    sm->PlayAudioClip(sm->settingButton);
    ZoomInSetting();
}

// The flag is flipped and saved first, since the icon and the choice between starting and stopping
// the music both read it.
void ListLevel::OnSoundButtonClick() {
    SoundManager* sm = SoundManager::Instance();
    sm->soundEnable = !sm->soundEnable;
    SectionSettings::SetSoundEnable(sm->soundEnable);
    UpdateSoundState();
    if (sm->soundEnable) sm->PlayBackgroundSound(sm->listMusicSelectLevel);
    else sm->StopBackgroundSound();
}

void ListLevel::OnVibrationButtonClick() {
    // No copy is kept here: the stored setting is read, inverted and written back, and the icon
    // then reads it again.
    SectionSettings::SetVibrationEnable(!SectionSettings::VibrationEnable());
    UpdateVibrationState();
}

void ListLevel::UpdateSoundState() {
    if (auto* img = _soundImage.Get())
        img->SetSprite(SoundManager::Instance()->soundEnable ? _soundEnableSprite : _soundDisableSprite);
}

void ListLevel::UpdateVibrationState() {
    if (auto* img = _vibrationImage.Get())
        img->SetSprite(SectionSettings::VibrationEnable() ? _vibrationEnableSprite : _vibrationDisableSprite);
}

void ListLevel::OnClickPrivacy() {
    if (auto* bridge = Bridge::Instance()) bridge->PrivacyPolicy();
}

LR_REGISTER_COMPONENT(ListLevel, Behaviour, [](OpBinder<ListLevel>& o) {
    o("OnOpen", &ListLevel::OnOpen);
    o("OnClose", &ListLevel::OnClose);
    o("OnBeginDrag", &ListLevel::OnBeginDrag);
    o("OnClickBackToMainMenu", &ListLevel::OnClickBackToMainMenu);
    o("OnSettingButtonClick", &ListLevel::OnSettingButtonClick);
    o("ZoomOutSetting", &ListLevel::ZoomOutSetting);
    o("ZoomInSetting", &ListLevel::ZoomInSetting);
    o("ResetZoomSetting", &ListLevel::ResetZoomSetting);
    o("CloseSettingGroup", &ListLevel::CloseSettingGroup);
    o("OnSoundButtonClick", &ListLevel::OnSoundButtonClick);
    o("OnVibrationButtonClick", &ListLevel::OnVibrationButtonClick);
    o("UpdateSoundState", &ListLevel::UpdateSoundState);
    o("UpdateVibrationState", &ListLevel::UpdateVibrationState);
    o("OnClickPrivacy", &ListLevel::OnClickPrivacy);
});
