// The host in a browser page. Start() mounts the data folder on the browser's IndexedDB, loads it,
// then runs HostLoop frames on the page's animation frames; it returns at once and the page keeps
// the game running. The page (web/index.html) sees window.looproom:
//   ready       true once the first frame is drawn
//   dump()      the headless dump of the scene now (screen rectangles in canvas pixels)
//   timings     {firstFrame, ...} page times in ms (performance.now()) of start-up milestones
// The canvas fills the page's height in portrait (at most 9:16 wide) at the device pixel ratio and
// follows resizes and rotation. Every committed preference write, and the page being hidden or
// left, copies the data folder to IndexedDB. The address fragment at start, and each one arriving
// later (hashchange), is a link handed to the game (HostLinks), which decides what it opens.
//
// RunProgram is the other use of the module: in a Web Worker started by ChildProcessBrowser, the
// game as a command (looproom --render-mix ...) runs headless and reports its exit code to the
// worker's script (Module.lrProgramExit).
#pragma once
#include <functional>

#include "host/HostLoop.h"

namespace engine {

class BrowserHost {
public:
    static void Start(HostConfig config);
    // `finish` turns the run's exit code into the program's (clean-up after the host has ended).
    static void RunProgram(HostConfig config, std::function<int(int)> finish);
    // The program ends before its host runs (a bad command line) with this exit code.
    static void EndProgram(int code);
};

}  // namespace engine
