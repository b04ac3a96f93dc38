/*
 * Takes a mix from a link, a file or a caller and replays it on the live level as a small state
 * machine. BeginReplay opens the gameplay screen and loads the level, Update waits until it is
 * ready, and StartOnStage fixes start_, the mixer sample from which positions in the mix are
 * measured. While playing, the GamePlay hook brings loop boundaries to OnLoopStep, and Update
 * makes the changes inside a loop from the mixer clock. With a render open, the end passes through
 * Draining and, for video, Card before the game quits; otherwise it fades back to the level list.
 * Refuse is the shared exit for a mix that cannot be played.
 */
#include "mixes/MixPlayer.h"

#include "locale/Language.h"

#include <cstdio>
#include <filesystem>

#include "foundation/LaunchRequest.h"
#include "foundation/SectionSettings.h"
#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "mixes/MixLibrary.h"
#include "mixes/MixLink.h"
#include "mixes/MixRender.h"
#include "mixes/MixStage.h"
#include "mixes/MyMixes.h"
#include "mixes/ShareView.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Time.h"
#include "platform/device/Log.h"
#include "platform/runtime/Host.h"
#include "platform/render/OrthoCamera.h"
#include "screens/GamePlay.h"
#include "screens/ListLevel.h"
#include "screens/MainMenu.h"
#include "screens/UIController.h"

using namespace engine;

namespace {
GamePlay* Screen() { return UIController::Instance()->GamePlay.Get(); }
Level* LiveLevel() { return GameController::Instance()->CurrentLevel.Get(); }
// Asks the launch request, not render_, so it already holds before the encoder is opened and still
// holds after render_ has been dropped.
bool Rendering() { return !LaunchRequest::Current().renderOut.empty(); }
}  // namespace

MixPlayer::MixPlayer() = default;
MixPlayer::~MixPlayer() = default;

void MixPlayer::VisitFields(FieldVisitor& v) {
    v("_replay", _replay);
    v("_bannerText", _bannerText);
    v("_stopButton", _stopButton);
    v("_remixButton", _remixButton);
    v("_card", _card);
    v("_cardName", _cardName);
    v("_cardTagline", _cardTagline);
    v("_message", _message);
    v("_messageText", _messageText);
    v.Runtime("replaying", IsReplaying());
    v.Runtime("startSample", start_);
    v.Runtime("remixOf", remixOf_);
}

// A second message replaces the first and restarts the countdown, which Update runs down before
// hiding the panel.
void MixPlayer::ShowMessage(const std::string& text) {
    Log::Info("Mixes: " + text);
    if (auto* t = _messageText.Get()) t->text = text;
    if (auto* m = _message.Get()) m->SetActive(true);
    messageLeft_ = kMessageSeconds;
}

// A call during a replay is ignored, and its onEnded is dropped with it. The phase stays Idle
// until the fade's callback reaches BeginReplay.
void MixPlayer::Play(const Mix& mix, Callback onEnded) {
    if (IsReplaying()) return;
    onEnded_ = onEnded;
    Handle<MixPlayer> self(this);
    // The callback may run after the caller's mix is gone, so it carries its own copy, and a
    // handle in case the player itself is destroyed first.
    Mix copy = mix;
    UIController::Instance()->StartFadeScreen([self, copy] {
        if (auto* p = self.Get()) p->BeginReplay(copy);
    });
}

void MixPlayer::Launch(const std::string& linkOrPath) {
    std::string error;
    std::optional<Mix> mix;
    // The link test comes first, so a string that names a link is never looked up on disk. Text
    // that is neither a link nor an existing file goes to Decode as well, and a failure there is
    // worded as a link error.
    const bool isFile = !MixLink::Names(linkOrPath) && std::filesystem::is_regular_file(linkOrPath);
    if (isFile) mix = MixLibrary::Load(linkOrPath, &error);
    else mix = MixLink::Decode(linkOrPath, &error);
    if (!mix) {
        Refuse(locale::Format(isFile ? locale::Tr("This mix file cannot be played: {0}") : locale::Tr("This mix link cannot be played: {0}"), {error}));
        return;
    }
    Launch(*mix);
}

