// The enemy spawner: offsets from its scale, the wake-up radius, the cap on living copies and the
// recount, the sleeping clock, dropping spawn points onto the ground, unset or missing templates,
// and the prefab spawning walking enemies around the player.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/RegisterAll.h"
#include "creatures/Enemy.h"
#include "creatures/EnemySpawner.h"
#include "support/TestWorld.h"

namespace {

using game::EnemySpawner;

// Checks a spawner by what it leaves in the world: each test writes a small JSON scene, steps
// fixed frames and then reads the list of copies, the count of living ones and the awake flag.
// Most tests go through the loader below, which puts the spawner at (100, 5, 100), so that offsets
// are measured from there. All of them share one test world; a test that loops over cases must
// restart it before each load and fetch the spawner again. With PlayerEnter false the spawner
// works without a player in the scene.
class EnemySpawnerTest : public ::testing::Test {
protected:
    // The types must be registered before a scene is loaded, since the JSON names its components
    // by type.
    EnemySpawnerTest() { app::registerAllTypes(); }

    // A spawner at (100, 5, 100) with `scale` and the given fields, copying the plain object
    // "Dummy"; `extra` adds scene objects (JSON entries, each followed by a comma).
    EnemySpawner& load(const eng::vec3& scale, const std::string& fields, const std::string& extra = "") {
        auto v = [](const eng::vec3& p) {
            return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
        };
        // The entries of `extra` go in front of the dummy, hence their trailing commas. `fields`
        // follows a comma, so it needs at least one entry for the JSON to stay valid.
        const std::string json =
            R"({"objects": [)" + extra + R"({"id": "dummy", "name": "Dummy", "position": [0, -900, 0]},
            {"name": "Spawner", "position": [100, 5, 100], "scale": )" +
            v(scale) + R"(, "components": [{"type": "EnemySpawner", "Objectman": ["#dummy"], )" + fields +
            "}]}]}";
        EXPECT_TRUE(w.loadJson("Yard", json));
        return w.get<EnemySpawner>("Spawner");
    }
    static std::string player(const eng::vec3& at, const std::string& tag = "Player") {
        return R"({"name": "Hunter", "tag": ")" + tag + R"(", "position": [)" + std::to_string(at.x) + ", " +
               std::to_string(at.y) + ", " + std::to_string(at.z) + "]},";
    }
    int errors(const std::string& contains) const {
        int n = 0;
        // The comparison is added as 0 or 1, so n counts error lines that contain the text; lines
        // of other levels don't count.
        for (auto& l : w.log().lines())
            n += l.level == eng::LogLevel::Error && l.text.find(contains) != std::string::npos;
        return n;
    }

