// Pixels updated at run time (video frames, render targets), shown by a RawImage.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Fields.h"

namespace engine {

class RenderTexture : public DataAsset {
    LR_DATA_ASSET(RenderTexture)
public:
    int width = 256, height = 256;
    std::vector<uint8_t> rgba;  // width * height * 4, straight alpha
    uint64_t version = 0;       // bumped on every change, so the renderer re-uploads
    void VisitFields(FieldVisitor& v) override {
        v("width", width);
        v("height", height);
    }
};

}  // namespace engine