void MixPlayer::Launch(const Mix& mix) {
    // The encoder is opened before the level is loaded, so an output that cannot be written ends
    // the run before any replay begins.
    if (Rendering()) {
        std::string error;
        render_ = std::make_unique<MixRender>();
        const int w = static_cast<int>(Camera::screenPixels.x), h = static_cast<int>(Camera::screenPixels.y);
        MediaTags tags;
        tags.title = mix.name;
        tags.artist = tags.album = MixRender::kArtist;
        tags.comment = "Level " + std::to_string(mix.level);
        if (!render_->Open(LaunchRequest::Current().renderOut, w, h, tags, &error)) {
            // Dropped before Refuse, which calls Abort on a render_ that is still set.
            render_.reset();
            Refuse(error);
            return;
        }
    }
    BeginReplay(mix);
}

void MixPlayer::Start() {
    Handle<MixPlayer> self(this);
    // The page's own anchors, or its fragment cleared, open nothing.
    HostLinks::SetHandler([self](const std::string& link) {
        if (auto* p = self.Get(); p && MixLink::Names(link)) p->OpenLink(link);
    });
}

// The link is decoded first, but the running replay stops even when decoding fails, because Refuse
// then takes the screen back to the level list. Links are ignored during a render.
void MixPlayer::OpenLink(const std::string& link) {
    if (Rendering()) return;
    std::string error;
    std::optional<Mix> mix = MixLink::Decode(link, &error);
    // Has to precede Play, which returns at once unless the phase is Idle.
    StopQuietly();
    if (auto* mixes = MyMixes::Instance(); mixes && mixes->IsOpen) mixes->OnClose();
    if (!mix) {
        Refuse(locale::Format(locale::Tr("This mix link cannot be played: {0}"), {error}));
        return;
    }
    Play(*mix);
}

// Ends a replay with no fade and without calling onEnded_, since another mix or a refusal takes
// the screen next. The record button is left as it is: BeginReplay hides it and Refuse shows it.
void MixPlayer::StopQuietly() {
    if (phase_ == Phase::Idle) return;
    if (GamePlay* gp = Screen()) {
        gp->BeforeLoopStep = nullptr;
        gp->StopReload();
    }
    if (Level* level = LiveLevel()) level->inputLocked = level->spectator = false;
    phase_ = Phase::Idle;
    share_.End();
    onEnded_ = {};
    if (auto* r = _replay.Get()) r->SetActive(false);
}

void MixPlayer::ShowRecordButton(bool shown) {
    // A replay is not recorded again; nor does the button belong in its video.
    if (GamePlay* gp = Screen())
        if (Transform* t = gp->transform()->Find("Top/Record")) t->gameObject()->SetActive(shown);
}

// A render ends the process with code 2 and the reason on stderr; otherwise the level is destroyed
// and the level list opens with the message over it. It leaves phase_ alone.
void MixPlayer::Refuse(const std::string& message) {
    ShowRecordButton(true);
    Log::Error("Mixes: " + message);
    if (Rendering()) {
        if (render_) render_->Abort();
        render_.reset();
        std::fprintf(stderr, "looproom: %s\n", message.c_str());
        Application::Quit(2);
        return;
    }
    // Back to the level list, with the reason on it.
    UIController* ui = UIController::Instance();
    GameController* gc = GameController::Instance();
    if (auto* menu = ui->MainMenu.Get()) menu->OnClose();
    if (auto* gp = ui->GamePlay.Get(); gp && gp->IsOpen) gp->OnClose();
    gc->DestroyLevel();
    gc->ChangeState(GameState::UI);
    if (auto* list = ui->SelectLevel.Get()) list->OnOpen();
    ShowMessage(message);
    // The member is cleared before the call, so a callback that starts another replay through Play
    // keeps the onEnded_ it has just set.
    Callback done = onEnded_;
    onEnded_ = {};
    done.Invoke();
}

