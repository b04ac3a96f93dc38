/*
 * Sets the height of each child every frame from the unscaled clock, so a change of time scale
 * does not slow the bars. Level() blends a decaying beat hit with hashed random heights, weighted
 * by the bar's place in the row, and keeps nothing between frames.
 */
#include "screens/launch/EqualizerBars.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Fields.h"
#include "platform/core/Time.h"

using namespace engine;

namespace {

// 0..1, the same for the same arguments.
float Hash(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // Only 24 bits are kept because a float holds them exactly.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

}  // namespace

void EqualizerBars::VisitFields(FieldVisitor& v) {
    v("tempo", tempo);
    v("minScale", minScale);
    v("maxScale", maxScale);
}

float EqualizerBars::Level(int index, int count, double seconds) const {
    // The floor of 1 keeps a zero or negative tempo moving forward. At 120, 0.75 s gives 1.5 beats
    // and 3 eighths.
    const double beats = seconds * std::max(1.0f, tempo) / 60.0;
    const double eighths = beats * 2;
    // A single bar would divide by zero, so it counts as the leftmost.
    const float low = count > 1 ? 1.0f - static_cast<float>(index) / (count - 1) : 1.0f;  // 1 at the left
    // The hit on each beat, decaying over the beat.
    const float hit = static_cast<float>(std::exp(-4.0 * (beats - std::floor(beats))));
    // Between beats each bar drifts between random heights, eased from one eighth to the next.
    const auto step = static_cast<uint32_t>(std::floor(eighths));
    const float f = static_cast<float>(eighths - std::floor(eighths));
    const float ease = f * f * (3 - 2 * f);
    const float wander = Hash(index, step) + (Hash(index, step + 1) - Hash(index, step)) * ease;
    // The leftmost bar weighs the hit 0.9 and the wander 0.25, the rightmost 0.35 and 0.6; the
    // left pair adds up to 1.15, hence the clamp.
    const float v = std::clamp((0.35f + 0.55f * low) * hit + (0.25f + 0.35f * (1 - low)) * wander, 0.0f, 1.0f);
    return minScale + (maxScale - minScale) * v;
}

void EqualizerBars::Update() {
    Transform* t = gameObject()->transform();
    const int n = t->childCount();
    for (int i = 0; i < n; ++i) {
        Transform* bar = t->GetChild(i);
        Vec3 s = bar->localScale();
        s.y = Level(i, n, Time::unscaledTime);
        bar->SetLocalScale(s);
    }
}

LR_REGISTER_COMPONENT(EqualizerBars, Behaviour);
