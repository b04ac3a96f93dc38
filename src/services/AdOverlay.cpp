/*
 * Reads the ad break's state every frame, mirrors it onto the overlay's widgets and paints the
 * next trailer frame into the video's texture. Awake installs the sound hooks and attaches that
 * texture; OnDestroy takes the hooks out again. The buttons only pass the click to AdBreak, and
 * the widgets follow once Update reads the changed state. Animation runs on unscaled time, so it
 * keeps moving while the game's time scale is zero.
 */
#include "services/AdOverlay.h"

#include "locale/Language.h"

#include <algorithm>
#include <cmath>

#include "sound/SoundManager.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "standins/AdBreak.h"
#include "services/ServiceSupport.h"

namespace TORVALE {

namespace {

// Quiets the game's sound only when the scene has a sound manager (Instance() would make one).
void QuietGame(bool quiet) {
    if (!engine::Scene::Current().FindObjectOfType<SoundManager>(true)) return;
    if (quiet) SoundManager::Instance()->MuteSoundWhenAdsOpen();
    else SoundManager::Instance()->PlaySoundWhenAdsClose();
}

// Clamps first because the gradient's channels can leave 0..1; adding 0.5 rounds to the nearest
// step, so 0.5 becomes 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

void AdOverlay::VisitFields(engine::FieldVisitor& v) {
    v("_content", _content);
    v("_networkName", _networkName);
    v("_countdown", _countdown);
    v("_progress", _progress);
    v("_skipButton", _skipButton);
    v("_closeButton", _closeButton);
    v("_video", _video);
    v("_callToAction", _callToAction);
    v.Runtime("shown", shown_);
}

void AdOverlay::Awake() {
    // The hooks capture nothing, so they hold no pointer to this overlay.
    engine::AdBreak::SetHooks([] { QuietGame(true); }, [] { QuietGame(false); });
    if (auto* video = _video.Get()) video->texture = {kViewTexture, LoadRenderTexture(kViewTexture)};
    if (auto* c = _content.Get()) c->SetActive(false);
}

void AdOverlay::OnDestroy() { engine::AdBreak::SetHooks(nullptr, nullptr); }

void AdOverlay::OnClickSkip() { engine::AdBreak::Skip(); }

void AdOverlay::OnClickClose() { engine::AdBreak::Close(); }

void AdOverlay::Update() {
    const engine::AdBreakState state = engine::AdBreak::State();
    // Entered only on the frame where a break opens or closes, so the length and opening time stay
    // fixed during the break.
    if (state.active != shown_) {
        shown_ = state.active;
        if (shown_) {
            // The time remaining when the break is first seen counts as its full length; the floor
            // keeps the progress division away from zero.
            videoSeconds_ = std::max(0.001, state.secondsRemaining);
            openedAt_ = engine::Time::unscaledTime;
        }
        if (auto* c = _content.Get()) c->SetActive(shown_);
    }
    if (!shown_) return;

    if (auto* t = _networkName.Get()) t->text = locale::Format(locale::Tr("Ad  {0}"), {state.networkName});
    if (auto* t = _countdown.Get()) {
        // Rounds up, so 4.2 s left reads 5; the tiny subtraction keeps 5.0000000001 from reading
        // 6.
        const int left = static_cast<int>(std::ceil(state.secondsRemaining - 1e-6));
        t->text = state.canClose ? locale::Tr("Reward earned!")
                                 : locale::Format(locale::TrN("Reward in {0}", "Reward in {0}", left), {std::to_string(left)});
    }
    // A video of 30 s with 12 s left fills 1 - 12/30 = 0.6.
    if (auto* p = _progress.Get()) p->fillAmount = static_cast<float>(1.0 - state.secondsRemaining / videoSeconds_);
    if (auto* s = _skipButton.Get(); s && s->activeSelf() != state.canSkip) s->SetActive(state.canSkip);
    if (auto* c = _closeButton.Get(); c && c->activeSelf() != state.canClose) c->SetActive(state.canClose);

    const double t = engine::Time::unscaledTime - openedAt_;
    if (auto* cta = _callToAction.Get()) {
        // Swings between 0.94 and 1.06 of full size, roughly once a second.
        float s = 1.0f + 0.06f * static_cast<float>(std::sin(t * 6.0));
        cta->SetLocalScale({s, s, 1});
    }
    if (auto* video = _video.Get(); video && video->texture) PaintTrailer(*video->texture.get(), t);
}

// A music-game trailer: a sliding sunset gradient, an equalizer dancing to a 120 bpm beat and a
// ball hopping from bar to bar.
void AdOverlay::PaintTrailer(engine::RenderTexture& tex, double seconds) {
    // At least one pixel each way, since both sizes are divisors below.
    const int w = std::max(1, tex.width), h = std::max(1, tex.height);
    tex.rgba.resize(static_cast<size_t>(w) * h * 4);
    const float time = static_cast<float>(seconds);
    // Two beats a second: at 1.3 s, 2.6 beats have passed and this is 0.6.
    const float beat = std::fmod(time * 2.0f, 1.0f);           // 0..1 within each beat
    const float pulse = std::exp(-beat * 5.0f);                  // kick on the beat
    constexpr int kBars = 12;
    float barHeight[kBars];
    // Heights stay within 0.25..0.70, which keeps the ball's centre at or below 0.96; the 0.9
    // phase step sets neighbouring bars apart.
    for (int b = 0; b < kBars; ++b)
        barHeight[b] = 0.25f + 0.45f * (0.5f + 0.5f * std::sin(time * 3.1f + b * 0.9f)) * (0.6f + 0.4f * pulse);
    // One bar per beat, wrapping after the twelfth: at 3.2 s the ball is over bar 6, at 6.5/12 of
    // the width. `seconds` must not be negative, because this indexes barHeight.
    const int hop = static_cast<int>(time * 2.0f) % kBars;
    const float ballX = (hop + 0.5f) / kBars;
    const float ballY = barHeight[hop] + 0.08f + 0.18f * std::sin(beat * 3.14159f);

    for (int y = 0; y < h; ++y) {
        const float v = 1.0f - (y + 0.5f) / h;  // 0 at the bottom
        for (int x = 0; x < w; ++x) {
            const float u = (x + 0.5f) / w;
            const float g = v + 0.15f * std::sin(u * 4.0f + time * 0.8f);
            float r = 0.35f + 0.6f * g + 0.1f * pulse;
            float gr = 0.12f + 0.25f * (1.0f - g);
            float bl = 0.55f + 0.35f * std::sin(time * 0.5f + u * 2.0f);
            // The min guards against float rounding at the right edge, where the index could
            // otherwise reach 12.
            const int bar = std::min(kBars - 1, static_cast<int>(u * kBars));
            const float inBar = u * kBars - bar;
            // Leaves 15% of each slot bare on both sides, which makes the gaps between bars.
            if (inBar > 0.15f && inBar < 0.85f && v < barHeight[bar]) {
                const float k = v / barHeight[bar];
                r = 0.2f + 0.8f * k;
                gr = 0.9f - 0.3f * k;
                bl = 1.0f;
            }
            // The aspect ratio turns the horizontal distance into units of height, so the ball is
            // round at any texture size; its radius is the root of 0.004, about 0.063.
            const float dx = (u - ballX) * w / h, dy = v - ballY;
            if (dx * dx + dy * dy < 0.004f) r = gr = bl = 1.0f;
            uint8_t* p = &tex.rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = Byte(r);
            p[1] = Byte(gr);
            p[2] = Byte(bl);
            p[3] = 255;
        }
    }
    // Raised after the last pixel, so a new number goes with a complete frame.
    ++tex.version;
}

LR_REGISTER_COMPONENT(AdOverlay, Behaviour, [](engine::OpBinder<AdOverlay>& o) {
    o("OnClickSkip", &AdOverlay::OnClickSkip);
    o("OnClickClose", &AdOverlay::OnClickClose);
});

}  // namespace TORVALE
