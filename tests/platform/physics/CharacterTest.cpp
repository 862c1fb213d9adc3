// The character controller: standing and falling, sliding along walls, steps and slopes, the
// collision flags, height-field ground and trigger volumes.
#include "PhysicsFixture.h"

namespace phys::test {
namespace {

constexpr int kCharacterLayer = 9;

class Character : public PhysicsTest {
protected:
    ColliderId player;
    float fallSpeed = 0.0f;

    ColliderId makePlayer(const glm::vec3& at, float stepOffset = 0.3f, float slopeLimit = 45.0f) {
        CharacterDesc c;
        c.position = at;
        c.center = {0, 1, 0};  // feet at the position
        c.radius = 0.5f;
        c.height = 2.0f;
        c.stepOffset = stepOffset;
        c.slopeLimit = slopeLimit;
        c.layer = kCharacterLayer;
        player = world.createCharacter(c);
        EXPECT_TRUE(player.valid());
        return player;
    }

    glm::vec3 feet() const { return world.pose(player).position; }

    // One frame of walking with gravity, as the first-person controller does it: on the ground
    // it keeps pressing down hard enough to follow the terrain down a slope.
    uint32_t walk(const glm::vec3& velocity, float dt = 1.0f / 60.0f) {
        fallSpeed = world.isGrounded(player) ? -3.0f : fallSpeed - 9.81f * dt;
        return world.move(player, glm::vec3(velocity.x, fallSpeed, velocity.z) * dt);
    }

