// A recorded performance: the level, and for every 4-second loop which beat stood on which stage
// slot, muted or not, and which beat was played alone; changes made inside a loop are kept with
// their sample offset so that a replay does them on the same sample.
//
// Beats are the level's BeatData.ID numbers (1..); slots are the level's stage slots in order.
// Stored as <data dir>/mixes/<name>.mix.json (MixLibrary) and carried in links (MixLink).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Fields.h"

struct StageSlot {
    int beat = 0;  // 0: empty
    bool muted = false;
    bool operator==(const StageSlot&) const = default;
};

// What the stage looks like at one moment.
struct StageState {
    std::vector<StageSlot> slots;
    int solo = 0;  // beat played alone, 0: none (it may stand on no slot: a solo outlives removal)
    bool operator==(const StageState&) const = default;

    // "3 5m - 7": one word a slot, the beat number, "m" when muted, "-" when empty.
    std::string SlotsText() const;
};

struct MixChange {
    int64_t at = 0;  // samples into the loop, 0 <= at < Mix::kLoopSamples
    StageState stage;
    bool operator==(const MixChange&) const = default;
};

struct MixLoop {
    StageState stage;  // as the loop begins (what its boundary made audible)
    std::vector<MixChange> changes;  // by `at`
    bool operator==(const MixLoop&) const = default;
};

struct Mix {
    static constexpr int kVersion = 1;
    static constexpr int kMaxLoops = 16;
    static constexpr int kMaxSlots = 16;
    static constexpr int kMaxBeat = 63;
    static constexpr int kMaxChangesPerLoop = 64;
    static constexpr size_t kMaxNameChars = 40;  // characters, not bytes: names are any language's
    static constexpr int64_t kLoopSamples = 176400;  // 4 s at 44.1 kHz
    static constexpr int kSampleRate = 44100;

    std::string name;
    int level = 0;
    std::string created;          // UTC, "2026-01-01T12:00:00Z"
    std::vector<int> countIn;     // beats already heard in the loop before the recording began
    std::vector<MixLoop> loops;   // 1..kMaxLoops
    std::string remixOf;          // the name of the mix this one was remixed from; empty: none

    bool operator==(const Mix&) const = default;
    double Seconds() const { return static_cast<double>(loops.size()) * 4.0; }

    engine::Json ToJson() const;
    // nullopt with `error` set to a sentence a player can read when the mix is not well formed:
    // wrong version, too many loops, a beat twice on the stage, offsets out of order, ...
    static std::optional<Mix> FromJson(const engine::Json& j, std::string* error);
    // The text of a .mix.json file; refuses more than kMaxFileBytes before parsing.
    static constexpr size_t kMaxFileBytes = 256 * 1024;
    static std::optional<Mix> Parse(const std::string& text, std::string* error);
    std::string ToText() const;

    // The structural rules FromJson applies, for mixes built in code (the recorder, links).
    bool Validate(std::string* error) const;

    // The number of characters in UTF-8 `text`, or nullopt when it is not whole UTF-8 (a
    // character cut short, a stray continuation byte, an overlong or surrogate form).
    static std::optional<size_t> Utf8Characters(std::string_view text);
};
