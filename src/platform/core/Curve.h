// An easing curve from data: keyframes with tangents, evaluated as cubic Hermite segments.
#pragma once
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

struct AnimationCurve {
    std::vector<Keyframe> keys;

    static AnimationCurve Linear() { return {{{0, 0, 1, 1}, {1, 1, 1, 1}}}; }
    static AnimationCurve EaseInOut() { return {{{0, 0, 0, 0}, {1, 1, 0, 0}}}; }

    float Evaluate(float t) const {
        // An empty curve acts as the identity and returns t itself, unclamped.
        if (keys.empty()) return t;
        if (t <= keys.front().time) return keys.front().value;
        if (t >= keys.back().time) return keys.back().value;
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            const Keyframe& a = keys[i];
            const Keyframe& b = keys[i + 1];
            // Keys must be in ascending time. At a time shared by two inner keys, t takes the
            // earlier key's value.
            if (t > b.time) continue;
            float dt = b.time - a.time;
            if (dt <= 0) return b.value;
            float s = (t - a.time) / dt, s2 = s * s, s3 = s2 * s;
            float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
            // Tangents are slopes per unit of time, so dt scales them to the segment. EaseInOut at
            // t = 0.25 has zero slopes and gives h01 = 0.1875 - 0.03125 = 0.15625.
            return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
        }
        return keys.back().value;
    }
};

}  // namespace engine
