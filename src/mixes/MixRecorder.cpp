/*
 * Records the live level's stage into a Mix, one opening stage per loop plus the changes inside
 * it, timed by the mixer's sample clock. A press arms it, LateUpdate starts recording once now_
 * reaches start_, and a second press sets stopAfter_ so that it ends on a boundary. last_ carries
 * the previous frame's stage and opens each loop. A recording in progress leaves through Finish,
 * which names and saves the mix.
 */
#include "mixes/MixRecorder.h"

#include "locale/Language.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "mixes/MixLibrary.h"
#include "mixes/MixPlayer.h"
#include "mixes/MixStage.h"
#include "platform/audio/AudioMixer.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "screens/GamePlay.h"
#include "screens/UIController.h"

using namespace engine;

namespace {

constexpr int64_t L = Mix::kLoopSamples;

std::string UtcNow() {
    const auto t = std::chrono::system_clock::to_time_t(WallClock::Now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::vector<int> HeardBeats(const Level& level) {
    std::vector<int> out;
    for (const SlotState& s : level.ReadStage().slots)
        if (s.heard) out.push_back(s.beat);
    return out;
}

// "Sunny day remix", "Sunny day remix 2", ...: the original's name cut (on a whole character)
// so that the whole stays within Mix::kMaxNameChars.
std::string RemixName(const std::string& original, int n) {
    const std::string suffix = " remix" + (n == 1 ? std::string() : " " + std::to_string(n));
    // With a limit of 20 characters, " remix 2" takes 8 and leaves 12 for the original name.
    size_t keep = Mix::kMaxNameChars - suffix.size(), end = 0;  // the suffix is ASCII
    while (end < original.size() && keep > 0) {
        // Moves over one whole UTF-8 character: the first byte, then any continuation bytes, whose
        // top bits are 10. A two-byte letter therefore counts once and is never split.
        do ++end;
        while (end < original.size() && (static_cast<unsigned char>(original[end]) & 0xC0) == 0x80);
        --keep;
    }
    return original.substr(0, end) + suffix;
}

}  // namespace

void MixRecorder::VisitFields(FieldVisitor& v) {
    v("_button", _button);
    v("_recordSprite", _recordSprite);
    v("_stopSprite", _stopSprite);
    v("_ring", _ring);
    v("_label", _label);
    v.Runtime("state", static_cast<int>(state_));
    v.Runtime("recordedLoops", RecordedLoops());
}

// A press while armed cancels without saving, and further presses while stopping do nothing.
void MixRecorder::OnRecordButtonClick() {
    if (MixPlayer::Instance()->IsReplaying()) return;
    switch (state_) {
        case State::Idle: Arm(); break;
        case State::Armed: Reset(); break;
        case State::Recording:
            // Stop at the end of the loop that plays, so the mix holds whole loops.
            state_ = State::Stopping;
            // With loops of 1000 samples, start_ at 5000 and now_ at 7300, loop 2 is playing and
            // stopAfter_ becomes 3, so loops 0 to 2 are kept whole.
            stopAfter_ = static_cast<int>((now_ - *start_) / L) + 1;
            break;
        case State::Stopping: break;
    }
    Refresh();
}

void MixRecorder::Arm() {
    Reset();
    state_ = State::Armed;
    GamePlay* gp = UIController::Instance()->GamePlay.Get();
    // With no loop running, start_ stays empty and LateUpdate sets it when one begins.
    if (gp && gp->IsLooping()) {
        loopStart_ = gp->LoopStartSample();
        // The end of the loop in progress: a loop started at 5000 with 2 loops of 1000 stepped
        // gives 8000.
        int64_t next = loopStart_ + (gp->SteppedLoops() + 1) * L;
        if (next - AudioMixer::Get().CurrentFrameSample() < kMinCountInSamples) next += L;
        start_ = next;
    }
    Log::Info("Mixes: recording armed");
}

void MixRecorder::Reset() {
    state_ = State::Idle;
    mix_ = Mix{};
    start_.reset();
    loopStart_ = -1;
    // Without a second press, this limit is what ends the recording.
    stopAfter_ = Mix::kMaxLoops;
    heard_.clear();
    last_ = {};
}

void MixRecorder::LateUpdate() {
    if (state_ == State::Idle) return;
    Level* level = GameController::Instance()->CurrentLevel.Get();
    GamePlay* gp = UIController::Instance()->GamePlay.Get();
    now_ = AudioMixer::Get().CurrentFrameSample();
    if (!level || !gp || !gp->IsOpen) {
        Finish(locale::Tr("the level was left"));
        return;
    }
    const bool looping = gp->IsLooping();
    if (state_ == State::Armed) {
        if (looping && gp->LoopStartSample() != loopStart_) {
            // The loop started (or restarted) since arming: on its first frame, that start is
            // the boundary; later, the next one.
            loopStart_ = gp->LoopStartSample();
            start_ = loopStart_ == now_ ? now_ : loopStart_ + (gp->SteppedLoops() + 1) * L;
            // No earlier frame shows this opening stage, so it is read now. Nothing sounded before
            // the loop, so heard_ is cleared and countIn comes out empty.
            if (*start_ == now_) last_ = MixStage::Read(*level), heard_.clear();
        } else if (!looping) {
            // The loop ended while armed, so its boundary no longer exists; wait for the next
            // start.
            start_.reset();
            loopStart_ = -1;
        }
        // Both are refreshed on each frame before the boundary, so on the boundary frame they
        // still hold what the frame before it showed.
        if (!start_ || now_ < *start_) {
            last_ = MixStage::Read(*level);
            heard_ = HeardBeats(*level);
            Refresh();
            return;
        }
        state_ = State::Recording;
        mix_.level = GameController::Instance()->CurrentLevelID;
        mix_.countIn.clear();
        // Keeps beats that were on the stage, unmuted and already heard. With 3 heard, 5 muted and
        // 8 not yet heard, countIn is just 3.
        for (const StageSlot& s : last_.slots)
            if (s.beat && !s.muted && std::find(heard_.begin(), heard_.end(), s.beat) != heard_.end()) mix_.countIn.push_back(s.beat);
        Log::Info("Mixes: recording from mixer sample " + std::to_string(*start_));
    }
    // Recording or stopping.
    if (!looping || gp->LoopStartSample() != loopStart_) {
        // Stopped or restarted on this frame: the loop in progress is not whole.
        const int whole = static_cast<int>(std::max<int64_t>(0, now_ - *start_) / L);
        if (static_cast<int>(mix_.loops.size()) > whole) mix_.loops.resize(static_cast<size_t>(whole));
        Finish(locale::Tr("the mix stopped playing"));
        return;
    }
    const int64_t loop = (now_ - *start_) / L;
    if (loop >= stopAfter_) {
        Finish("");
        return;
    }
    while (static_cast<int64_t>(mix_.loops.size()) <= loop) mix_.loops.push_back(MixLoop{last_, {}});
    // Loops opened just above begin with last_, the stage from before this frame, so anything that
    // differs now is stored as a change inside the current loop.
    StageState s = MixStage::Read(*level);
    if (s != last_) {
        auto& changes = mix_.loops[static_cast<size_t>(loop)].changes;
        // The offset is relative to the loop: sample 7300 with start_ at 5000 and loops of 1000 is
        // stored as 300 in loop 2. MixPlayer steps through the changes in this order.
        if (changes.size() < static_cast<size_t>(Mix::kMaxChangesPerLoop)) changes.push_back({now_ - *start_ - loop * L, s});
        else changes.back().stage = s;  // a flurry of taps: keep where it ended
        last_ = s;
    }
    Refresh();
}

// An empty reason means a normal end. The state and the mix are taken out first because Reset
// clears both, and an armed recorder returns with nothing saved or shown.
void MixRecorder::Finish(const std::string& why) {
    const State was = state_;
    Mix mix = std::move(mix_);
    Reset();
    Refresh();
    if (was == State::Armed || was == State::Idle) return;
    MixPlayer* player = MixPlayer::Instance();
    if (mix.loops.empty()) {
        player->ShowMessage(locale::Format(locale::Tr("Nothing was recorded: {0}."), {why.empty() ? locale::Tr("no whole loop") : why}));
        return;
    }
    mix.remixOf = player->RemixOf();
    // Takes the first number whose file does not exist, so an earlier mix is not overwritten: if
    // the file for "Level 3 mix 1" is there, this becomes "Level 3 mix 2".
    for (int n = 1;; ++n) {
        mix.name = mix.remixOf.empty() ? "Level " + std::to_string(mix.level) + " mix " + std::to_string(n) : RemixName(mix.remixOf, n);
        const auto file = std::filesystem::path(MixLibrary::Folder()) / (MixLibrary::FileStem(mix.name) + MixLibrary::kExtension);
        if (!std::filesystem::exists(file)) break;
    }
    mix.created = UtcNow();
    std::string error;
    const std::string path = MixLibrary::Save(mix, &error);
    if (path.empty()) {
        player->ShowMessage(locale::Format(locale::Tr("The mix could not be saved: {0}"), {error}));
        return;
    }
    Log::Info("Mixes: saved " + path);
    const long loops = static_cast<long>(mix.loops.size());
    player->ShowMessage(locale::Format(locale::TrN("Saved \"{0}\" ({1} loop) to My mixes", "Saved \"{0}\" ({1} loops) to My mixes", loops),
                                       {mix.name, std::to_string(loops)}) + (why.empty() ? "" : ": " + why));
}

void MixRecorder::OnDisable() {
    if (state_ == State::Recording || state_ == State::Stopping) {
        // now_ is from the last LateUpdate. The unfinished loop is cut here because Finish saves
        // the loops as it finds them.
        const int whole = start_ ? static_cast<int>(std::max<int64_t>(0, now_ - *start_) / L) : 0;
        if (static_cast<int>(mix_.loops.size()) > whole) mix_.loops.resize(static_cast<size_t>(whole));
        Finish(locale::Tr("the level was left"));
    } else {
        Reset();
        Refresh();
    }
}

void MixRecorder::Refresh() {
    const bool recording = state_ == State::Recording || state_ == State::Stopping;
    if (auto* b = _button.Get()) b->SetSprite(recording ? _stopSprite : _recordSprite);
    if (auto* r = _ring.Get()) r->SetActive(recording);
    Text* label = _label.Get();
    if (!label) return;
    label->gameObject()->SetActive(state_ != State::Idle);
    if (state_ == State::Armed) {
        if (!start_) label->text = N_("drop a beat");
        else {
            // Rounded up at 44100 samples a second: 66150 samples left is 1.5 and shows 2, and the
            // last second shows 1.
            const int seconds = static_cast<int>(std::ceil(static_cast<double>(*start_ - now_) / 44100.0));
            label->text = locale::Format(locale::Tr("in {0}"), {std::to_string(seconds)});
        }
    } else if (recording) {
        const int loop = start_ ? static_cast<int>(std::max<int64_t>(0, now_ - *start_) / L) + 1 : 1;
        // The total is the limit until a stop is asked for, then the loop at which recording will
        // end.
        label->text = std::to_string(std::min(loop, stopAfter_)) + " / " + std::to_string(state_ == State::Stopping ? stopAfter_ : Mix::kMaxLoops);
    }
}

LR_REGISTER_COMPONENT(MixRecorder, Behaviour, [](OpBinder<MixRecorder>& o) {
    o("OnRecordButtonClick", &MixRecorder::OnRecordButtonClick);
});