void MixPlayer::BeginReplay(const Mix& mix) {
    mix_ = mix;
    UIController* ui = UIController::Instance();
    GameController* gc = GameController::Instance();
    if (auto* menu = ui->MainMenu.Get()) menu->OnClose();
    if (auto* list = ui->SelectLevel.Get()) list->OnClose();
    gc->ChangeState(GameState::GamePlay);
    if (auto* gp = Screen()) gp->OnOpen();
    // The phase is still Idle here, so there is no replay to undo. With a TotalLevel of 20, level
    // 20 is loaded and 21 is refused.
    if (mix.level > SectionSettings::TotalLevel) {
        Refuse(locale::Format(locale::Tr("This mix cannot be played: level {0} does not exist"), {std::to_string(mix.level)}));
        return;
    }
    gc->LoadLevel(mix.level);
    phase_ = Phase::Loading;
    framesWaited_ = 0;
    if (auto* r = _replay.Get()) r->SetActive(true);
    if (auto* t = _bannerText.Get()) t->text = mix.name;
    if (auto* stop = _stopButton.Get()) stop->SetActive(!Rendering());
    if (auto* remix = _remixButton.Get()) remix->SetActive(!Rendering());
    // A level loaded for a replay is not a remix; only OnRemixClick sets these again.
    remixOf_.clear();
    remixLevel_ = {};
    ShowRecordButton(false);
}

void MixPlayer::Update() {
    // Runs ahead of the phase branches, which return early, so a message expires whatever the
    // replay is doing.
    if (messageLeft_ > 0) {
        messageLeft_ -= Time::unscaledDeltaTime;
        if (messageLeft_ <= 0)
            if (auto* m = _message.Get()) m->SetActive(false);
    }
    if (phase_ == Phase::Loading) {
        // The level's own start steps run in the frame after it is made; in a browser its content
        // may arrive first.
        if (GameController::Instance()->LevelWaiting()) {
            framesWaited_ = 0;
            return;
        }
        // The count restarts while the level is waiting, so this lets the second ready update in a
        // row through: 1 returns, 2 goes on.
        if (++framesWaited_ < 2) return;
        Level* level = LiveLevel();
        std::string error;
        if (!level) {
            Refuse(locale::Format(locale::Tr("This mix cannot be played: level {0} could not be loaded"), {std::to_string(mix_->level)}));
            return;
        }
        // Whether the mix fits can only be checked against the loaded level. The phase goes back
        // to Idle before Refuse, so that its callback can start another replay.
        if (!MixStage::Fits(*mix_, *level, &error)) {
            phase_ = Phase::Idle;
            if (auto* r = _replay.Get()) r->SetActive(false);
            Refuse(locale::Format(locale::Tr("This mix cannot be played: {0}"), {error}));
            return;
        }
        StartOnStage(*level);
        return;
    }
    if (phase_ == Phase::Draining) {
        // The output lags the mixer by the limiter's delay: the last samples come a frame later.
        if (!render_->AudioDone()) return;
        // A sound file ends with its last sample; a video goes on to the closing card.
        if (!render_->IsVideo()) {
            FinishRender();
            return;
        }
        if (auto* c = _card.Get()) c->SetActive(true);
        if (auto* t = _cardName.Get()) t->text = mix_->name;
        if (auto* t = _cardTagline.Get()) t->text = locale::Format(locale::Tr("Level {0} \xC2\xB7 a mix made in Looproom"), {std::to_string(mix_->level)});
        // The output tap stops at the end of the mix, so the sound under the card has to be
        // written separately.
        render_->WriteCardSilence();
        phase_ = Phase::Card;
        cardFrames_ = 0;
        return;
    }
    if (phase_ == Phase::Card) {
        // Counts updates at 60 to the second: a card of 2 seconds would end on its 120th update.
        if (++cardFrames_ >= static_cast<int>(MixRender::kCardSeconds * 60)) FinishRender();
        return;
    }
    if (phase_ != Phase::Playing) return;
    Level* level = LiveLevel();
    GamePlay* gp = Screen();
    // Losing the level, the screen or the loop ends the replay as incomplete, which EndReplay
    // turns into a refusal when rendering.
    if (!level || !gp || !gp->IsLooping()) {
        EndReplay(false);
        return;
    }
    const int64_t rel = AudioMixer::Get().CurrentFrameSample() - start_;
    const int64_t length = static_cast<int64_t>(mix_->loops.size()) * Mix::kLoopSamples;
    if (render_) {
        // rel is negative until the first recorded boundary, so a count-in loop stays out of the
        // video. The flag makes the capture start once.
        if (rel >= 0 && !framesStarted_) {
            framesStarted_ = true;
            render_->BeginFrames();
        }
        render_->ReportProgress(static_cast<double>(rel) / static_cast<double>(length));
    }
    // Tested before the index below is computed, which keeps it in range: with 4 loops, the last
    // loop used is 3.
    if (rel >= length) {
        EndReplay(true);
        return;
    }
    if (rel < 0) return;
    const int loop = static_cast<int>(rel / Mix::kLoopSamples);
    if (loop != changeLoop_) {
        changeLoop_ = loop;
        changeNext_ = 0;
    }
    const auto& changes = mix_->loops[loop].changes;
    // Offsets count from the loop's own start, and every change that has come due since the last
    // frame is applied in order. With changes at 100, 700 and 900 and into at 735, the first two
    // are made now and the third waits.
    const int64_t into = rel - loop * Mix::kLoopSamples;
    while (changeNext_ < changes.size() && changes[changeNext_].at <= into) MixStage::Apply(*level, changes[changeNext_++].stage);
    if (auto* t = _bannerText.Get())
        t->text = mix_->name + "   " + std::to_string(loop + 1) + " / " + std::to_string(mix_->loops.size());
}

