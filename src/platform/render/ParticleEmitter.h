#pragma once
// Particles: small camera-facing soft discs (puffs, sparks, smoke, flashes) that an emitter throws
// out, moves and fades on the engine's scaled time.
//
// Usage. Put a "ParticleEmitter" on an object (in a prefab or a scene) and set its fields: a
// `burst` of particles when it plays (blood, an impact puff, a muzzle flash), and/or a `rate` per
// second for `duration` seconds (0: until Stop) for smoke or dust. Each particle lives
// lifetimeMin..lifetimeMax seconds, starts at the object (within `radius`) moving along the
// object's `direction` (local axes) inside a cone of `spread` degrees at speedMin..speedMax m/s,
// falls with `gravity` (m/s², world), is slowed by `drag` (per second), and goes from startSize /
// startColor to endSize / endColor over its life (the alpha fades it). `additive` suits glowing
// things (flash, sparks), the default blend suits smoke and blood. With `playOnAwake` (default) it
// starts when switched on, so an instantiated prefab just plays; with `autoDestroy` its object is
// destroyed once it has stopped and its last particle is gone. From code: Play(), Stop(), Emit(n),
// Clear(); sendMessage("Play") works too. `worldSpace` false keeps particles attached to the
// object (a flash riding on a muzzle). The simulation runs headless as well (tests can read
// particles()); only the window draws them, instanced, in the see-through pass.
#include <cstdint>
#include <vector>

#include "platform/engine/Engine.h"

namespace render {

class ParticleEmitter : public eng::Component {
public:
    bool playOnAwake = true;   // plays each time it is switched on
    int burst = 0;             // particles at once when it plays
    float rate = 0;            // particles per second while it emits
    float duration = 0;        // seconds of emission at `rate` after Play; 0: until Stop()
    float lifetimeMin = 1.0f;  // seconds
    float lifetimeMax = 1.0f;
    float speedMin = 1.0f;  // m/s
    float speedMax = 1.0f;
    eng::vec3 direction{0, 1, 0};  // the cone's axis, in the object's local axes
    float spread = 30;             // the cone's half angle, degrees (180: every way)
    float radius = 0;              // metres around the object where particles appear
    eng::vec3 gravity{0, 0, 0};    // m/s², world axes ({0,-9.81,0} for falling drops)
    float drag = 0;                // speed lost per second, as a fraction (2: about 86 % in a second)
    float startSize = 0.2f;        // metres across
    float endSize = 0.2f;
    eng::Color startColor{1, 1, 1, 1};
    eng::Color endColor{1, 1, 1, 0};
    bool additive = false;     // adds its light (flash, sparks) instead of covering
    bool worldSpace = true;    // false: particles move with the object
    bool autoDestroy = false;  // destroys its object once stopped and empty
    int maxParticles = 256;    // alive at once (at most 10000)
    int seed = 0;              // 0: a seed of its own; else the same particles every run

    struct Particle {
        eng::vec3 position;  // world, or the object's local space when !worldSpace
        eng::vec3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 0;    // now, metres
        eng::Color color;  // now
    };

    static void bind(eng::Binder<ParticleEmitter>& b);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    void Play();  // the burst now, then the rate for `duration`
    void Stop();  // no more new particles; those alive live out their lives
    void Emit(int count);
    void Clear();  // every particle gone at once

    bool emitting() const { return emitting_; }
    // Emitting, or particles still alive.
    bool alive() const { return emitting_ || !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Where particle i is in the world now.
    eng::vec3 worldPosition(const Particle& p) const;
    // Moves the particles on by `dt` seconds and emits what is due (update() calls it with the
    // scaled frame time).
    void simulate(float dt);

private:
    float random01();
    void spawn();

    std::vector<Particle> particles_;
    bool emitting_ = false;
    bool played_ = false;  // autoDestroy waits for a first Play
    float emitTime_ = 0;   // seconds since Play
    float emitCarry_ = 0;  // part of a particle due at `rate`
    uint64_t rng_ = 0;
};

}  // namespace render
