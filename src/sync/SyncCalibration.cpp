/*
 * Measures how late the player hears sound by comparing taps with a looping click. Open starts the
 * click and notes its first frame; each tap adds its distance from the nearest click, and after
 * enough taps the median goes to the mixer and to Prefs. Awake puts the stored value back into the
 * mixer. The source id `click_` doubles as the sign that a session is open.
 */
#include "sync/SyncCalibration.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "locale/Language.h"
#include "platform/audio/AudioClip.h"
#include "platform/device/Log.h"
#include "platform/storage/Prefs.h"
#include "screens/ListLevel.h"

using namespace engine;

namespace {

// Half a second with a short wood-block click at its start, looped.
std::shared_ptr<AudioClip> ClickClip() {
    // Two interleaved channels, so two floats per frame; whatever the click does not fill stays
    // silent.
    std::vector<float> samples(2 * SyncCalibration::kClickFrames, 0.0f);
    constexpr double kPi = 3.14159265358979;
    for (int i = 0; i < 1323; ++i) {  // 30 ms
        const double t = i / 44100.0;
        // The decay leaves under 1% at 30 ms (e^-4.8), so the cut makes no second click. The two
        // sines peak below 0.75, clear of clipping.
        const double v = 0.5 * std::exp(-t * 160) * (std::sin(2 * kPi * 1800 * t) + 0.5 * std::sin(2 * kPi * 3100 * t));
        samples[2 * i] = samples[2 * i + 1] = static_cast<float>(v);
    }
    return AudioClip::FromSamples("SyncClick", std::move(samples));
}

std::string Milliseconds(double seconds) { return std::to_string(static_cast<int>(std::lround(seconds * 1000))); }

}  // namespace

void SyncCalibration::VisitFields(FieldVisitor& v) {
    v("_panel", _panel);
    v("_status", _status);
    v.Runtime("taps", static_cast<int>(lags_.size()));
    v.Runtime("offsetMs", static_cast<int>(std::lround(AudioMixer::Get().LatencyOffset() * 1000)));
}

void SyncCalibration::Awake() { AudioMixer::Get().SetLatencyOffset(StoredOffset()); }

double SyncCalibration::StoredOffset() { return Prefs::Get().GetInt(kOffsetKey, 0) / 1000.0; }

double SyncCalibration::OffsetFor(std::vector<int64_t> lags) {
    if (lags.empty()) return 0;
    std::sort(lags.begin(), lags.end());
    const size_t n = lags.size();
    // An even count takes the mean of the middle two. A median keeps one stray tap from moving the
    // result: 2000, 2205, 2205 and 9000 give 2205 frames, 0.05 s at 44100 Hz.
    const double median = n % 2 ? static_cast<double>(lags[n / 2]) : (lags[n / 2 - 1] + lags[n / 2]) / 2.0;
    return std::clamp(median / AudioMixer::kSampleRate, kMinOffset, kMaxOffset);
}

void SyncCalibration::Open() {
    AudioMixer& mixer = AudioMixer::Get();
    // Opening again without Done would otherwise leave the earlier click playing with no id to
    // stop it.
    StopClick();
    click_ = mixer.CreateSource();
    mixer.SetClip(click_, ClickClip());
    mixer.SetLoop(click_, true);
    mixer.Play(click_);
    // Taps are measured from this frame, so it is read right after Play.
    clickStart_ = mixer.CurrentFrameSample();
    lags_.clear();
    measured_ = false;
    if (auto* p = _panel.Get()) p->SetActive(true);
    Show(N_("Tap along to the click"));
}

void SyncCalibration::OnTapClick() {
    // Taps count only while the click plays, and not once a result is on show.
    if (!click_.IsValid() || measured_) return;
    AudioMixer& mixer = AudioMixer::Get();
    // What is heard at this tap, by what the device reports alone.
    const int64_t reported = mixer.VisualDelayFrames() - std::llround(mixer.LatencyOffset() * AudioMixer::kSampleRate);
    // `%` keeps the sign of a negative number, hence the second round: -100 becomes 21950, which
    // the next line turns back into 100 frames ahead.
    const int64_t into = ((mixer.CurrentFrameSample() - reported - clickStart_) % kClickFrames + kClickFrames) % kClickFrames;
    // The lag lies between -11025 and 11024 frames, about a quarter second either way. A tap 2205
    // frames in is 50 ms late.
    const int64_t lag = into < kClickFrames / 2 ? into : into - kClickFrames;  // behind the nearest click, or ahead of it
    lags_.push_back(lag);
    // Below 1 during the warm-up, so the first two taps both show 6 to go, the third shows 5 and
    // the eighth gives the result.
    const int counted = static_cast<int>(lags_.size()) - kWarmUpTaps;
    if (counted < kCountedTaps) {
        const int left = kCountedTaps - std::max(counted, 0);
        Show(locale::Format(locale::TrN("{0} tap to go", "{0} taps to go", left), {std::to_string(left)}));
        return;
    }
    const double offset = OffsetFor(std::vector<int64_t>(lags_.begin() + kWarmUpTaps, lags_.end()));
    // Replaces the old offset rather than adding to it, since the lags were measured with that
    // offset taken out.
    mixer.SetLatencyOffset(offset);
    Prefs::Get().SetInt(kOffsetKey, static_cast<int>(std::lround(offset * 1000)));
    Log::Info("Sync: taps lag the click by " + Milliseconds(offset) + " ms");
    lags_.clear();
    measured_ = true;
    Show(offset >= 0 ? locale::Format(locale::Tr("Heard {0} ms late: the dancers now wait for it"), {Milliseconds(offset)})
                     : locale::Format(locale::Tr("Heard {0} ms early: the dancers now move sooner"), {Milliseconds(-offset)}));
}

void SyncCalibration::OnResetClick() {
    // The click keeps playing, so the player can tap a new offset straight away.
    AudioMixer::Get().SetLatencyOffset(0);
    Prefs::Get().SetInt(kOffsetKey, 0);
    lags_.clear();
    measured_ = false;
    Show(N_("No offset: tap along to set one"));
}

void SyncCalibration::OnDoneClick() {
    StopClick();
    if (auto* p = _panel.Get()) p->SetActive(false);
}

// Covers closing by any way other than Done, so the loop does not play on.
void SyncCalibration::OnDisable() { StopClick(); }

void SyncCalibration::StopClick() {
    if (click_.IsValid()) AudioMixer::Get().DestroySource(click_);
    // Clearing the id makes a second call do nothing and OnTapClick ignore further taps.
    click_ = {};
}

void SyncCalibration::Show(const std::string& status) {
    if (auto* t = _status.Get()) t->text = status;
}

LR_REGISTER_COMPONENT(SyncCalibration, Behaviour, [](OpBinder<SyncCalibration>& o) {
    o("OnTapClick", &SyncCalibration::OnTapClick);
    o("OnResetClick", &SyncCalibration::OnResetClick);
    o("OnDoneClick", &SyncCalibration::OnDoneClick);
});

void SyncCalibrationButton::OnClick() {
    if (auto* list = ListLevel::Instance()) list->CloseSettingGroup();
    if (auto* sync = SyncCalibration::Instance()) sync->Open();
}

LR_REGISTER_COMPONENT(SyncCalibrationButton, Behaviour, [](OpBinder<SyncCalibrationButton>& o) {
    o("OnClick", &SyncCalibrationButton::OnClick);
});
