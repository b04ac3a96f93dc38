/*
 * Draws a combo's bonus in time with the music. Play keeps the look and the beams' resting place,
 * Update turns the track's time into a count of beats, and Apply works out the picture from that
 * count, so a skipped frame causes no drift. Stop and OnDisable both put the moved objects back
 * through Restore, with playing_ making sure it happens once.
 */
#include "progression/ComboScene.h"

#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Tween.h"
#include "progression/ComboList.h"

using namespace engine;

namespace {
// A hit at each beat that fades before the next: 1 on the beat, falling off quickly.
float Decay(float phase, float sharpness) { return std::exp(-sharpness * phase); }
// Apply compares these names itself, so a new one needs a branch there as well: an unknown light
// plays as "pulse", an unknown camera holds the stage still.
const char* const kLights[] = {"sweep", "strobe", "chase", "pulse"};
const char* const kCameras[] = {"punch", "sway", "push", "rock"};
}  // namespace

bool ComboScene::KnownLights(const std::string& name) {
    for (const char* n : kLights)
        if (name == n) return true;
    return false;
}

bool ComboScene::KnownCamera(const std::string& name) {
    for (const char* n : kCameras)
        if (name == n) return true;
    return false;
}

void ComboScene::VisitFields(FieldVisitor& v) {
    v("_wash", _wash);
    v("_beams", _beams);
    v("_confetti", _confetti);
    v("_stage", _stage);
    v("_background", _background);
    v.Runtime("playing", playing_);
    v.Runtime("lights", lights_);
    v.Runtime("camera", camera_);
}

void ComboScene::Play(const ComboLook& look, AudioSource* clock, float beatSeconds, int meter, float seconds) {
    // Must come before beamsHome_ is read below, or the place the beams had moved to in the last
    // bonus would become their home.
    if (playing_) Restore();
    playing_ = true;
    lights_ = look.Lights;
    camera_ = look.Camera;
    wash_ = look.Wash;
    clock_ = Handle<AudioSource>(clock);
    lastTime_ = clock ? clock->time() : 0.0f;
    elapsed_ = 0;
    // Beat length and meter are divided by later, so zero or less falls back to half a second and
    // four beats.
    beat_ = beatSeconds > 0 ? beatSeconds : 0.5f;
    meter_ = meter > 0 ? meter : 4;
    seconds_ = seconds;
    if (auto* b = _beams.Get()) beamsHome_ = b->transform()->localPosition().x;
    gameObject()->SetActive(true);
    // Draws the first beat at once instead of showing stale values until the next Update.
    Apply(0);
}

void ComboScene::Stop() {
    if (!playing_) return;
    Restore();
    // Cleared before the object is switched off, so OnDisable finds nothing left to restore.
    playing_ = false;
    gameObject()->SetActive(false);
}

// Covers the object being switched off by something other than Stop.
void ComboScene::OnDisable() {
    if (playing_) {
        Restore();
        playing_ = false;
    }
}

void ComboScene::Update() {
    if (!playing_) return;
    AudioSource* clock = clock_.Get();
    if (clock) {
        // The track loops: a time that went back has wrapped round the clip's end.
        const float t = clock->time();
        float step = t - lastTime_;
        const AudioClip* clip = clock->clip();
        // In a clip of 8 s, going from 7.9 to 0.1 gives -7.8, plus 8 is the 0.2 s really played.
        // Without a clip a step back is ignored.
        if (step < 0 && clip) step += static_cast<float>(clip->Frames()) / kAudioSampleRate;
        if (step > 0) elapsed_ += step;
        lastTime_ = t;
    }
    // The sound is heard later than the track's time says, so the picture is held back by the same
    // delay; the clamp below keeps the first moments at beat 0.
    const float heard = elapsed_ - static_cast<float>(AudioMixer::Get().VisualDelaySeconds());
    Apply(std::max(heard, 0.0f) / beat_);
}

