// A full stage is celebrated where it happens, on the gameplay screen: every dancer jumps, the
// stage lights flash and "FULL STAGE!" shows over the tray, each time the stage fills up (not
// while a replay is watched, and not when a level opens already full).
#pragma once
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Tween.h"
#include "platform/ui/Ui.h"

class FullStageCelebration : public engine::Behaviour {
    LR_COMPONENT(FullStageCelebration)
public:
    static constexpr float kSeconds = 3.0f;
    static constexpr float kJumpScale = 1.18f;
    static constexpr float kJumpSeconds = 0.25f;  // up, then as long down
    static constexpr int kJumps = 4;

    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;
    void OnDisable() override;
    bool Showing() const { return left_ > 0; }

private:
    void Begin();
    void End();

    engine::Handle<engine::GameObject> _show;    // the lights, shown while it lasts
    engine::Handle<engine::GameObject> _banner;  // "FULL STAGE!"

    int level_ = -1;  // the level whose stage is followed
    bool wasFull_ = false;
    float left_ = 0;  // seconds still to show
    struct Jump {
        engine::Handle<engine::Transform> dancer;
        engine::Vec3 ownScale;
        engine::TweenHandle tween;
    };
    std::vector<Jump> jumping_;
};
