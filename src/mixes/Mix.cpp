/*
 * Reads, checks and writes mixes as JSON. On the way in, Parse screens the raw text, FromJson
 * checks the type of each field it takes and builds the mix, and Validate then tests how the
 * values fit together. On the way out, ToJson builds the tree, and ToText lays it out with one
 * line for each loop. Both ways share the compact slots text, such as "3 5m -", which SlotsText
 * writes and ParseSlots reads. A refusal is reported as false or an empty optional, with the
 * reason in `error` when the caller passed one.
 */
#include "mixes/Mix.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>

#include "locale/Language.h"
#include "platform/core/JsonDepth.h"

using engine::Json;

namespace {

// Returns false in every case, so a check can report and leave in one statement.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Words are split at white space, one for each slot. A text without words gives a stage with no
// slots, which is left for Validate to refuse.
std::optional<StageState> ParseSlots(const std::string& text, std::string* error) {
    StageState s;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        StageSlot slot;
        if (word != "-") {
            bool muted = false;
            // The stream yields no empty words, so back() has a character to read. A lone "m"
            // becomes empty here and is refused below.
            if (word.back() == 'm') {
                muted = true;
                word.pop_back();
            }
            int beat = 0;
            auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), beat);
            // The number must use up the whole word, so "5x" fails, and a value too large for int
            // fails through `ec`.
            if (word.empty() || ec != std::errc() || p != word.data() + word.size() || beat < 1 || beat > Mix::kMaxBeat) {
                Fail(error, "\"" + text + "\" is not a stage (a beat number, with \"m\" when muted, or \"-\" for each slot)");
                return std::nullopt;
            }
            slot = {beat, muted};
        }
        s.slots.push_back(slot);
        // Checked after each slot, so an overlong text is given up at the first slot too many.
        if (s.slots.size() > static_cast<size_t>(Mix::kMaxSlots)) {
            Fail(error, "a stage has at most " + std::to_string(Mix::kMaxSlots) + " slots");
            return std::nullopt;
        }
    }
    return s;
}

// {"slots": "...", "solo": N} into `out`; `where` names the place for messages.
bool ReadStage(const Json& j, const std::string& where, StageState& out, std::string* error) {
    if (!j.is_object() || !j.contains("slots") || !j["slots"].is_string())
        return Fail(error, where + " has no \"slots\" text");
    // The inner message is caught here so that the place can be put in front of it.
    std::string e;
    auto s = ParseSlots(j["slots"].get<std::string>(), &e);
    if (!s) return Fail(error, where + ": " + e);
    if (j.contains("solo")) {
        if (!j["solo"].is_number_integer()) return Fail(error, where + ": \"solo\" is not a beat number");
        // Read as 64 bits and range-checked before the cast, so a large number cannot be cut down
        // to a valid beat.
        const int64_t solo = j["solo"].get<int64_t>();
        if (solo < 0 || solo > Mix::kMaxBeat) return Fail(error, where + ": solo beat " + std::to_string(solo) + " does not exist");
        s->solo = static_cast<int>(solo);
    }
    // Written only on success; after a failure the caller's stage is unchanged.
    out = *s;
    return true;
}

Json WriteStage(const StageState& s) {
    Json j = {{"slots", s.SlotsText()}};
    // A solo of 0 stands for none and is left out.
    if (s.solo) j["solo"] = s.solo;
    return j;
}

// Holds for a loop's opening stage and for each change. The solo beat is checked for range only,
// so it may name a beat that is on no slot.
bool ValidStage(const StageState& s, size_t slotCount, const std::string& where, std::string* error) {
    if (s.slots.size() != slotCount)
        return Fail(error, where + " has " + std::to_string(s.slots.size()) + " slots, the first loop " + std::to_string(slotCount));
    std::set<int> seen;
    for (const StageSlot& slot : s.slots) {
        if (slot.beat == 0) {
            // The slots text has only "-" for an empty slot, so a mute on it would be lost in
            // writing.
            if (slot.muted) return Fail(error, where + ": an empty slot cannot be muted");
            continue;
        }
        if (slot.beat < 0 || slot.beat > Mix::kMaxBeat) return Fail(error, where + ": beat " + std::to_string(slot.beat) + " does not exist");
        // insert() reports false for a beat already in the set. Empty slots were skipped above, so
        // there may be several of them.
        if (!seen.insert(slot.beat).second) return Fail(error, where + ": beat " + std::to_string(slot.beat) + " stands on two slots");
    }
    if (s.solo < 0 || s.solo > Mix::kMaxBeat) return Fail(error, where + ": solo beat " + std::to_string(s.solo) + " does not exist");
    return true;
}

}  // namespace