    test::TestWorld w;
};

TEST_F(EnemySpawnerTest, OffsetsCoverTheScaledAreaInWholeUnits) {
    struct Case {
        eng::vec3 scale;
        int xLow, xHigh, zLow, zHigh;
    };
    // Each scale is halved and truncated, and the upper end is excluded: 10 gives 5 and so -5 to
    // 4, while 3.9 gives 1 and so -1 to 0.
    const Case cases[] = {
        {{10, 1, 6}, -5, 4, -3, 2},
        {{1, 1, 6}, 0, 0, -3, 2},        // hx = 0: every X offset is 0
        {{3.9f, 1, 0.5f}, -1, 0, 0, 0},  // halves truncated: hx = 1, hz = 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale.x);
        w.restart();
        // No wait and a cap out of reach give a copy on nearly every frame, enough random draws to
        // see every offset.
        EnemySpawner& s = load(c.scale, R"("TimeSpawn": 0, "MaxObject": 100000, "PlayerEnter": false)");
        w.step(1500);
        std::set<int> xs, zs;
        for (const auto& copy : s.spawned()) {
            const eng::vec3 p = copy->transform().position();
            // Rounding makes a set key of the offset; the last check in this loop proves that X
            // was whole before it was rounded.
            xs.insert(static_cast<int>(std::lround(p.x - 100)));
            zs.insert(static_cast<int>(std::lround(p.z - 100)));
            EXPECT_FLOAT_EQ(p.y, 5.0f) << "no ground below: the point is used as it is";
            EXPECT_FLOAT_EQ(p.x - 100, std::round(p.x - 100));
        }
        ASSERT_GT(s.spawned().size(), 1000u);
        EXPECT_EQ(*xs.begin(), c.xLow);
        EXPECT_EQ(*xs.rbegin(), c.xHigh);
        // Both ends plus the number of distinct values rule out gaps: -5 to 4 must give 4 + 5 + 1
        // = 10 values.
        EXPECT_EQ(xs.size(), static_cast<size_t>(c.xHigh - c.xLow + 1));
        EXPECT_EQ(*zs.begin(), c.zLow);
        EXPECT_EQ(*zs.rbegin(), c.zHigh);
        EXPECT_EQ(zs.size(), static_cast<size_t>(c.zHigh - c.zLow + 1));
    }
}

TEST_F(EnemySpawnerTest, WakesWhenAPlayerIsStrictlyCloserThanItsXScale) {
    struct Case {
        eng::vec3 offset;
        const char* tag;
        bool awake;
    };
    // The X scale of 10 is the radius in every direction: 10 itself is outside, and (6, 0, 7) is
    // inside although 7 lies beyond the area's half depth of 3.
    const Case cases[] = {
        {{9.99f, 0, 0}, "Player", true}, {{10, 0, 0}, "Player", false}, {{0, 0, 10.01f}, "Player", false},
        {{0, 9.99f, 0}, "Player", true},  // the distance is in three dimensions
        {{6, 0, 7}, "Player", true},      // 9.2 away: the radius is round, not the area's box
        {{0, 0, 5}, "Untagged", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset.x) + " " + std::to_string(c.offset.y) + " " +
                     std::to_string(c.offset.z));
        w.restart();
        EnemySpawner& s =
            load({10, 1, 6}, R"("TimeSpawn": 0.5)", player(eng::vec3(100, 5, 100) + c.offset, c.tag));
        // 60 frames are one second, twice TimeSpawn, so an awake spawner has had time to make a
        // copy.
        w.step(60);
        EXPECT_EQ(s.OnActive, c.awake);
        EXPECT_EQ(s.spawned().empty(), !c.awake);
    }
}

TEST_F(EnemySpawnerTest, NeverMoreThanMaxObjectLivingCopies) {
    EnemySpawner& s = load({10, 1, 6}, R"("TimeSpawn": 0.5, "MaxObject": 10, "PlayerEnter": false)");
    // Ten copies at 0.5 seconds each need about 5 seconds; the sixth is margin.
    w.seconds(6);
    ASSERT_EQ(s.spawned().size(), 10u);
    w.seconds(5);
    EXPECT_EQ(s.spawned().size(), 10u);
    EXPECT_EQ(s.objectsNumber(), 10);

    eng::destroy(s.spawned()[3].get());
    w.step();  // the destroy happens at the end of the frame; the next frame recounts and spawns
    w.step();
    // The count is taken before the frame's spawn, so it still reads 9 although the new copy is
    // already in the list.
    EXPECT_EQ(s.objectsNumber(), 9);
    EXPECT_EQ(s.spawned().size(), 11u) << "the place was free and the spawn was long due";
    w.step();
    EXPECT_EQ(s.objectsNumber(), 10);
    w.seconds(3);
    // The list keeps the destroyed copy's entry: 11 entries stand for 10 living copies.
    EXPECT_EQ(s.spawned().size(), 11u);
}

