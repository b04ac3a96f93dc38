// The host in a browser page. Start() mounts the data folder on the browser's IndexedDB, loads it,
// then runs HostLoop frames on the page's animation frames; it returns at once and the page keeps
// the game running. The page (web/index.html) sees window.looproom:
//   ready       true once the first frame is drawn
//   dump()      the headless dump of the scene now (screen rectangles in canvas pixels)
//   timings     {firstFrame, ...} page times in ms (performance.now()) of start-up milestones
// The canvas fills the page's height in portrait (at most 9:16 wide) at the device pixel ratio and
// follows resizes and rotation. Every committed preference write, and the page being hidden or
// left, copies the data folder to IndexedDB.
#pragma once
#include "platform/host/HostLoop.h"

namespace engine {

class BrowserHost {
public:
    static void Start(HostConfig config);
};

}  // namespace engine
