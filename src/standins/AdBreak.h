// The one full-screen ad on screen at a time: a video countdown, a skip control while it runs and a
// close control once it has run. Main thread only. The ad overlay reads State(); the overlay's
// buttons and the host's "ad watch|skip" script lines call Watch/Skip/Close.
#pragma once
#include <functional>
#include <string>

namespace engine {

struct AdBreakState {
    bool active = false;
    std::string networkName;      // display name of the network showing the ad
    std::string adUnit;
    double secondsRemaining = 0;  // seconds of the video still to run (unscaled game time)
    bool canSkip = false;         // the video is still running
    bool canClose = false;        // the video ran to its end
};

class AdBreak {
public:
    struct Request {
        std::string networkName;
        std::string adUnit;
        double videoSeconds = 5.0;
        std::function<void()> completed;         // the video reached its end (watched)
        std::function<void(bool watched)> closed;  // the break left the screen
        const void* owner = nullptr;              // for Abort
    };

    static AdBreakState State();
    static bool Active();

    // Finish the video at once and close it, as if watched to the end.
    static void Watch();
    // Leave while the video runs: no reward. After the end it is the same as Close().
    static void Skip();
    // Leave after the video ran to its end; does nothing before that.
    static void Close();

    // Called when a break opens and when it closes (the game quiets its sound in between).
    static void SetHooks(std::function<void()> onOpen, std::function<void()> onClose);

    // For the ad networks: false (and nothing happens) when a break is already on screen.
    static bool Begin(Request request, double now);
    // For the host, once per frame: runs the countdown.
    static void Tick(double now);
    // Drops the break of `owner` (any break when null) without notifying it: its network is going away.
    static void Abort(const void* owner = nullptr);
};

}  // namespace engine