TEST_F(EnemySpawnerTest, TheClockStandsWhileAsleep) {
    EnemySpawner& s = load({10, 1, 6}, R"("TimeSpawn": 3)", player({100, 5, 300}));
    // The player is 200 units away. Ten seconds would hold three periods of TimeSpawn, yet waking
    // yields one copy, so missed spawns don't add up.
    w.seconds(10);
    EXPECT_TRUE(s.spawned().empty());
    EXPECT_FALSE(s.OnActive);
    // The first awake frame after the long sleep spawns at once; the next one TimeSpawn later.
    w.find("Hunter").transform().setPosition({102, 5, 100});
    w.step();
    EXPECT_TRUE(s.OnActive);
    EXPECT_EQ(s.spawned().size(), 1u);
    // 2.9 seconds stop just short of the 3-second period, and 0.2 more pass it.
    w.seconds(2.9);
    EXPECT_EQ(s.spawned().size(), 1u);
    w.seconds(0.2);
    EXPECT_EQ(s.spawned().size(), 2u);
}

TEST_F(EnemySpawnerTest, SpawnPointsDropOntoTheGround) {
    // The box is centred at -0.5 and 1 high, so its top is at y = 0, 5 below the spawner; 30 units
    // of width cover every offset.
    EnemySpawner& s = load({10, 1, 6}, R"("TimeSpawn": 0.1, "PlayerEnter": false)",
                           R"({"name": "Ground", "position": [100, -0.5, 100], "scale": [30, 1, 30],
                               "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},)");
    w.seconds(1);
    ASSERT_GE(s.spawned().size(), 5u);
    for (const auto& copy : s.spawned()) {
        EXPECT_NEAR(copy->transform().position().y, 0.0f, 1e-3f);
        // A quaternion and its negative are the same rotation, so w may be 1 or -1.
        EXPECT_NEAR(std::abs(copy->transform().rotation().w), 1.0f, 1e-6f) << "no rotation";
    }
}

TEST_F(EnemySpawnerTest, UnsetOrMissingTemplatesSpawnNothing) {
    ASSERT_TRUE(w.loadJson("Yard", R"({"objects": [
        {"name": "Unset", "components": [{"type": "EnemySpawner", "Objectman": [null], "TimeSpawn": 0, "PlayerEnter": false}]},
        {"name": "Empty", "components": [{"type": "EnemySpawner", "Objectman": [], "TimeSpawn": 0, "PlayerEnter": false}]}]})"));
    w.seconds(2);
    EXPECT_TRUE(w.get<EnemySpawner>("Unset").spawned().empty());
    EXPECT_TRUE(w.get<EnemySpawner>("Empty").spawned().empty());
    // One line in all from both spawners over about 120 frames: the error isn't repeated on each
    // frame.
    EXPECT_EQ(errors("Objectman is empty"), 1);
}

// The prefab in a scene: walking enemies appear around the player and stand on the ground.
TEST_F(EnemySpawnerTest, PrefabSpawnsWalkingEnemiesAroundThePlayer) {
    // The ground reaches 300 units each way, beyond the enemies' targets of at most 200, so none
    // walks off its edge.
    ASSERT_TRUE(w.loadJson("Yard", R"({"objects": [
        {"name": "Ground", "layer": 10, "position": [0, -0.5, 0], "scale": [600, 1, 600],
         "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},
        {"name": "Hunter", "tag": "Player", "position": [3, 0, 2]},
        {"prefab": "EnemySpawner", "name": "Camp", "position": [0, 4, 0]}]})"));
    EnemySpawner& s = w.get<EnemySpawner>("Camp");
    w.seconds(3.2);
    // Stops the test here if the list is empty, because front() below needs an element.
    ASSERT_EQ(s.spawned().size(), 1u);
    eng::GameObject* enemy = s.spawned().front().get();
    ASSERT_NE(enemy->getComponent<game::Enemy>(), nullptr);
    EXPECT_NEAR(enemy->transform().position().y, 0.0f, 0.05f);
    w.seconds(30);
    EXPECT_EQ(s.spawned().size(), 10u);
    EXPECT_EQ(s.objectsNumber(), 10);
    for (const auto& e : s.spawned())
        EXPECT_NEAR(e->transform().position().y, 0.0f, 0.1f) << "walking, not falling";
}

}  // namespace
