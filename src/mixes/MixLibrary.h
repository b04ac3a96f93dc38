// The player's mixes on disk: <data dir>/mixes/<file name>.mix.json, one mix a file, written
// atomically (a temporary file renamed into place). A file name comes from the mix's name, cut
// down to letters, digits, spaces, '-' and '_', so a name the player types never leaves the folder.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "mixes/Mix.h"

struct MixEntry {
    std::string path;   // the file
    std::optional<Mix> mix;
    std::string error;  // why the file was refused, when `mix` is empty
};

class MixLibrary {
public:
    static constexpr const char* kExtension = ".mix.json";

    // <data dir>/mixes (not created).
    static std::string Folder();
    // The safe file stem for `name`: never empty, never "." or "..", no separators.
    static std::string FileStem(const std::string& name);

    // Every *.mix.json of the folder, newest file first; damaged ones with their error.
    static std::vector<MixEntry> List();
    // Reads one file; nullopt with a readable `error`.
    static std::optional<Mix> Load(const std::string& path, std::string* error);
    // Writes `mix` under a file name of its own (" 2", " 3"... when taken) and returns the path,
    // or "" with `error`.
    static std::string Save(const Mix& mix, std::string* error);
    // Gives the mix in `path` a new name and a file to match; returns the new path or "".
    static std::string Rename(const std::string& path, const std::string& newName, std::string* error);
    static bool Delete(const std::string& path);
};
