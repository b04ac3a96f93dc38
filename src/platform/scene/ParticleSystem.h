// A small particle emitter: sprites (or soft dots) spawned at a rate or in bursts, moving with a
// start speed and gravity, sized and coloured over their life. Particles live in the object's
// local space, so the same component works in the world (world units) and inside a canvas
// (canvas units). Drawn by the scene renderer.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/scene/Renderer.h"

namespace engine {

class ParticleSystem : public Renderer {
    LR_COMPONENT(ParticleSystem)
public:
    AssetRef<Sprite> sprite;   // none: round dots of the particle colour
    float duration = 1;        // seconds of one emission cycle
    bool looping = true;
    bool playOnAwake = true;
    float emissionRate = 10;   // particles a second while playing
    int burstCount = 0;        // particles emitted at the start of each cycle
    int maxParticles = 200;
    float startLifetime = 1;   // seconds
    float startSpeed = 2;      // local units a second
    float direction = 90;      // degrees, 0 = +x, 90 = up
    float spread = 30;         // degrees either side of the direction
    float startSize = 0.2f;    // local units
    float endSize = 0.2f;      // size at the end of life
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    Vec2 gravity{0, 0};        // local units a second squared
    float startRotation = 0;   // degrees; a random turn up to it either way
    bool ignoreTimeScale = false;
    int seed = 1;

    struct Particle {
        Vec2 position, velocity;
        float age = 0, lifetime = 1, rotation = 0;
    };

    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    void Play();
    // Stops emitting; particles in flight finish their life unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    // Emits `count` particles now.
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Steps the simulation by `dt` seconds (Update calls it with the frame's time).
    void Simulate(float dt);

    float SizeAt(const Particle& p) const;
    Color ColorAt(const Particle& p) const;

private:
    float Random01();
    std::vector<Particle> particles_;
    bool playing_ = false;
    float cycleTime_ = 0;
    float emitDebt_ = 0;
    uint32_t rng_ = 1;
};

}  // namespace engine
