// Bodies given at run time, forces and explosion pushes, and the enter/exit events collected
// after each step.
#include <vector>

#include "PhysicsFixture.h"

namespace phys::test {
namespace {

using Simulation = PhysicsTest;

TEST_F(Simulation, ColliderGivenABodyAtRunTimeFallsAndLands) {
    ground();
    const ColliderId piece = box({0, 3, 0}, {0.5f, 0.5f, 0.5f});
    steps(25);
    EXPECT_FLOAT_EQ(world.pose(piece).position.y, 3.0f);  // static until it has a body
    EXPECT_FALSE(world.hasBody(piece));

    ASSERT_TRUE(world.addBody(piece));
    EXPECT_TRUE(world.hasBody(piece));
    EXPECT_FALSE(world.addBody(piece));  // no second body
    steps(10);
    EXPECT_LT(world.pose(piece).position.y, 2.9f);
    EXPECT_LT(world.velocity(piece).y, -1.0f);
    steps(100);
    EXPECT_NEAR(world.pose(piece).position.y, 0.5f, 0.03f);

    // Taking the body away leaves a static collider where the piece came to rest.
    ASSERT_TRUE(world.removeBody(piece));
    const glm::vec3 rest = world.pose(piece).position;
    world.setPose(piece, {rest + glm::vec3(0, 2, 0), glm::quat(1, 0, 0, 0)});
    steps(20);
    EXPECT_NEAR(world.pose(piece).position.y, rest.y + 2, 1e-5f);
    EXPECT_FALSE(world.removeBody(piece));
}

TEST_F(Simulation, ConcaveCollidersTakeOnlyKinematicBodies) {
    ColliderDesc d;
    d.shape = rollingTerrain(9, 1.0f, {0, 0, 0});
    const ColliderId terrain = world.createCollider(d);
    eng::LogCapture log;
    BodyDesc simulated;
    EXPECT_FALSE(world.addBody(terrain, simulated));
    EXPECT_FALSE(world.hasBody(terrain));
    BodyDesc kinematic;
    kinematic.isKinematic = true;
    EXPECT_TRUE(world.addBody(terrain, kinematic));
    EXPECT_TRUE(log.anyContaining("kinematic body"));
}

TEST_F(Simulation, CollisionBeginsOnceWithContactsAndImpactVelocity) {
    const ColliderId floor = ground();
    const ColliderId ball = body(sphere({0, 3, 0}, 0.5f, 0, false, 9));
    std::vector<ContactEvent> enters;
    int exits = 0;
    for (int i = 0; i < 200; ++i) {
        world.step(kStep);
        for (const ContactEvent& e : world.events()) {
            if (e.type == EventType::CollisionEnter) enters.push_back(e);
            exits += e.type == EventType::CollisionExit;
        }
    }
    ASSERT_EQ(enters.size(), 1u);  // resting on the floor is one contact, not a flicker
    EXPECT_EQ(exits, 0);
    const ContactEvent& e = enters[0];
    ASSERT_TRUE((e.a == ball && e.b == floor) || (e.a == floor && e.b == ball));
    const float sign = e.a == ball ? 1.0f : -1.0f;  // values are of a relative to b
    EXPECT_EQ(e.a == ball ? e.userDataA : e.userDataB, 9u);
    ASSERT_GE(e.contactCount, 1);
    EXPECT_NEAR(e.contacts[0].normal.y * sign, 1.0f, 1e-3f);
    // A ball at 7 units a second sinks up to one step's travel into the floor before the solver acts.
    EXPECT_NEAR(e.contacts[0].point.y, 0.0f, 0.15f);
    EXPECT_LT(e.contacts[0].separation, 0.0f);
    // Fell 2.5 units before touching: about 7 units a second, downward.
    EXPECT_NEAR(e.relativeVelocity.y * sign, -7.0f, 0.4f);
    EXPECT_NEAR(world.pose(ball).position.y, 0.5f, 0.03f);

    // Lifting it off and dropping it again is a new collision.
    world.setPose(ball, {{0, 2, 0}, glm::quat(1, 0, 0, 0)});
    world.setVelocity(ball, glm::vec3(0));
    int again = 0, left = 0;
    for (int i = 0; i < 100; ++i) {
        world.step(kStep);
        again += countEvents(EventType::CollisionEnter);
        left += countEvents(EventType::CollisionExit);
    }
    EXPECT_EQ(left, 1);
    EXPECT_EQ(again, 1);
}

TEST_F(Simulation, OnlyPairsWithAMovingSideReportContacts) {
    // Static against static, a kinematic body against a static solid, and a static trigger
    // against a static solid: none of these are contacts, as in game engines.
    box({0, 0, 0}, {1, 1, 1});
    box({0.5f, 0, 0}, {1, 1, 1});
    const ColliderId kinematic = box({0, 0, 0.5f}, {1, 1, 1});
    BodyDesc k;
    k.isKinematic = true;
    ASSERT_TRUE(world.addBody(kinematic, k));
    box({0, 0.5f, 0}, {1, 1, 1}, 0, true);
    int events = 0;
    for (int i = 0; i < 5; ++i) {
        world.step(kStep);
        events += int(world.events().size());
    }
    EXPECT_EQ(events, 1);  // the kinematic body touching the static trigger
}

TEST_F(Simulation, TriggerEnterFiresOncePerEntryAndExitOnLeaving) {
    const ColliderId zone = box({0, 0, 0}, {1, 1, 1}, 0, true, 100);
    const ColliderId ball = body(sphere({-4, 0, 0}, 0.5f, 0, false, 5), 1.0f, false);
    world.setVelocity(ball, {5, 0, 0});
    std::vector<ContactEvent> seen;
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            world.step(kStep);
            for (const ContactEvent& e : world.events()) seen.push_back(e);
        }
    };
    run(100);  // through the zone and out the far side
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, EventType::TriggerEnter);
    EXPECT_EQ(seen[0].a, zone);
    EXPECT_EQ(seen[0].b, ball);
    EXPECT_EQ(seen[0].userDataA, 100u);
    EXPECT_EQ(seen[0].userDataB, 5u);
    EXPECT_EQ(seen[1].type, EventType::TriggerExit);
    EXPECT_EQ(seen[1].a, zone);

    world.setVelocity(ball, {-5, 0, 0});  // and back again: a second entry
    run(100);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].type, EventType::TriggerEnter);
    EXPECT_EQ(seen[3].type, EventType::TriggerExit);
}