// Loading is left out because share_.Begin runs only in StartOnStage.
void MixPlayer::LateUpdate() {
    if (phase_ == Phase::Idle || phase_ == Phase::Loading || !ShareView::Wanted()) return;
    if (Level* level = LiveLevel()) share_.Hold(*level, transform());
}

// The order matters: the hook and the opening stage are in place before RunReload starts the loop,
// and start_ is read from the loop only after that.
void MixPlayer::StartOnStage(Level& level) {
    level.inputLocked = true;
    // Watched, not played, until the level goes (the replay's end leaves for the level list).
    level.spectator = true;
    GamePlay* gp = Screen();
    Handle<MixPlayer> self(this);
    gp->BeforeLoopStep = [self](int64_t boundary) {
        if (auto* p = self.Get()) p->OnLoopStep(boundary);
    };
    const MixLoop& first = mix_->loops[0];
    StageState opening = first.stage;
    // With beats 3, 5 and 8 on the first stage and 3 and 5 in countIn, beat 8 is emptied for this
    // loop and returns when OnLoopStep applies loops[0] at the first recorded boundary.
    if (!mix_->countIn.empty()) {
        // The loop before the recording: only what was already heard as it began.
        for (StageSlot& s : opening.slots) {
            bool heard = false;
            for (int b : mix_->countIn) heard = heard || b == s.beat;
            if (!heard) s = StageSlot{};
            // Beats in countIn were audible, so a mute in the recorded stage takes effect at the
            // boundary, not before it.
            s.muted = false;
        }
    }
    MixStage::Apply(level, opening);
    if (ShareView::Wanted()) share_.Begin(level, transform());
    gp->RunReload();
    // If a loop were 1000 samples long and started at 5000, start_ would be 6000 with a count-in
    // and 5000 without.
    start_ = gp->LoopStartSample() + (mix_->countIn.empty() ? 0 : Mix::kLoopSamples);
    // Matches no loop, so the first update at or after start_ counts as a new loop and resets
    // changeNext_.
    changeLoop_ = -1;
    framesStarted_ = false;
    phase_ = Phase::Playing;
    Log::Info("Mixes: replaying \"" + mix_->name + "\" from mixer sample " + std::to_string(start_));
    if (render_) render_->Begin(start_, static_cast<int64_t>(mix_->loops.size()) * Mix::kLoopSamples);
}

void MixPlayer::OnLoopStep(int64_t boundarySample) {
    Level* level = LiveLevel();
    if (phase_ != Phase::Playing || !level) return;
    // Adding half a loop rounds to the nearest boundary, so one reported slightly early or late
    // still finds its loop. With loops of 1000 and start_ at 5000, boundary 6990 gives 2490 / 1000
    // = 2.
    const int64_t k = (boundarySample - start_ + Mix::kLoopSamples / 2) / Mix::kLoopSamples;
    // Integer division rounds toward zero, so k alone cannot reject a boundary just before the
    // mix: 4400 gives -100 / 1000 = 0. The first test catches it, because 4400 is below 4500.
    if (boundarySample < start_ - Mix::kLoopSamples / 2 || k < 0 || k >= static_cast<int64_t>(mix_->loops.size())) return;
    MixStage::Apply(*level, mix_->loops[static_cast<size_t>(k)].stage);
}

