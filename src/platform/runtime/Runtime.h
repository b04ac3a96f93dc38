// The engine's process-wide state under one owner. A host (the host loop) or a test builds a
// Runtime when it begins and destroys it when it ends: the constructor brings every engine service
// to its start state and the destructor tears them down, each in the one order written out in
// Runtime.cpp, so start-up order is code, nothing of one run reaches the next and no test resets
// engine state by hand. Runtimes nest: the innermost one alive is current. The services' static
// accessors (Scene::Current(), AudioMixer::Get(), Time::deltaTime, ...) keep working and reach the
// state of the current runtime; what has no service of its own (the host's mailboxes) lives here.
// Main thread only.
#pragma once
#include "platform/runtime/Host.h"

namespace engine {

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The innermost runtime alive; code that runs outside any host or test (a tool) gets one made
    // for the process.
    static Runtime& Current();
    // Whether a host or a test has built one (the process's own does not count).
    static bool Running();

    HostState host;

private:
    struct ForProcess {};
    explicit Runtime(ForProcess);
    Runtime* outer_ = nullptr;
};

}  // namespace engine
