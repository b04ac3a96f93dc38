/*
 * Runs the gameplay screen and its loop. RunReload starts the tracks, records their start sample
 * and sets up an endless tween whose update handler calls SyncToAudioClock. That method compares
 * the mixer's sample with the next boundary and, shortly before it, calls OnReloadLoopComplete,
 * which passes the boundary on to the current level. OnClose stops the tween and the tracks
 * through StopReload, and each RunReload counts its boundaries from a new start sample.
 */
#include "screens/GamePlay.h"

#include <algorithm>

#include "sound/SoundManager.h"
#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "platform/audio/AudioMixer.h"
#include "screens/UIController.h"
#include "screens/ListLevel.h"
#include "rooms/RoomPopup.h"

using namespace engine;

void GamePlay::VisitFields(FieldVisitor& v) {
    v("_reloadImage", _reloadImage);
    v.Runtime("_reloadTween", static_cast<bool>(_reloadTween));
    v.Runtime("IsOpen", IsOpen);
    v.Runtime("loopStartSample", _loopStartSample);
    v.Runtime("completedLoops", _loopsDone);
    v.Runtime("steppedLoops", _loopsStepped);
}

void GamePlay::OnOpen() {
    GameController::Instance()->ChangeState(GameState::GamePlay);
    gameObject()->SetActive(true);
    IsOpen = true;
    SoundManager::Instance()->StopBackgroundSound();
}

void GamePlay::OnClose() {
    IsOpen = false;
    GameController::Instance()->ChangeState(GameState::UI);
    StopReload();
    gameObject()->SetActive(false);
}

void GamePlay::RunReload() {
    _reloadTween.Kill(false);
    Image* image = _reloadImage.Get();
    if (image) {
        image->fillAmount = 0;
        image->gameObject()->SetActive(true);
    }
    Handle<Image> img = _reloadImage;
    Handle<GamePlay> self(this);
    // The tween serves as the per-frame tick: it loops without end, and its update handler sets
    // the fill from the audio position.
    _reloadTween = Tweens::To(std::function<float()>([img] { return img ? img->fillAmount : 0.0f; }),
                              std::function<void(float)>([img](float f) { if (auto* i = img.Get()) i->fillAmount = f; }),
                              1.0f, kLoopSeconds)
                       .SetEase(Ease::Linear)
                       .SetLoops(-1, LoopType::Restart)
                       .SetTarget(gameObject()->Id())
                       .OnUpdate([self] { if (auto* g = self.Get()) g->SyncToAudioClock(); });
    // Every track starts on this frame's sample; the loop's boundaries are counted from it.
    SoundManager::Instance()->PlayLevelAudioSources();
    _loopStartSample = AudioMixer::Get().CurrentFrameSample();
    _loopsDone = 0;
    // The next boundary is worked out from this count plus one, so zero makes the first step
    // belong to the 4-second mark; the level's volumes at the start are set by the call below.
    _loopsStepped = 0;
    _lastFrameSample = _loopStartSample;
    if (Level* level = GameController::Instance()->CurrentLevel.Get()) level->PlayAllEnableSound();
}

void GamePlay::SyncToAudioClock() {
    const int64_t now = AudioMixer::Get().CurrentFrameSample();
    // A frame in which the sample did not advance adds no length, so the ring holds only real
    // frame lengths.
    if (_lastFrameSample >= 0 && now > _lastFrameSample) {
        _recentFrameSamples[_recentFrameIndex] = now - _lastFrameSample;
        _recentFrameIndex = (_recentFrameIndex + 1) % _recentFrameSamples.size();
    }
    _lastFrameSample = now;
    const int64_t elapsed = now - _loopStartSample;
    if (elapsed < 0) return;
    _loopsDone = elapsed / kLoopSamples;
    // The indicator shows what is heard, which lags the mix by the output's delay.
    const int64_t heard = std::max<int64_t>(0, AudioMixer::Get().HeardSample() - _loopStartSample);
    // The remainder wraps the bar at each loop: 220500 samples heard leave 44100 of 176400, a fill
    // of 0.25.
    if (auto* img = _reloadImage.Get())
        img->fillAmount = static_cast<float>(heard % kLoopSamples) / static_cast<float>(kLoopSamples);
    // With a start at 1000 and no step run, the boundary is 177400. Once its step has run the
    // count is 1 and the boundary moves to 353800, so later frames before 177400 do not repeat the
    // step.
    const int64_t boundary = _loopStartSample + (_loopsStepped + 1) * kLoopSamples;
    if (now >= boundary) {
        // A long frame went past the boundary before the step could run ahead of it: join now.
        // Boundaries it skipped count once, the step is idempotent.
        _loopsStepped = _loopsDone;
        OnReloadLoopComplete(now);
    } else if (boundary - now <= StepLeadSamples()) {
        ++_loopsStepped;
        OnReloadLoopComplete(boundary);
    }
}

