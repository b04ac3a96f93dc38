// Each test runs on a fresh engine runtime (support/TestMain.cpp). A test that plays a second launch
// of the game, or wants the engine gone before services it started itself, restarts it.
#pragma once

namespace engine_test {

// Tears the test's runtime down now, in the runtime's order, and builds a fresh one.
void RestartRuntime();

}  // namespace engine_test
