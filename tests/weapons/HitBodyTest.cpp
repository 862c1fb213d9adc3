// Bullet hit zones: a strike becomes one ApplyDamage on the target's damage manager, scaled by the
// zone, with the shot distance and the zone's number; the hit sound and effect follow either way.
#include <climits>

#include "creatures/CreatureTestSupport.h"
#include "platform/physics/Collider.h"
#include "weapons/Hit_Body.h"

namespace {

using creaturetest::CreatureTest;
using eng::vec3;

class HitBodyTest : public CreatureTest {
protected:
    // A bullet that is never launched: on an inactive object, so that it does not fly by itself.
    kits::Bullet& bullet(int damage, vec3 origin = vec3(0)) {
        eng::GameObject* o = w.engine().createObject("TestBullet");
        o->setActive(false);
        auto* b = o->addComponent<kits::Bullet>();
        b->damage = damage;
        b->shotOrigin = origin;
        return *b;
    }
    phys::RaycastHit hitOn(const std::string& path, vec3 point) {
        phys::RaycastHit h;
        h.point = point;
        h.collider = w.find(path).getComponent<phys::Collider>();
        return h;
    }
    game::Hit_Body& zone(const std::string& path) { return w.get<game::Hit_Body>(path); }
    int objectsNamed(const std::string& name) {
        int n = 0;
        for (eng::GameObject* o : w.engine().objects()) n += o && !o->destroyPending() && o->name() == name;
        return n;
    }
};

TEST_F(HitBodyTest, DamageIsTheZonesMultipleTruncated) {
    struct Case {
        float mult;
        int damage;
        int applied;
    } cases[] = {{1.0f, 40, 40}, {1.5f, 25, 37},   {0.1f, 5, 0},
                 {0.7f, 10, 7},  {2.0f, -10, -20}, {-1.5f, 3, -4}};
    loadScene(huntScene(animal("Deer", vec3(0, 0, 0))));
    auto& d = dm("Deer");
    float distance = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mult) + " x " + std::to_string(c.damage));
        zone("Deer/Head").DamageMult = c.mult;
        d.hp = 1000;
        // A new distance each time shows that the call was made, damage 0 included.
        distance += 1;
        zone("Deer/Head").OnHit(hitOn("Deer/Head", vec3(0, 0, distance)), bullet(c.damage));
        EXPECT_EQ(1000 - d.hp, c.applied);
        EXPECT_FLOAT_EQ(d.lastDistance(), distance);
    }
    // Beyond the int range the damage saturates instead of overflowing.
    EXPECT_EQ(game::Hit_Body::scaledDamage(1e12f, 5), INT_MAX);
    EXPECT_EQ(game::Hit_Body::scaledDamage(-1e12f, 5), INT_MIN);
    EXPECT_EQ(game::Hit_Body::scaledDamage(std::nanf(""), 5), 0);
}

TEST_F(HitBodyTest, DistanceRunsFromTheShotOriginToTheHitPoint) {
    loadScene(huntScene(animal("Deer", vec3(0, 0, 0))));
    zone("Deer/Head").OnHit(hitOn("Deer/Head", vec3(3, 4, 0)), bullet(10, vec3(0, 0, 0)));
    EXPECT_FLOAT_EQ(dm("Deer").lastDistance(), 5.0f);
    zone("Deer/Head").OnHit(hitOn("Deer/Head", vec3(1, 1, 1)), bullet(10, vec3(1, 13, 1)));
    EXPECT_FLOAT_EQ(dm("Deer").lastDistance(), 12.0f);
}

TEST_F(HitBodyTest, EachZonePassesItsOwnNumber) {
    // Two does killed through different zones of the same kind of animal.
    loadScene(huntScene(animal("Deer", vec3(0, 0, 0), "", "", "A") + ", " +
                        animal("Deer", vec3(5, 0, 0), "", "", "B")));
    ASSERT_EQ(zone("A").Suffix, 0);
    ASSERT_EQ(zone("A/Head").Suffix, 2);
    EXPECT_EQ(zone("A").damageManage.get(), &dm("A"));
    EXPECT_EQ(zone("A/Head").damageManage.get(), &dm("A"));
    zone("A").OnHit(hitOn("A", vec3(0, 1, 0)), bullet(500, vec3(0, 1, -5)));
    EXPECT_EQ(score().lastPoints(), 10);
    zone("B/Head").OnHit(hitOn("B/Head", vec3(5, 1.5f, 0)), bullet(500, vec3(5, 1.5f, -5)));
    EXPECT_EQ(score().lastPoints(), 50);
}

TEST_F(HitBodyTest, ARealBulletIntoTheHeadOfAnAnimalPlacedInsideALevel) {
    loadHunt(0);  // the animals sit under "Animals": the zones name their own root
    const auto shot = shoot("Animals/Deer/Head", vec3(0, 1.6f, -40), 40);
    ASSERT_EQ(shot.struckObject.get(), &w.find("Animals/Deer/Head"));
    EXPECT_EQ(dm(creaturetest::kDeer).hp, 100 - 80);
    EXPECT_NEAR(dm(creaturetest::kDeer).lastDistance(), shot.distance, 1e-3f);
    EXPECT_EQ(cue("animal_hit"), 1);
}

TEST_F(HitBodyTest, EmptyZoneTakesTheRootObjectsManagerOnce) {
    loadScene(huntScene(R"({"name": "Target", "components": [{"type": "DamageManager", "hp": 50}],
        "children": [{"name": "Zone", "position": [0, 1, 0], "components": [
            {"type": "BoxCollider"}, {"type": "Hit_Body", "DamageMult": 2}]}]},
        {"name": "Post", "children": [{"name": "Zone", "position": [4, 1, 0], "components": [
            {"type": "BoxCollider"}, {"type": "Hit_Body"}]}]})"));
    EXPECT_EQ(zone("Target/Zone").damageManage.get(), &dm("Target"));
    zone("Target/Zone").OnHit(hitOn("Target/Zone", vec3(0, 1, 0)), bullet(10));
    EXPECT_EQ(dm("Target").hp, 30);
    // Resolved on the first frame and kept: a manager added to the root later is not taken.
    EXPECT_EQ(zone("Post/Zone").damageManage.get(), nullptr);
    w.find("Post").addComponent<game::DamageManager>();
    zone("Post/Zone").OnHit(hitOn("Post/Zone", vec3(4, 1, 0)), bullet(10));
    EXPECT_EQ(dm("Post").hp, 100);
}

TEST_F(HitBodyTest, WithoutAManagerTheHitStillSoundsAndShows) {
    loadScene(huntScene(R"({"id": "fx", "name": "Fx", "active": false},
        {"name": "Rock", "position": [0, 1, 0], "components": [{"type": "BoxCollider"},
            {"type": "Hit_Body", "hitSounds": ["animal_hit"], "hitEffect": "#fx"}]})" +
                        std::string(", ") + animal("Deer", vec3(10, 0, 0))));
    zone("Rock").OnHit(hitOn("Rock", vec3(0, 1, -0.5f)), bullet(40));
    EXPECT_EQ(cue("animal_hit"), 1);
    EXPECT_EQ(objectsNamed("Fx"), 2);  // the template and its copy at the hit

    // A manager destroyed meanwhile is no manager.
    auto& deer = zone("Deer");
    eng::engine().destroy(&dm("Deer"));
    w.step();
    ASSERT_EQ(deer.damageManage.get(), nullptr);
    deer.OnHit(hitOn("Deer", vec3(10, 1, 0)), bullet(40));
    EXPECT_EQ(cue("animal_hit"), 2);
}

}  // namespace