TEST_F(Simulation, TriggerHeldStillInsideIsEnteredOnlyOnce) {
    box({0, 0, 0}, {2, 2, 2}, 0, true);
    const ColliderId ball = body(sphere({0, 0, 0}, 0.5f), 1.0f, false);
    int enters = 0, exits = 0;
    for (int i = 0; i < 300; ++i) {  // long enough for the body to fall asleep inside
        world.step(kStep);
        enters += countEvents(EventType::TriggerEnter);
        exits += countEvents(EventType::TriggerExit);
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(world.isSleeping(ball));
}

TEST_F(Simulation, DisabledColliderTakesNoPart) {
    const ColliderId zone = box({0, 0, 0}, {1, 1, 1}, 0, true);
    const ColliderId ball = body(sphere({0, 0, 0}, 0.5f), 1.0f, false);
    world.step(kStep);
    ASSERT_EQ(countEvents(EventType::TriggerEnter), 1);

    // Switched off while inside: no exit; switched on again: a fresh entry.
    world.setEnabled(zone, false);
    world.step(kStep);
    EXPECT_TRUE(world.events().empty());
    world.setEnabled(zone, true);
    world.step(kStep);
    EXPECT_EQ(countEvents(EventType::TriggerEnter), 1);

    // A disabled floor does not hold anything up.
    const ColliderId floor = box({10, -0.5f, 0}, {2, 0.5f, 2});
    world.setEnabled(floor, false);
    const ColliderId crate = body(box({10, 1, 0}, {0.5f, 0.5f, 0.5f}));
    steps(60);
    EXPECT_LT(world.pose(crate).position.y, -1.0f);
    (void)ball;
}

TEST_F(Simulation, DisablingTheSupportWakesWhatRestsOnIt) {
    // The breakable barrier switches its box collider off under parts that lie asleep on it.
    const ColliderId barrier = box({0, -0.5f, 0}, {2, 0.5f, 2});
    const ColliderId part = body(box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}));
    steps(250);
    ASSERT_TRUE(world.isSleeping(part));
    world.setEnabled(barrier, false);
    steps(30);
    EXPECT_LT(world.pose(part).position.y, -0.5f);
}

