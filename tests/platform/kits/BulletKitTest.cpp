// The bullet kit: provocation of every damage manager within the blast radius (once per collider,
// before the hit), the hit receiver's OnHit with the hit and the bullet, its sound and effect, the
// "ApplyDamage" message upwards, travelling and penetrating bullets, and the scripted shot (its
// scenario step is the app's: tests/app/ShotStepTest.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/kits/BulletKit.h"
#include "platform/physics/PhysicsComponents.h"
#include "support/TestWorld.h"

namespace {

using eng::vec3;

std::vector<std::string> gEvents;  // what happened, in order, across the test components

// Stands in for the game's damage manager: the kit knows it only by its type and operation names.
class FakeDamageManager : public eng::Component {
public:
    int attacks = 0;
    static void bind(eng::Binder<FakeDamageManager>& b) { b.method("Attack", &FakeDamageManager::Attack); }
    void Attack() {
        ++attacks;
        gEvents.push_back("Attack " + gameObject().name());
    }
};

// Answers the one-argument message, which no game component does, to show where it goes.
class DamageListener : public eng::Component {
public:
    std::vector<int> received;
    static void bind(eng::Binder<DamageListener>& b) {
        b.method("ApplyDamage", &DamageListener::ApplyDamage);
    }
    void ApplyDamage(int damage) {
        received.push_back(damage);
        gEvents.push_back("ApplyDamage " + gameObject().name());
    }
};

// A zone as the game's derives one: records the hit, then lets the base do its part.
class RecordingZone : public kits::HitReceiver {
public:
    std::vector<phys::RaycastHit> hits;
    std::vector<kits::BulletSettings> bullets;
    std::vector<vec3> origins, directions;
    static void bind(eng::Binder<RecordingZone>& b) { b.inherit<kits::HitReceiver>(); }
    void OnHit(const phys::RaycastHit& hit, const kits::Bullet& bullet) override {
        hits.push_back(hit);
        bullets.push_back(bullet.settings());
        origins.push_back(bullet.shotOrigin);
        directions.push_back(bullet.forward());
        gEvents.push_back("OnHit " + gameObject().name());
        playHitSound(hit.point);
        showHitEffect(hit, bullet);
    }
};

class BulletKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        phys::registerTypes();
        kits::registerTypes();
        auto& r = eng::TypeRegistry::instance();
        r.add<FakeDamageManager>("DamageManager");
        r.add<DamageListener>("DamageListener");
        r.add<RecordingZone>("RecordingZone");
        gEvents.clear();
    }
    test::TestWorld w;

    // An animal: a body box on the root with a damage manager, and a head zone below it.
    static std::string animal(const std::string& name, vec3 at, const std::string& extraRoot = "") {
        auto v = [](vec3 p) {
            return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
        };
        return R"({"name": ")" + name + R"(", "layer": 9, "position": )" + v(at) + R"(,
                  "components": [{"type": "BoxCollider", "size": [1, 1, 2]}, {"type": "DamageManager"},
                                 {"type": "DamageListener"})" +
               extraRoot + R"(],
                  "children": [{"name": "Head", "layer": 9, "position": [0, 1, 1],
                                "components": [{"type": "SphereCollider", "radius": 0.3},
                                               {"type": "RecordingZone", "hitSounds": ["hit"],
                                                "hitEffect": "#fx", "effectLifeTime": 2},
                                               {"type": "DamageListener"}]}]})";
    }
    bool scene(const std::string& objects) {
        return w.loadJson("Shoot", R"({"objects": [
            {"id": "fx", "name": "Blood", "active": false},
            {"name": "Ground", "layer": 10, "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]}, )" +
                                       objects + "]}");
    }
    audio::NullBackend& recorder() { return *audio::AudioSystem::get().recorder(); }
};

TEST_F(BulletKitTest, EveryDamageManagerInTheBlastIsAttackedOncePerColliderBeforeTheHit) {
    // A has two colliders on its own object, B one, C is out of reach; the zone of A is struck.
    ASSERT_TRUE(scene(animal("A", vec3(0, 0.5f, 10),
                             R"(, {"type": "SphereCollider", "radius": 0.4, "center": [0, 0.5, 0]})") +
                      ", " + animal("B", vec3(3, 0.5f, 10)) + ", " + animal("C", vec3(30, 0.5f, 10))));
    w.step();
    kits::BulletSettings s;
    s.damage = 40;
    s.blastRadius = 6.0f;
    kits::Bullet* b = kits::fireBullet(vec3(0, 1.5f, 0), vec3(0, 0, 1), s);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->strikes().size(), 1u);
    EXPECT_EQ(b->strikes()[0].object.get(), &w.find("A/Head"));
    // Colliders on the animals' own objects: two on A, one on B. The heads' colliders sit on
    // objects without a damage manager, so they add nothing.
    EXPECT_EQ(w.get<FakeDamageManager>("A").attacks, 2);
    EXPECT_EQ(w.get<FakeDamageManager>("B").attacks, 1);
    EXPECT_EQ(w.get<FakeDamageManager>("C").attacks, 0);
    ASSERT_GE(gEvents.size(), 4u);
    // Provocation first, then the hit, then the message upwards: the zone's own listener, then A's.
    const std::vector<std::string> tail(gEvents.end() - 3, gEvents.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"OnHit Head", "ApplyDamage Head", "ApplyDamage A"}));
    for (size_t i = 0; i + 3 < gEvents.size(); ++i)
        EXPECT_EQ(gEvents[i].rfind("Attack ", 0), 0u) << gEvents[i];
    // The message goes up, not sideways: B's zone heard nothing.
    EXPECT_EQ(w.get<DamageListener>("A").received, std::vector<int>{40});
    EXPECT_TRUE(w.get<DamageListener>("B/Head").received.empty());
    // With no blast radius only the struck collider's own object could be provoked (a zone has no
    // manager), so nobody is.
    s.blastRadius = 0;
    kits::fireBullet(vec3(3, 1.5f, 0), vec3(0, 0, 1), s);
    EXPECT_EQ(w.get<FakeDamageManager>("B").attacks, 1);
    // Striking the body itself provokes its manager through the struck collider.
    kits::fireBullet(vec3(3, 0.5f, 0), vec3(0, 0, 1), s);
    EXPECT_EQ(w.get<FakeDamageManager>("B").attacks, 2);
}