    float groundBelow(const glm::vec3& p) const {
        auto hit = world.raycast(p + glm::vec3(0, 50, 0), {0, -1, 0}, 100.0f, ~(1u << kCharacterLayer));
        return hit ? hit->point.y : -1e9f;
    }
};

TEST_F(Character, StandsOnFlatGroundAndIsGroundedOnlyThere) {
    ground();
    makePlayer({0, 3, 0});
    EXPECT_FALSE(world.isGrounded(player));
    uint32_t flags = world.move(player, {0, -0.5f, 0});
    EXPECT_EQ(flags, CollisionNone);
    EXPECT_FALSE(world.isGrounded(player));
    EXPECT_NEAR(feet().y, 2.5f, 1e-4f);

    // One huge step down lands on the floor instead of passing through it.
    flags = world.move(player, {0, -40, 0});
    EXPECT_EQ(flags, uint32_t(CollisionBelow));
    EXPECT_TRUE(world.isGrounded(player));
    EXPECT_GE(feet().y, 0.0f);
    EXPECT_LT(feet().y, 0.05f);

    // Still on the ground with no motion at all; in the air after a jump.
    world.move(player, {0, 0, 0});
    EXPECT_TRUE(world.isGrounded(player));
    world.move(player, {0, 0.5f, 0});
    EXPECT_FALSE(world.isGrounded(player));
    EXPECT_NEAR(feet().y, 0.5f, 0.05f);
}

TEST_F(Character, WalksAcrossAHeightFieldWithoutSinkingIn) {
    ColliderDesc d;
    const glm::vec3 origin(-20, 0, -20);
    d.shape = rollingTerrain(41, 1.0f, origin);
    d.pose.position = origin;
    world.createCollider(d);
    makePlayer({-15, 4, 0.3f});
    int groundedFrames = 0;
    for (int i = 0; i < 360; ++i) {  // six seconds at 5 units a second, over the hills
        walk({5, 0, 0.8f});
        const float below = groundBelow(feet());
        ASSERT_GE(feet().y, below - 0.01f) << "frame " << i << " at x " << feet().x;
        if (i > 60) {
            EXPECT_LT(feet().y, below + 0.35f) << "frame " << i;
            groundedFrames += world.isGrounded(player);
        }
    }
    EXPECT_GT(feet().x, 13.0f);
    EXPECT_EQ(groundedFrames, 299);

    // Dropped from high above the terrain in one move, it still lands on top.
    world.setPose(player, {{3, 30, 3}, glm::quat(1, 0, 0, 0)});
    world.move(player, {0, -100, 0});
    EXPECT_TRUE(world.isGrounded(player));
    EXPECT_NEAR(feet().y, groundBelow(feet()), 0.05f);
}

TEST_F(Character, SlidesAlongAWall) {
    ground();
    box({2.5f, 2, 0}, {0.5f, 2, 20});  // a wall whose face is the plane x = 2
    makePlayer({0, 0, 0});
    world.move(player, {0, -0.1f, 0});
    uint32_t flags = 0;
    for (int i = 0; i < 60; ++i) flags = world.move(player, {0.1f, -0.05f, 0.1f});
    EXPECT_NEAR(feet().x, 1.5f, 0.03f);  // radius and skin away from the face
    EXPECT_GT(feet().z, 5.5f);           // the motion along the wall goes on
    EXPECT_TRUE(flags & CollisionSides);
    EXPECT_TRUE(flags & CollisionBelow);
    EXPECT_TRUE(world.isGrounded(player));

    // Straight into the wall: no progress, and sideways contact only.
    const glm::vec3 before = feet();
    flags = world.move(player, {0.3f, 0, 0});
    EXPECT_NEAR(feet().x, before.x, 0.02f);
    EXPECT_TRUE(flags & CollisionSides);
}

TEST_F(Character, StopsInACornerWithoutJitter) {
    ground();
    box({2.5f, 2, 0}, {0.5f, 2, 5});
    box({0, 2, 2.5f}, {5, 2, 0.5f});
    makePlayer({0, 0, 0});
    for (int i = 0; i < 60; ++i) world.move(player, {0.1f, -0.05f, 0.1f});
    EXPECT_NEAR(feet().x, 1.5f, 0.03f);
    EXPECT_NEAR(feet().z, 1.5f, 0.03f);
}

TEST_F(Character, ClimbsLedgesUpToTheStepOffset) {
    struct Case {
        float ledge;
        bool climbs;
    };
    for (const Case c : {Case{0.2f, true}, Case{0.28f, true}, Case{0.45f, false}, Case{1.0f, false}}) {
        PhysicsWorld w;
        ColliderDesc floor;
        floor.shape = BoxShape{{50, 0.5f, 50}};
        floor.pose.position = {0, -0.5f, 0};
        w.createCollider(floor);
        ColliderDesc ledge;
        ledge.shape = BoxShape{{3, c.ledge * 0.5f, 2}};
        ledge.pose.position = {0, c.ledge * 0.5f, 4};  // front face at z = 2
        w.createCollider(ledge);
        CharacterDesc d;
        d.center = {0, 1, 0};
        d.stepOffset = 0.3f;
        const ColliderId p = w.createCharacter(d);
        w.move(p, {0, -0.1f, 0});
        for (int i = 0; i < 40; ++i) w.move(p, {0, -0.05f, 0.1f});
        const glm::vec3 at = w.pose(p).position;
        if (c.climbs) {
            EXPECT_GT(at.z, 3.0f) << "ledge " << c.ledge;
            EXPECT_NEAR(at.y, c.ledge, 0.05f) << "ledge " << c.ledge;
            EXPECT_TRUE(w.isGrounded(p));
        } else {
            EXPECT_NEAR(at.z, 1.5f, 0.03f) << "ledge " << c.ledge;
            EXPECT_LT(at.y, 0.05f) << "ledge " << c.ledge;
        }
    }
}

TEST_F(Character, SlopeLimitDecidesWhatCanBeWalkedUp) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case c : {Case{20, true}, Case{35, true}, Case{55, false}, Case{70, false}}) {
        PhysicsWorld w;
        ColliderDesc floor;
        floor.shape = BoxShape{{50, 0.5f, 50}};
        floor.pose.position = {0, -0.5f, 0};
        w.createCollider(floor);
        // A ramp rising along +Z from the floor at z = 0.
        const float a = glm::radians(c.degrees);
        const float halfLength = 6, halfThick = 0.25f;
        ColliderDesc ramp;
        ramp.shape = BoxShape{{3, halfThick, halfLength}};
        ramp.pose.rotation = glm::angleAxis(-a, glm::vec3(1, 0, 0));
        ramp.pose.position = glm::vec3(0, halfLength * std::sin(a), halfLength * std::cos(a)) -
                             ramp.pose.rotation * glm::vec3(0, halfThick, 0);
        w.createCollider(ramp);
        CharacterDesc d;
        d.center = {0, 1, 0};
        d.position = {0, 0, -2};
        d.slopeLimit = 45;
        const ColliderId p = w.createCharacter(d);
        float vy = 0;
        for (int i = 0; i < 180; ++i) {
            vy = w.isGrounded(p) ? -1.0f : vy - 9.81f / 60;
            w.move(p, glm::vec3(0, vy, 3) / 60.0f);
        }
        const glm::vec3 at = w.pose(p).position;
        if (c.climbs) {
            EXPECT_GT(at.y, 2.0f) << c.degrees << " degrees";
        } else {
            EXPECT_LT(at.y, 0.35f) << c.degrees << " degrees";  // no higher than a step
            EXPECT_LT(at.z, 0.5f) << c.degrees << " degrees";
        }
    }
}

