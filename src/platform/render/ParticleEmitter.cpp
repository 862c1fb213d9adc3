/*
 * Simulates particles on the CPU. Enabling registers the emitter with the RenderWorld and may call
 * Play, which throws the burst and starts the timed emission; update then drives simulate, which
 * emits what is due, moves every particle and drops the expired ones. All new particles pass
 * through Emit, which holds the cap, and spawn, which draws from the emitter's own random stream.
 * That stream must be seeded by awake before the first Play.
 */
#include "platform/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "platform/render/RenderWorld.h"

namespace render {

namespace {

constexpr int kParticleCap = 10000;

eng::Color lerp(const eng::Color& a, const eng::Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool finite(const eng::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void ParticleEmitter::bind(eng::Binder<ParticleEmitter>& b) {
    b.field("playOnAwake", &ParticleEmitter::playOnAwake);
    b.field("burst", &ParticleEmitter::burst);
    b.field("rate", &ParticleEmitter::rate);
    b.field("duration", &ParticleEmitter::duration);
    b.field("lifetimeMin", &ParticleEmitter::lifetimeMin);
    b.field("lifetimeMax", &ParticleEmitter::lifetimeMax);
    b.field("speedMin", &ParticleEmitter::speedMin);
    b.field("speedMax", &ParticleEmitter::speedMax);
    b.field("direction", &ParticleEmitter::direction);
    b.field("spread", &ParticleEmitter::spread);
    b.field("radius", &ParticleEmitter::radius);
    b.field("gravity", &ParticleEmitter::gravity);
    b.field("drag", &ParticleEmitter::drag);
    b.field("startSize", &ParticleEmitter::startSize);
    b.field("endSize", &ParticleEmitter::endSize);
    b.field("startColor", &ParticleEmitter::startColor);
    b.field("endColor", &ParticleEmitter::endColor);
    b.field("additive", &ParticleEmitter::additive);
    b.field("worldSpace", &ParticleEmitter::worldSpace);
    b.field("autoDestroy", &ParticleEmitter::autoDestroy);
    b.field("maxParticles", &ParticleEmitter::maxParticles);
    b.field("seed", &ParticleEmitter::seed);
    b.method("Play", &ParticleEmitter::Play);
    b.method("Stop", &ParticleEmitter::Stop);
    b.method("Emit", &ParticleEmitter::Emit);
    b.method("Clear", &ParticleEmitter::Clear);
}

// The stream is seeded here alone, so a second Play carries on with new draws instead of repeating
// the first burst. A seed of 0 takes the world's next sequence number, which sets emitters apart.
void ParticleEmitter::awake() {
    // Its own stream, so that particles never shift the game's random draws (replays stay
    // identical with or without effects).
    const uint64_t s = seed != 0 ? static_cast<uint64_t>(static_cast<uint32_t>(seed))
                                 : gameObject().engine().system<RenderWorld>().nextSequence();
    rng_ = s * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
}

void ParticleEmitter::onEnable() {
    gameObject().engine().system<RenderWorld>().add(this);
    if (playOnAwake) Play();
}

void ParticleEmitter::onDisable() {
    if (auto* w = gameObject().engine().findSystem<RenderWorld>()) w->remove(this);
    // Hidden effects do not resume half-played when shown again.
    Clear();
    // Cleared together with the particles so that alive() is false while disabled; played_ stays
    // set.
    emitting_ = false;
}

void ParticleEmitter::update() {
    simulate(eng::Time::deltaTime());
    // Without played_, an emitter that waits for a Play from code would destroy its object on its
    // first update, since it starts out empty.
    if (autoDestroy && played_ && !alive()) eng::destroy(&gameObject());
}

// Restarts the emission clock but leaves living particles alone, so repeated calls overlap their
// bursts. With rate 0 only the burst comes out and emitting() stays false.
void ParticleEmitter::Play() {
    played_ = true;
    emitting_ = rate > 0;
    emitTime_ = 0;
    emitCarry_ = 0;
    Emit(burst);
}

void ParticleEmitter::Stop() {
    emitting_ = false;
}

void ParticleEmitter::Clear() {
    particles_.clear();
}

void ParticleEmitter::Emit(int count) {
    const int cap = std::clamp(maxParticles, 0, kParticleCap);
    // Particles over the cap are dropped, not queued for later; a negative count emits nothing.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < cap; ++i) spawn();
}

float ParticleEmitter::random01() {
    // splitmix64
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleEmitter::spawn() {
    auto between = [&](float a, float b) { return a + (b - a) * random01(); };
    Particle p;
    // A maximum below the minimum counts as the minimum, and the floor keeps the division by
    // lifetime in simulate away from zero.
    p.lifetime = std::max(between(lifetimeMin, std::max(lifetimeMin, lifetimeMax)), 1e-3f);
    // A direction inside the cone around `direction`: uniform over the cap's area.
    eng::vec3 axis =
        finite(direction) && glm::length(direction) > 1e-6f ? glm::normalize(direction) : eng::vec3(0, 1, 0);
    const float half = glm::radians(std::clamp(spread, 0.0f, 180.0f));
    // Drawing the cosine evenly, not the angle, avoids crowding at the axis. A spread of 180 gives
    // 1 - 2r, from 1 down to -1, the whole sphere; a spread of 0 always gives 1, straight along
    // the axis.
    const float cosT = 1.0f - random01() * (1.0f - std::cos(half));
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const float phi = random01() * 6.2831853f;
    // The helper must not be parallel to the axis, or the cross product would be zero and could
    // not be normalized; a nearly vertical axis therefore takes x instead of y.
    const eng::vec3 helper = std::fabs(axis.y) < 0.9f ? eng::vec3(0, 1, 0) : eng::vec3(1, 0, 0);
    const eng::vec3 u = glm::normalize(glm::cross(axis, helper)), v = glm::cross(axis, u);
    eng::vec3 dir = axis * cosT + (u * std::cos(phi) + v * std::sin(phi)) * sinT;
    // A point in the ball of `radius` (uniform over its volume).
    eng::vec3 offset(0.0f);
    if (radius > 0) {
        eng::vec3 r(between(-1, 1), between(-1, 1), between(-1, 1));
        const float len = glm::length(r);
        // The cube root offsets the growth of volume with distance: a draw of 0.125 lands at half
        // the radius, which encloses an eighth of the ball.
        if (len > 1e-6f) offset = r / len * radius * std::cbrt(random01());
    }
    const float speed = between(speedMin, std::max(speedMin, speedMax));
    if (worldSpace) {
        // World-space particles take the object's pose once, at birth, and no longer follow it;
        // local ones keep object axes until worldPosition converts them.
        const eng::Transform& t = transform();
        dir = t.rotation() * dir;
        p.position = t.position() + t.rotation() * offset;
    } else {
        p.position = offset;
    }
    p.velocity = dir * speed;
    p.size = startSize;
    p.color = startColor;
    if (finite(p.position) && finite(p.velocity)) particles_.push_back(p);
}

void ParticleEmitter::simulate(float dt) {
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (!(dt > 0)) return;
    dt = std::min(dt, 0.25f);  // a hitch does not fling particles through the world
    if (emitting_) {
        float span = dt;
        // Only the part of the step inside the duration emits: with duration 1, emitTime_ 0.9 and
        // a step of 0.2, the span is 0.1, so a rate of 50 yields 5 particles, not 10.
        if (duration > 0 && emitTime_ + dt > duration) span = std::max(0.0f, duration - emitTime_);
        emitTime_ += dt;
        emitCarry_ += span * std::max(0.0f, rate);
        // The fraction is carried over so that low rates still emit: at 30 per second and steps of
        // 1/60 s, each step adds half a particle and every second one emits.
        const int due = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(due);
        Emit(due);
        if (duration > 0 && emitTime_ >= duration) emitting_ = false;
    }
    // Gravity and drag for the local-space case act in the object's axes; close enough for the
    // short-lived attached effects that use it.
    const eng::vec3 g = worldSpace ? gravity : glm::inverse(transform().rotation()) * gravity;
    // The exponential makes the slowdown independent of the frame rate: two half steps multiply to
    // the same factor as one whole step.
    const float keep = std::exp(-std::max(0.0f, drag) * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        p.size = startSize + (endSize - startSize) * t;
        p.color = lerp(startColor, endColor, t);
    }
    // Runs after the move, so particles() holds no expired or non-finite entry once a step is
    // done.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime || !finite(p.position); });
}

eng::vec3 ParticleEmitter::worldPosition(const Particle& p) const {
    if (worldSpace) return p.position;
    return eng::vec3(transform().localToWorld() * glm::vec4(p.position, 1.0f));
}

}  // namespace render
