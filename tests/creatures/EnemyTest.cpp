// Walking enemies: the defaults, the frame-counted decisions and their draws, turning, running with
// the steering blend, idling, gravity in the air, the ground check's controller and ray, and
// set-up errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/RegisterAll.h"
#include "creatures/Enemy.h"
#include "platform/anim/AnimComponents.h"
#include "platform/engine/Random.h"
#include "platform/physics/CharacterController.h"
#include "support/TestWorld.h"

namespace {

using game::Enemy;

constexpr float kDt = 1.0f / 60.0f;

// The next decision's draws, in the order the enemy makes them.
struct Decision {
    int x, z, think, state;
};
Decision drawDecision() {
    Decision d;
    d.x = eng::Random::range(-200, 200);
    d.z = eng::Random::range(-200, 200);
    d.think = eng::Random::range(100, 500);
    d.state = eng::Random::range(0, 2);
    return d;
}
// A seed whose first decision is `state`.
uint64_t seedFor(int state) {
    for (uint64_t s = 1;; ++s) {
        eng::Random::seed(s);
        if (drawDecision().state == state) return s;
    }
}

class EnemyTest : public ::testing::Test {
protected:
    EnemyTest() { app::registerAllTypes(); }

    // The enemy prefab at `pos` with Enemy field overrides, over flat ground unless `ground` is false.
    Enemy& load(const eng::vec3& pos, const std::string& fields = "", bool ground = true) {
        std::string objs;
        if (ground)
            objs += R"({"name": "Ground", "layer": 10, "position": [0, -0.5, 0], "scale": [600, 1, 600],
                        "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},)";
        objs += R"({"prefab": "Enemy", "name": "Enemy", "position": [)" + std::to_string(pos.x) + ", " +
                std::to_string(pos.y) + ", " + std::to_string(pos.z) + R"(], "overrides": {"Enemy": {)" +
                fields + "}}}";
        EXPECT_TRUE(w.loadJson("Yard", R"({"objects": [)" + objs + "]}"));
        return w.get<Enemy>("Enemy");
    }
    eng::Transform& body() { return w.find("Enemy").transform(); }
    anim::AnimationComponent& animation() { return w.get<anim::AnimationComponent>("Enemy"); }
    int errors(const std::string& contains) const {
        int n = 0;
        for (auto& l : w.log().lines())
            n += l.level == eng::LogLevel::Error && l.text.find(contains) != std::string::npos;
        return n;
    }
    static float yawOf(const eng::quat& q) {
        const eng::vec3 f = q * eng::vec3(0, 0, 1);
        return glm::degrees(std::atan2(f.x, f.z));
    }

    test::TestWorld w;
};

TEST_F(EnemyTest, Defaults) {
    Enemy& e = *w.engine().createObject("Bare")->addComponent<Enemy>();
    EXPECT_FLOAT_EQ(e.Speed, 3);
    EXPECT_FLOAT_EQ(e.GravityMult, 1);
    EXPECT_FLOAT_EQ(e.Slip, 10);
    EXPECT_FLOAT_EQ(e.DistanceToGround, 0.1f);
    EXPECT_EQ(e.RunPose, "Run");
    EXPECT_EQ(e.IdlePose, "Idle");
    EXPECT_EQ(e.timethink, 0);
    EXPECT_EQ(e.targetPosition, eng::vec3(0.0f));
    EXPECT_EQ(e.currentState(), 0);
}

TEST_F(EnemyTest, FirstDecisionComesOnTheSixthFrameWithTimethinkFive) {
    Enemy& e = load({10, 0, 4}, R"("timethink": 5)");
    w.step(3);  // settle on the ground
    const uint64_t seed = 99;
    eng::Random::seed(seed);
    const Decision want = drawDecision();
    eng::Random::seed(seed);

    // Frames 1 to 5 (counting the ones already run): it runs toward the world origin at its height.
    w.step(2);
    EXPECT_EQ(e.timethink, 0);
    EXPECT_EQ(e.currentState(), 0);
    EXPECT_FLOAT_EQ(e.targetPosition.x, 0);
    EXPECT_FLOAT_EQ(e.targetPosition.z, 0);
    EXPECT_NEAR(e.targetPosition.y, body().position().y, 0.1f);
    EXPECT_LT(e.direction().x, 0);
    EXPECT_LT(e.direction().z, 0);
    EXPECT_LT(body().position().x, 10);

    w.step();  // the sixth: the decision, drawn x, z, timer, state in that order
    EXPECT_FLOAT_EQ(e.targetPosition.x, static_cast<float>(want.x));
    EXPECT_FLOAT_EQ(e.targetPosition.z, static_cast<float>(want.z));
    EXPECT_EQ(e.timethink, want.think);
    EXPECT_EQ(e.currentState(), want.state);
    w.step();
    EXPECT_EQ(e.timethink, want.think - 1) << "the timer counts frames";
}

TEST_F(EnemyTest, DecisionsStayInsideTheirRanges) {
    Enemy& e = load({0, 0, 0});
    int idle = 0, running = 0;
    for (int i = 0; i < 200; ++i) {
        e.timethink = 0;
        w.step();
        EXPECT_GE(e.targetPosition.x, -200);
        EXPECT_LE(e.targetPosition.x, 199);
        EXPECT_GE(e.targetPosition.z, -200);
        EXPECT_LE(e.targetPosition.z, 199);
        EXPECT_EQ(e.targetPosition.x, std::floor(e.targetPosition.x));
        EXPECT_GE(e.timethink, 100);
        EXPECT_LE(e.timethink, 499);
        (e.currentState() == 0 ? running : idle)++;
    }
    EXPECT_GT(idle, 50);
    EXPECT_GT(running, 50);
}

TEST_F(EnemyTest, RunsTowardItsTargetWithTheSteeringBlendAndTurnsToFaceIt) {
    Enemy& e = load({0, 0, 0}, R"("timethink": 100000, "targetPosition": [100, 0, 0])");
    w.step(3);
    eng::vec3 before = body().position();
    w.step();
    // After a few frames the running direction has only part of the way to the wanted one.
    const float early =
        glm::length(glm::vec2(body().position().x - before.x, body().position().z - before.z));
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 3 * kDt * 0.7f);
    const float yawEarly = yawOf(body().rotation());
    EXPECT_GT(yawEarly, 0.0f);
    EXPECT_LT(yawEarly, 45.0f);

