// The bonus combos of a level, on the level's root beside Level. When every beat of a combo is on
// stage and unmuted from one loop boundary to the next, the combo plays its bonus from that second
// boundary for two loops: its bonus track (started with the level's tracks, so it is in step, and
// raised from silence), its own scene (ComboScene: colours, lights and camera on the level's beat),
// its dancers' move and a banner with its name. Then the
// mix goes on as it was. The first time, the combo is found: stored with its coins and with what it
// unlocks, in one transaction. A found combo plays again whenever it is put together again.
//
// It observes the level's stage (boundaries are the gameplay screen's loop steps, run just ahead of
// the boundary sample they name); when a bonus plays is ComboRule's to say.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gameplay/Stage.h"
#include "platform/core/Fields.h"
#include "platform/scene/AudioSource.h"
#include "platform/ui/Ui.h"
#include "progression/ComboList.h"
#include "progression/ComboRule.h"

class Level;

class BonusCombos : public engine::Behaviour, public StageObserver {
    LR_COMPONENT(BonusCombos)
public:
    static constexpr int kBonusLoops = 2;
    static constexpr const char* kSpecialAnim = "special";  // the move of a combo whose own is missing
    static constexpr float kMovesTempo = 120.0f;             // the tempo the moves are danced at
    static constexpr float kBannerSeconds = 2.5f;  // the banner shows this long, then gets out of the way

    engine::AssetRef<ComboList> Combos;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnDisable() override;

    /// The bonus tracks, to be started with the level's own.
    void AppendTracks(std::vector<engine::Handle<engine::AudioSource>>& sources) const override;
    void SetTracksMuted(bool mute) override;
    void OnStageChanged(const Stage& stage) override;
    void OnLoopBoundary(const Stage& stage, int64_t sample, bool restart) override;

    /// The combo whose bonus plays, or -1.
    int Playing() const { return rule_ ? rule_->Playing() : -1; }

private:
    ComboRule* Rule();
    void StartBonus(int index, int64_t sample, bool watched);
    void EndBonus();
    void Discover(int index);
    Level* OwnLevel() const;

    std::vector<engine::Handle<engine::AudioSource>> _bonusSources;  // one per combo, in order
    engine::Handle<engine::GameObject> _scene;   // the light show
    engine::Handle<engine::GameObject> _banner;
    engine::Handle<engine::Text> _bannerTitle;   // "COMBO FOUND!" or "BONUS!"
    engine::Handle<engine::Text> _bannerName;

    std::optional<ComboRule> rule_;  // made from `Combos` at first use
};
