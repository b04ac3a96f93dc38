/*
 * Keeps mixes as single files in one folder and turns player-typed names into file names. Save and
 * Rename both validate the mix, reduce its name with FileStem and let UniquePath find a name that
 * is free. List passes each matching file through Load, which checks the size before Mix::Parse
 * sees the text. No state is held between calls: the folder is read afresh each time, so changes
 * made outside the game show up in the next List.
 */
#include "mixes/MixLibrary.h"

#include <algorithm>
#include <filesystem>

#include "locale/Language.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"

namespace fs = std::filesystem;
using engine::Files;

namespace {

// Tries "Night", "Night 2", "Night 3" and so on, and returns "" when 9999 names are taken. `keep`
// counts as free although it exists: renaming the mix in "Night 2" to "Night" while another
// "Night" exists gives "Night 2" back. The comparison is by text, so `keep` has to be spelled the
// way Folder() spells it.
std::string UniquePath(const std::string& stem, const std::string& keep = "") {
    const fs::path folder = MixLibrary::Folder();
    for (int n = 1; n < 10000; ++n) {
        const std::string candidate =
            (folder / (stem + (n == 1 ? "" : " " + std::to_string(n)) + MixLibrary::kExtension)).string();
        // Any entry takes the name, a symlink loop or a dangling link too (and looking never throws).
        std::error_code ec;
        if (candidate == keep || fs::symlink_status(candidate, ec).type() == fs::file_type::not_found) return candidate;
    }
    return "";
}

}  // namespace

std::string MixLibrary::Folder() { return (fs::path(engine::Device::DataPath()) / "mixes").string(); }

// Characters outside the allowed set are dropped, not replaced, and a run of spaces becomes one:
// "My  mix #1" gives "My mix 1". Dots and slashes vanish the same way, so "../x" gives "x" and
// ".." falls through to "mix".
std::string MixLibrary::FileStem(const std::string& name) {
    std::string stem;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_') stem += c;
        else if (c == ' ' && !stem.empty() && stem.back() != ' ') stem += ' ';
    }
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '-')) stem.pop_back();
    while (!stem.empty() && stem.front() == '-') stem.erase(stem.begin());  // not an option to any tool
    if (stem.size() > Mix::kMaxNameChars) stem.resize(Mix::kMaxNameChars);  // ASCII only by now
    if (stem.empty()) stem = "mix";
    return stem;
}

std::optional<Mix> MixLibrary::Load(const std::string& path, std::string* error) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) {
        if (error) *error = locale::Tr("the file cannot be read");
        return std::nullopt;
    }
    // Checked on the file's size so that a huge file is never read into memory. The size shown is
    // rounded down: 300000 bytes reads as 292 KB.
    if (size > Mix::kMaxFileBytes) {
        if (error) *error = locale::Format(locale::Tr("the file is too large for a mix ({0} KB)"), {std::to_string(size / 1024)});
        return std::nullopt;
    }
    auto text = Files::ReadAll(path);
    if (!text) {
        if (error) *error = locale::Tr("the file cannot be read");
        return std::nullopt;
    }
    return Mix::Parse(*text, error);
}

std::vector<MixEntry> MixLibrary::List() {
    std::vector<std::pair<fs::file_time_type, MixEntry>> found;
    std::error_code ec;
    // An entry that cannot be looked at (a symlink loop, a broken disk) is left out and logged;
    // the listing goes on with the rest.
    fs::directory_iterator it(Folder(), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& e = *it;
        const std::string file = e.path().filename().string();
        // `<=` also skips a file called just ".mix.json", which has no stem.
        if (file.size() <= std::string(kExtension).size() ||
            file.compare(file.size() - std::string(kExtension).size(), std::string::npos, kExtension) != 0)
            continue;
        std::error_code statError;
        const bool regular = e.is_regular_file(statError);
        const fs::file_time_type written = regular ? e.last_write_time(statError) : fs::file_time_type{};
        if (statError) {
            engine::Log::Warning("Mixes: {} cannot be read ({}); it is left out", e.path().string(), statError.message());
            continue;
        }
        if (!regular) continue;
        MixEntry entry;
        entry.path = e.path().string();
        // A file that Load refuses still gets an entry, with `mix` empty and the reason in
        // `error`, so the player can see it and delete it.
        entry.mix = Load(entry.path, &entry.error);
        found.emplace_back(written, std::move(entry));
    }
    // A missing folder is the normal state before the first Save and is not worth a warning.
    if (ec && ec != std::errc::no_such_file_or_directory)
        engine::Log::Warning("Mixes: the folder {} cannot be read to the end ({})", Folder(), ec.message());
    // Files written at the same moment are ordered by path, so the list does not change order from
    // one call to the next.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second.path < b.second.path;
    });
    std::vector<MixEntry> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

std::string MixLibrary::Save(const Mix& mix, std::string* error) {
    // Comes before anything touches the disk: a mix that breaks the rules creates neither folder
    // nor file.
    if (!mix.Validate(error)) return "";
    std::error_code ec;
    fs::create_directories(Folder(), ec);
    const std::string path = UniquePath(FileStem(mix.name));
    if (path.empty() || !Files::WriteAll(path, mix.ToText())) {
        if (error) *error = locale::Format(locale::Tr("the mix could not be written to {0}"), {Folder()});
        return "";
    }
    return path;
}

std::string MixLibrary::Rename(const std::string& path, const std::string& newName, std::string* error) {
    auto mix = Load(path, error);
    if (!mix) return "";
    std::string name = newName;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    mix->name = name;
    if (!mix->Validate(error)) return "";
    // Different names can share a stem: "Night" renamed to "Night!" keeps its file. The target
    // then equals `path`, the file is overwritten in place, and the delete below must be skipped
    // or the mix would be lost.
    const std::string target = UniquePath(FileStem(name), path);
    if (target.empty() || !Files::WriteAll(target, mix->ToText())) {
        if (error) *error = locale::Format(locale::Tr("the mix could not be written to {0}"), {Folder()});
        return "";
    }
    // The new file is complete before the old one goes, so a crash in between loses nothing.
    if (target != path) Files::Delete(path);
    return target;
}

bool MixLibrary::Delete(const std::string& path) {
    // Only files of the mixes folder, whatever path a caller hands in.
    const fs::path p = fs::weakly_canonical(path);
    // Both sides are resolved first, so a path such as "mixes/../x" is compared by where it really
    // leads. The parent must match exactly, which also refuses files in subfolders.
    if (p.parent_path() != fs::weakly_canonical(Folder())) return false;
    return Files::Delete(p.string());
}