    w.step(120);
    before = body().position();
    w.step();
    EXPECT_NEAR(body().position().x - before.x, 3 * kDt, 3 * kDt * 0.01f) << "Speed units a second";
    EXPECT_NEAR(body().position().z, 0.0f, 1e-3f);
    EXPECT_NEAR(yawOf(body().rotation()), 90.0f, 1.0f);
    EXPECT_TRUE(animation().isPlaying("Run"));
    EXPECT_TRUE(e.grounded());
    EXPECT_NEAR(body().position().y, 0.0f, 0.05f) << "the controller holds it on the ground";
}

TEST_F(EnemyTest, AnIdleEnemyStillTurnsAndStillFalls) {
    const uint64_t seed = seedFor(1);
    eng::Random::seed(seed);
    const Decision d = drawDecision();
    Enemy& e = load({0, 50, 0}, "", false);
    eng::Random::seed(seed);
    const float wantYaw = glm::degrees(std::atan2(static_cast<float>(d.x), static_cast<float>(d.z)));
    w.step(120);
    ASSERT_EQ(e.currentState(), 1);
    EXPECT_FLOAT_EQ(body().position().x, 0.0f);
    EXPECT_FLOAT_EQ(body().position().z, 0.0f);
    EXPECT_LT(body().position().y, 40.0f);
    EXPECT_NEAR(yawOf(body().rotation()), wantYaw, 1.0f);
    EXPECT_EQ(e.direction().x, 0.0f);
    EXPECT_TRUE(animation().isPlaying("Idle"));
}

TEST_F(EnemyTest, GravityInTheAir) {
    struct Case {
        float mult;
        float after30;  // fallvelocity after half a second of 60-frame steps
    };
    for (const Case c : {Case{1, -45}, Case{2, -90}, Case{0, 0}}) {
        SCOPED_TRACE(c.mult);
        w.restart();
        Enemy& e = load({0, 500, 0}, R"("GravityMult": )" + std::to_string(c.mult), false);
        w.step(30);
        EXPECT_NEAR(e.fallVelocity(), c.after30, 1e-3f);
        const float y = body().position().y;
        w.step();
        // This frame moves by the speed factor times Speed, then gravity adds to it.
        EXPECT_NEAR(body().position().y - y, c.after30 * e.Speed * kDt, 1e-3f);
    }
}

TEST_F(EnemyTest, GroundCheckUsesTheControllerThenTheRayBelowTheColliderCentre) {
    // The prefab's capsule is 1.8 high, its centre 0.9 above the feet; 0.5 above the ground the
    // centre is 1.4 up, and the ray reaches DistanceToGround + 0.1 below it.
    struct Case {
        float distance;
        bool hits;
    };
    for (const Case c : {Case{1.35f, true}, Case{1.25f, false}, Case{0.1f, false}}) {
        SCOPED_TRACE(c.distance);
        w.restart();
        Enemy& e = load({0, 0.5f, 0}, R"("DistanceToGround": )" + std::to_string(c.distance));
        EXPECT_EQ(e.GroundChecking(), c.hits);
    }
    // Standing on the ground the controller's own flag answers, whatever the ray's reach.
    w.restart();
    Enemy& e = load({0, 0, 0}, R"("DistanceToGround": 0.0, "timethink": 100000)");
    w.step(5);
    EXPECT_TRUE(w.get<phys::CharacterController>("Enemy").isGrounded());
    EXPECT_TRUE(e.GroundChecking());

    // An object without any collider is never grounded.
    w.restart();
    ASSERT_TRUE(w.loadJson("Bare", R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "scale": [20, 1, 20], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},
        {"name": "Ghost", "position": [0, 0.05, 0], "components": [{"type": "Enemy", "DistanceToGround": 5}]}]})"));
    EXPECT_FALSE(w.get<Enemy>("Ghost").GroundChecking());
}

TEST_F(EnemyTest, MissingPartsAreSetUpErrorsThatStopItsMoves) {
    ASSERT_TRUE(w.loadJson("Bare", R"({"objects": [
        {"name": "NoAnimation", "position": [0, 0, 0],
         "components": [{"type": "CharacterController"}, {"type": "Enemy", "timethink": 1000, "targetPosition": [50, 0, 0]}]},
        {"name": "NoController", "position": [10, 5, 0],
         "components": [{"type": "Animation", "clips": "enemy"}, {"type": "Enemy", "timethink": 1000, "targetPosition": [50, 0, 0]}]}]})"));
    w.step(30);
    EXPECT_EQ(errors("Myself has no Animation"), 1);
    EXPECT_EQ(errors("no CharacterController"), 1);
    EXPECT_FLOAT_EQ(w.find("NoAnimation").transform().position().x, 0.0f);
    EXPECT_FLOAT_EQ(w.find("NoController").transform().position().y, 5.0f);
    EXPECT_GT(yawOf(w.find("NoAnimation").transform().rotation()), 10.0f) << "it still turns";
}

}  // namespace
