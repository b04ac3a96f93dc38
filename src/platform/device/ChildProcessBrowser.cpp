// A page cannot start programs: every start fails with a reason.
#include "platform/device/ChildProcess.h"

namespace engine {

ChildProcess::~ChildProcess() = default;

bool ChildProcess::Start(const std::vector<std::string>&, LineHandler, std::string* error) {
    if (error) *error = "programs cannot be started in the browser";
    return false;
}

std::string ChildProcess::ErrorText() const { return errText_; }
void ChildProcess::Kill() {}
std::string ChildProcess::SelfPath() { return ""; }

}  // namespace engine
