// Equaliser bars that dance: each child of this object is a bar standing on its bottom edge, and its
// height follows a made-up spectrum that hits on every beat of `tempo` and wanders between beats,
// the low bars (left) heavier on the beat, the high ones busier in between.
#pragma once
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

class EqualizerBars : public engine::Behaviour {
    LR_COMPONENT(EqualizerBars)
public:
    float tempo = 120;      // beats per minute the bars hit on
    float minScale = 0.3f;  // height of a quiet bar, as a fraction of its full height
    float maxScale = 1.0f;

    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;

    // Height of bar `index` of `count` at `seconds`, minScale..maxScale; a pure function of its
    // arguments, so headless runs repeat.
    float Level(int index, int count, double seconds) const;
};