TEST_F(BulletKitTest, HitReceiverGetsTheHitAndTheBulletAndPlaysItsSoundAndEffect) {
    ASSERT_TRUE(scene(animal("Deer", vec3(0, 0.5f, 10))));
    w.step();
    auto& zone = w.get<RecordingZone>("Deer/Head");
    EXPECT_EQ(zone.rootObject.get(), &w.find("Deer"));  // filled with the topmost ancestor
    kits::BulletSettings s;
    s.damage = 25;
    s.hitForce = 100;
    const vec3 from(0, 1.5f, 0);
    kits::fireBullet(from, vec3(0, 0, 2), s);  // any length of direction
    ASSERT_EQ(zone.hits.size(), 1u);
    const phys::RaycastHit& h = zone.hits[0];
    EXPECT_EQ(h.gameObject(), &w.find("Deer/Head"));
    EXPECT_NEAR(h.point.z, 10.7f, 1e-3f);
    EXPECT_NEAR(h.normal.z, -1.0f, 1e-3f);
    EXPECT_NEAR(h.distance, 10.7f, 1e-3f);
    EXPECT_EQ(zone.bullets[0].damage, 25);
    EXPECT_EQ(zone.bullets[0].hitForce, 100);
    EXPECT_EQ(zone.origins[0], from);
    EXPECT_NEAR(zone.directions[0].z, 1.0f, 1e-6f);
    // One of its sounds, at the point.
    EXPECT_EQ(recorder().countPlayed("hit"), 1);
    // The effect: a live copy at the point, facing along the shot, stuck to the zone, gone after
    // its life time.
    eng::GameObject* fx = w.engine().findByPath("Deer/Head/Blood");
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->activeInHierarchy());
    EXPECT_NEAR(glm::length(fx->transform().position() - h.point), 0.0f, 1e-3f);
    EXPECT_NEAR(fx->transform().forward().z, 1.0f, 1e-3f);
    EXPECT_FALSE(w.find("Blood").activeSelf());  // the template itself is untouched
    w.seconds(2.1);
    EXPECT_EQ(w.engine().findByPath("Deer/Head/Blood"), nullptr);
}

