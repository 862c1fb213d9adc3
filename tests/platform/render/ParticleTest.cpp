// Particle emitters headless: what a prefab sets, how particles move, age and go, and that the
// effects leave the game's random draws alone.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Random.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/RenderWorld.h"
#include "support/TestWorld.h"

namespace {

using render::ParticleEmitter;

// One world per test, into which load puts a scene with a single object, Fx. A test may load
// several times; each call returns the emitter of the scene just loaded, so go on with the newest
// reference.
class Particles : public ::testing::Test {
protected:
    void SetUp() override { render::registerTypes(); }
    // The fields are spliced into the JSON as text. emitterFields closes the component, so it
    // takes no trailing comma; objectFields stands before "components" and must end with one, as
    // in "position": [10, 2, 0], when it is not empty.
    ParticleEmitter& load(const std::string& emitterFields, const std::string& objectFields = "") {
        const bool ok = world.loadJson("Particles", R"({"objects":[{"id":"fx","name":"Fx",)" + objectFields +
                                                        R"("components":[{"type":"ParticleEmitter",)" +
                                                        emitterFields + "}]}]}");
        // EXPECT and not ASSERT, since a fatal assertion can only return from a void function. The
        // empty check keeps back() off an empty log.
        EXPECT_TRUE(ok) << (world.log().lines().empty() ? "" : world.log().lines().back().text);
        return world.get<ParticleEmitter>("Fx");
    }
    test::TestWorld world;
};

TEST_F(Particles, ABurstFliesOutInsideItsConeFallsSlowsAndFadesThenIsGone) {
    // Aimed along the object's forward (+Z) after a turn of 90 degrees about Y: world +X.
    ParticleEmitter& e = load(R"("burst": 40, "lifetimeMin": 0.5, "lifetimeMax": 1.0, "speedMin": 4,
        "speedMax": 6, "direction": [0, 0, 1], "spread": 20, "gravity": [0, -9.81, 0], "drag": 1,
        "startSize": 0.1, "endSize": 0.5, "startColor": [1, 0, 0, 1], "endColor": [1, 0, 0, 0],
        "seed": 7)",
                              R"("position": [10, 2, 0], "rotation": [0, 90, 0],)");
    ASSERT_EQ(e.particles().size(), 40u) << "the burst comes when it is switched on";
    EXPECT_FALSE(e.emitting()) << "no rate: nothing after the burst";
    for (const auto& p : e.particles()) {
        // No step has run and no radius is set, so the whole burst still sits on the object's
        // position.
        EXPECT_NEAR(glm::distance(p.position, eng::vec3(10, 2, 0)), 0.0f, 1e-4f);
        const float speed = glm::length(p.velocity);
        EXPECT_GE(speed, 4.0f - 1e-4f);
        EXPECT_LE(speed, 6.0f + 1e-4f);
        // Dividing by the speed, at least 4 here, gives a unit vector whose dot product with +X is
        // the cosine of the angle. The spread is measured from the axis: 20 degrees to either
        // side, not 20 across.
        const float angle = glm::degrees(std::acos(glm::dot(p.velocity / speed, eng::vec3(1, 0, 0))));
        EXPECT_LE(angle, 20.0f + 0.01f);
        EXPECT_GE(p.lifetime, 0.5f);
        EXPECT_LE(p.lifetime, 1.0f);
    }
    // A copy, so that the steps below leave these starting values as they were.
    const auto start = e.particles();
    world.step(24);  // 0.4 s at the fixed step: every particle still alive
    // With none gone, index i still means the same particle in both lists, which the loop relies
    // on.
    ASSERT_EQ(e.particles().size(), 40u);
    for (size_t i = 0; i < start.size(); ++i) {
        const auto& p = e.particles()[i];
        // Gravity alone would take 9.81 * 0.4 = 3.9 off the vertical speed; asking for 2 leaves
        // room for the drag that works against it.
        EXPECT_LT(p.velocity.y, start[i].velocity.y - 2.0f) << "gravity pulls it down";
        // Only the horizontal part is compared: gravity has no share in it, so any loss is drag.
        EXPECT_LT(std::hypot(p.velocity.x, p.velocity.z),
                  std::hypot(start[i].velocity.x, start[i].velocity.z))
            << "drag slows it";
        EXPECT_GT(p.position.x, 10.5f) << "it flew along the cone";
        // Size and colour run linearly over the particle's own life. Halfway, at t = 0.5, the size
        // is 0.1 + 0.4 * 0.5 = 0.3 and the alpha 0.5.
        const float t = p.age / p.lifetime;
        EXPECT_NEAR(p.size, 0.1f + 0.4f * t, 1e-4f);
        EXPECT_NEAR(p.color.a, 1.0f - t, 1e-4f);
        EXPECT_FLOAT_EQ(p.color.r, 1.0f);
    }
    // Brings the total to 1.1 s, beyond the longest life of 1 s.
    world.seconds(0.7);
    EXPECT_TRUE(e.particles().empty()) << "each goes at the end of its life";
    EXPECT_FALSE(e.alive());
}

