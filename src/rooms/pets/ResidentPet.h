// A pet that lives in a room whatever is placed there: it idles a while, trots to another of its
// spots, idles again, and a tap makes it show its love (a hop, hearts and its sound) before it goes
// back to its day.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/scene/AudioSource.h"
#include "platform/scene/SkeletonComponents.h"

class InputManager;

class ResidentPet : public engine::Behaviour {
    LR_COMPONENT(ResidentPet)
public:
    static constexpr float kSpeed = 1.0f;          // units a second, as the room's other pets
    static constexpr float kLoveSeconds = 1.5f;    // the love animation's length
    static constexpr float kIdleMin = 2.0f, kIdleMax = 5.0f;

    enum class Mood { Idle, Walk, Love };

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;

    void OnTap();
    Mood mood() const { return mood_; }

private:
    void Idle();
    void WalkToNext();
    void Play(const std::string& name, bool loop);

    engine::Handle<engine::SkeletonAnimation> _skeleton;
    engine::Handle<InputManager> _inputManager;
    std::vector<engine::Handle<engine::Transform>> _spots;  // where it idles; at least two
    std::string _idleAnim = "idle", _walkAnim = "walk", _loveAnim = "love";
    engine::AssetRef<engine::AudioClip> _sound;

    Mood mood_ = Mood::Idle;
    float left_ = 0;  // seconds of the current mood still to go (idle and love)
    int spot_ = 0;
    engine::Vec3 home_{};  // the skeleton's own scale
};
