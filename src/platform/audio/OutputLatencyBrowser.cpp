// The page's audio context knows how late its output is heard: baseLatency (its own processing)
// plus outputLatency (the device and what follows it, such as Bluetooth headphones). A context of
// the page's own (Module.looproomAudioContext, an AudioWorklet's) is asked first, else SDL's.
#include <emscripten.h>

#include "platform/audio/OutputLatency.h"

namespace engine {

double PlatformOutputLatency() {
    return EM_ASM_DOUBLE({
        var ctx = Module['looproomAudioContext'] || (Module['SDL2'] && Module['SDL2'].audioContext);
        if (!ctx) return -1;
        var base = typeof ctx.baseLatency === 'number' ? ctx.baseLatency : 0;
        var output = typeof ctx.outputLatency === 'number' ? ctx.outputLatency : 0;
        return base + output;
    });
}

}  // namespace engine
