// Tween animations authored in templates: a component per animation on the object it moves.
//
//   {"type": "TweenAnimation", "fields": {"id": "Out", "animationType": "Scale", "endValue": [1, 1, 1],
//    "duration": 0.3, "ease": "OutBack", "autoPlay": false}}
//
// As authored tweens do, an animation takes its start value the first time it actually starts
// (after its delay) and every restart rewinds to that value: an "In" animation first played while
// its object is shown shrinks from the shown size, every time.
#pragma once
#include <string>

#include "platform/core/Fields.h"
#include "platform/core/Tween.h"

namespace engine {

class TweenAnimation : public Behaviour {
    LR_COMPONENT(TweenAnimation)
public:
    enum class AnimationType { Scale, LocalMove, AnchorPos, Fade, Color, Rotate };
    enum class Loop { Restart, Yoyo };

    std::string id;
    AnimationType animationType = AnimationType::Scale;
    Vec3 endValue{1, 1, 1};         // Scale, LocalMove, AnchorPos (x, y), Rotate (euler degrees)
    float endFloat = 1;             // Fade: alpha of a canvas group on the object, else of its graphic or sprite
    engine::Color endColor = engine::Color::White();  // Color: the graphic's, sprite's or skeleton's tint
    float duration = 1;
    float delay = 0;
    std::string ease = "OutQuad";   // an Ease name: Linear, InQuad, OutBack ...
    int loops = 1;                  // -1 forever
    Loop loopType = Loop::Restart;
    bool autoPlay = true;           // play when the object starts
    bool ignoreTimeScale = false;

    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;

    // Rewinds to the recorded start value (when there is one) and plays from there.
    void DORestart();
    // Plays when it has not played yet or has been stopped; a running or finished one is left alone.
    void DOPlay();
    void DOKill(bool complete = false);
    bool IsPlaying() const { return tween_.IsActive(); }

    // Every animation of that id on the object (not its children). Return how many there were.
    static int RestartById(GameObject* go, const std::string& id);
    static int PlayById(GameObject* go, const std::string& id);
    static int RestartAll(GameObject* go);
    static int KillAll(GameObject* go, bool complete = false);

    static bool ParseEase(const std::string& name, Ease& out);

private:
    void Launch();
    struct Value {
        Vec3 v;
        float f = 0;
        engine::Color c;
    };
    Value Read() const;
    void Write(const Value& from, float t);
    void WriteValue(const Value& v) { Write(v, 0); }

    TweenHandle tween_;
    bool captured_ = false;
    bool played_ = false;
    Value start_;
};

}  // namespace engine
