// The bonus combos of one level (a data asset, Levels/Combos/Level_<n>): each a set of the level's
// beats that, all on stage and unmuted for one whole loop, plays its bonus, and whether each has
// been found (stored under "ComboFoundKey" + level + "_" + combo number from 1).
#pragma once
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/storage/Prefs.h"

// How a combo's bonus looks and moves (ComboScene): a colour washed over the stage, how the beams
// move, how the stage moves as a camera would, and the move its dancers break into.
struct ComboLook {
    engine::Color Wash = engine::Color::White();
    std::string Lights = "pulse";  // sweep, strobe, chase, pulse
    std::string Camera = "punch";  // punch, sway, push, rock
    std::string Move = "special";  // an animation of the dancers' rig

    void VisitFields(engine::FieldVisitor& v);
};

struct Combo {
    std::string Name;
    std::string Description;
    std::vector<int> Beats;  // tray beat numbers (BeatData::ID)
    ComboLook Look;

    void VisitFields(engine::FieldVisitor& v);
};

class ComboList : public engine::DataAsset {
    LR_DATA_ASSET(ComboList)
public:
    static constexpr const char* FoundKey = "ComboFoundKey";

    int LevelID = 0;
    int Tempo = 120;  // the level's beats a minute
    int Meter = 4;    // beats to its bar
    std::vector<Combo> Combos;

    void VisitFields(engine::FieldVisitor& v) override;

    /// `index` counts from 0.
    static std::string FoundKeyOf(int level, int index);
    bool IsFound(int index) const;
    int FoundCount() const;
    /// Adds the found mark of combo `index` to `batch`.
    void MarkFound(int index, engine::Prefs::Batch& batch) const;
};
