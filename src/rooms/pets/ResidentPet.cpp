/*
 * Runs a pet as a small state machine stepped by Update: Idle counts down and leads to Walk, Walk
 * ends in Idle on arrival, and a tap breaks into either with Love, which returns to Idle. left_ is
 * the timer for Idle and Love, spot_ the place last chosen. OnEnable must record the skeleton's
 * scale in home_ before a tap, because the hop starts from it.
 */
#include "rooms/pets/ResidentPet.h"

#include <cmath>

#include "foundation/Utility.h"
#include "gameplay/InputManager.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "sound/SoundManager.h"

using namespace engine;

void ResidentPet::VisitFields(FieldVisitor& v) {
    v("_skeleton", _skeleton);
    v("_inputManager", _inputManager);
    v("_spots", _spots);
    v("_idleAnim", _idleAnim);
    v("_walkAnim", _walkAnim);
    v("_loveAnim", _loveAnim);
    v("_sound", _sound);
    v.Runtime("mood", std::string(mood_ == Mood::Idle ? "idle" : mood_ == Mood::Walk ? "walk" : "love"));
}

void ResidentPet::OnEnable() {
    if (auto* s = _skeleton.Get()) home_ = s->transform()->localScale();
    if (!_spots.empty()) {
        spot_ = Random::Range(0, static_cast<int>(_spots.size()));
        if (Transform* t = _spots[spot_].Get()) transform()->SetPosition(t->position());
    }
    Idle();
}

void ResidentPet::Play(const std::string& name, bool loop) {
    if (auto* s = _skeleton.Get(); s && s->AnimationState()) s->AnimationState()->SetAnimation(0, name, loop);
}

void ResidentPet::Idle() {
    mood_ = Mood::Idle;
    left_ = Random::Range(kIdleMin, kIdleMax);
    Play(_idleAnim, true);
}

void ResidentPet::WalkToNext() {
    if (_spots.size() < 2) {
        Idle();
        return;
    }
    // Draws from one place fewer and skips the current one, so the others are equally likely: with
    // 4 spots and spot_ 1, draws 0, 1, 2 become 0, 2, 3.
    int next = Random::Range(0, static_cast<int>(_spots.size()) - 1);
    if (next >= spot_) ++next;  // any spot but the one it is at
    spot_ = next;
    mood_ = Mood::Walk;
    Play(_walkAnim, true);
}

void ResidentPet::OnTap() {
    // A tap during the love animation is ignored, so it neither restarts the hop nor extends the
    // time.
    if (mood_ == Mood::Love) return;
    mood_ = Mood::Love;
    left_ = kLoveSeconds;
    Play(_loveAnim, false);
    if (_sound)
        if (SoundManager* sound = SoundManager::Instance()) sound->PlayAudioClip(_sound);
    if (auto* s = _skeleton.Get()) {
        Transform* t = s->transform();
        Tweens::Kill(s->gameObject()->Id(), false);
        // The yoyo returns to the scale it started from, so a hop begun half stretched would leave
        // the pet misshapen.
        t->SetLocalScale(home_);
        // A hop of joy: stretched up and back, twice.
        Tweens::DOScale(t, Vec3{home_.x * 0.94f, home_.y * 1.12f, home_.z}, 0.15f)
            .SetEase(Ease::OutQuad)
            .SetLoops(4, LoopType::Yoyo);
    }
}

void ResidentPet::Update() {
    if (Input::GetMouseButtonDown(0) && !Utility::CheckTouchUI())
        if (InputManager* input = _inputManager.Get(); input && input->GetTouchObject<ResidentPet>() == this) OnTap();

    switch (mood_) {
    case Mood::Idle:
    case Mood::Love:
        left_ -= Time::deltaTime;
        if (left_ <= 0) {
            if (mood_ == Mood::Love) Idle();
            else WalkToNext();
        }
        break;
    case Mood::Walk: {
        Transform* target = spot_ < static_cast<int>(_spots.size()) ? _spots[spot_].Get() : nullptr;
        if (!target) {
            Idle();
            break;
        }
        const Vec3 pos = transform()->position(), to = target->position();
        const float dx = to.x - pos.x, dy = to.y - pos.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Facing where it goes (the rig faces right).
        if (auto* s = _skeleton.Get(); s && std::fabs(dx) > 0.01f) {
            Vec3 sc = s->transform()->localScale();
            sc.x = dx < 0 ? -std::fabs(sc.x) : std::fabs(sc.x);
            s->transform()->SetLocalScale(sc);
            home_.x = sc.x;
        }
        const float step = kSpeed * Time::deltaTime;
        // Also covers a distance of zero, so the division below has a positive d.
        if (d <= step) {
            transform()->SetPosition({to.x, to.y, pos.z});
            Idle();
        } else {
            transform()->SetPosition({pos.x + dx / d * step, pos.y + dy / d * step, pos.z});
        }
        break;
    }
    }
}

LR_REGISTER_COMPONENT(ResidentPet, Behaviour, [](OpBinder<ResidentPet>& o) { o("OnTap", &ResidentPet::OnTap); });
