// Replays a recorded mix on the stage, through the real level and mixer, with the dancers: the
// level is loaded, each loop's stage is put in place just before the cycle-end step of its
// boundary, and the changes inside a loop are made on the frame of their sample. The player's
// input is locked meanwhile. Also runs --open-mix and --render-mix, and shows the mixes' messages.
//
// When the recording began in a running loop (countIn), the replay first plays one loop of the
// beats that were already heard, so that the first recorded boundary sounds as it did.
//
// "Remix" on a replay's banner hands the stage over: the replay stops where it is, the beats on
// the stage become the player's own and the loop plays on, as in normal play from that moment; a
// mix recorded on that level keeps the name of the mix it came from (Mix::remixOf).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Callback.h"
#include "foundation/Singleton.h"
#include "mixes/Mix.h"
#include "mixes/ShareView.h"
#include "platform/ui/Ui.h"

class Level;
class MixRender;

class MixPlayer : public ::Singleton<MixPlayer> {
    LR_COMPONENT(MixPlayer)
public:
    static constexpr float kMessageSeconds = 5.0f;

    MixPlayer();
    ~MixPlayer() override;
    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // From My mixes: fades to the stage and replays; `onEnded` after the replay (or a refusal).
    void Play(const Mix& mix, Callback onEnded = {});
    // At start-up (LaunchRequest): a link or a .mix.json path, or the mix itself; with
    // LaunchRequest::renderOut the replay is rendered to that file and the game quits.
    void Launch(const std::string& linkOrPath);
    void Launch(const Mix& mix);
    // A link handed over while the game runs (engine::HostLinks): whatever is on screen
    // gives way to its replay, or to the level list with the reason when it cannot be played.
    void OpenLink(const std::string& link);
    bool IsReplaying() const { return phase_ != Phase::Idle; }
    void OnStopReplayClick();
    void OnRemixClick();
    // The name of the mix the level on screen was remixed from; empty when it was not.
    std::string RemixOf() const;
    // A short message over whatever screen is open.
    void ShowMessage(const std::string& text);

    // Sample of the first recorded boundary in this replay (valid once playing).
    int64_t StartSample() const { return start_; }

private:
    enum class Phase { Idle, Loading, Playing, Draining, Card };

    void BeginReplay(const Mix& mix);
    void StartOnStage(Level& level);
    void OnLoopStep(int64_t boundarySample);
    void EndReplay(bool completed);
    void Refuse(const std::string& message);
    void StopQuietly();
    void FinishRender();
    void ShowRecordButton(bool shown);

    engine::Handle<engine::GameObject> _replay;
    engine::Handle<engine::Text> _bannerText;
    engine::Handle<engine::GameObject> _stopButton;
    engine::Handle<engine::GameObject> _remixButton;
    engine::Handle<engine::GameObject> _card;
    engine::Handle<engine::Text> _cardName;
    engine::Handle<engine::Text> _cardTagline;
    engine::Handle<engine::GameObject> _message;
    engine::Handle<engine::Text> _messageText;

    Phase phase_ = Phase::Idle;
    std::optional<Mix> mix_;
    Callback onEnded_;
    int framesWaited_ = 0;
    int64_t start_ = 0;
    int changeLoop_ = -1;
    size_t changeNext_ = 0;
    bool framesStarted_ = false;
    int cardFrames_ = 0;
    float messageLeft_ = 0;
    std::unique_ptr<MixRender> render_;
    std::string remixOf_;
    engine::Handle<Level> remixLevel_;  // the level the remix was made on, while it lives
    ShareView share_;
};
