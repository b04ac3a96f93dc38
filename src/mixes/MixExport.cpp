/*
 * Runs the export of a mix file in a child process and tracks it to its end. Start chooses a free
 * file name, notes it in a journal in the data folder and launches the renderer, whose output
 * lines then move the progress value. Succeeded, Error and Cancel all work on that same child. The
 * journal links one run of the game to the next: RemoveStaleParts reads it and then deletes it, so
 * it has to run before the session's first Start.
 */
#include "mixes/MixExport.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "locale/Language.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/video/MediaEncoder.h"

namespace fs = std::filesystem;
using engine::Device;

namespace {

std::string JournalPath() { return (fs::path(Device::DataPath()) / "exports-started.txt").string(); }

}  // namespace

void MixExport::RemoveStaleParts() {
    std::ifstream journal(JournalPath());
    if (!journal) return;
    for (std::string part; std::getline(journal, part);) {
        std::error_code ec;
        // The name must be longer than ".part" itself and end in it. For an export that ended
        // properly the file is already gone, so fs::remove returns false and nothing is logged.
        if (part.size() > 5 && part.compare(part.size() - 5, 5, ".part") == 0 && fs::remove(part, ec))
            engine::Log::Info("Mixes: removed {}, left by an export that did not finish", part);
    }
    // Closed first, because some platforms refuse to delete a file that is still open.
    journal.close();
    std::error_code ec;
    fs::remove(JournalPath(), ec);
}

std::string MixExport::FolderFor(Format f) {
    if (Device::HasDownloads()) {
        // Only until the browser has the download: memory, never the stored data folder.
        std::error_code ec;
        const fs::path folder = fs::temp_directory_path(ec) / "looproom-exports";
        fs::create_directories(folder, ec);
        return folder.string();
    }
    std::string folder = Device::UserFolder(f == Format::Mp4 ? "VIDEOS" : "MUSIC");
    if (folder.empty()) {
        folder = (fs::path(Device::DataPath()) / "exports").string();
        std::error_code ec;
        fs::create_directories(folder, ec);
    }
    return folder;
}

const char* MixExport::Label(Format f) {
    switch (f) {
        case Format::Wav: return "WAV";
        case Format::Ogg: return "OGG";
        case Format::Mp3: return "MP3";
        case Format::M4a: return "M4A";
        case Format::Mp4: return "MP4";
    }
    return "";
}

bool MixExport::Start(const std::string& mixPath, const std::string& stem, Format format, VideoShape shape,
                      std::string* error) {
    if (!engine::MediaEncoder::CanEncode(format, error)) return false;
    const bool video = format == Format::Mp4;
    const std::string base = stem + (video && shape == VideoShape::Square ? " (square)" : "");
    const fs::path folder = FolderFor(format);
    // For "Night" as a square video this tries "Night (square).mp4", then "Night (square) 2.mp4",
    // up to 999. The ".part" name must be free too, or two exports could write to one partial
    // file.
    for (int n = 1; n < 1000; ++n) {
        const fs::path p = folder / (base + (n == 1 ? "" : " " + std::to_string(n)) + engine::MediaEncoder::Extension(format));
        std::error_code ec;
        if (fs::symlink_status(p, ec).type() == fs::file_type::not_found &&
            fs::symlink_status(p.string() + ".part", ec).type() == fs::file_type::not_found) {
            out_ = p.string();
            break;
        }
    }
    if (out_.empty()) {
        if (error) *error = locale::Format(locale::Tr("no free file name in {0}"), {folder.string()});
        return false;
    }
    {
        std::ofstream journal(JournalPath(), std::ios::app);
        journal << out_ << ".part\n";
    }
    child_ = std::make_unique<engine::ChildProcess>();
    const std::string program = binary.empty() ? engine::ChildProcess::SelfPath() : binary;
    std::vector<std::string> args = {program, "--render-mix", mixPath, "--out", out_};
    if (video) args.insert(args.end(), {"--video-shape", shape == VideoShape::Square ? "square" : "portrait"});
    return child_->Start(args,
                         [this](const std::string& line) {
                             // 9 is the length of "progress ", so "progress 0.5" stores 0.5.
                             if (line.rfind("progress ", 0) == 0) progress_ = std::atof(line.c_str() + 9);
                         },
                         error);
}

bool MixExport::Succeeded() const {
    // Finished() comes first because it also proves that child_ is set before ExitCode() is read.
    return Finished() && !cancelled_ && child_->ExitCode() == 0 && fs::exists(out_);
}

std::string MixExport::Error() const {
    // Asked before child_, since Cancel leaves child_ null and the reason would otherwise come out
    // empty.
    if (cancelled_) return locale::Tr("cancelled");
    if (!child_) return "";
    std::string text = child_->ErrorText();
    // The renderer's own message is its last "looproom: ..." line.
    const auto at = text.rfind("looproom: ");
    if (at != std::string::npos) {
        text = text.substr(at + 10);
        if (auto nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
        return text;
    }
    return locale::Format(locale::Tr("the export stopped (code {0})"), {std::to_string(child_->ExitCode())});
}

// The files are removed after the child has ended, so it cannot write them again. On a finished
// export this deletes the finished file as well, which is why the destructor asks Running() first.
void MixExport::Cancel() {
    if (!child_) return;
    cancelled_ = true;
    child_->Kill();
    child_.reset();  // waits for it to end
    std::error_code ec;
    fs::remove(out_ + ".part", ec);
    fs::remove(out_, ec);
}
