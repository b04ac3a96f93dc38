// What this run was started to do (host --level, --open-mix, --render-mix ... --out, --video-shape),
// read once from the command line by the entry point and handed to the game through the engine
// runtime: every run, and every test, starts with its own. Links a page hands over while the game
// runs come the other way, through engine::HostLinks.
#pragma once
#include <memory>
#include <string>

struct Mix;

// Members start empty ({}) so that a request names only what it sets: LaunchRequest{.startLevel = 1}.
struct LaunchRequest {
    // --level N: skip the loading bar and the start-up flow and open the gameplay screen on level N.
    // 0: the normal start.
    int startLevel = 0;
    // --open-mix: a mix link, or the path of a .mix.json file, replayed in place of the loading bar.
    std::string link{};
    // --render-mix: the mix read from its file, replayed and rendered into `renderOut`, then quit.
    std::shared_ptr<const Mix> mix{};
    // --out with --render-mix: .wav, .ogg, .mp3, .m4a or .mp4.
    std::string renderOut{};
    // --video-shape: "portrait" or "square", the shape of the video; with --open-mix the replay is
    // shown as that video shows it. Empty: not given (a video is portrait).
    std::string videoShape{};

    // The current run's; an empty request when the run was given none.
    static const LaunchRequest& Current();
};
