// The browser's answers for Device: reachability from navigator.onLine, addresses opened in a new
// tab. The page's script runs on the main thread; worker threads ask through it.
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <string>

#include "platform/device/System.h"

namespace engine::system {

bool NetworkUp() { return MAIN_THREAD_EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0; }

bool OpenInBrowser(const std::string& url) {
    // noopener: the new tab gets no handle on the game's window (and open() then answers null).
    MAIN_THREAD_EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
    return true;
}

// A page has no file manager to show its folders in.
bool ShowFolder(const std::string&) { return false; }

}  // namespace engine::system
