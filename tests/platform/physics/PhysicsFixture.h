/*
 * gtest constructs the fixture anew for each test, so every test starts with its own world. The
 * builders create a collider and return its id, which body() accepts and hands back, so calls nest
 * as body(box(...)). steps() then advances the world and countEvents() reads its events. The
 * terrain functions stand apart from the fixture and only compute shape data.
 */
#pragma once
// Small scene builders shared by the physics tests.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace phys::test {

// Fifty steps add up to 1.0 of simulated time.
constexpr float kStep = 0.02f;

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsWorld world;

    ColliderId box(const glm::vec3& pos, const glm::vec3& half, int layer = 0, bool trigger = false,
                   uint64_t userData = 0, const glm::quat& rot = glm::quat(1, 0, 0, 0)) {
        ColliderDesc d;
        d.shape = BoxShape{half};
        d.pose.position = pos;
        d.pose.rotation = rot;
        d.layer = layer;
        d.isTrigger = trigger;
        d.userData = userData;
        ColliderId id = world.createCollider(d);
        // EXPECT does not stop the test, so after a failure the invalid id is still returned and
        // used.
        EXPECT_TRUE(id.valid());
        return id;
    }

    ColliderId sphere(const glm::vec3& pos, float radius, int layer = 0, bool trigger = false,
                      uint64_t userData = 0) {
        ColliderDesc d;
        d.shape = SphereShape{radius};
        d.pose.position = pos;
        d.layer = layer;
        d.isTrigger = trigger;
        d.userData = userData;
        ColliderId id = world.createCollider(d);
        EXPECT_TRUE(id.valid());
        return id;
    }

    // A 100 × 100 floor whose top is at y = 0.
    ColliderId ground(int layer = 0) { return box({0, -0.5f, 0}, {50, 0.5f, 50}, layer); }

    ColliderId body(ColliderId id, float mass = 1.0f, bool gravity = true) {
        BodyDesc b;
        b.mass = mass;
        b.useGravity = gravity;
        EXPECT_TRUE(world.addBody(id, b));
        return id;
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i) world.step(kStep);
    }

    // Sees only what world.events() holds at the time of the call; nothing is accumulated here
    // between steps.
    int countEvents(EventType type) const {
        int n = 0;
        for (const ContactEvent& e : world.events()) n += e.type == type;
        return n;
    }
};

// Heights of a gently rolling terrain, used by the height-field tests.
inline float rollingHeight(float x, float z) {
    // The amplitudes sum to 1, so the offset keeps heights between 0 and 2.
    return 0.6f * std::sin(x * 0.35f) + 0.4f * std::cos(z * 0.45f) + 1.0f;
}

inline HeightFieldShape rollingTerrain(int samples, float spacing, const glm::vec3& origin) {
    HeightFieldShape h;
    h.samplesX = samples;
    h.samplesZ = samples;
    h.spacing = spacing;
    // X varies fastest: sample (x, z) lands at z * samples + x, so with 3 samples (1, 2) is index
    // 7.
    for (int z = 0; z < samples; ++z)
        for (int x = 0; x < samples; ++x)
            h.heights.push_back(rollingHeight(origin.x + x * spacing, origin.z + z * spacing));
    // The origin only shifts where heights are sampled and is not stored in the shape; origin.y is
    // ignored.
    return h;
}

}  // namespace phys::test