TEST_F(Particles, ARateEmitsForItsDurationAndStopsOnDemand) {
    struct Case {
        const char* fields;
        double seconds;
        size_t expected;
        bool stillEmitting;
    } cases[] = {
        // 20 per second for 0.5 s: 10 particles, all still alive at 1 s of a 5 s life.
        {R"("rate": 20, "duration": 0.5, "lifetimeMin": 5, "lifetimeMax": 5)", 1.0, 10, false},
        // Until stopped, with a burst first: 5 + 30 per second for 1 s.
        {R"("burst": 5, "rate": 30, "lifetimeMin": 5, "lifetimeMax": 5)", 1.0, 35, true},
        // The cap holds.
        {R"("rate": 1000, "maxParticles": 50, "lifetimeMin": 5, "lifetimeMax": 5)", 1.0, 50, true},
        // Short lives: at 1 s only the last 0.25 s of emission is alive.
        {R"("rate": 40, "lifetimeMin": 0.25, "lifetimeMax": 0.25)", 1.0, 10, true},
    };
    for (const Case& c : cases) {
        ParticleEmitter& e = load(c.fields);
        world.seconds(c.seconds);
        // One particle either way is allowed, as an emission or a death may fall just before or
        // after the last step. The casts to double keep the difference from wrapping as an
        // unsigned number would.
        EXPECT_NEAR(static_cast<double>(e.particles().size()), static_cast<double>(c.expected), 1.0)
            << c.fields;
        EXPECT_EQ(e.emitting(), c.stillEmitting) << c.fields;
    }
    ParticleEmitter& e = load(R"("rate": 30, "lifetimeMin": 0.5, "lifetimeMax": 0.5)");
    world.seconds(0.5);
    // Stop takes hold within the call, before any step, but leaves the particles in the air to
    // live out their 0.5 s.
    world.find("Fx").sendMessage("Stop");
    EXPECT_FALSE(e.emitting());
    const size_t before = e.particles().size();
    world.step();
    EXPECT_LE(e.particles().size(), before) << "no new ones after Stop";
    world.seconds(0.6);
    EXPECT_TRUE(e.particles().empty());
}

TEST_F(Particles, PausedTimeHoldsThemAndAnEffectThatPlayedOutDestroysItsObject) {
    ParticleEmitter& e = load(R"("burst": 10, "lifetimeMin": 0.5, "lifetimeMax": 0.5, "autoDestroy": true)");
    world.step(6);
    // Taken after 0.1 s of play, so a held age can be told from one that was reset to zero.
    const float age = e.particles().front().age;
    eng::Time::setTimeScale(0);
    world.step(30);
    EXPECT_FLOAT_EQ(e.particles().front().age, age) << "scaled time: a paused game holds its smoke";
    eng::Time::setTimeScale(1);
    // With the 0.1 s before the pause this makes 0.7 s, past the 0.5 s life. The object goes with
    // it, so e must not be used after this.
    world.seconds(0.6);
    EXPECT_EQ(world.engine().findByPath("Fx"), nullptr) << "played out: its object goes";

    // One that waits to be played is not destroyed before it has played.
    ParticleEmitter& waiting = load(R"("burst": 3, "playOnAwake": false, "autoDestroy": true)");
    // It is as empty and idle as an effect that has finished; having never played is what must
    // keep its object.
    world.seconds(0.5);
    ASSERT_NE(world.engine().findByPath("Fx"), nullptr);
    EXPECT_TRUE(waiting.particles().empty());
    // The burst comes inside the call, without a step.
    world.find("Fx").sendMessage("Play");
    EXPECT_EQ(waiting.particles().size(), 3u);
}

TEST_F(Particles, AttachedParticlesMoveWithTheirObjectAndHiddenOnesAreCleared) {
    ParticleEmitter& e = load(R"("burst": 1, "speedMin": 0, "speedMax": 0, "worldSpace": false,
        "lifetimeMin": 5, "lifetimeMax": 5)");
    world.step();
    // The particle has no speed and is held relative to the object, so worldPosition must follow
    // the move to (3, 0, 0).
    world.find("Fx").transform().setPosition({3, 0, 0});
    world.step();
    EXPECT_NEAR(glm::distance(e.worldPosition(e.particles().front()), eng::vec3(3, 0, 0)), 0.0f, 1e-4f);
    ASSERT_EQ(render::world().emitters().size(), 1u);
    world.find("Fx").setActive(false);
    EXPECT_TRUE(render::world().emitters().empty()) << "a hidden emitter is not drawn";
    // Cleared by the deactivation itself; no step has run since.
    EXPECT_TRUE(e.particles().empty());
    world.find("Fx").setActive(true);
    EXPECT_EQ(e.particles().size(), 1u) << "shown again, it plays afresh";
}

TEST_F(Particles, EffectsLeaveTheGamesRandomDrawsAlone) {
    auto draws = [&](bool withEffect) {
        // Reseeding before each load puts both runs at the same point of the sequence. A single
        // draw taken by the effect would shift the number returned at the end.
        eng::Random::seed(99);
        load(withEffect ? R"("burst": 50, "rate": 100, "radius": 1, "spread": 180)" : R"("enabled": false)");
        world.seconds(0.5);
        return eng::Random::next();
    };
    const uint64_t without = draws(false);
    EXPECT_EQ(draws(true), without);
    // A fixed seed gives the same particles every run.
    auto first = [&] {
        // The velocity is returned by value, because the particle it comes from belongs to a scene
        // the next call replaces.
        return load(R"("burst": 3, "spread": 90, "speedMin": 1, "speedMax": 9, "seed": 5)")
            .particles()
            .front()
            .velocity;
    };
    const eng::vec3 a = first();
    // Exact equality is meant: seed 5 must repeat the same numbers, not just similar ones.
    EXPECT_EQ(first(), a);
}

}  // namespace