// Beat 3, beat 5 muted and an empty slot give "3 5m -".
std::string StageState::SlotsText() const {
    std::string out;
    for (const StageSlot& s : slots) {
        if (!out.empty()) out += ' ';
        if (s.beat == 0) out += '-';
        else out += std::to_string(s.beat) + (s.muted ? "m" : "");
    }
    return out;
}

// Counts code points, not bytes, and gives nothing as soon as a sequence is malformed. An empty
// text counts as 0.
std::optional<size_t> Mix::Utf8Characters(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The leading bits give the sequence length. 0 marks a byte that cannot start one, such as
        // a continuation byte.
        const size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // Must come before the inner loop, which reads `length` bytes without looking at the end
        // of the text.
        if (length == 0 || i + length > text.size()) return std::nullopt;
        // The shift leaves the payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. C3
        // A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        uint32_t code = length == 1 ? b : b & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return std::nullopt;
            code = (code << 6) | (c & 0x3F);
        }
        // The least code point that needs each length, indexed by it. C0 AF would decode to 0x2F,
        // below 0x80, and is refused as an overlong form. Surrogates and values past 0x10FFFF are
        // refused too.
        static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        i += length;
    }
    return count;
}

// Stops at the first broken rule, so `error` names one problem. The order matters where a later
// check relies on an earlier one, as the reading of loops[0] does on the test for no loops.
bool Mix::Validate(std::string* error) const {
    if (name.empty()) return Fail(error, locale::Tr("the mix has no name"));
    const std::optional<size_t> characters = Utf8Characters(name);
    if (!characters) return Fail(error, locale::Tr("the name is not valid text"));
    if (*characters > kMaxNameChars)
        return Fail(error, locale::Format(locale::Tr("the name is longer than {0} characters"), {std::to_string(kMaxNameChars)}));
    // Read as unsigned, so the bytes of accented and other multi-byte characters stay at 0x80 or
    // above and do not pass for control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return Fail(error, locale::Tr("the name holds a control character"));
    // An empty text is accepted here, unlike the name: it has 0 characters.
    const std::optional<size_t> remixCharacters = Utf8Characters(remixOf);
    if (!remixCharacters) return Fail(error, "\"remixOf\" is not valid text");
    if (*remixCharacters > kMaxNameChars)
        return Fail(error, "\"remixOf\" is longer than " + std::to_string(kMaxNameChars) + " characters");
    for (unsigned char c : remixOf)
        if (c < 0x20 || c == 0x7f) return Fail(error, "\"remixOf\" holds a control character");
    if (level < 1 || level > 99) return Fail(error, "level " + std::to_string(level) + " does not exist");
    if (loops.empty()) return Fail(error, "the mix has no loops");
    if (loops.size() > static_cast<size_t>(kMaxLoops))
        return Fail(error, "the mix has " + std::to_string(loops.size()) + " loops, at most " + std::to_string(kMaxLoops));
    // The first loop sets the slot count that every other stage must match, changes included.
    const size_t slotCount = loops[0].stage.slots.size();
    if (slotCount == 0) return Fail(error, "loop 1 has no slots");
    for (size_t i = 0; i < loops.size(); ++i) {
        const std::string where = "loop " + std::to_string(i + 1);
        if (!ValidStage(loops[i].stage, slotCount, where, error)) return false;
        if (loops[i].changes.size() > static_cast<size_t>(kMaxChangesPerLoop))
            return Fail(error, where + " has more than " + std::to_string(kMaxChangesPerLoop) + " changes");
        // Starts below 0 so that a change at sample 0 is allowed, and starts again for each loop.
        // Positions must rise strictly: 0, 500, 500 fails at the third.
        int64_t last = -1;
        for (size_t c = 0; c < loops[i].changes.size(); ++c) {
            const MixChange& ch = loops[i].changes[c];
            const std::string cw = where + ", change " + std::to_string(c + 1);
            if (ch.at < 0 || ch.at >= kLoopSamples)
                return Fail(error, cw + ": \"at\" " + std::to_string(ch.at) + " is outside the loop (0 to " + std::to_string(kLoopSamples - 1) + ")");
            if (ch.at <= last) return Fail(error, cw + ": changes are not in order");
            last = ch.at;
            if (!ValidStage(ch.stage, slotCount, cw, error)) return false;
        }
    }
    for (int beat : countIn) {
        const auto& first = loops[0].stage.slots;
        // Only the opening stage of loop 1 counts here: a beat that is muted there, or comes in
        // with a later change, is refused.
        if (std::none_of(first.begin(), first.end(), [&](const StageSlot& s) { return s.beat == beat && !s.muted; }))
            return Fail(error, "count-in beat " + std::to_string(beat) + " is not heard in loop 1");
    }
    // The set drops repeats, so 3, 3 gives a size of 1 against 2.
    if (std::set<int>(countIn.begin(), countIn.end()).size() != countIn.size())
        return Fail(error, "a count-in beat is listed twice");
    return true;
}

