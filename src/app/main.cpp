// looproom: the game in a window, or headless for tests (see HostOptions::Usage).
#include <cstdio>
#include <string>
#include <vector>

#include "app/HostOptions.h"
#include "app/RenderCommand.h"
#include "app/StartLink.h"
#include "host/HostLoop.h"
#include "host/ProcessHeap.h"
#include "host/Script.h"
#include "mixes/MixExport.h"

int main(int argc, char** argv) {
    engine::ConfigureProcessHeap();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<HostOptions> options = HostOptions::Parse(args, &error);
    if (!options) {
        std::fprintf(stderr, "looproom: %s\n(looproom --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(HostOptions::Usage(), stdout);
        return 0;
    }
    // A malformed script stops the run before anything starts.
    std::optional<engine::Script> script;
    if (!options->scriptPath.empty()) {
        script = engine::Script::Load(options->scriptPath, &error);
        if (!script) {
            std::fprintf(stderr, "looproom: %s\n", error.c_str());
            return 2;
        }
    }

    if (std::optional<int> exit = RenderCommand::Prepare(*options)) return *exit;
    OpenStartLinksAsMixes();

    engine::HostLoop host(options->config);
    if (!host.Begin(&error)) {
        std::fprintf(stderr, "looproom: %s\n", error.c_str());
        return 2;
    }
    MixExport::RemoveStaleParts();  // no export of this run has begun yet
    if (script) host.SetScript(std::move(*script));
    const int code = host.Run();
    host.End();
    return RenderCommand::Finish(*options, code);
}
