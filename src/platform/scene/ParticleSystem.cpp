/*
 * Update passes the frame's time to Simulate, which ages and moves the live particles and then,
 * while playing, adds new ones through Emit. Play opens a cycle with a burst; without looping,
 * emission ends after one duration while particles in flight live on. Awake seeds the one random
 * state, so the same seed and sequence of emits repeat the same angles and rotations.
 */
#include "platform/scene/ParticleSystem.h"

#include <cmath>

#include "platform/core/Time.h"

namespace engine {

void ParticleSystem::VisitFields(FieldVisitor& v) {
    Renderer::VisitFields(v);
    v("sprite", sprite);
    v("duration", duration);
    v("looping", looping);
    v("playOnAwake", playOnAwake);
    v("emissionRate", emissionRate);
    v("burstCount", burstCount);
    v("maxParticles", maxParticles);
    v("startLifetime", startLifetime);
    v("startSpeed", startSpeed);
    v("direction", direction);
    v("spread", spread);
    v("startSize", startSize);
    v("endSize", endSize);
    v("startColor", startColor);
    v("endColor", endColor);
    v("gravity", gravity);
    v("startRotation", startRotation);
    v("ignoreTimeScale", ignoreTimeScale);
    v("seed", seed);
    v.Runtime("isPlaying", playing_);
    v.Runtime("particleCount", static_cast<int>(particles_.size()));
}

void ParticleSystem::Awake() {
    // The + 1 makes seed 0 start from 1, since xorshift can never leave state 0.
    rng_ = static_cast<uint32_t>(seed) * 2654435761u + 1;
    particles_.reserve(static_cast<size_t>(std::max(0, maxParticles)));
    if (playOnAwake) Play();
}

void ParticleSystem::Update() { Simulate(ignoreTimeScale ? Time::unscaledDeltaTime : Time::deltaTime); }

void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    cycleTime_ = 0;
    emitDebt_ = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

float ParticleSystem::Random01() {
    // xorshift: cheap, repeatable from the seed.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return (rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Emit(int count) {
    // At maxParticles the rest of the count is dropped, not kept for later.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Particle p;
        float angle = (direction + (Random01() * 2 - 1) * spread) * kDeg2Rad;
        p.velocity = {std::cos(angle) * startSpeed, std::sin(angle) * startSpeed};
        p.lifetime = std::max(0.01f, startLifetime);
        p.rotation = (Random01() * 2 - 1) * startRotation;
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Age and move; dead particles are swapped out (order does not matter for additive-looking dots).
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = particles_.back();
            particles_.pop_back();
            // i stays put so that the particle just moved in from the back gets its own step.
            continue;
        }
        p.velocity = p.velocity + gravity * dt;
        p.position = p.position + p.velocity * dt;
        ++i;
    }
    if (!playing_) return;
    cycleTime_ += dt;
    // Carries the fraction between steps: at 10 a second, a dt of 0.25 makes 2.5, so 2 are emitted
    // and 0.5 waits.
    emitDebt_ += emissionRate * dt;
    int n = static_cast<int>(emitDebt_);
    emitDebt_ -= n;
    Emit(n);
    if (cycleTime_ >= duration) {
        if (looping) {
            // Keeps the overshoot: with duration 1, a time of 1.25 becomes 0.25. A step spanning
            // several cycles still gives one burst, and the lower bound avoids a zero divisor.
            cycleTime_ = std::fmod(cycleTime_, std::max(duration, 1e-3f));
            Emit(burstCount);
        } else {
            playing_ = false;
        }
    }
}

float ParticleSystem::SizeAt(const Particle& p) const { return Lerp(startSize, endSize, Clamp01(p.age / p.lifetime)); }
Color ParticleSystem::ColorAt(const Particle& p) const { return Lerp(startColor, endColor, Clamp01(p.age / p.lifetime)); }

LR_REGISTER_COMPONENT(ParticleSystem, Renderer,
                      [](OpBinder<ParticleSystem>& o) { o("Play", &ParticleSystem::Play); });

}  // namespace engine