// Does not validate; it writes the mix as it stands.
Json Mix::ToJson() const {
    Json jl = Json::array();
    for (const MixLoop& l : loops) {
        Json j = WriteStage(l.stage);
        if (!l.changes.empty()) {
            Json changes = Json::array();
            for (const MixChange& c : l.changes) {
                Json jc = {{"at", c.at}};
                // Merges the stage's keys into the object that holds "at", so a change reads as a
                // stage with a position.
                jc.update(WriteStage(c.stage));
                changes.push_back(jc);
            }
            j["changes"] = changes;
        }
        jl.push_back(j);
    }
    Json out{{"format", "looproom-mix"}, {"version", kVersion}, {"name", name},     {"level", level},
             {"created", created},       {"countIn", countIn}, {"loops", jl}};
    if (!remixOf.empty()) out["remixOf"] = remixOf;
    return out;
}

std::string Mix::ToText() const {
    // One loop a line: small, and a diff of two mixes reads loop by loop.
    Json j = ToJson();
    std::string out = "{\n";
    bool first = true;
    // This list fixes both the order and the choice of the header lines: a key added to ToJson
    // must be added here as well to reach the text. "loops" is missing because it is written by
    // hand below.
    for (const char* key : {"format", "version", "name", "remixOf", "level", "created", "countIn"}) {
        if (!j.contains(key)) continue;
        out += std::string(first ? "" : ",\n") + "  " + Json(key).dump() + ": " + j[key].dump();
        first = false;
    }
    out += ",\n  \"loops\": [\n";
    // Keys in reading order: the stage, then what changed inside the loop.
    auto stage = [](nlohmann::ordered_json& o, const StageState& s) {
        o["slots"] = s.SlotsText();
        if (s.solo) o["solo"] = s.solo;
    };
    for (size_t i = 0; i < loops.size(); ++i) {
        nlohmann::ordered_json l;
        stage(l, loops[i].stage);
        for (const MixChange& c : loops[i].changes) {
            nlohmann::ordered_json oc;
            oc["at"] = c.at;
            stage(oc, c.stage);
            // The first push_back creates the list, so a loop without changes gets no "changes"
            // key.
            l["changes"].push_back(oc);
        }
        out += "    " + l.dump() + (i + 1 < loops.size() ? ",\n" : "\n");
    }
    out += "  ]\n}\n";
    return out;
}

