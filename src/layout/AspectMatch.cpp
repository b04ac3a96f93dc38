#include "layout/AspectMatch.h"

#include "foundation/TaskUtil.h"
#include "gameplay/GameController.h"
#include "layout/LandscapeLayout.h"
#include "platform/scene/Camera.h"

using namespace engine;

void AspectMatch::VisitFields(FieldVisitor& v) {
    v("turns", turns);
    v.Runtime("_appliedFor", _appliedFor);
}

float AspectMatch::RoundedAspect(Vec2 screenPixels) {
    // Without a height the answer is 0.5, the one value for which MatchFor keeps the current
    // match.
    if (screenPixels.y <= 0) return 0.5f;
    // 1080 x 2400 gives 0.45 and so match 0; 1080 x 1920 gives 0.56 and so match 1.
    return TaskUtil::Round(screenPixels.x / screenPixels.y, 2);
}

void AspectMatch::Fit(CanvasScaler& scaler, Vec2 screen, Vec2 upright, bool turns) {
    if (turns && LandscapeLayout::IsLandscape(screen)) {
        // Sideways the canvas is as many units tall as upright it is wide, so every size keeps its
        // pixels per short side, text and thumbs included; screens narrower than 16:9 match the
        // width instead, and the layout gains height.
        scaler.referenceResolution = {upright.y, upright.x};
        scaler.matchWidthOrHeight = screen.x / screen.y < upright.y / upright.x ? 0.0f : 1.0f;
        return;
    }
    scaler.referenceResolution = upright;
    scaler.matchWidthOrHeight = GameController::CanvasMatchFor(RoundedAspect(screen), scaler.matchWidthOrHeight);
}

void AspectMatch::Apply() {
    _appliedFor = Camera::screenPixels;
    Text::floorPerShortSide = kTextFloorPerShortSide;
    auto* scaler = GetComponent<CanvasScaler>();
    if (!scaler) return;
    if (!_uprightKept) {
        _upright = scaler->referenceResolution;
        _uprightKept = true;
    }
    Fit(*scaler, _appliedFor, _upright, turns);
    _match = scaler->matchWidthOrHeight;
    _reference = scaler->referenceResolution;
}

void AspectMatch::Awake() { Apply(); }

void AspectMatch::Update() {
    // The game controller fits the scaler once at start by the upright rule; a turned canvas is
    // put back on the first frame.
    auto* scaler = GetComponent<CanvasScaler>();
    if (Camera::screenPixels.x != _appliedFor.x || Camera::screenPixels.y != _appliedFor.y ||
        (scaler && (scaler->matchWidthOrHeight != _match || scaler->referenceResolution.x != _reference.x)))
        Apply();
}

LR_REGISTER_COMPONENT(AspectMatch, Behaviour);
