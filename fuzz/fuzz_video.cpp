// The video decoder's input: a cached promotion video is whatever a server sent. Any bytes open
// with a reason for refusing, or decode frames of the size the decoder reports.
#include "FuzzSupport.h"
#include "platform/video/VideoDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        engine::VideoDecoder::SetDeterministicDefault(true);
        return true;
    }();
    (void)ready;
    const std::string path = fuzz::WriteInput("video.mp4", fuzz::Text(data, size));
    engine::VideoDecoder decoder;
    std::string error;
    if (!decoder.Open(path, &error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    for (int i = 0; i < 6; ++i) {
        const uint8_t* rgba = nullptr;
        int w = 0, h = 0;
        if (decoder.FrameAt(i * 0.1, rgba, w, h)) {
            if (w != decoder.Width() || h != decoder.Height()) __builtin_trap();
            volatile uint8_t last = rgba[static_cast<size_t>(w) * h * 4 - 1];  // the whole frame is readable
            (void)last;
        }
    }
    return 0;
}