std::optional<Mix> Mix::FromJson(const Json& j, std::string* error) {
    auto fail = [&](const std::string& m) -> std::optional<Mix> {
        Fail(error, m);
        return std::nullopt;
    };
    if (!j.is_object()) return fail("not a mix (the file is not a JSON object)");
    // Typed check first: value() would throw on a number and end the game.
    if (!j.contains("format") || !j["format"].is_string() || j["format"].get<std::string>() != "looproom-mix")
        return fail("not a mix (no \"format\": \"looproom-mix\")");
    if (!j.contains("version") || !j["version"].is_number_integer()) return fail("the mix has no version number");
    const int64_t version = j["version"].get<int64_t>();
    // Settled before the other fields are read, so a mix of another version is told so and not
    // blamed for a field it lacks.
    if (version != kVersion)
        return fail("mix version " + std::to_string(version) + " is not supported (this game reads version " + std::to_string(kVersion) + ")");
    Mix m;
    if (!j.contains("name") || !j["name"].is_string()) return fail("the mix has no name");
    m.name = j["name"].get<std::string>();
    if (!j.contains("level") || !j["level"].is_number_integer()) return fail("the mix names no level");
    const int64_t level = j["level"].get<int64_t>();
    // Checked again in Validate, but needed before the cast: 4294967297 would typically become 1
    // as an int.
    if (level < 1 || level > 99) return fail("level " + std::to_string(level) + " does not exist");
    m.level = static_cast<int>(level);
    // Optional; the text is kept as it is, with only its type and its length in bytes checked.
    if (j.contains("created")) {
        if (!j["created"].is_string()) return fail("\"created\" is not a date");
        m.created = j["created"].get<std::string>();
        if (m.created.size() > 40) return fail("\"created\" is not a date");
    }
    if (j.contains("remixOf")) {
        if (!j["remixOf"].is_string()) return fail("\"remixOf\" is not a name");
        m.remixOf = j["remixOf"].get<std::string>();
    }
    if (j.contains("countIn")) {
        if (!j["countIn"].is_array() || j["countIn"].size() > static_cast<size_t>(kMaxSlots))
            return fail("\"countIn\" is not a list of beats");
        for (const Json& b : j["countIn"]) {
            // The range is tested on the 64-bit value, so the narrower get<int>() below cannot
            // lose anything.
            if (!b.is_number_integer() || b.get<int64_t>() < 1 || b.get<int64_t>() > kMaxBeat) return fail("\"countIn\" is not a list of beats");
            m.countIn.push_back(b.get<int>());
        }
    }
    if (!j.contains("loops") || !j["loops"].is_array()) return fail("the mix has no loops");
    const Json& loops = j["loops"];
    // Tested before any loop is built, so an oversized list is refused without reading its items.
    if (loops.size() > static_cast<size_t>(kMaxLoops))
        return fail("the mix has " + std::to_string(loops.size()) + " loops, at most " + std::to_string(kMaxLoops));
    for (size_t i = 0; i < loops.size(); ++i) {
        // Messages count loops and changes from 1, the indices from 0.
        const std::string where = "loop " + std::to_string(i + 1);
        MixLoop l;
        std::string e;
        if (!ReadStage(loops[i], where, l.stage, &e)) return fail(e);
        if (loops[i].contains("changes")) {
            const Json& ch = loops[i]["changes"];
            if (!ch.is_array()) return fail(where + ": \"changes\" is not a list");
            if (ch.size() > static_cast<size_t>(kMaxChangesPerLoop))
                return fail(where + " has more than " + std::to_string(kMaxChangesPerLoop) + " changes");
            for (size_t c = 0; c < ch.size(); ++c) {
                const std::string cw = where + ", change " + std::to_string(c + 1);
                MixChange mc;
                if (!ch[c].is_object() || !ch[c].contains("at") || !ch[c]["at"].is_number_integer())
                    return fail(cw + " has no \"at\" sample");
                mc.at = ch[c]["at"].get<int64_t>();
                if (!ReadStage(ch[c], cw, mc.stage, &e)) return fail(e);
                l.changes.push_back(std::move(mc));
            }
        }
        m.loops.push_back(std::move(l));
    }
    std::string e;
    // Covers what the checks above leave open, such as equal slot counts, the order of changes and
    // beats used twice.
    if (!m.Validate(&e)) return fail(e);
    return m;
}

// The checks on the raw text run first, so text that is too large, blank or too deeply nested
// never reaches the JSON parser.
std::optional<Mix> Mix::Parse(const std::string& text, std::string* error) {
    if (text.size() > kMaxFileBytes) {
        Fail(error, locale::Format(locale::Tr("the file is too large for a mix ({0} KB)"), {std::to_string(text.size() / 1024)}));
        return std::nullopt;
    }
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        Fail(error, locale::Tr("the file is empty"));
        return std::nullopt;
    }
    if (!engine::JsonDepthWithin(text)) {
        Fail(error, locale::Format(locale::Tr("the file is damaged (nested deeper than {0} levels)"), {std::to_string(engine::kMaxJsonDepth)}));
        return std::nullopt;
    }
    // With false as the third argument the parser does not throw on bad text but returns a
    // discarded value, tested next.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        Fail(error, locale::Tr("the file is damaged (not JSON)"));
        return std::nullopt;
    }
    return FromJson(j, error);
}
