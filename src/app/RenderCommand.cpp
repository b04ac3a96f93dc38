/*
 * Sets a run up to open a mix or to render one to a file, and tidies up afterwards. Prepare must
 * run before the host is given options.config, since its decisions travel there, the LaunchRequest
 * included; Finish runs once the host is done. They share dataDir_, set only when Prepare made a
 * temporary folder, so a folder named with --data-dir is never removed.
 */
#include "app/RenderCommand.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "foundation/LaunchRequest.h"
#include "mixes/MixLibrary.h"
#include "mixes/MixRender.h"
#include "platform/video/MediaEncoder.h"

std::optional<int> RenderCommand::Prepare(HostOptions& options) {
    engine::HostConfig& c = options.config;
    LaunchRequest launch;
    launch.startLevel = options.startLevel;
    VideoShape shape = VideoShape::Portrait;
    if (!options.videoShape.empty()) {
        // The result is not needed: HostOptions::Parse lets only portrait and square through.
        MixRender::ParseShape(options.videoShape, shape);
        launch.videoShape = options.videoShape;
    }
    if (options.renderMix.empty()) {
        launch.link = options.openMix;
        if (!options.videoShape.empty() && !options.sizeGiven) MixRender::ShapeSize(shape, c.width, c.height);
        c.launch = std::move(launch);
        return std::nullopt;
    }
    engine::MediaKind kind;
    if (!engine::MediaEncoder::KindFor(options.renderOut, kind)) {
        std::fprintf(stderr, "looproom: --out %s: the file name must end in .wav, .ogg, .mp3, .m4a or .mp4\n",
                     options.renderOut.c_str());
        return 2;
    }
    if (!options.videoShape.empty() && kind != engine::MediaKind::Mp4) {
        std::fprintf(stderr, "looproom: --video-shape goes with a .mp4 file\n");
        return 2;
    }
    std::string why;
    if (!engine::MediaEncoder::CanEncode(kind, &why)) {
        std::fprintf(stderr, "looproom: %s\n", why.c_str());
        return 2;
    }
    std::string error;
    std::optional<Mix> mix = MixLibrary::Load(options.renderMix, &error);
    if (!mix) {
        std::fprintf(stderr, "looproom: %s: %s\n", options.renderMix.c_str(), error.c_str());
        return 2;
    }
    c.headless = true;
    // A video takes its size from the shape, even over --size, and is portrait when no shape was
    // given. Sound files leave launch.videoShape empty.
    if (kind == engine::MediaKind::Mp4) {
        MixRender::ShapeSize(shape, c.width, c.height);
        launch.videoShape = shape == VideoShape::Square ? "square" : "portrait";
    }
    // Replaces any --seconds: a 60 s mix may run for 94 s.
    c.seconds = mix->Seconds() + 4 + 30;  // the count-in loop, the title card, loading
    if (c.dataDir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "looproom-render-XXXXXX").string();
        // mkdtemp fills in the X's in place, so `pattern` then holds the real folder name.
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "looproom: no temporary folder for the render\n");
            return 2;
        }
        dataDir_ = c.dataDir = pattern;
    }
    // Moves the mix away, so its length has to be read before this.
    launch.mix = std::make_shared<const Mix>(std::move(*mix));
    launch.renderOut = options.renderOut;
    c.launch = std::move(launch);
    return std::nullopt;
}

int RenderCommand::Finish(const HostOptions& options, int code) {
    if (!dataDir_.empty()) {
        std::error_code ec;
        // With `ec`, a folder that cannot be removed neither throws nor changes the exit code.
        std::filesystem::remove_all(dataDir_, ec);
        dataDir_.clear();
    }
    // A failing code from the host is passed on unchanged; only a success is checked for its file.
    if (!options.renderMix.empty() && code == 0 && !std::filesystem::exists(options.renderOut)) {
        std::fprintf(stderr, "looproom: the render did not finish\n");
        return 1;
    }
    return code;
}
