/*
 * Answers the latency query with a constant that means unknown.
 */
#include "platform/audio/OutputLatency.h"

namespace engine {

// Zero would instead claim an output with no delay.
double PlatformOutputLatency() { return -1; }

}  // namespace engine