TEST_F(Simulation, LayerMatrixDecidesWhatCollides) {
    ground(0);
    world.setLayerCollision(8, 0, false);
    EXPECT_FALSE(world.layersCollide(0, 8));
    EXPECT_FALSE(world.layersCollide(8, 0));
    EXPECT_TRUE(world.layersCollide(8, 8));
    const ColliderId ghost = body(sphere({0, 1, 0}, 0.5f, 8));
    const ColliderId solid = body(sphere({3, 1, 0}, 0.5f, 1));
    int events = 0;
    for (int i = 0; i < 60; ++i) {
        world.step(kStep);
        events += int(world.events().size());
    }
    EXPECT_LT(world.pose(ghost).position.y, -1.0f);
    EXPECT_NEAR(world.pose(solid).position.y, 0.5f, 0.03f);
    EXPECT_EQ(events, 1);  // only the solid ball landing
    // Queries take their own mask and still see the ground under the ghost.
    EXPECT_TRUE(world.raycast(world.pose(ghost).position, {0, 1, 0}, 10.0f, 1u));

    // Switched back on, the two layers meet again.
    world.setLayerCollision(8, 0, true);
    const ColliderId second = body(sphere({-3, 1, 0}, 0.5f, 8));
    steps(60);
    EXPECT_NEAR(world.pose(second).position.y, 0.5f, 0.03f);
}

TEST_F(Simulation, TriggersRespectTheLayerMatrix) {
    box({0, 0, 0}, {1, 1, 1}, 4, true);
    body(sphere({0, 0, 0}, 0.5f, 5), 1.0f, false);
    world.setLayerCollision(4, 5, false);
    steps(3);
    EXPECT_EQ(countEvents(EventType::TriggerEnter), 0);
    world.setLayerCollision(4, 5, true);
    world.step(kStep);
    EXPECT_EQ(countEvents(EventType::TriggerEnter), 1);
}

TEST_F(Simulation, CollidersMayBeDestroyedWhileTheirEventsAreHandled) {
    ground();
    std::vector<ColliderId> balls;
    for (int i = 0; i < 5; ++i) balls.push_back(body(sphere({i * 2.0f, 1, 0}, 0.5f)));
    int handled = 0;
    for (int i = 0; i < 100; ++i) {
        world.step(kStep);
        for (const ContactEvent& e : world.events()) {
            ++handled;
            world.destroyCollider(e.a);  // whichever side: the list is already collected
            world.destroyCollider(e.b);
        }
    }
    EXPECT_GE(handled, 1);
    EXPECT_LE(world.colliderCount(), 4);
}

struct ExplosionCase {
    const char* name;
    glm::vec3 bodyAt;
    float radius;
    float upwards;
    glm::vec3 expected;  // velocity change for a strength of 100
};

TEST_F(Simulation, ExplosionPushDirectionLiftAndFalloff) {
    const float d = std::sqrt(0.5f);
    const ExplosionCase cases[] = {
        {"level, gap 2.5 of 10", {3, 0, 0}, 10, 0, {75, 0, 0}},
        {"lifted by a centre 3 lower", {3, 0, 0}, 10, 3, {75 * d, 75 * d, 0}},
        {"behind, gap 5.5", {0, 0, -6}, 10, 0, {0, 0, -45}},
        {"beyond the radius", {11, 0, 0}, 10, 0, {0, 0, 0}},
        {"surface just inside the radius", {10.4f, 0, 0}, 10, 0, {1, 0, 0}},
        {"no radius: full strength anywhere", {20, 0, 0}, 0, 0, {100, 0, 0}},
        {"centre inside the body", {0.2f, 0, 0}, 10, 0, {100, 0, 0}},
    };
    for (const ExplosionCase& c : cases) {
        PhysicsWorld w;
        ColliderDesc s;
        s.shape = SphereShape{0.5f};
        s.pose.position = c.bodyAt;
        const ColliderId id = w.createCollider(s);
        BodyDesc b;
        b.useGravity = false;
        w.addBody(id, b);
        w.addExplosionForce(id, 100, {0, 0, 0}, c.radius, c.upwards, ForceMode::VelocityChange);
        const glm::vec3 v = w.velocity(id);
        EXPECT_NEAR(v.x, c.expected.x, 0.01f) << c.name;
        EXPECT_NEAR(v.y, c.expected.y, 0.01f) << c.name;
        EXPECT_NEAR(v.z, c.expected.z, 0.01f) << c.name;
    }
}

