/*
 * Turns script text into a list of timed commands, or into one error message that names the
 * offending line. Load reads a file and hands its text to Parse, which takes each line through the
 * same steps: cut the comment, split into arguments, read the time, look up the verb, check the
 * arguments for that verb. One table of verbs drives both the lookup and the way back from a kind
 * to its name. Parsing is all or nothing, so the caller gets no commands from a script with a bad
 * line.
 */
#include "host/Script.h"

#include "platform/core/ParseNumber.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

using Kind = ScriptCommand::Kind;

// Parse prints `usage` after "usage: at T ", so the text has to begin with the verb itself.
struct Verb {
    const char* name;
    Kind kind;
    const char* usage;
};

// A new kind needs a row here, or Parse refuses its verb and ToString answers "?". Its arguments
// are then checked by a case in Parse's switch.
constexpr Verb kVerbs[] = {
    {"down", Kind::Down, "down X Y"},
    {"move", Kind::Move, "move X Y"},
    {"up", Kind::Up, "up X Y"},
    {"tap", Kind::Tap, "tap X Y"},
    {"tap-object", Kind::TapObject, "tap-object PATH"},
    {"drag-object", Kind::DragObject, "drag-object PATH PATH2 SECONDS"},
    {"key", Kind::Key, "key NAME"},
    {"type", Kind::Type, "type \"TEXT\""},
    {"network", Kind::Network, "network online|offline"},
    {"ad", Kind::Ad, "ad watch|skip"},
    {"screenshot", Kind::Screenshot, "screenshot FILE.png"},
    {"dump", Kind::Dump, "dump FILE.json"},
    {"quit", Kind::Quit, "quit"},
};

// Splits on blanks; "double quoted" arguments may hold blanks. False on an unclosed quote.
bool Tokenize(std::string_view line, std::vector<std::string>& out) {
    // A quote counts only at the start of an argument: a"b c" splits into a"b and c". There is no
    // escape, so a quoted argument cannot hold a quote.
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // Trailing blanks end here; without this check the next test would read past the end of
        // the line.
        if (i >= line.size()) break;
        std::string tok;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) return false;
            tok = std::string(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') tok += line[i++];
        }
        // An empty "" is kept as an argument, so the argument count stays true and Parse can
        // refuse it where a name is needed.
        out.push_back(std::move(tok));
    }
    return true;
}

bool ParseNumber(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    const char* p = ReadDouble(b, e, out);
    // The whole text has to be used up, so "1.5s" is refused, and so is an infinite value.
    return p == e && std::isfinite(out);
}

}  // namespace

const char* ToString(ScriptCommand::Kind kind) {
    for (const Verb& v : kVerbs)
        if (v.kind == kind) return v.name;
    return "?";
}

bool Script::HasQuit() const {
    for (const auto& c : commands_)
        if (c.kind == Kind::Quit) return true;
    return false;
}

std::optional<Script> Script::Parse(std::string_view text, const std::string& label, std::string* error) {
    Script script;
    script.label_ = label;
    int lineNo = 0;
    // `lineNo` is captured by reference, so the message names the line being parsed when it fails.
    auto fail = [&](const std::string& message) -> std::optional<Script> {
        if (error) *error = "script " + label + ":" + std::to_string(lineNo) + ": " + message;
        return std::nullopt;
    };

    size_t pos = 0;
    // The bound is inclusive so that the position just past the text can end the loop: for "a\nb"
    // `pos` goes 0, 2, 4 and stops, as the size is 3. Empty text makes one pass over an empty line
    // and gives an empty script.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        // Load reads in binary, so the '\r' of a CRLF line end arrives here. Left in, it would
        // stick to the last argument and make "quit\r" an unknown command.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A '#' outside quotes starts a comment.
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') quoted = !quoted;
            else if (line[i] == '#' && !quoted) {
                line = line.substr(0, i);
                break;
            }
        }
        std::vector<std::string> tok;
        if (!Tokenize(line, tok)) return fail("unclosed quote");
        // Blank and comment-only lines are skipped after `lineNo` has counted them, so messages
        // match the file.
        if (tok.empty()) continue;
        if (tok[0] != "at") return fail("expected \"at T command\", got \"" + tok[0] + "\"");
        if (tok.size() < 2) return fail("missing time after \"at\"");
        ScriptCommand cmd;
        cmd.line = lineNo;
        if (!ParseNumber(tok[1], cmd.at) || cmd.at < 0)
            return fail("time \"" + tok[1] + "\" is not a number of seconds >= 0");
        if (tok.size() < 3) return fail("missing command after the time");

        const Verb* verb = nullptr;
        for (const Verb& v : kVerbs)
            if (tok[2] == v.name) verb = &v;
        if (!verb) return fail("unknown command \"" + tok[2] + "\"");
        cmd.kind = verb->kind;
        std::vector<std::string> args(tok.begin() + 3, tok.end());
        auto usage = [&]() { return fail(std::string("usage: at T ") + verb->usage); };
        // Here `fail` is called only to write the message. Its nullopt is dropped, so a caller
        // that gets false has to return nullopt itself.
        auto number = [&](const std::string& s, const char* what, double& out) {
            if (ParseNumber(s, out)) return true;
            fail(std::string(what) + " \"" + s + "\" is not a number");
            return false;
        };

        switch (cmd.kind) {
            case Kind::Down:
            case Kind::Move:
            case Kind::Up:
            case Kind::Tap: {
                if (args.size() != 2) return usage();
                double x, y;
                if (!number(args[0], "x", x) || !number(args[1], "y", y)) return std::nullopt;
                // Points are not checked against the screen, whose size is not known while
                // parsing.
                cmd.point = {static_cast<float>(x), static_cast<float>(y)};
                break;
            }
            case Kind::TapObject:
            case Kind::Type:
            case Kind::Key:
                // Only emptiness is checked: whether the object exists is found out when the line
                // runs.
                if (args.size() != 1 || args[0].empty()) return usage();
                cmd.path = args[0];
                break;
            case Kind::DragObject: {
                if (args.size() != 3 || args[0].empty() || args[1].empty()) return usage();
                cmd.path = args[0];
                cmd.path2 = args[1];
                if (!number(args[2], "seconds", cmd.seconds)) return std::nullopt;
                // Zero is allowed: the player then arrives at the first step after the press.
                if (cmd.seconds < 0) return fail("seconds \"" + args[2] + "\" must be >= 0");
                break;
            }
            case Kind::Network:
                // The player compares only with "online" and takes any other word as offline, so a
                // misspelling has to be stopped here. The ad words below are checked for the same
                // reason.
                if (args.size() != 1 || (args[0] != "online" && args[0] != "offline")) return usage();
                cmd.path = args[0];
                break;
            case Kind::Ad:
                if (args.size() != 1 || (args[0] != "watch" && args[0] != "skip")) return usage();
                cmd.path = args[0];
                break;
            case Kind::Screenshot:
            case Kind::Dump:
                if (args.size() != 1 || args[0].empty()) return usage();
                cmd.path = args[0];
                break;
            case Kind::Quit:
                if (!args.empty()) return usage();
                break;
        }
        // Commands stay in file order and are not sorted by time. A line with an earlier time than
        // the one above it still runs after it.
        script.commands_.push_back(std::move(cmd));
    }
    if (error) error->clear();
    return script;
}

std::optional<Script> Script::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "script " + path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream ss;
    // An empty file leaves the buffer empty, which parses to a script without commands and is no
    // error.
    ss << in.rdbuf();
    return Parse(ss.str(), path, error);
}

}  // namespace engine
