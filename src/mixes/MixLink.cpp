/*
 * Packs a mix into bytes and writes them as link text, and does the reverse. Encode lays out a
 * short header, the loops and a check sum, then hands the bytes to Base64Url. Decode undoes this
 * from the outside in: it cuts the payload out of the link, turns it into bytes, compares the sum,
 * and reads the fields through Reader. Both sides must agree on the order of the bytes and on what
 * a repeated stage refers to, so a change to one needs the same change in the other. Mix::Validate
 * has the last word on what was read.
 */
#include "mixes/MixLink.h"

#include <cstdint>
#include <vector>

#include "locale/Language.h"
#include "platform/device/Device.h"

namespace {

constexpr uint8_t kPackVersion = 1;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Three bytes become four characters. No '=' padding is written: one byte left over gives two
// characters, two bytes give three.
std::string Base64Url(const std::vector<uint8_t>& in) {
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const uint32_t v = in[i] << 16 | in[i + 1] << 8 | in[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    if (i + 1 == in.size()) {
        const uint32_t v = in[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (i + 2 == in.size()) {
        const uint32_t v = in[i] << 16 | in[i + 1] << 8;
        for (int s = 18; s >= 6; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    return out;
}

// Also takes '+' and '/' from ordinary base64 and stops at '=' padding. Any other character fails
// the whole text.
std::optional<std::vector<uint8_t>> FromBase64Url(const std::string& in) {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        int v = -1;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '-' || c == '+') v = 62;
        else if (c == '_' || c == '/') v = 63;
        else if (c == '=') break;
        else return std::nullopt;
        // acc holds just the bits not yet written out, at most 12 at a time. "AQI" is 0, 16, 8:
        // the second character completes byte 1, the third completes byte 2, and the last two bits
        // are dropped as filler.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
            acc &= (1u << bits) - 1;
        }
    }
    return out;
}

// b adds up the running values of a, so the order of the bytes counts: 1, 2 gives 0x0403 but 2, 1
// gives 0x0503.
uint16_t Fletcher16(const uint8_t* data, size_t n) {
    uint16_t a = 0, b = 0;
    for (size_t i = 0; i < n; ++i) {
        a = static_cast<uint16_t>((a + data[i]) % 255);
        b = static_cast<uint16_t>((b + a) % 255);
    }
    return static_cast<uint16_t>(b << 8 | a);
}

// A slot in one byte: beat in the low 6 bits, muted in bit 6.
void PutStage(std::vector<uint8_t>& out, const StageState& s) {
    for (const StageSlot& slot : s.slots) out.push_back(static_cast<uint8_t>(slot.beat | (slot.muted ? 0x40 : 0)));
    out.push_back(static_cast<uint8_t>(s.solo));
}

// Reads past the end yield 0 and clear `ok`, which is never set again. Callers can therefore read
// several fields in a row and test once. It holds a reference, so the vector must outlive it and
// already have its final size.
struct Reader {
    const std::vector<uint8_t>& d;
    size_t at = 0;
    bool ok = true;
    uint8_t Byte() {
        if (at >= d.size()) {
            ok = false;
            return 0;
        }
        return d[at++];
    }
    StageState Stage(size_t slots) {
        StageState s;
        for (size_t i = 0; i < slots; ++i) {
            const uint8_t b = Byte();
            // PutStage never sets bit 7 for a beat of at most 63, so a set bit means damage. Beat
            // 5 muted is 0x45: 0x45 & 0x3f is 5, and 0x40 is the mute.
            if (b & 0x80) ok = false;
            s.slots.push_back({b & 0x3f, (b & 0x40) != 0});
        }
        s.solo = Byte();
        return s;
    }
};

}  // namespace

std::string MixLink::Encode(const Mix& mix) {
    // version, level, slots, loops, name length, name, count-in slot mask (2 bytes), then per loop
    // a head byte (bit 7: same stage as the loop before; low bits: number of changes), the stage
    // unless repeated, and each change as a 3-byte sample offset and a stage. Fletcher-16 at the end.
    std::vector<uint8_t> out;
    const size_t slots = mix.loops.empty() ? 0 : mix.loops[0].stage.slots.size();
    out.push_back(kPackVersion);
    out.push_back(static_cast<uint8_t>(mix.level));
    out.push_back(static_cast<uint8_t>(slots));
    out.push_back(static_cast<uint8_t>(mix.loops.size()));
    // The length has to fit in one byte; a longer name is sent as an empty one.
    const std::string name = mix.name.size() <= 255 ? mix.name : std::string();  // a valid name is at most 160 bytes
    out.push_back(static_cast<uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    // Bit i stands for slot i of the first loop. With beats 3 and 7 on slots 0 and 2 and both in
    // countIn, the mask is 1 + 4 = 5.
    uint16_t mask = 0;
    if (!mix.loops.empty())
        for (size_t i = 0; i < slots; ++i)
            for (int beat : mix.countIn)
                if (mix.loops[0].stage.slots[i].beat == beat) mask |= static_cast<uint16_t>(1u << i);
    out.push_back(static_cast<uint8_t>(mask >> 8));
    out.push_back(static_cast<uint8_t>(mask));
    // Points into `mix`, which does not change here, so no stage is copied.
    const StageState* previous = nullptr;
    for (const MixLoop& l : mix.loops) {
        const bool repeat = previous && *previous == l.stage;
        // The most changes allowed, 64, fits in the seven low bits beside the flag. A repeated
        // stage followed by three changes is 0x83.
        out.push_back(static_cast<uint8_t>((repeat ? 0x80 : 0) | l.changes.size()));
        if (!repeat) PutStage(out, l.stage);
        for (const MixChange& c : l.changes) {
            // Three bytes, high one first, cover the whole loop: the last offset, 176399, is
            // 0x02B10F.
            out.push_back(static_cast<uint8_t>(c.at >> 16));
            out.push_back(static_cast<uint8_t>(c.at >> 8));
            out.push_back(static_cast<uint8_t>(c.at));
            PutStage(out, c.stage);
        }
        // A repeat means "as the previous loop ended", which is what a boundary usually keeps.
        previous = l.changes.empty() ? &l.stage : &l.changes.back().stage;
    }
    const uint16_t sum = Fletcher16(out.data(), out.size());
    out.push_back(static_cast<uint8_t>(sum >> 8));
    out.push_back(static_cast<uint8_t>(sum));
    return Base64Url(out);
}

std::string MixLink::Link(const Mix& mix) {
    // A page copies its own address, so a link works wherever the game is served from.
    std::string page = engine::Device::PageAddress();
    return (page.empty() ? std::string(kWebAddress) : page) + "#" + kFragmentKey + Encode(mix);
}

std::optional<Mix> MixLink::Decode(const std::string& link, std::string* error) {
    auto fail = [&](const std::string& m) -> std::optional<Mix> {
        if (error) *error = m;
        return std::nullopt;
    };
    std::string payload = link;
    if (auto hash = payload.find('#'); hash != std::string::npos) payload = payload.substr(hash + 1);
    else if (payload.find("://") != std::string::npos) return fail(locale::Tr("the link holds no mix (no \"#mix=\")"));
    // A bare payload has neither '#' nor the key and passes through these steps unchanged.
    // Whatever follows an '&' is cut off: "#mix=AB&x=1" leaves "AB".
    if (payload.rfind(kFragmentKey, 0) == 0) payload = payload.substr(std::string(kFragmentKey).size());
    if (auto amp = payload.find('&'); amp != std::string::npos) payload = payload.substr(0, amp);
    if (payload.empty()) return fail(locale::Tr("the link holds no mix"));
    if (payload.size() > kMaxPayloadChars) return fail(locale::Tr("the link is too long to be a mix"));
    auto bytes = FromBase64Url(payload);
    // Ten bytes are seven of header with an empty name, one loop head and the two of the sum. The
    // test also keeps the subtraction below from wrapping.
    if (!bytes || bytes->size() < 10) return fail(locale::Tr("the link is damaged: it does not decode to a mix"));
    const size_t body = bytes->size() - 2;
    const uint16_t sum = static_cast<uint16_t>((*bytes)[body] << 8 | (*bytes)[body + 1]);
    if (Fletcher16(bytes->data(), body) != sum) return fail(locale::Tr("the link is damaged: its check sum does not match"));
    // With the sum cut off, the end of the vector is the end of the mix, which the test after the
    // loops relies on.
    bytes->resize(body);
    Reader r{*bytes};
    const uint8_t version = r.Byte();
    if (version != kPackVersion)
        return fail(locale::Format(locale::Tr("the link is from another version of the game (mix link version {0})"), {std::to_string(version)}));
    Mix m;
    m.level = r.Byte();
    const size_t slots = r.Byte();
    const size_t loops = r.Byte();
    // The slot limit of 16 also keeps every slot within the 16-bit mask.
    if (slots == 0 || slots > static_cast<size_t>(Mix::kMaxSlots) || loops == 0 || loops > static_cast<size_t>(Mix::kMaxLoops))
        return fail(locale::Tr("the link is damaged: it does not decode to a mix"));
    const size_t nameBytes = r.Byte();
    for (size_t i = 0; i < nameBytes; ++i) m.name += static_cast<char>(r.Byte());
    const uint16_t mask = static_cast<uint16_t>(r.Byte() << 8 | r.Byte());
    StageState previous;
    for (size_t i = 0; i < loops && r.ok; ++i) {
        const uint8_t head = r.Byte();
        MixLoop l;
        // `previous` is the stage the loop before ended on, after its last change, just as Encode
        // compares it. The first loop has nothing to repeat, so the flag there counts as damage.
        l.stage = (head & 0x80) ? previous : r.Stage(slots);
        if (i == 0 && (head & 0x80)) r.ok = false;
        for (int c = 0; c < (head & 0x7f) && r.ok; ++c) {
            MixChange ch;
            ch.at = static_cast<int64_t>(r.Byte()) << 16;
            ch.at |= static_cast<int64_t>(r.Byte()) << 8;
            ch.at |= r.Byte();
            ch.stage = r.Stage(slots);
            l.changes.push_back(std::move(ch));
        }
        previous = l.changes.empty() ? l.stage : l.changes.back().stage;
        m.loops.push_back(std::move(l));
    }
    // Bytes left over are refused just like missing ones. Past this point every loop was read in
    // full, so m.loops[0] exists and has `slots` entries.
    if (!r.ok || r.at != bytes->size()) return fail(locale::Tr("the link is damaged: it does not decode to a mix"));
    // The mask names slots, not beats, so it can be turned into beats only now that the first
    // stage is known.
    for (size_t i = 0; i < slots; ++i)
        if (mask & (1u << i)) m.countIn.push_back(m.loops[0].stage.slots[i].beat);
    std::string e;
    // The check sum shows just that the bytes arrived unchanged; the rules of a mix are tested
    // here.
    if (!m.Validate(&e)) return fail(locale::Format(locale::Tr("the link does not hold a playable mix: {0}"), {e}));
    return m;
}