void MixPlayer::EndReplay(bool completed) {
    GamePlay* gp = Screen();
    if (gp) {
        gp->BeforeLoopStep = nullptr;
        gp->StopReload();
    }
    if (Level* level = LiveLevel()) level->inputLocked = false;
    if (render_) {
        if (!completed) {
            Refuse(N_("the replay stopped before the end"));
            return;
        }
        // The phase is not Idle yet, so IsReplaying still holds while the last samples reach the
        // encoder.
        phase_ = Phase::Draining;
        return;
    }
    phase_ = Phase::Idle;
    share_.End();
    if (auto* r = _replay.Get()) r->SetActive(false);
    ShowRecordButton(true);
    Log::Info(completed ? "Mixes: replay finished" : "Mixes: replay stopped");
    // Back to the level list, where My mixes opens from.
    Handle<MixPlayer> self(this);
    UIController::Instance()->StartFadeScreen([self] {
        UIController* ui = UIController::Instance();
        if (auto* g = ui->GamePlay.Get(); g && g->IsOpen) g->OnClose();
        if (auto* list = ui->SelectLevel.Get()) list->OnOpen();
        GameController::Instance()->DestroyLevel();
        // The callback comes last, after the level list is open and the level is gone, so whatever
        // it opens lands on top.
        if (auto* p = self.Get()) {
            Callback done = p->onEnded_;
            p->onEnded_ = {};
            done.Invoke();
        }
    });
}

// Releases the encoder before quitting on either path. The exit code is 0 for a finished file and
// 1 when finishing it failed.
void MixPlayer::FinishRender() {
    std::string error;
    const bool ok = render_->Finish(&error);
    render_.reset();
    phase_ = Phase::Idle;
    if (!ok) {
        std::fprintf(stderr, "looproom: %s\n", error.c_str());
        Application::Quit(1);
        return;
    }
    std::printf("progress 1.00\n");
    std::fflush(stdout);
    Log::Info("Mixes: rendered " + LaunchRequest::Current().renderOut);
    Application::Quit(0);
}

// Works only while playing; a replay that is still loading is not stopped from here.
void MixPlayer::OnStopReplayClick() {
    if (phase_ == Phase::Playing) EndReplay(false);
}

void MixPlayer::OnRemixClick() {
    Level* level = LiveLevel();
    GamePlay* gp = Screen();
    if (phase_ != Phase::Playing || Rendering() || !level || !gp) return;
    // The loop goes on: only the replay's hold on the stage ends, and from here it is played, not
    // watched (rewards as in normal play).
    gp->BeforeLoopStep = nullptr;
    level->inputLocked = level->spectator = false;
    phase_ = Phase::Idle;
    share_.End();
    // Dropped uncalled: the stage stays open, and the caller's step for after a replay does not
    // belong on it.
    onEnded_ = {};
    remixOf_ = mix_->name;
    remixLevel_ = Handle<Level>(level);
    if (auto* r = _replay.Get()) r->SetActive(false);
    ShowRecordButton(true);
    Log::Info("Mixes: remixing \"" + remixOf_ + "\"");
    ShowMessage(locale::Format(locale::Tr("Remixing \"{0}\": the stage is yours"), {remixOf_}));
}

std::string MixPlayer::RemixOf() const {
    Level* level = LiveLevel();
    // The level is tested first because an expired handle also gives null and would match a
    // missing level. Loading another level ends the remix by itself, as the handle no longer
    // matches.
    return level && remixLevel_.Get() == level ? remixOf_ : std::string();
}

void MixPlayer::OnDestroy() {
    HostLinks::SetHandler(nullptr);
    // The capture and output callbacks point into render_, so they are removed before it is
    // destroyed.
    if (render_) render_->Abort();
}

LR_REGISTER_COMPONENT(MixPlayer, Behaviour, [](OpBinder<MixPlayer>& o) {
    o("OnStopReplayClick", &MixPlayer::OnStopReplayClick);
    o("OnRemixClick", &MixPlayer::OnRemixClick);
});
