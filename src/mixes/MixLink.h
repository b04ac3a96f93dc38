// A mix carried in a link, with no server of ours: the performance packed into bytes, checked by a
// Fletcher-16 sum and written in base64url in the address fragment ("...index.html#mix=...").
// About 12 characters a loop plus the name, so 16 loops fit in a few hundred characters; the
// busiest mix the rules allow takes about 28 000.
// The packing has its own version byte, so old links keep decoding when the file format grows.
#pragma once
#include <optional>
#include <string>

#include "mixes/Mix.h"

class MixLink {
public:
    static constexpr const char* kFragmentKey = "mix=";
    // Address of the web build the links point at.
    static constexpr const char* kWebAddress = "https://looproom.app/play/index.html";

    // The payload of the largest mix a file may hold (every loop with its most changes on the most
    // slots, the longest name): whatever the recorder can record, a link carries.
    static constexpr size_t kMaxPackedBytes =
        4 + 1 + Mix::kMaxNameChars * 4 + 2 +
        Mix::kMaxLoops * (1 + (Mix::kMaxSlots + 1) + Mix::kMaxChangesPerLoop * (3 + Mix::kMaxSlots + 1)) + 2;
    static constexpr size_t kMaxPayloadChars = (kMaxPackedBytes + 2) / 3 * 4;  // base64url

    // The "mix=..." fragment payload (without "#mix=").
    static std::string Encode(const Mix& mix);
    // Whole link: the page's own address in a browser (Device::PageAddress), else kWebAddress,
    // + "#mix=" + Encode.
    static std::string Link(const Mix& mix);
    // Whether `text` names a mix (holds "mix="): what a link handed to the game must hold to open one.
    static bool Names(const std::string& text) { return text.find(kFragmentKey) != std::string::npos; }
    // Accepts a whole link, "#mix=...", "mix=..." or the bare payload. nullopt with `error` set
    // to a readable sentence when it is not a mix link or does not decode.
    static std::optional<Mix> Decode(const std::string& link, std::string* error);
};
