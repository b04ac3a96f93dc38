// looproom in a browser page: the window host on the page's frames (no command line; the page is
// the only option). In a Web Worker started by the page the module is the command-line game
// instead (a render for an export), with the arguments the worker gives it.
#include <cstdio>
#include <string>
#include <vector>

#include "app/HostOptions.h"
#include "app/RenderCommand.h"
#include "app/StartLink.h"
#include "host/BrowserHost.h"

int main(int argc, char** argv) {
    OpenStartLinksAsMixes();
    if (argc > 1) {
        std::string error;
        std::optional<HostOptions> options = HostOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), &error);
        if (!options) {
            std::fprintf(stderr, "looproom: %s\n", error.c_str());
            engine::BrowserHost::EndProgram(2);
            return 0;
        }
        if (std::optional<int> exit = RenderCommand::Prepare(*options)) {
            engine::BrowserHost::EndProgram(*exit);
            return 0;
        }
        engine::HostConfig config = options->config;
        engine::BrowserHost::RunProgram(config, [options = *options](int code) { return RenderCommand::Finish(options, code); });
        return 0;
    }
    engine::HostConfig config;
    config.headless = false;
    config.title = "Looproom";
    engine::BrowserHost::Start(std::move(config));
    return 0;  // the page keeps the game running
}