TEST_F(Simulation, ExplosionAsAForceActsOverTheNextStepAndSparesNonSimulatedColliders) {
    // Strength 200 at a gap of 1.5 of 5: 140 for one step of 0.02 on 2 kg: 1.4 units a second.
    const ColliderId heavy = body(sphere({2, 0, 0}, 0.5f), 2.0f, false);
    const ColliderId fixed = sphere({-2, 0, 0}, 0.5f);
    const ColliderId kinematic = sphere({0, 0, 2}, 0.5f);
    BodyDesc k;
    k.isKinematic = true;
    world.addBody(kinematic, k);
    for (const OverlapHit& h : world.overlapSphere({0, 0, 0}, 5.0f))
        world.addExplosionForce(h.collider, 200, {0, 0, 0}, 5, 0);
    EXPECT_FLOAT_EQ(world.velocity(heavy).x, 0.0f);  // a force waits for the step
    world.step(kStep);
    EXPECT_NEAR(world.velocity(heavy).x, 1.4f, 1e-3f);
    world.step(kStep);
    EXPECT_NEAR(world.velocity(heavy).x, 1.4f, 1e-3f);  // and lasts one step only
    EXPECT_EQ(world.pose(fixed).position, glm::vec3(-2, 0, 0));
    EXPECT_EQ(world.pose(kinematic).position, glm::vec3(0, 0, 2));
}

TEST_F(Simulation, ForceModesAndPushAtAPoint) {
    const ColliderId a = body(box({0, 0, 0}, {0.5f, 0.5f, 0.5f}), 4.0f, false);
    world.addForce(a, {8, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(world.velocity(a).x, 2.0f, 1e-4f);
    world.addForce(a, {0, 3, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(world.velocity(a).y, 3.0f, 1e-4f);
    world.addForce(a, {0, 0, 50}, ForceMode::Acceleration);
    world.step(kStep);
    EXPECT_NEAR(world.velocity(a).z, 1.0f, 1e-3f);

    // The melee shot pushes at the hit point: off the centre, the body starts to spin.
    const ColliderId b = body(box({10, 0, 0}, {0.5f, 0.5f, 0.5f}), 1.0f, false);
    world.addForceAtPosition(b, {0, 0, 500}, {10.5f, 0, 0});
    world.step(kStep);
    EXPECT_NEAR(world.velocity(b).z, 10.0f, 1e-2f);
    EXPECT_LT(world.angularVelocity(b).y, -1.0f);  // pushed +Z at +X: turns about -Y
}

TEST_F(Simulation, DragSlowsABodyDown) {
    const ColliderId a = body(sphere({0, 0, 0}, 0.5f), 1.0f, false);
    world.setDrag(a, 1.0f, 0.05f);
    world.setVelocity(a, {10, 0, 0});
    steps(50);
    EXPECT_NEAR(world.velocity(a).x, 10.0f * std::pow(1.0f / 1.02f, 50.0f), 0.01f);
}

TEST_F(Simulation, KinematicBodyFollowsItsPoseAndShovesSimulatedOnes) {
    ground();
    const ColliderId pusher = box({-3, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    BodyDesc k;
    k.isKinematic = true;
    world.addBody(pusher, k);
    const ColliderId crate = body(box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}));
    steps(20);
    for (int i = 0; i < 100; ++i) {
        world.setPose(pusher, {{-3 + i * 0.05f, 0.5f, 0}, glm::quat(1, 0, 0, 0)});
        world.step(kStep);
    }
    EXPECT_NEAR(world.pose(pusher).position.x, 1.95f, 1e-4f);
    EXPECT_GT(world.pose(crate).position.x, 2.2f);
}

TEST_F(Simulation, SameSceneSameStepsSamePoses) {
    // The game's replays and its determinism test rely on this.
    auto run = [](PhysicsWorld& w) {
        ColliderDesc floor;
        floor.shape = BoxShape{{20, 0.5f, 20}};
        floor.pose.position = {0, -0.5f, 0};
        w.createCollider(floor);
        std::vector<ColliderId> pile;
        for (int i = 0; i < 12; ++i) {
            ColliderDesc d;
            d.shape = i % 2 ? Shape{BoxShape{glm::vec3(0.4f)}} : Shape{SphereShape{0.4f}};
            d.pose.position = {0.3f * (i % 3), 1 + i * 0.9f, 0.2f * (i % 4)};
            pile.push_back(w.createCollider(d));
            w.addBody(pile.back());
        }
        for (int i = 0; i < 150; ++i) {
            if (i == 40) w.addExplosionForce(pile[3], 300, {0, 0, 0}, 10, 3);
            w.step(kStep);
        }
        std::vector<glm::vec3> out;
        for (ColliderId id : pile) out.push_back(w.pose(id).position);
        return out;
    };
    PhysicsWorld a, b;
    EXPECT_EQ(run(a), run(b));
}

}  // namespace
}  // namespace phys::test
