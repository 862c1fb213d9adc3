// The scenario step "fire": a scripted shot at an object, and the failures it reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ShotStep.h"
#include "platform/kits/BulletKit.h"
#include "platform/physics/PhysicsComponents.h"
#include "support/TestWorld.h"

namespace {

// Stands in for the game's damage manager: the kit knows it only by its type and operation names.
class FakeDamageManager : public eng::Component {
public:
    int attacks = 0;
    static void bind(eng::Binder<FakeDamageManager>& b) { b.method("Attack", &FakeDamageManager::Attack); }
    void Attack() { ++attacks; }
};

// A zone that records the bullets that strike it.
class RecordingZone : public kits::HitReceiver {
public:
    // Holds copies of the settings, so the test can read them after the shot is over.
    std::vector<kits::BulletSettings> bullets;
    static void bind(eng::Binder<RecordingZone>& b) { b.inherit<kits::HitReceiver>(); }
    void OnHit(const phys::RaycastHit&, const kits::Bullet& bullet) override {
        bullets.push_back(bullet.settings());
    }
};

// The first shot is a clean hit that checks what reaches the target; the table then covers
// blocked, filtered, short and malformed shots, all in the same world.
TEST(ShotStep, FiresAtTheObjectAndSaysWhatWentWrong) {
    phys::registerTypes();
    kits::registerTypes();
    auto& reg = eng::TypeRegistry::instance();
    // Registered under the name the kit looks for, not the class's own, so the scene's
    // "DamageManager" entry creates the fake.
    reg.add<FakeDamageManager>("DamageManager");
    reg.add<RecordingZone>("RecordingZone");
    test::TestWorld w;
    // The deer's body box spans y 0 to 1, and its head, a child, sits at (0, 1.5, 11) in the
    // world. A level shot at y 1.5 therefore clears the body and meets the head at z 10.7.
    ASSERT_TRUE(w.loadJson("Shoot", R"({"objects": [
        {"name": "Ground", "layer": 10, "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
        {"name": "Deer", "layer": 9, "position": [0, 0.5, 10],
         "components": [{"type": "BoxCollider", "size": [1, 1, 2]}, {"type": "DamageManager"}],
         "children": [{"name": "Head", "layer": 9, "position": [0, 1, 1],
                       "components": [{"type": "SphereCollider", "radius": 0.3}, {"type": "RecordingZone"}]}]},
        {"name": "Wall", "position": [20, 1, 5], "components": [{"type": "BoxCollider", "size": [4, 4, 0.2]}]},
        {"name": "Stag", "layer": 9, "position": [20, 0.5, 10], "components": [{"type": "BoxCollider"}]}]})"));
    w.step();
    std::string failure;
    EXPECT_TRUE(app::fireBulletStep(w.engine(), eng::Json::parse(R"({"fire": "Deer/Head", "from": [0, 1.5, 0],
        "damage": 40, "blastRadius": 5})"),
                                    failure))
        << failure;
    // Must stop the test on failure, because the next line indexes the first bullet.
    ASSERT_EQ(w.get<RecordingZone>("Deer/Head").bullets.size(), 1u);
    EXPECT_EQ(w.get<RecordingZone>("Deer/Head").bullets[0].damage, 40);
    // The manager sits on the head's parent, and one shot must count as one attack there, although
    // the blast radius of 5 takes in the body too.
    EXPECT_EQ(w.get<FakeDamageManager>("Deer").attacks, 1);

    struct Case {
        const char* line;
        const char* failure;
    };
    // The wall stands at z 5, halfway to the stag at z 10. It has no layer entry and is struck
    // with layer 0 but not with layer 9, so only the latter shot gets through. With "mustHit"
    // false the blocked shot counts as a success. From z 30 the stag is about 20 units off, beyond
    // a range of 5.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"fire": "Stag", "from": [20, 1, 0]})", "the shot at \"Stag\" struck \"Wall\" first"},
             {R"({"fire": "Stag", "from": [20, 1, 0], "layers": [0]})",
              "the shot at \"Stag\" struck \"Wall\" first"},
             {R"({"fire": "Stag", "from": [20, 1, 0], "layers": [9]})", ""},
             {R"({"fire": "Stag", "from": [20, 1, 0], "mustHit": false})", ""},
             {R"({"fire": "Stag", "from": [20, 1, 30], "range": 5})", "the shot at \"Stag\" struck nothing"},
             {R"({"fire": "Nobody", "from": [0, 0, 0]})", "no object at \"Nobody\""},
             {R"({"fire": "Stag"})", "fire needs \"from\": [x, y, z]"},
             {R"({"fire": "Stag", "from": [0, 0, 0], "damage": "lots"})", "\"damage\" must be a number"},
             {R"({"fire": "Stag", "from": [0, 0, 0], "layers": [40]})",
              "\"layers\" must be a list of layer numbers 0..31"},
         }) {
        // The string is shared by all cases; a leftover message could otherwise fail a case that
        // expects none.
        failure.clear();
        const bool ok = app::fireBulletStep(w.engine(), eng::Json::parse(c.line), failure);
        // An empty expected text stands for success, so the return value and the message are
        // checked against each other.
        EXPECT_EQ(ok, std::string(c.failure).empty()) << c.line;
        EXPECT_EQ(failure, c.failure) << c.line;
    }
}

}  // namespace
