// Breakable barriers: one part falls per hit of 10 from 90 down to 10, the ninth hit also switches
// the barrier's own box collider off, and health that misses the steps drops nothing.
#include <cmath>

#include "creatures/CreatureTestSupport.h"
#include "platform/physics/PhysicsComponents.h"
#include "weapons/BarrierDestroyer.h"

namespace {

using creaturetest::CreatureTest;
using eng::vec3;

class BarrierTest : public CreatureTest {
protected:
    void loadBarrier(const std::string& overrides = "") {
        loadScene(huntScene(
            R"({"prefab": "Barrier", "id": "barrier", "position": [0, 0, 0])" +
                (overrides.empty() ? std::string()
                                   : R"(, "overrides": {"BarrierDestroyer": {)" + overrides + "}}") +
                "}",
            /*mission=*/false, /*score=*/false));
    }
    game::BarrierDestroyer& barrier() { return w.get<game::BarrierDestroyer>("Barrier"); }
    bool falls(int part) {
        return w.find("Barrier/Part" + std::to_string(part)).getComponent<phys::Rigidbody>();
    }
    int fallen() {
        int n = 0;
        for (int i = 0; i < 9; ++i) n += falls(i);
        return n;
    }
    bool plateOn() { return w.get<phys::BoxCollider>("Barrier").isActiveAndEnabled(); }
};

TEST_F(BarrierTest, EachHitDropsTheNextPartAndTheNinthSwitchesThePlateOff) {
    loadBarrier();
    const float startY = w.find("Barrier/Part0").transform().position().y;
    const float startTop = w.find("Barrier/Part8").transform().position().y;
    for (int hit = 1; hit <= 10; ++hit) {
        SCOPED_TRACE("hit " + std::to_string(hit));
        barrier().DamageBarrier();
        EXPECT_EQ(barrier().health, 100.0f - 10.0f * hit);
        for (int p = 0; p < 9; ++p) EXPECT_EQ(falls(p), p < hit) << "part " << p;
        EXPECT_EQ(plateOn(), hit < 9);
    }
    barrier().DamageBarrier();
    EXPECT_EQ(barrier().health, -10.0f);
    EXPECT_EQ(fallen(), 9);
    // The parts fall under gravity with their own colliders and come to rest on the ground.
    w.seconds(3.0);
    const vec3 p0 = w.find("Barrier/Part0").transform().position();
    EXPECT_LT(p0.y, startY);
    EXPECT_GT(p0.y, 0.0f);
    EXPECT_GT(w.find("Barrier/Part8").transform().position().y, 0.0f);
    EXPECT_LT(w.find("Barrier/Part8").transform().position().y, startTop - 0.1f);
}

TEST_F(BarrierTest, HealthOffTheStepsDropsLess) {
    struct Case {
        float health;
        int fallen;  // after ten hits
        bool plate;
    } cases[] = {{95, 0, true}, {100, 9, false}, {50, 4, false}, {10, 0, true}, {120, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        w.restart();
        loadBarrier(R"("health": )" + std::to_string(c.health));
        for (int i = 0; i < 10; ++i) barrier().DamageBarrier();
        EXPECT_EQ(fallen(), c.fallen);
        EXPECT_EQ(plateOn(), c.plate);
        EXPECT_EQ(barrier().health, c.health - 100.0f);
    }
}

TEST_F(BarrierTest, AMissingPartIsASetUpErrorAndTheNinthHitChangesNothingElse) {
    loadBarrier(R"("Parts": ["#barrier/part0", "#barrier/part1", "#barrier/part2", "#barrier/part3",
                             "#barrier/part4", "#barrier/part5", "#barrier/part6", "#barrier/part7"])");
    for (int i = 0; i < 9; ++i) barrier().DamageBarrier();
    EXPECT_EQ(barrier().health, 10.0f);
    EXPECT_EQ(fallen(), 8);
    EXPECT_FALSE(falls(8));
    EXPECT_TRUE(plateOn());
    EXPECT_EQ(logCount("BarrierDestroyer on \"Barrier\": has no part 8"), 1);
}

TEST_F(BarrierTest, BulletsOnThePlateCountAsHitsUntilItIsOff) {
    loadBarrier();
    kits::BulletSettings s;
    s.damage = 30;
    for (int shot = 1; shot <= 12; ++shot) {
        kits::Bullet* b = kits::fireBullet(vec3(0.2f, 0.6f, -10), vec3(0, 0, 1), s);
        ASSERT_NE(b, nullptr);
        if (shot <= 9) {
            ASSERT_FALSE(b->strikes().empty());
            EXPECT_EQ(b->strikes().front().object.get(), &w.find("Barrier"));
        }
        w.step();
    }
    // The ninth hit switched the plate off; later shots meet the loose planks, which count nothing.
    EXPECT_EQ(barrier().health, 10.0f);
    EXPECT_EQ(fallen(), 9);
    // By name, as a scene event or message would call it.
    w.find("Barrier").sendMessage("DamageBarrier");
    EXPECT_EQ(barrier().health, 0.0f);
}

}  // namespace
