// The hostage follower: it takes the object tagged "Player" on its first frame, walks after it
// beyond 4 units and stands idle within them.
#include "CreatureTestSupport.h"
#include "creatures/Hostage.h"

namespace creaturetest {
namespace {

class HostageTest : public CreatureTest {
protected:
    // Flat ground, the hostage at `at` and a plain object tagged "Player" at (0, 0, -40), moved
    // by the tests themselves.
    void loadWithHostage(const vec3& at, bool withPlayer = true) {
        auto num = [](float f) { return std::to_string(f); };
        loadScene(std::string(R"({"objects": [
            {"name": "Ground", "layer": 10, "position": [0, -0.5, 0], "scale": [160, 1, 160],
             "components": [{"type": "BoxCollider"}]},
            {"name": "Player", "tag": ")") +
                  (withPlayer ? "Player" : "Untagged") + R"(", "position": [0, 0, -40]},
            {"prefab": "Hostage", "position": [)" +
                  num(at.x) + ", " + num(at.y) + ", " + num(at.z) + "]}]}");
    }
    vec3 hostageAt() { return w.find("Hostage").transform().position(); }
    bool idle() { return animator("Hostage").getBool("idle"); }
};

TEST_F(HostageTest, StandsIdleAtFourUnitsAndWalksJustBeyond) {
    struct Case {
        float distance;
        bool walks;
    } cases[] = {{4.0f, false}, {3.0f, false}, {4.05f, true}, {10.0f, true}, {4.0f, false}};
    loadWithHostage(vec3(0, 0, -30));
    auto& h = w.get<game::Hostage>("Hostage");
    ASSERT_EQ(h.player(), &player());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // The hostage stands at z = -30 (its height is the mesh's), the player that far from it:
        // whole numbers, so that the distance comes out exact.
        agent("Hostage").warp(vec3(0, 0, -30));
        const vec3 at = hostageAt();
        ASSERT_EQ(at.z, -30.0f);
        player().transform().setPosition(at + vec3(0, 0, -c.distance));
        w.step();
        EXPECT_EQ(idle(), !c.walks);
        EXPECT_LT(glm::length(agent("Hostage").destination() - (c.walks ? at + vec3(0, 0, -c.distance) : at)),
                  0.3f);
    }
}

TEST_F(HostageTest, FollowsAMovingPlayerAndStopsWithinFourUnits) {
    loadWithHostage(vec3(0, 0, -30));
    auto& p = player().transform();
    // The player walks away along +X at 2 units per second, for 5 seconds.
    for (int i = 0; i < 300; ++i) {
        p.setPosition(vec3(i * 2.0f / 60.0f, 0, -40));
        w.step();
    }
    EXPECT_FALSE(idle());
    EXPECT_LT(glm::length(agent("Hostage").destination() - p.position()), 0.3f);
    EXPECT_GT(hostageAt().x, 4.0f);
    // The player stops: the hostage comes up to within 4 units and stops there.
    w.seconds(6.0);
    const float d = glm::length(hostageAt() - p.position());
    EXPECT_LE(d, 4.0f);
    EXPECT_GT(d, 3.0f);
    EXPECT_TRUE(idle());
    const vec3 stopped = hostageAt();
    w.seconds(1.0);
    EXPECT_LT(glm::length(hostageAt() - stopped), 0.05f);
}

TEST_F(HostageTest, WithoutATaggedPlayerItStaysAndSaysSo) {
    loadWithHostage(vec3(0, 0, 0), /*withPlayer=*/false);
    EXPECT_EQ(w.get<game::Hostage>("Hostage").player(), nullptr);
    EXPECT_EQ(logCount("Hostage on \"Hostage\": found no object tagged Player"), 1);
    w.seconds(1.0);
    EXPECT_LT(glm::length(hostageAt()), 0.3f);
}

}  // namespace
}  // namespace creaturetest