TEST_F(Character, HeadAgainstACeilingReportsAbove) {
    ground();
    box({0, 2.75f, 0}, {2, 0.5f, 2});  // underside at y = 2.25, a quarter above the head
    makePlayer({0, 0, 0});
    world.move(player, {0, -0.1f, 0});
    // Walking under the low ceiling: the step offset's lift touches it, the walk does not.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(world.move(player, {0.05f, -0.05f, 0}) & CollisionAbove);
    const uint32_t flags = world.move(player, {0, 1, 0});
    EXPECT_TRUE(flags & CollisionAbove);
    EXPECT_NEAR(feet().y + 2.0f, 2.25f, 0.03f);
}

TEST_F(Character, IsPushedOutOfAColliderItWasPlacedIn) {
    ground();
    box({1.2f, 1, 0}, {0.5f, 1, 1});  // face at x = 0.7 cuts 0.2 into the capsule
    makePlayer({0, 0, 0});
    world.move(player, {0, -0.01f, 0});
    EXPECT_LT(feet().x, 0.21f);
    EXPECT_GT(feet().y, -0.01f);
}

TEST_F(Character, BlockedByBodiesAndOtherCharactersButNotByTriggers) {
    ground();
    box({0, 1, 3}, {2, 1, 0.5f}, 0, true);  // a trigger across the path
    const ColliderId crate = body(box({0, 0.5f, 8}, {1, 0.5f, 0.5f}), 50.0f);
    steps(10);
    makePlayer({0, 0, 0});
    for (int i = 0; i < 100; ++i) world.move(player, {0, -0.05f, 0.1f});
    EXPECT_NEAR(feet().z, 7.5f - 0.5f, 0.05f);
    EXPECT_TRUE(world.hasBody(crate));

    CharacterDesc other;
    other.center = {0, 1, 0};
    other.position = {5, 0, 0};
    const ColliderId npc = world.createCharacter(other);
    world.setPose(player, {{0, 0, 0}, glm::quat(1, 0, 0, 0)});
    for (int i = 0; i < 60; ++i) world.move(player, {0.1f, -0.05f, 0});
    EXPECT_NEAR(feet().x, 4.0f, 0.05f);
    EXPECT_TRUE(world.isCharacter(npc));
}

TEST_F(Character, EnteringATriggerVolumeIsReportedOncePerEntry) {
    ground();
    const ColliderId zone = box({0, 1, 5}, {2, 1, 1}, 0, true, 50);
    makePlayer({0, 0, 0});
    int enters = 0, exits = 0;
    auto frames = [&](int n, float vz) {
        for (int i = 0; i < n; ++i) {
            world.move(player, {0, -0.01f, vz});
            world.step(kStep);
            for (const ContactEvent& e : world.events()) {
                if (e.type == EventType::TriggerEnter) {
                    ++enters;
                    EXPECT_EQ(e.a, zone);
                    EXPECT_EQ(e.b, player);
                }
                exits += e.type == EventType::TriggerExit;
            }
        }
    };
    frames(50, 0.1f);  // into the zone and stop in it
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
    frames(30, 0.0f);  // standing inside
    EXPECT_EQ(enters, 1);
    frames(50, 0.1f);  // out the far side
    EXPECT_EQ(exits, 1);
    frames(100, -0.1f);  // back through it
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(exits, 2);
}

TEST_F(Character, RespectsTheLayerMatrixAndTheEnabledFlag) {
    ground(0);
    box({0, 1, 3}, {2, 1, 0.5f}, 6);
    makePlayer({0, 0, 0});
    world.setLayerCollision(kCharacterLayer, 6, false);
    for (int i = 0; i < 60; ++i) world.move(player, {0, -0.05f, 0.1f});
    EXPECT_GT(feet().z, 5.5f);  // walked through the wall of the other layer

    world.setEnabled(player, false);
    const glm::vec3 before = feet();
    EXPECT_EQ(world.move(player, {1, 0, 0}), uint32_t(CollisionNone));
    EXPECT_EQ(feet(), before);
    EXPECT_FALSE(world.raycast(before + glm::vec3(-3, 1, 0), {1, 0, 0}, 5.0f, 1u << kCharacterLayer));
}

}  // namespace
}  // namespace phys::test