int64_t GamePlay::StepLeadSamples() const {
    int64_t longest = 0;
    for (int64_t n : _recentFrameSamples) longest = std::max(longest, n);
    if (longest == 0) longest = kLoopSamples / 240;  // no frame seen yet: a 1/60 s frame
    // A longest frame of 735 samples gives a lead of 735 + 367 = 1102. The cap of a quarter loop,
    // 44100 samples, keeps one very long frame from pulling the step far ahead of its boundary.
    return std::min(longest + longest / 2, kLoopSamples / 4);
}

void GamePlay::OnReloadLoopComplete(int64_t boundarySample) {
    // Runs even when the indicator is hidden or gone; only the level's volume step below depends
    // on the indicator being active.
    if (BeforeLoopStep) BeforeLoopStep(boundarySample);
    Image* image = _reloadImage.Get();
    if (!image || !image->gameObject()->activeInHierarchy()) return;
    if (Level* level = GameController::Instance()->CurrentLevel.Get()) level->PlayAllEnableSound(boundarySample);
}

void GamePlay::StopReload() {
    _reloadTween.Kill(false);
    // Emptied as well as killed, because IsLooping reads this handle.
    _reloadTween = {};
    if (auto* image = _reloadImage.Get()) {
        image->fillAmount = 0;
        image->gameObject()->SetActive(false);
    }
    SoundManager::Instance()->StopLevelAudioSources();
}

void GamePlay::OnClickSelectLevel() {
    GameController* gc = GameController::Instance();
    if (gc->IsState(GameState::UI)) return;  // a change of screen is already under way
    // Set before the fade starts, so a second tap meets the check above and starts no second fade.
    gc->ChangeState(GameState::UI);
    Handle<GamePlay> self(this);
    UIController::Instance()->StartFadeScreen([self] {
        // Closing comes first: it stops the loop and the tracks before the level they belong to is
        // destroyed.
        if (auto* g = self.Get()) g->OnClose();
        if (auto* list = UIController::Instance()->SelectLevel.Get()) list->OnOpen();
        GameController::Instance()->DestroyLevel();
    });
}

void GamePlay::OnDisableAllButtonClick() {
    GameController* gc = GameController::Instance();
    // Ignored once the state is UI, for example while the fade back to the level list is under
    // way.
    if (gc->IsState(GameState::UI)) return;
    if (Level* level = gc->CurrentLevel.Get()) level->DisableAllSound();
}

void GamePlay::OnClickBtnRoom() {
    if (auto* room = UIController::Instance()->RoomPopup.Get()) room->OnOpen(true);
}

LR_REGISTER_COMPONENT(GamePlay, Behaviour, [](OpBinder<GamePlay>& o) {
    o("OnOpen", &GamePlay::OnOpen);
    o("OnClose", &GamePlay::OnClose);
    o("RunReload", &GamePlay::RunReload);
    o("StopReload", &GamePlay::StopReload);
    o("OnClickSelectLevel", &GamePlay::OnClickSelectLevel);
    o("OnDisableAllButtonClick", &GamePlay::OnDisableAllButtonClick);
    o("OnClickBtnRoom", &GamePlay::OnClickBtnRoom);
});
