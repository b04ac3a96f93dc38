// Host scripts: timed input and checks, one command a line.
//
//   # comment
//   at 1.5 tap 540 960                  screen pixels from the top-left, as in a screenshot
//   at 2 down X Y | move X Y | up X Y
//   at 3 tap-object Canvas/Menu/Play    press and release on the centre of the object's screen rect
//   at 4 drag-object "Canvas/Beat 1" Canvas/Slot1 0.5
//   at 5 key escape
//   at 6 network offline                online|offline
//   at 7 ad watch                       watch|skip
//   at 8 screenshot shots/menu.png
//   at 8 dump state.json
//   at 9 quit
//
// Times are seconds of unscaled game time. Arguments are separated by blanks; an argument with
// blanks is written in double quotes.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

struct ScriptCommand {
    enum class Kind { Down, Move, Up, Tap, TapObject, DragObject, Key, Type, Network, Ad, Screenshot, Dump, Quit };
    Kind kind = Kind::Quit;
    double at = 0;         // seconds of unscaled game time
    int line = 0;          // 1-based line in the file
    Vec2 point{0, 0};      // down/move/up/tap: script pixels, top-left origin
    std::string path;      // object path; key name; typed text; online|offline; watch|skip; output file
    std::string path2;     // drag-object: the object to release on
    double seconds = 0;    // drag-object: duration of the move

    // Pointer commands use the one pointer and wait for a running tap or drag to finish.
    bool UsesPointer() const {
        return kind == Kind::Down || kind == Kind::Move || kind == Kind::Up || kind == Kind::Tap ||
               kind == Kind::TapObject || kind == Kind::DragObject;
    }
};

const char* ToString(ScriptCommand::Kind kind);

class Script {
public:
    // `label` names the script in messages ("script LABEL:LINE: message"). nullopt with `error` set
    // on the first malformed line.
    static std::optional<Script> Parse(std::string_view text, const std::string& label, std::string* error);
    // Reads and parses a file; an unreadable file is an error too.
    static std::optional<Script> Load(const std::string& path, std::string* error);

    const std::vector<ScriptCommand>& Commands() const { return commands_; }
    const std::string& Label() const { return label_; }
    bool HasQuit() const;
    bool Empty() const { return commands_.empty(); }

private:
    std::string label_;
    std::vector<ScriptCommand> commands_;
};

}  // namespace engine
