/*
 * Keeps enabled popups in one shared list, in the order they appeared, so the last can answer the
 * back key.
 */
#include "navigation/BackCloses.h"

#include <algorithm>

using namespace engine;

void BackCloses::VisitFields(FieldVisitor& v) { v("onBack", onBack); }

void BackCloses::OnEnable() {
    // Removing any earlier entry first keeps each popup in the list once, at its end.
    OnDisable();
    shown_.emplace_back(this);
}

void BackCloses::OnDisable() {
    std::erase_if(shown_, [this](const Handle<BackCloses>& h) { return !h || h.Get() == this; });
}

BackCloses* BackCloses::Front() {
    while (!shown_.empty() && !shown_.back()) shown_.pop_back();
    return shown_.empty() ? nullptr : shown_.back().Get();
}

int BackCloses::Shown() {
    return static_cast<int>(std::count_if(shown_.begin(), shown_.end(), [](const Handle<BackCloses>& h) { return static_cast<bool>(h); }));
}

LR_REGISTER_COMPONENT(BackCloses, Behaviour);
