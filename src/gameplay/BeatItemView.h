// One beat card of the tray: dragged onto a stage slot to play the beat's track.
#pragma once
#include "foundation/LayoutPlace.h"
#include "foundation/Callback.h"
#include "gameplay/BeatData.h"
#include "platform/core/Tween.h"
#include "platform/ui/Ui.h"

class BeatItemView : public engine::Behaviour, public LayoutPlace {
    LR_COMPONENT(BeatItemView)
public:
    ::BeatData BeatData;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnLaidOut() override;

    // Placed on a slot.
    bool IsEnable() const { return _isEnable; }
    // The placed beat is muted; meaningful only while placed.
    bool IsMuted() const { return _isMuted; }
    // True unless the beat waits for a rewarded video. Setting it (to any value) stores the
    // unlock of a video beat; nothing ever locks a beat again.
    bool IsUnlock() const;
    void SetIsUnlock(bool value);

    void UpdateUI();
    void Enable();
    void Disable();
    void OnItemClick();
    void MoveTo(engine::Vec3 position);
    void MoveToOriginal(Callback onCompleted);
    // A card let go away from a slot glides back to its tray place over kSlideSeconds; a press on
    // it meanwhile takes it from where it is.
    void SlideBackToTray();
    static constexpr float kSlideSeconds = 0.22f;
    void CheckSound();
    // The same check with its volume change landing on mixer sample `atSample` (a loop boundary).
    void CheckSound(int64_t atSample);
    void Mute();
    void UnMute();
    void UpdateUIMute();
    void PlayAlone();
    void SwapItem();

    engine::Vec3 OriginalPosition() const { return _orginalPos; }
    // The tray place in world space now: kept in the card's own layout terms, so a screen that
    // changes shape (a resized window, the scaler's match set at start) does not leave it stale.
    engine::Vec3 TrayPosition() const;
    engine::Canvas* CardCanvas() const { return _canvas.Get(); }

private:
    void CheckSoundAt(std::optional<int64_t> atSample);

    engine::Handle<engine::Image> _frameImage;
    engine::AssetRef<engine::Sprite> _frameDisableSprite, _frameEnableSprite;
    engine::Handle<engine::Image> _image;
    engine::AssetRef<engine::Sprite> _disableSprite, _enableSprite;
    engine::Handle<engine::GameObject> _lockObj;
    engine::Handle<engine::GameObject> _adsObj;
    bool _isEnable = false;
    bool _isMuted = false;
    engine::Vec3 _orginalPos;
    engine::TweenHandle _slide;  // the glide back after a miss
    engine::Vec3 _trayPlace;  // anchored position of a rect transform (x, y), else local position
    engine::Handle<engine::Canvas> _canvas;
};
