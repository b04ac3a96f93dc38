/*
 * Turns the command line into a HostOptions or a single error message. Parse walks the arguments
 * once: it handles the flags without a value itself and looks the others up in a table that pairs
 * each name with a parser and a description of what it expects. The parsers write straight into
 * the result, which is dropped as soon as one of them fails. Rules that tie two options together
 * are checked after the walk, so they hold in whatever order the options were given.
 */
#include "app/HostOptions.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "platform/core/ParseNumber.h"

namespace {

// The whole string has to be the number: "12px" stops early and fails, as do an empty string, a
// leading space or plus, and a value too large for T. An unsigned T refuses a minus sign too, so a
// seed of -1 is an error and does not wrap round.
template <class T> bool ParseInt(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Zero, negative, infinite and not-a-number values are refused, as is text left over after the
// number. `out` may have been written even when the result is false.
bool ParseSeconds(const std::string& s, double& out) {
    const char* end = engine::ReadDouble(s.data(), s.data() + s.size(), out);
    return end == s.data() + s.size() && std::isfinite(out) && out > 0;
}

}  // namespace

// Written by hand apart from the table in Parse, so a new option needs an entry in both.
const char* HostOptions::Usage() {
    return "usage: looproom [options]\n"
           "  --headless                 no window, no audio device; fixed 1/60 s step; audio rendered offline\n"
           "  --size WxH                 screen size in pixels (default: windowed 9:16 fitted to the desktop, headless 1080x1920)\n"
           "  --data-dir DIR             where prefs.sqlite, events.jsonl and the video cache live\n"
           "  --resources DIR            run on this copy of the content (templates, art, settings)\n"
           "  --seed N                   seed of every random draw\n"
           "  --seconds S                stop after S seconds of game time\n"
           "  --script FILE              timed input and checks\n"
           "  --record-audio FILE        write the master mix as 44.1 kHz stereo 16-bit WAV\n"
           "  --log FILE                 every log line, \"LEVEL message\"\n"
           "  --network online|offline   force reachability at start\n"
           "  --services FILE            JSON overrides for the SDK stand-ins\n"
           "  --level N                  open the gameplay screen on level N\n"
           "  --open-mix LINK            replay a shared mix link (or a .mix.json file)\n"
           "  --render-mix FILE --out OUT  render a .mix.json to OUT (.wav, .ogg, .mp3, .m4a or .mp4)\n"
           "                             without a window, then exit (non-zero with a message on a\n"
           "                             bad file)\n"
           "  --video-shape portrait|square  a video's shape, 1080x1920 or 1080x1080 (with\n"
           "                             --open-mix: the replay shown as that video shows it)\n"
           "  --safe-area L,T,R,B        notch and corner insets in pixels, as a phone reports them\n"
           "  --output-latency S         the sound is heard S seconds after it is played (as a\n"
           "                             device reports it, e.g. 0.2 for Bluetooth headphones)\n"
           "  --trace-latency FILE       timestamps from each press and release to the sound it\n"
           "                             changes (for bench/audio_latency.py)\n"
           "  --help                     this text\n";
}

// An option given twice keeps its last value. `error` may be null when the caller does not want
// the message.
std::optional<HostOptions> HostOptions::Parse(const std::vector<std::string>& args, std::string* error) {
    HostOptions o;
    engine::HostConfig& c = o.config;
    c.headless = false;  // a window unless asked otherwise
    auto fail = [&](const std::string& message) -> std::optional<HostOptions> {
        if (error) *error = message;
        return std::nullopt;
    };
    // Makes a parser that stores the text in `target` and refuses an empty one. It holds `target`
    // by reference, so it must not outlive the HostOptions being filled.
    auto nonEmpty = [](std::string& target) {
        return [&target](const std::string& v) {
            target = v;
            return !v.empty();
        };
    };

    // Options with a value: a parser returning false when the value is bad, and what it expects.
    struct ValueOption {
        std::function<bool(const std::string&)> parse;
        // Ends the messages "needs a value: ..." and "expected ..., got ...", so it reads as a
        // noun phrase.
        const char* expected;
    };
    // Built anew for each call, because the parsers refer to this call's `o` and `c`.
    const std::map<std::string, ValueOption> valued = {
        {"--size",
         {[&](const std::string& v) {
              // Splits at the first x: "1080x1920" gives 1080 and 1920. In "10x20x30" the second
              // part is "20x30", which ParseInt refuses.
              auto x = v.find('x');
              if (x == std::string::npos) return false;
              int w = 0, h = 0;
              if (!ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h)) return false;
              if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
              c.width = w;
              c.height = h;
              // Tells RenderCommand::Prepare not to replace this size with that of the video shape
              // when a mix is opened.
              o.sizeGiven = true;
              return true;
          },
          "WxH, such as 1080x1920"}},
        {"--data-dir", {nonEmpty(c.dataDir), "a folder"}},
        {"--resources", {nonEmpty(c.resourcesDir), "a folder"}},
        {"--seed",
         {[&](const std::string& v) {
              uint64_t s = 0;
              if (!ParseInt(v, s)) return false;
              c.seed = s;
              return true;
          },
          "a whole number >= 0"}},
        {"--seconds", {[&](const std::string& v) { return ParseSeconds(v, c.seconds); }, "a number of seconds > 0"}},
        {"--script", {nonEmpty(o.scriptPath), "a file"}},
        {"--record-audio", {nonEmpty(c.recordAudioPath), "a file"}},
        {"--log", {nonEmpty(c.logPath), "a file"}},
        {"--trace-latency", {nonEmpty(c.latencyTracePath), "a file"}},
        {"--output-latency",
         {[&](const std::string& v) { return ParseSeconds(v, c.outputLatency) && c.outputLatency <= 2; },
          "a number of seconds > 0, at most 2"}},
        {"--network",
         {[&](const std::string& v) {
              if (v != "online" && v != "offline") return false;
              c.online = v == "online";
              return true;
          },
          "online or offline"}},
        {"--services", {nonEmpty(c.servicesPath), "a file"}},
        {"--open-mix", {nonEmpty(o.openMix), "a mix link"}},
        {"--render-mix", {nonEmpty(o.renderMix), "a .mix.json file"}},
        {"--out", {nonEmpty(o.renderOut), "a .wav, .ogg, .mp3, .m4a or .mp4 file"}},
        {"--video-shape",
         {[&](const std::string& v) {
              o.videoShape = v;
              return v == "portrait" || v == "square";
          },
          "portrait or square"}},
        {"--level",
         {[&](const std::string& v) { return ParseInt(v, o.startLevel) && o.startLevel >= 1; },
          "a level number >= 1"}},
        {"--safe-area",
         {[&](const std::string& v) {
              int n[4] = {};
              size_t from = 0;
              for (int i = 0; i < 4; ++i) {
                  const size_t comma = v.find(',', from);
                  // The first three numbers must be followed by a comma and the fourth must not,
                  // so both too few and too many numbers fail.
                  if ((i < 3) != (comma != std::string::npos)) return false;
                  // For "0,96,0,48" `from` is 0, 2, 5 and 7 in turn. On the last pass `comma` is
                  // npos, so the count is huge and substr takes the rest of the string.
                  if (!ParseInt(v.substr(from, comma - from), n[i]) || n[i] < 0 || n[i] > 4096) return false;
                  from = comma + 1;
              }
              c.safeArea = {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]),
                            static_cast<float>(n[3])};
              return true;
          },
          "four whole pixel counts L,T,R,B, such as 0,96,0,48"}},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only the first = splits, so "--out=a=b.wav" keeps "a=b.wav" as its value. "--out=" gives
        // a value that is present but empty, which is refused without taking the next argument in
        // its place.
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "--headless" || name == "--help" || name == "-h") {
            if (value) return fail(name + " takes no value");
            if (name == "--headless") c.headless = true;
            else o.help = true;
            // --help does not end the walk: a bad argument after it is still an error.
            continue;
        }
        auto it = valued.find(name);
        if (it == valued.end()) {
            if (name.rfind("-", 0) != 0) return fail("unexpected argument \"" + name + "\"");
            return fail("unknown option " + name);
        }
        if (!value) {
            if (i + 1 >= args.size()) return fail(name + " needs a value: " + it->second.expected);
            // The next argument is taken as the value whatever it begins with, and the increment
            // keeps the loop from reading it again as an option.
            value = args[++i];
        }
        if (!it->second.parse(*value))
            return fail(name + ": expected " + it->second.expected + ", got \"" + *value + "\"");
    }
    // An empty string means "not given" in these checks, which works because the parsers refuse
    // empty values.
    if (!o.renderMix.empty() && o.renderOut.empty()) return fail("--render-mix needs --out FILE.wav, .ogg, .mp3, .m4a or .mp4");
    if (!o.videoShape.empty() && o.renderMix.empty() && o.openMix.empty())
        return fail("--video-shape goes with --render-mix or --open-mix");
    if (o.renderMix.empty() && !o.renderOut.empty()) return fail("--out goes with --render-mix");
    if (!o.renderMix.empty() && !o.openMix.empty()) return fail("--render-mix and --open-mix cannot go together");
    return o;
}
