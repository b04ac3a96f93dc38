#include "layout/AspectMatch.h"

#include "foundation/TaskUtil.h"
#include "gameplay/GameController.h"
#include "platform/scene/Camera.h"

using namespace engine;

void AspectMatch::VisitFields(FieldVisitor& v) { v.Runtime("_appliedFor", _appliedFor); }

float AspectMatch::RoundedAspect(Vec2 screenPixels) {
    if (screenPixels.y <= 0) return 0.5f;
    return TaskUtil::Round(screenPixels.x / screenPixels.y, 2);
}

void AspectMatch::Apply() {
    _appliedFor = Camera::screenPixels;
    Text::floorPerShortSide = kTextFloorPerShortSide;
    if (auto* scaler = GetComponent<CanvasScaler>())
        scaler->matchWidthOrHeight = GameController::CanvasMatchFor(RoundedAspect(_appliedFor), scaler->matchWidthOrHeight);
}

void AspectMatch::Awake() { Apply(); }

void AspectMatch::Update() {
    if (Camera::screenPixels.x != _appliedFor.x || Camera::screenPixels.y != _appliedFor.y) Apply();
}

LR_REGISTER_COMPONENT(AspectMatch, Behaviour);
