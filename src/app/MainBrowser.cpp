// looproom in a browser page: the window host on the page's frames (no command line; the page is
// the only option).
#include "platform/host/BrowserHost.h"

int main() {
    engine::HostConfig config;
    config.headless = false;
    config.title = "Looproom";
    engine::BrowserHost::Start(std::move(config));
    return 0;  // the page keeps the game running
}
