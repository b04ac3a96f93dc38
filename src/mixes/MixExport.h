// Exports a saved mix to an audio or video file without stopping the game: a worker runs
// `looproom --render-mix MIX --out FILE` (the same renderer as the command line, so the file is
// exactly what the command would write) and reports its progress; cancelling ends it and leaves
// no partial file. Files go to the desktop's music or videos folder, else <data dir>/exports; in a
// browser to a temporary folder in memory, from which My mixes hands them over as downloads.
#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "mixes/MixRender.h"
#include "platform/device/ChildProcess.h"
#include "platform/video/MediaEncoder.h"

class MixExport {
public:
    ~MixExport() {
        if (Running()) Cancel();
    }
    using Format = engine::MediaKind;
    // $XDG_MUSIC_DIR for sound, $XDG_VIDEOS_DIR for video, else <data dir>/exports (created);
    // where files are downloads (Device::HasDownloads), a temporary folder.
    static std::string FolderFor(Format f);
    // "WAV", "MP3", ...: the word on the buttons and the progress bar.
    static const char* Label(Format f);
    // The renderer to run; the game's own binary unless a test sets another.
    static inline std::string binary;

    // A new file named after the mix in FolderFor(format) (a square video's name says so). False
    // with `error` when it cannot start (also when this build cannot write the format at all).
    bool Start(const std::string& mixPath, const std::string& stem, Format format, VideoShape shape, std::string* error);
    bool Running() const { return child_ && !child_->Finished(); }
    bool Finished() const { return child_ && child_->Finished(); }
    bool Succeeded() const;
    // 0..1, from the renderer's "progress" lines.
    double Progress() const { return progress_.load(); }
    const std::string& OutPath() const { return out_; }
    // Why it failed, from the renderer's message.
    std::string Error() const;
    // Ends the renderer and removes what it wrote.
    void Cancel();

    // At the start of the game: removes the partial files of exports a killed game left behind.
    // Each export notes its partial file in the data folder before it starts, so only files the
    // game itself began are removed, never another program's download of the same kind.
    static void RemoveStaleParts();

private:
    std::unique_ptr<engine::ChildProcess> child_;
    std::atomic<double> progress_{0};
    std::string out_;
    bool cancelled_ = false;
};
