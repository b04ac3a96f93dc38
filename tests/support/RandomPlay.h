// Random play for the looproom binary: a script of random, valid input over a stretch of game
// time (taps and drags anywhere, keys, the network going away and back, ads watched or skipped),
// shared by the monkey test and the long random-play benchmark.
#pragma once
#include <random>
#include <sstream>
#include <string>

namespace test_support {

// A script of random valid lines, in time order, from the end of the loading bar to `gameSeconds`.
// Without `backKey` no escape is pressed: on the room screen it asks whether to quit, and a random
// tap may say yes, which ends a run meant to last.
// With `typing`, text is typed too (words, characters of other scripts, names too long to keep),
// as a player names a mix.
inline std::string RandomPlayScript(unsigned seed, double gameSeconds, bool backKey = true, bool typing = false,
                                    double from = 8.5) {
    std::mt19937 rng(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const char* keys[] = {"escape", "space", "return", "a"};
    const int firstKey = backKey ? 0 : 1;
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(3);
    const char* texts[] = {"Dusk", "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x8E\xB6 groove",
                           "a very long name that goes on past what a mix name may hold"};
    for (double t = from; t < gameSeconds - 1; t += uniform(0.15, 1.2)) {
        const int x = pick(1080), y = pick(1920);
        if (typing && pick(8) == 0) {
            s << "at " << t << " type \"" << texts[pick(4)] << "\"\n";
            continue;
        }
        switch (pick(10)) {
            case 0:
            case 1:
            case 2:
            case 3: s << "at " << t << " tap " << x << ' ' << y << '\n'; break;
            case 4:
            case 5: {  // a drag of a few frames, as a finger moves a beat
                s << "at " << t << " down " << x << ' ' << y << '\n';
                for (int step = 1; step <= 4; ++step)
                    s << "at " << t + step * 0.05 << " move " << pick(1080) << ' ' << pick(1920) << '\n';
                t += 0.25;
                s << "at " << t << " up " << pick(1080) << ' ' << pick(1920) << '\n';
                break;
            }
            case 6: s << "at " << t << " key " << keys[firstKey + pick(4 - firstKey)] << '\n'; break;
            case 7: s << "at " << t << " network " << (pick(3) == 0 ? "offline" : "online") << '\n'; break;
            default: s << "at " << t << " ad " << (pick(2) ? "watch" : "skip") << '\n'; break;
        }
    }
    return s.str();
}

// --services for random play: every network fills, loads quickly and plays short videos, so
// watching and skipping happen.
inline constexpr const char* kRandomPlayServices = R"({"networks": {
    "max": {"fill": true, "loadSeconds": 0.5, "videoSeconds": 2},
    "ironSource": {"fill": true, "loadSeconds": 0.5, "videoSeconds": 2},
    "admob": {"fill": true, "loadSeconds": 0.5, "videoSeconds": 2},
    "videoAds": {"fill": true, "loadSeconds": 0.5, "videoSeconds": 2}}})";

}  // namespace test_support