void ComboScene::Apply(float beats) {
    // At 5.25 beats in a meter of 4: phase 0.25, beat 5, no downbeat (5 % 4 is 1), bar 1.3125.
    const float phase = beats - std::floor(beats);  // within the beat
    const int beat = static_cast<int>(std::floor(beats));
    const bool downbeat = beat % meter_ == 0;
    const float bar = beats / static_cast<float>(meter_);
    const bool calm = Tweens::ReducedMotion();
    const float hit = Decay(phase, 5.0f);

    if (auto* w = _wash.Get()) {
        Color c = wash_;
        // On the beat the wash reaches 0.5 of its own alpha on a downbeat and 0.4 on the others,
        // sinking towards 0.25 between them. With reduced motion it stays at 0.35.
        const float breathe = calm ? 0.35f : 0.25f + 0.25f * hit * (downbeat ? 1.0f : 0.6f);
        c.a = wash_.a * breathe;
        w->color = c;
    }
    if (auto* b = _beams.Get()) {
        Transform* tr = b->transform();
        // The wash colour moved halfway to white: a red of 0.2 becomes 0.6.
        Color c{std::min(1.0f, wash_.r * 0.5f + 0.5f), std::min(1.0f, wash_.g * 0.5f + 0.5f),
                std::min(1.0f, wash_.b * 0.5f + 0.5f), 0.85f};
        // Angle, place and scale start from rest on each call, so a branch sets only what it moves
        // and nothing builds up from frame to frame.
        Vec3 euler{0, 0, 0};
        Vec3 pos = tr->localPosition();
        pos.x = beamsHome_;
        float scale = 1.0f;
        if (lights_ == "sweep") {
            // One swing across the stage and back every two beats.
            euler.z = 14.0f * std::sin(beats * kPi);
        } else if (lights_ == "strobe") {
            // Falls faster than the other hits, for a hard flash; reduced motion gets a steady
            // light instead.
            c.a = calm ? 0.6f : 0.15f + 0.85f * Decay(phase, 9.0f);
        } else if (lights_ == "chase") {
            // Across the stage over a bar, back over the next.
            const float u = bar - 2.0f * std::floor(bar / 2.0f);
            // u runs from 0 to 2 over two bars: at 0 the beams are 220 left of home, at 1 they are
            // 220 right, and towards 2 they come back, so the ends join without a jump.
            pos.x = beamsHome_ + 220.0f * (u < 1 ? 2 * u - 1 : 3 - 2 * u);
        } else {  // pulse
            scale = 1.0f + 0.12f * hit;
            c.a = 0.55f + 0.4f * hit;
        }
        b->color = c;
        tr->SetLocalEulerAngles(euler);
        tr->SetLocalPosition(pos);
        tr->SetLocalScale({scale, scale, 1});
    }
    if (auto* f = _confetti.Get()) {
        Color c = Color::White();
        c.a = 0.55f + 0.45f * (calm ? 0.5f : hit);
        f->color = c;
    }
    // With reduced motion the stage and background are left at rest.
    if (calm) return;
    float zoom = 1.0f, tilt = 0.0f;
    if (camera_ == "punch") {
        zoom = 1.0f + (downbeat ? 0.06f : 0.035f) * Decay(phase, 6.0f);
    } else if (camera_ == "sway") {
        // Leans 2.2 degrees one way in the middle of a bar and the other way in the middle of the
        // next, passing upright at each bar line.
        tilt = 2.2f * std::sin(bar * kPi);
    } else if (camera_ == "push") {
        // In slowly over the bonus, a nudge on each downbeat.
        const float whole = seconds_ > 0 ? std::min(1.0f, beats * beat_ / seconds_) : 0.0f;
        // In a bonus of 16 s the zoom is 1.04 after 8 s and 1.08 at the end, with up to 0.02 more
        // on a downbeat.
        zoom = 1.0f + 0.08f * whole + (downbeat ? 0.02f * hit : 0.0f);
    } else if (camera_ == "rock") {
        // Side to side on every beat, quick into each side and held there.
        const float c = std::cos(beats * kPi);
        // The root flattens the peaks: a quarter beat past a side the cosine is 0.71, but its root
        // is still 0.84. The sign is handled apart because a negative number has no real root.
        tilt = 1.8f * (c < 0 ? -std::sqrt(-c) : std::sqrt(c));
        zoom = 1.0f + 0.02f * hit;
    }
    if (auto* t = _stage.Get()) {
        t->SetLocalScale({zoom, zoom, 1});
        t->SetLocalEulerAngles({0, 0, tilt});
    }
    if (auto* t = _background.Get()) {
        // Tilted, the picture is zoomed in enough that its corners stay off screen.
        const float cover = zoom * (1.0f + 0.035f * std::fabs(tilt));
        // At a tilt of 2.2 degrees and no other zoom the scale is 1.077.
        t->SetLocalScale({cover, cover, 1});
        t->SetLocalEulerAngles({0, 0, tilt});
    }
}

void ComboScene::Restore() {
    // Stage and background go back to scale 1 and no rotation, not to remembered values, so they
    // are expected to rest that way.
    for (auto* t : {_stage.Get(), _background.Get()}) {
        if (!t) continue;
        t->SetLocalScale({1, 1, 1});
        t->SetLocalEulerAngles({0, 0, 0});
    }
    if (auto* b = _beams.Get()) {
        Transform* tr = b->transform();
        Vec3 pos = tr->localPosition();
        // Only x is put back, as the lights move the beams along no other axis.
        pos.x = beamsHome_;
        tr->SetLocalPosition(pos);
        tr->SetLocalEulerAngles({0, 0, 0});
        tr->SetLocalScale({1, 1, 1});
    }
}

LR_REGISTER_COMPONENT(ComboScene, Behaviour, [](OpBinder<ComboScene>&) {});