TEST_F(BulletKitTest, RootObjectSetInTheSceneIsKept) {
    ASSERT_TRUE(scene(R"({"id": "owner", "name": "Owner"},
        {"name": "Rig", "children": [{"name": "Zone", "position": [0, 1, 5],
            "components": [{"type": "BoxCollider"}, {"type": "HitReceiver", "rootObject": "#owner"}]}]})"));
    EXPECT_EQ(w.get<kits::HitReceiver>("Rig/Zone").rootObject.get(), &w.find("Owner"));
    // The base alone: no sounds, no effect, and a hit is still handled.
    kits::fireBullet(vec3(0, 1, 0), vec3(0, 0, 1));
    EXPECT_EQ(recorder().countPlayed("hit"), 0);
}

TEST_F(BulletKitTest, TravellingBulletStrikesWhenItGetsThereAndRemovesItself) {
    ASSERT_TRUE(scene(animal("Deer", vec3(0, 0.5f, 30))));
    w.step();
    kits::BulletSettings s;
    s.speed = 60.0f;  // half a second to the zone
    kits::Bullet* b = kits::fireBullet(vec3(0, 1.5f, 0), vec3(0, 0, 1), s);
    eng::Ref<kits::Bullet> ref(b);
    auto& zone = w.get<RecordingZone>("Deer/Head");
    w.seconds(0.4);
    EXPECT_TRUE(zone.hits.empty());
    ASSERT_TRUE(ref);
    EXPECT_NEAR(w.engine().findByPath("Bullet")->transform().position().z, 24.0f, 1.5f);
    w.seconds(0.2);
    ASSERT_EQ(zone.hits.size(), 1u);
    EXPECT_FALSE(ref);  // it stopped there
    // Slow motion slows bullets too; a miss flies its range and goes.
    eng::Time::setTimeScale(0.5f);
    s.range = 20.0f;
    eng::Ref<kits::Bullet> miss(kits::fireBullet(vec3(50, 1.5f, 0), vec3(0, 0, 1), s));
    w.seconds(0.5);
    ASSERT_TRUE(miss);
    EXPECT_NEAR(miss->travelled(), 15.0f, 1.5f);
    w.seconds(0.3);
    EXPECT_FALSE(miss);
}

// A falling bullet lands as far below its line as the drop the scopes mark: a tall wall across
// its flight at several distances, the strike's height against bulletDrop.
TEST_F(BulletKitTest, ABulletWithGravityFallsAlongItsArcAsTheDropFormulaSays) {
    struct Case {
        float speed, gravity, distance;
    };
    for (const Case c :
         {Case{300, 9.81f, 60}, Case{300, 9.81f, 150}, Case{400, 9.81f, 150}, Case{120, 9.81f, 90}}) {
        SCOPED_TRACE(std::to_string(c.speed) + " u/s over " + std::to_string(c.distance));
        ASSERT_TRUE(scene(
            R"({"name": "Wall", "position": [0, 0, )" + std::to_string(c.distance) +
            R"(], "components": [{"type": "BoxCollider", "size": [20, 60, 0.2]}, {"type": "RecordingZone"}]})"));
        w.step();
        kits::BulletSettings s;
        s.speed = c.speed;
        s.gravity = c.gravity;
        eng::Ref<kits::Bullet> b(kits::fireBullet(vec3(0, 20, 0), vec3(0, 0, 1), s));
        w.seconds(c.distance / c.speed + 0.1);
        ASSERT_FALSE(b) << "it struck the wall";
        const auto& hits = w.get<RecordingZone>("Wall").hits;
        ASSERT_EQ(hits.size(), 1u);
        const float drop = kits::bulletDrop(c.speed, c.gravity, c.distance);
        EXPECT_GT(drop, 0.01f);
        EXPECT_NEAR(20.0f - hits[0].point.y, drop, 0.02f + drop * 0.02f);
    }
    // No gravity, or hitscan: a straight line.
    EXPECT_EQ(kits::bulletDrop(300, 0, 100), 0.0f);
    EXPECT_EQ(kits::bulletDrop(0, 9.81f, 100), 0.0f);
}

TEST_F(BulletKitTest, PenetratingBulletStrikesEachColliderInItsWayOnce) {
    ASSERT_TRUE(scene(animal("Near", vec3(0, 0.5f, 10)) + ", " + animal("Far", vec3(0, 0.5f, 20))));
    w.step();
    kits::BulletSettings s;
    s.penetration = 1;
    kits::Bullet* b = kits::fireBullet(vec3(0, 1.5f, 0), vec3(0, 0, 1), s);
    ASSERT_EQ(b->strikes().size(), 2u);
    EXPECT_EQ(b->strikes()[0].object.get(), &w.find("Near/Head"));
    EXPECT_EQ(b->strikes()[1].object.get(), &w.find("Far/Head"));
    s.penetration = 0;
    b = kits::fireBullet(vec3(0, 1.5f, 0), vec3(0, 0, 1), s);
    ASSERT_EQ(b->strikes().size(), 1u);
    // A layer mask without the animals' layer flies through them to the ground behind.
    s.layerMask = phys::layerMask({phys::nameToLayer("Ground")});
    b = kits::fireBullet(vec3(0, 1.5f, 0), vec3(0, -0.05f, 1), s);
    ASSERT_EQ(b->strikes().size(), 1u);
    EXPECT_EQ(b->strikes()[0].object.get(), &w.find("Ground"));
    s.layerMask = 0;
    EXPECT_TRUE(kits::fireBullet(vec3(0, 1.5f, 0), vec3(0, -0.05f, 1), s)->strikes().empty());
}

TEST_F(BulletKitTest, ScriptedShotAtAnObject) {
    ASSERT_TRUE(scene(animal("Deer", vec3(0, 0.5f, 10))));
    w.step();
    // Aimed at the whole animal: its body and head together.
    auto r = kits::fireBulletAt(w.engine(), vec3(0, 1, 0), w.find("Deer"));
    EXPECT_TRUE(r.struck);
    EXPECT_TRUE(r.struckObject->transform().isChildOf(w.find("Deer").transform()));
}

TEST_F(BulletKitTest, BulletPlacedByASceneFliesFromWhereItIs) {
    ASSERT_TRUE(scene(animal("Deer", vec3(0, 0.5f, 10)) + R"(,
        {"name": "Shot", "position": [0, 1.5, 2], "components": [{"type": "Bullet", "damage": 7}]})"));
    w.step(2);
    auto& zone = w.get<RecordingZone>("Deer/Head");
    ASSERT_EQ(zone.hits.size(), 1u);
    EXPECT_EQ(zone.bullets[0].damage, 7);
    EXPECT_EQ(zone.origins[0], vec3(0, 1.5f, 2));
}

}  // namespace
