// Mix files (.mix.json) and mix links (#mix=...): any text is a mix or a refusal that says why,
// and a mix that loads writes out as text that loads back as the same mix, and as a link.
#include "FuzzSupport.h"
#include "mixes/Mix.h"
#include "mixes/MixLink.h"

namespace {

void RoundTrip(const Mix& mix) {
    std::string error;
    auto again = Mix::Parse(mix.ToText(), &error);
    if (!again || !(*again == mix)) __builtin_trap();
    // A link leaves out what is local to one player (the creation time): it must decode and
    // encode to the same link.
    const std::string link = MixLink::Link(mix);
    auto linked = MixLink::Decode(link, &error);
    if (!linked || MixLink::Link(*linked) != link) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz::Scratch();
    const std::string text(fuzz::Text(data, size));
    std::string error;
    if (auto mix = Mix::Parse(text, &error)) RoundTrip(*mix);
    else if (error.empty()) __builtin_trap();
    if (auto mix = MixLink::Decode(text, &error)) RoundTrip(*mix);
    return 0;
}
