// The physics components in scenes: placement from scene files, bodies that fall and rest, the
// step's trigger and collision callbacks reaching components after the step (and handlers that
// destroy or switch off what they touch), queries through the components, run-time bodies, the
// explosion push, and the character controller on a terrain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "support/TestWorld.h"

namespace {

using eng::vec3;

// Records what reaches it; optionally destroys or switches off the other side on entry.
class ContactLog : public eng::Component {
public:
    bool destroyOther = false;
    bool switchOffOther = false;
    std::vector<std::string> lines;
    std::vector<phys::Collision> collisions;
    int queriesInHandler = 0;

    static void bind(eng::Binder<ContactLog>& b) {
        b.field("destroyOther", &ContactLog::destroyOther);
        b.field("switchOffOther", &ContactLog::switchOffOther);
    }
    void onTriggerEnter(phys::Collider& other) override {
        lines.push_back("enter " + other.gameObject().name());
        // Queries from a handler run outside the step, so they are allowed.
        if (phys::Physics::raycast(other.transform().position() + vec3(0, 50, 0), vec3(0, -1, 0)))
            ++queriesInHandler;
        if (destroyOther) eng::destroy(&other.gameObject());
        if (switchOffOther) other.gameObject().setActive(false);
    }
    void onTriggerExit(phys::Collider& other) override {
        lines.push_back("exit " + other.gameObject().name());
    }
    void onCollisionEnter(const phys::Collision& c) override {
        lines.push_back("hit " + c.gameObject->name());
        collisions.push_back(c);
    }
    int count(const std::string& line) const { return int(std::count(lines.begin(), lines.end(), line)); }
};

// On a collision with something tagged "Player", switches its own object off and gives every piece
// a body, as a rocket that blows a vehicle apart does.
class Wrecker : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> pieces;
    int impacts = 0;
    static void bind(eng::Binder<Wrecker>& b) { b.field("pieces", &Wrecker::pieces); }
    void onCollisionEnter(const phys::Collision& c) override {
        ++impacts;
        if (!c.gameObject->compareTag("Player")) return;
        gameObject().setActive(false);
        for (auto& p : pieces)
            if (p && !p->getComponent<phys::Rigidbody>()) p->addComponent<phys::Rigidbody>();
    }
};

class PhysicsComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        phys::registerTypes();
        render::registerTypes();
        eng::TypeRegistry::instance().add<ContactLog>("ContactLog");
        eng::TypeRegistry::instance().add<Wrecker>("Wrecker");
    }
    test::TestWorld w;

    static std::string ground() {
        return R"({"name": "Ground", "layer": 10, "position": [0, -0.5, 0],
                   "components": [{"type": "BoxCollider", "size": [100, 1, 100]}, {"type": "ContactLog"}]})";
    }
    bool scene(const std::string& objects) {
        return w.loadJson("Physics",
                          R"({"objects": [)" + ground() + (objects.empty() ? "" : ", " + objects) + "]}");
    }
};

TEST_F(PhysicsComponentsTest, SceneFilePlacesCollidersAndABodyFallsToRestOnTheGround) {
    ASSERT_TRUE(scene(R"(
        {"name": "Crate", "position": [2, 5, 3], "rotation": [0, 30, 0],
         "components": [{"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "Rigidbody", "mass": 20}]},
        {"name": "Ball", "layer": 9, "position": [-4, 0.5, 0],
         "components": [{"type": "SphereCollider", "radius": 0.5, "center": [0, 0.25, 0]}]},
        {"name": "Post", "position": [6, 1, 0], "components": [{"type": "CapsuleCollider", "radius": 0.3, "height": 2}]},
        {"name": "Zone", "position": [0, 1, -6], "components": [{"type": "BoxCollider", "isTrigger": true}]})"));
    auto& crate = w.get<phys::BoxCollider>("Crate");
    auto& body = w.get<phys::Rigidbody>("Crate");
    EXPECT_EQ(body.collider(), &crate);
    EXPECT_EQ(crate.attachedRigidbody(), &body);
    auto& world = phys::PhysicsSystem::get().world();
    for (const char* name : {"Ground", "Crate", "Ball", "Post", "Zone"})
        EXPECT_TRUE(world.isValid(w.get<phys::Collider>(name).id())) << name;
    EXPECT_EQ(world.layer(w.get<phys::Collider>("Ball").id()), 9);
    EXPECT_TRUE(world.isTrigger(w.get<phys::Collider>("Zone").id()));
    EXPECT_EQ(w.get<phys::Collider>("Ball").attachedRigidbody(), nullptr);
    // The sphere's centre offset is part of its place in the world.
    phys::RaycastHit hit;
    ASSERT_TRUE(phys::Physics::raycast(vec3(-4, 10, 0), vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.gameObject(), &w.find("Ball"));
    EXPECT_NEAR(hit.point.y, 1.25f, 1e-3f);

    w.seconds(3.0);
    const vec3 p = w.find("Crate").transform().position();
    EXPECT_NEAR(p.y, 0.5f, 0.02f);
    EXPECT_NEAR(p.x, 2.0f, 0.05f);
    EXPECT_NEAR(p.z, 3.0f, 0.05f);
    // It kept the turn it was placed with (it fell flat).
    EXPECT_NEAR(w.find("Crate").transform().eulerAngles().y, 30.0f, 1.0f);
}

TEST_F(PhysicsComponentsTest, ShapeThatCannotBeBuiltIsOneSetUpErrorNamingTheObject) {
    ASSERT_TRUE(scene(R"({"name": "Flat", "components": [{"type": "BoxCollider", "size": [1, 0, 1]}]},
                         {"name": "Hill", "components": [{"type": "TerrainCollider"}]})"));
    EXPECT_TRUE(w.log().anyContaining("\"Flat\": BoxCollider: size must be positive"));
    EXPECT_TRUE(w.log().anyContaining("\"Hill\": TerrainCollider: no height field"));
    EXPECT_FALSE(w.get<phys::Collider>("Flat").id().valid());
    // A fixed size takes effect with refresh.
    auto& flat = w.get<phys::BoxCollider>("Flat");
    flat.size = vec3(1, 1, 1);
    flat.refresh();
    EXPECT_TRUE(flat.id().valid());
    w.step();
    EXPECT_TRUE(phys::Physics::raycast(vec3(0, 10, 0), vec3(0, -1, 0)));
}

TEST_F(PhysicsComponentsTest, TriggerEnterAndExitReachBothSidesAfterTheStep) {
    ASSERT_TRUE(scene(R"(
        {"name": "Zone", "position": [0, 3, 0],
         "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 1, 4]}, {"type": "ContactLog"}]},
        {"name": "Ball", "position": [0, 6, 0],
         "components": [{"type": "SphereCollider", "radius": 0.25}, {"type": "Rigidbody"}, {"type": "ContactLog"}]})"));
    auto& zone = w.get<ContactLog>("Zone");
    auto& ball = w.get<ContactLog>("Ball");
    w.seconds(3.0);
    EXPECT_EQ(zone.count("enter Ball"), 1);
    EXPECT_EQ(zone.count("exit Ball"), 1);
    EXPECT_EQ(ball.count("enter Zone"), 1);
    EXPECT_EQ(ball.count("exit Zone"), 1);
    EXPECT_EQ(zone.queriesInHandler, 1);
    // It fell through the trigger and landed on the ground: a collision, not a trigger.
    EXPECT_EQ(ball.count("hit Ground"), 1);
    EXPECT_EQ(w.get<ContactLog>("Ground").count("hit Ball"), 1);
}

TEST_F(PhysicsComponentsTest, HandlerThatDestroysTheOtherObjectIsSafeAndLaterEventsForItAreDropped) {
    // Two overlapping triggers entered in the same step; the first one hit destroys the ball.
    ASSERT_TRUE(scene(R"(
        {"name": "ZoneA", "position": [0, 3, 0],
         "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 1, 4]},
                        {"type": "ContactLog", "destroyOther": true}]},
        {"name": "ZoneB", "position": [0, 3, 0],
         "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 1, 4]},
                        {"type": "ContactLog", "destroyOther": true}]},
        {"name": "Ball", "position": [0, 6, 0],
         "components": [{"type": "SphereCollider", "radius": 0.25}, {"type": "Rigidbody"}, {"type": "ContactLog"}]})"));
    auto& a = w.get<ContactLog>("ZoneA");
    auto& b = w.get<ContactLog>("ZoneB");
    const int before = phys::PhysicsSystem::get().world().colliderCount();
    w.seconds(2.0);
    EXPECT_EQ(a.count("enter Ball") + b.count("enter Ball"), 1);
    EXPECT_EQ(a.count("exit Ball") + b.count("exit Ball"), 0);
    EXPECT_EQ(w.engine().findByPath("Ball"), nullptr);
    EXPECT_EQ(phys::PhysicsSystem::get().world().colliderCount(), before - 1);
}

TEST_F(PhysicsComponentsTest, HandlerThatSwitchesTheOtherOffTakesItOutOfTheWorld) {
    ASSERT_TRUE(scene(R"(
        {"name": "Zone", "position": [0, 3, 0],
         "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 1, 4]},
                        {"type": "ContactLog", "switchOffOther": true}]},
        {"name": "Ball", "position": [0, 6, 0],
         "components": [{"type": "SphereCollider", "radius": 0.25}, {"type": "Rigidbody"}, {"type": "ContactLog"}]})"));
    w.seconds(2.0);
    auto& ball = w.find("Ball");
    EXPECT_FALSE(ball.activeSelf());
    EXPECT_EQ(w.get<ContactLog>("Zone").count("enter Ball"), 1);
    // Switched off in the step it entered: it hears nothing more, and leaves without an exit.
    EXPECT_EQ(ball.getComponent<ContactLog>()->count("enter Zone"), 0);
    EXPECT_EQ(w.get<ContactLog>("Zone").count("exit Ball"), 0);
    const float y = ball.transform().position().y;
    EXPECT_GT(y, 2.0f);  // it stopped falling
    EXPECT_FALSE(phys::Physics::raycast(vec3(0, 10, 0), vec3(0, -1, 0), 7.5f));
    // Back on (with the zone letting it be), it enters again and falls on from where it was.
    w.get<ContactLog>("Zone").switchOffOther = false;
    ball.setActive(true);
    w.seconds(2.0);
    EXPECT_EQ(w.get<ContactLog>("Zone").count("enter Ball"), 2);
    EXPECT_EQ(w.get<ContactLog>("Zone").count("exit Ball"), 1);
    EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.05f);
}

TEST_F(PhysicsComponentsTest, CollisionEnterCarriesTheOtherSideContactsAndVelocityForEachSide) {
    ASSERT_TRUE(scene(R"({"name": "Ball", "position": [1, 4, 2],
         "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody"}, {"type": "ContactLog"}]})"));
    w.seconds(2.0);
    auto& ball = w.get<ContactLog>("Ball");
    auto& ground = w.get<ContactLog>("Ground");
    ASSERT_EQ(ball.collisions.size(), 1u);
    ASSERT_EQ(ground.collisions.size(), 1u);
    const phys::Collision& onBall = ball.collisions[0];
    const phys::Collision& onGround = ground.collisions[0];
    EXPECT_EQ(onBall.gameObject, &w.find("Ground"));
    EXPECT_EQ(onBall.rigidbody, nullptr);
    EXPECT_EQ(onGround.gameObject, &w.find("Ball"));
    EXPECT_EQ(onGround.rigidbody, w.find("Ball").getComponent<phys::Rigidbody>());
    ASSERT_GT(onBall.contactCount, 0);
    ASSERT_EQ(onBall.contactCount, onGround.contactCount);
    // Normals point from the other side toward the receiver.
    EXPECT_GT(onBall.contacts[0].normal.y, 0.9f);
    EXPECT_LT(onGround.contacts[0].normal.y, -0.9f);
    EXPECT_NEAR(onBall.contacts[0].point.y, 0.0f, 0.1f);
    // Seen from the ball the ground comes up at it; seen from the ground the ball comes down.
    EXPECT_GT(onBall.relativeVelocity.y, 3.0f);
    EXPECT_LT(onGround.relativeVelocity.y, -3.0f);
}

TEST_F(PhysicsComponentsTest, CollisionHandlerMaySwitchItselfOffAndGiveOtherObjectsBodies) {
    ASSERT_TRUE(scene(R"(
        {"name": "Jeep", "tag": "Player", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 4]}],
         "children": [{"id": "door", "name": "Door", "position": [1.2, 0.5, 0], "components": [{"type": "BoxCollider", "size": [0.2, 1, 1]}]},
                      {"id": "roof", "name": "Roof", "position": [0, 1.2, 0], "components": [{"type": "BoxCollider", "size": [2, 0.2, 3]},
                                                                                           {"type": "Rigidbody"}]}]},
        {"name": "Rocket", "position": [0, 6, -1.8],
         "components": [{"type": "SphereCollider", "radius": 0.2}, {"type": "Rigidbody"},
                        {"type": "Wrecker", "pieces": ["#door", "#roof"]}]})"));
    auto& rocket = w.get<Wrecker>("Rocket");
    const float roofBefore = w.find("Jeep/Roof").transform().position().y;
    w.seconds(1.0);
    EXPECT_EQ(rocket.impacts, 1);
    EXPECT_FALSE(w.find("Rocket").activeSelf());
    // The door got a body and falls off the jeep; the roof already had one and kept it.
    EXPECT_EQ(w.find("Jeep/Door").getComponents<phys::Rigidbody>().size(), 1u);
    EXPECT_EQ(w.find("Jeep/Roof").getComponents<phys::Rigidbody>().size(), 1u);
    w.seconds(2.0);
    // On the ground, standing or toppled.
    EXPECT_LT(w.find("Jeep/Door").transform().position().y, 0.55f);
    EXPECT_GT(w.find("Jeep/Door").transform().position().y, 0.05f);
    EXPECT_GT(w.find("Jeep/Roof").transform().position().y, roofBefore - 0.5f);  // resting on the jeep
}

TEST_F(PhysicsComponentsTest, RaycastAndOverlapGoThroughTheComponentsWithLayersAndEnabledFlags) {
    ASSERT_TRUE(scene(R"(
        {"name": "Deer", "layer": 9, "position": [0, 1, 10],
         "children": [{"name": "Head", "layer": 9, "position": [0, 1, 0],
                       "components": [{"type": "SphereCollider", "radius": 0.3}]}],
         "components": [{"type": "BoxCollider", "size": [1, 1, 2]}]},
        {"name": "Glass", "layer": 2, "position": [0, 1, 5], "components": [{"type": "BoxCollider", "size": [4, 4, 0.1]}]},
        {"name": "Far", "position": [40, 1, 0], "components": [{"type": "BoxCollider"}]},
        {"name": "Zone", "position": [2, 3, 10], "components": [{"type": "SphereCollider", "isTrigger": true}]})"));
    w.step();
    phys::RaycastHit hit;
    // The default mask looks through the "Ignore Raycast" pane.
    ASSERT_TRUE(phys::Physics::raycast(vec3(0, 1, 0), vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.gameObject(), &w.find("Deer"));
    EXPECT_EQ(hit.transform(), &w.find("Deer").transform());
    EXPECT_EQ(hit.collider, w.find("Deer").getComponent<phys::Collider>());
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 9.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // An explicit mask decides: the pane alone, then nothing on the player's layer.
    ASSERT_TRUE(phys::Physics::raycast(vec3(0, 1, 0), vec3(0, 0, 1), 100,
                                       phys::layerMask({phys::Layer::IgnoreRaycast}), hit));
    EXPECT_EQ(hit.gameObject(), &w.find("Glass"));
    EXPECT_FALSE(phys::Physics::raycast(vec3(0, 1, 0), vec3(0, 0, 1), 100, phys::layerMask({"Player"})));
    // Short of the target.
    EXPECT_FALSE(phys::Physics::raycast(vec3(0, 1, 0), vec3(0, 0, 1), hit, 8.5f));

    auto all = phys::Physics::raycastAll(vec3(0, 1, 0), vec3(0, 0, 1), 100, phys::kAllLayers);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].gameObject(), &w.find("Glass"));
    EXPECT_EQ(all[1].gameObject(), &w.find("Deer"));

    auto names = [](const std::vector<phys::Collider*>& cs) {
        std::vector<std::string> n;
        for (auto* c : cs) n.push_back(c->gameObject().name());
        std::sort(n.begin(), n.end());
        return n;
    };
    EXPECT_EQ(names(phys::Physics::overlapSphere(vec3(0, 3, 10), 2.5f)),
              (std::vector<std::string>{"Deer", "Head"}));
    EXPECT_EQ(names(phys::Physics::overlapSphere(vec3(0, 3, 10), 2.5f, phys::kAllLayers,
                                                 phys::QueryTriggers::Collide)),
              (std::vector<std::string>{"Deer", "Head", "Zone"}));
    EXPECT_EQ(names(phys::Physics::overlapSphere(vec3(0, 1, 10), 50.0f,
                                                 phys::layerMask({phys::nameToLayer("Animal")}))),
              (std::vector<std::string>{"Deer", "Head"}));

    // A disabled collider is not there; enabled again it is.
    auto* head = w.find("Deer/Head").getComponent<phys::Collider>();
    head->setEnabled(false);
    EXPECT_EQ(names(phys::Physics::overlapSphere(vec3(0, 2, 10), 0.5f)), (std::vector<std::string>{"Deer"}));
    head->setEnabled(true);
    EXPECT_EQ(names(phys::Physics::overlapSphere(vec3(0, 2, 10), 0.5f)),
              (std::vector<std::string>{"Deer", "Head"}));
}

TEST_F(PhysicsComponentsTest, QueriesSeeObjectsWhereTheyWereMovedAndChildrenMoveWithParents) {
    ASSERT_TRUE(scene(R"({"name": "Deer", "layer": 9, "position": [0, 1, 10],
         "children": [{"name": "Head", "position": [0, 1, 1], "components": [{"type": "SphereCollider", "radius": 0.3}]}],
         "components": [{"type": "BoxCollider", "size": [1, 1, 2]}]})"));
    w.step();
    auto& deer = w.find("Deer");
    deer.transform().setPosition(vec3(20, 1, 0));
    deer.transform().setEulerAngles(vec3(0, 90, 0));
    // The first query of a frame takes the transforms as they stand.
    phys::RaycastHit hit;
    ASSERT_TRUE(phys::Physics::raycast(vec3(30, 2, 0), vec3(-1, 0, 0), hit));
    EXPECT_EQ(hit.gameObject(), &w.find("Deer/Head"));  // turned with its parent to +X
    EXPECT_NEAR(hit.point.x, 21.3f, 1e-3f);
    // Moved again between two queries of one frame: still where the frame's first query saw it,
    // until syncTransforms.
    deer.transform().setPosition(vec3(-20, 1, 0));
    ASSERT_TRUE(phys::Physics::raycast(vec3(30, 2, 0), vec3(-1, 0, 0), hit));
    EXPECT_NEAR(hit.point.x, 21.3f, 1e-3f);
    phys::Physics::syncTransforms();
    ASSERT_TRUE(phys::Physics::raycast(vec3(30, 2, 0), vec3(-1, 0, 0), hit));
    EXPECT_NEAR(hit.point.x, -18.7f, 1e-3f);
}

// The world learns only of the transforms that moved; every way a collider's place can change
// must reach it: through a parent or grandparent (moved, turned, scaled), a re-parenting, a change
// made while the collider was switched off, a copy, a layer change and a destroy.
TEST_F(PhysicsComponentsTest, CollidersFollowEveryChangeOfTheirPlaceAfterAStep) {
    struct Case {
        const char* what;
        std::function<void()> change;
        vec3 expected;  // where Leaf's sphere is then
    };
    auto t = [this](const char* path) -> eng::Transform& { return w.find(path).transform(); };
    const std::vector<Case> cases = {
        {"its grandparent moved",
         [&] {
             t("Root").setPosition({5, 0, 0});
         },
         {5, 1, 10}},
        {"its grandparent turned",
         [&] {
             t("Root").setEulerAngles({0, 90, 0});
         },
         {10, 1, 0}},
        {"its parent scaled",
         [&] {
             t("Root/Mid").setLocalScale({2, 2, 2});
         },
         {0, 2, 10}},
        {"its own local place set",
         [&] {
             t("Root/Mid/Leaf").setLocalPosition({0, 3, 0});
         },
         {0, 3, 10}},
        {"re-parented keeping its world place, then its old parent moved",
         [&] {
             t("Root/Mid/Leaf").setParent(&t("Other"), true);
             t("Root").setPosition({5, 0, 0});
         },
         {0, 1, 10}},
        {"re-parented keeping its local place",
         [&] { t("Root/Mid/Leaf").setParent(&t("Other"), false); },
         {30, 1, 0}},
        {"re-parented, then its new parent moved",
         [&] {
             t("Root/Mid/Leaf").setParent(&t("Other"), false);
             w.step();
             t("Other").setPosition({30, 0, 8});
         },
         {30, 1, 8}},
        {"switched off, its parent moved, switched on",
         [&] {
             w.find("Root/Mid/Leaf").setActive(false);
             w.step();
             t("Root").setPosition({-6, 0, 0});
             w.step();
             EXPECT_FALSE(
                 phys::Physics::raycast(vec3(-6, 50, 10), vec3(0, -1, 0), 100, phys::layerMask({9})));
             w.find("Root/Mid/Leaf").setActive(true);
         },
         {-6, 1, 10}},
        {"its parent switched off and on while moved",
         [&] {
             w.find("Root/Mid").setActive(false);
             t("Root").setPosition({0, 0, -4});
             w.step();
             w.find("Root/Mid").setActive(true);
         },
         {0, 1, 6}},
        {"its collider disabled, its parent moved, enabled",
         [&] {
             w.find("Root/Mid/Leaf").getComponent<phys::Collider>()->setEnabled(false);
             w.step();
             t("Root/Mid").setLocalPosition({0, 0, 20});
             w.step();
             w.find("Root/Mid/Leaf").getComponent<phys::Collider>()->setEnabled(true);
         },
         {0, 1, 20}},
    };
    const std::string objects = R"(
        {"name": "Root", "children": [{"name": "Mid", "position": [0, 0, 10], "children": [
            {"name": "Leaf", "layer": 9, "position": [0, 1, 0], "components": [{"type": "SphereCollider", "radius": 0.5}]}]}]},
        {"name": "Other", "position": [30, 0, 0]})";
    // The sphere's top, seen from straight above.
    auto leafAt = [](const vec3& p) {
        phys::RaycastHit hit;
        return phys::Physics::raycast(p + vec3(0, 50, 0), vec3(0, -1, 0), hit, 100, phys::layerMask({9})) &&
               hit.gameObject()->name() == "Leaf" && std::abs(hit.point.y - (p.y + 0.5f)) < 1e-3f;
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(scene(objects));
        w.step();
        ASSERT_TRUE(leafAt({0, 1, 10})) << c.what;
        c.change();
        w.step();
        EXPECT_TRUE(leafAt(c.expected)) << c.what;
        if (c.expected != vec3(0, 1, 10)) {
            EXPECT_FALSE(leafAt({0, 1, 10})) << c.what << ": also where it was";
        }
    }

    // A copy is where it was put, the original where it was; each moves on its own.
    ASSERT_TRUE(scene(objects));
    w.step();
    eng::GameObject* copy = eng::instantiate(w.find("Root"), vec3(50, 0, 0), eng::quat(1, 0, 0, 0));
    w.step();
    EXPECT_TRUE(leafAt({50, 1, 10}));
    EXPECT_TRUE(leafAt({0, 1, 10}));
    copy->transform().setPosition({50, 0, -20});
    w.step();
    EXPECT_TRUE(leafAt({50, 1, -10}));
    EXPECT_FALSE(leafAt({50, 1, 10}));
    EXPECT_TRUE(leafAt({0, 1, 10}));

    // A layer change alone is seen: the mask finds it on its new layer only.
    w.find("Root/Mid/Leaf").setLayer(4);
    w.step();
    EXPECT_FALSE(leafAt({0, 1, 10}));
    EXPECT_TRUE(phys::Physics::raycast(vec3(0, 50, 10), vec3(0, -1, 0), 100, phys::layerMask({4})));

    // Moved and destroyed in one frame, with a moved child: gone, and nothing else disturbed.
    copy->transform().setPosition({60, 0, 0});
    eng::destroy(copy);
    w.step();
    EXPECT_FALSE(leafAt({60, 1, 10}));
    EXPECT_FALSE(leafAt({50, 1, -10}));
    t("Root").setPosition({0, 0, 1});
    w.step();
    EXPECT_TRUE(phys::Physics::raycast(vec3(0, 50, 11), vec3(0, -1, 0), 100, phys::layerMask({4})));

    // Two colliders on one object: with either of them off, the other still follows the object,
    // and on again both do.
    ASSERT_TRUE(scene(R"({"name": "Pair", "layer": 9, "position": [0, 1, 0], "components": [
        {"type": "SphereCollider", "radius": 0.5}, {"type": "BoxCollider", "center": [3, 0, 0]}]})"));
    auto& pair = w.find("Pair");
    phys::Collider* sphere = pair.getComponent<phys::SphereCollider>();
    phys::Collider* box = pair.getComponent<phys::BoxCollider>();
    auto hitAt = [](float x, float z) -> phys::Collider* {
        phys::RaycastHit hit;
        if (!phys::Physics::raycast(vec3(x, 50, z), vec3(0, -1, 0), hit, 100, phys::layerMask({9})))
            return nullptr;
        return hit.collider;
    };
    float z = 0;
    for (phys::Collider* off : {box, sphere}) {
        phys::Collider* on = off == sphere ? box : sphere;
        off->setEnabled(false);
        pair.transform().setPosition({0, 1, z += 5});
        w.step();
        EXPECT_EQ(hitAt(on == sphere ? 0.0f : 3.0f, z), on);
        EXPECT_EQ(hitAt(on == sphere ? 3.0f : 0.0f, z), nullptr);
        off->setEnabled(true);
        pair.transform().setPosition({0, 1, z += 5});
        w.step();
        EXPECT_EQ(hitAt(0, z), sphere);
        EXPECT_EQ(hitAt(3, z), box);
    }
}

// Colliders without a body are moved in the broad phase in place, and new pairs are looked for
// once per step: a wall moved into a body that lies still must still meet it, and a nudge smaller
// than the broad phase's slack must still be seen by queries.
TEST_F(PhysicsComponentsTest, MovedCollidersMeetBodiesLyingStillAndQueriesSeeSmallMoves) {
    ASSERT_TRUE(scene(R"(
        {"name": "Ball", "position": [0, 0.5, 0],
         "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody", "mass": 1}]},
        {"name": "Wall", "position": [6, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 4]}]},
        {"name": "Post", "layer": 9, "position": [-10, 1, 0], "components": [{"type": "SphereCollider", "radius": 0.5}]})"));
    auto& ball = w.find("Ball");
    w.seconds(0.5);
    const vec3 lying = ball.transform().position();
    ASSERT_NEAR(lying.y, 0.5f, 0.02f);
    ASSERT_FALSE(w.get<phys::Rigidbody>("Ball").isSleeping());
    // The wall is put where it overlaps the ball's side: the ball is pushed out of it.
    w.find("Wall").transform().setPosition({0.8f, 1, 0});
    w.seconds(0.5);
    EXPECT_LT(ball.transform().position().x, lying.x - 0.2f);

    // Nudged by 0.3: a ray 0.45 beside the new centre hits it, one 0.45 beside the old one does not.
    auto hitsPost = [](float x) {
        phys::RaycastHit hit;
        return phys::Physics::raycast(vec3(x, 50, 0), vec3(0, -1, 0), hit, 100, phys::layerMask({9}));
    };
    ASSERT_TRUE(hitsPost(-10.45f));
    w.find("Post").transform().setPosition({-9.7f, 1, 0});
    w.step();
    EXPECT_TRUE(hitsPost(-9.25f));
    EXPECT_FALSE(hitsPost(-10.45f));
    // Walked on by small moves, a step each, well beyond its first place: found where it is each
    // time, and a moving body still meets it there.
    for (int i = 1; i <= 20; ++i) {
        w.find("Post").transform().setPosition({-9.7f + 0.3f * i, 1, 0});
        w.step();
        ASSERT_TRUE(hitsPost(-9.7f + 0.3f * i + 0.45f)) << i;
        ASSERT_FALSE(hitsPost(-9.7f + 0.3f * i - 0.55f)) << i;
    }
    w.find("Ball").transform().setPosition({-3.7f, 3, 0});
    w.seconds(0.6);
    EXPECT_GT(ball.transform().position().y, 1.6f);  // it landed on the post, not on the ground
}

TEST_F(PhysicsComponentsTest, BodyAddedAtRunTimeTakesTheColliderAtOnceAndFalls) {
    ASSERT_TRUE(
        scene(R"({"name": "Piece", "position": [0, 5, 0], "components": [{"type": "BoxCollider"}]})"));
    auto& piece = w.find("Piece");
    w.seconds(0.5);
    EXPECT_FLOAT_EQ(piece.transform().position().y, 5.0f);  // static: it hangs there
    auto* rb = piece.addComponent<phys::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->collider(), piece.getComponent<phys::Collider>());
    EXPECT_TRUE(phys::PhysicsSystem::get().world().hasBody(rb->collider()->id()));
    w.seconds(0.5);
    const float y = piece.transform().position().y;
    EXPECT_LT(y, 4.0f);  // about 1.2 units in half a second
    EXPECT_GT(y, 3.5f);
    w.seconds(2.0);
    EXPECT_NEAR(piece.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsComponentsTest, BodyWithoutAColliderFallsFreelyThroughEverything) {
    ASSERT_TRUE(scene(R"({"name": "Spark", "position": [0, 5, 0], "components": [{"type": "Rigidbody"}]})"));
    w.seconds(1.0);
    // Half of g t², on the physics steps.
    EXPECT_NEAR(w.find("Spark").transform().position().y, 5.0f - 0.5f * 9.81f, 0.25f);
    w.seconds(1.0);
    EXPECT_LT(w.find("Spark").transform().position().y, -10.0f);
}

TEST_F(PhysicsComponentsTest, ExplosionPushLiftsBodiesInItsRadiusOnly) {
    ASSERT_TRUE(scene(R"(
        {"name": "Near", "position": [3, 0.5, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]},
        {"name": "Far", "position": [-12, 0.5, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]})"));
    w.seconds(0.5);  // settled
    for (phys::Collider* c : phys::Physics::overlapSphere(vec3(0, 0, 0), 5.0f))
        if (phys::Rigidbody* rb = c->attachedRigidbody()) rb->addExplosionForce(2000, vec3(0, 0, 0), 5, 3.0f);
    w.step(3);
    const vec3 v = w.get<phys::Rigidbody>("Near").velocity();
    EXPECT_GT(v.x, 0.5f);  // away from the centre
    EXPECT_GT(v.y, 0.5f);  // and lifted by the upward modifier
    EXPECT_NEAR(glm::length(w.get<phys::Rigidbody>("Far").velocity()), 0.0f, 1e-3f);
}

TEST_F(PhysicsComponentsTest, CharacterControllerWalksOverATerrainAndEntersTriggers) {
    // A 40 × 40 terrain rising 4 units along +X, sampled inline.
    std::string heights;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) heights += (heights.empty() ? "" : ",") + std::to_string(c * 0.5f);
    ASSERT_TRUE(w.loadJson("Terrain", R"({"objects": [
        {"name": "Land", "layer": 10, "position": [0, 0, 0],
         "components": [{"type": "TerrainCollider", "columns": 9, "rows": 9, "size": [40, 40], "heights": [)" +
                                          heights + R"(]}]},
        {"name": "Gate", "position": [10, 2, 0],
         "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 4, 10]}, {"type": "ContactLog"}]},
        {"name": "Walker", "tag": "Player", "position": [-15, 6, 0],
         "components": [{"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}]}]})"));
    auto& land = w.get<phys::TerrainCollider>("Land");
    auto& cc = w.get<phys::CharacterController>("Walker");
    auto& t = w.find("Walker").transform();
    EXPECT_FALSE(cc.isGrounded());
    for (int i = 0; i < 120 && !cc.isGrounded(); ++i) {
        cc.move(vec3(0, -0.2f, 0));
        w.step();
    }
    ASSERT_TRUE(cc.isGrounded());
    EXPECT_NEAR(t.position().y, land.heightAt(t.position()), 0.1f);
    // Uphill along +X with a steady downward pull, as a walking creature does.
    for (int i = 0; i < 300; ++i) {
        const uint32_t flags = cc.move(vec3(0.1f, -0.1f, 0));
        EXPECT_EQ(flags & phys::CollisionAbove, 0u);
        w.step();
    }
    EXPECT_GT(t.position().x, 14.0f);
    EXPECT_NEAR(t.position().y, land.heightAt(t.position()), 0.15f);
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_EQ(w.get<ContactLog>("Gate").count("enter Walker"), 1);
    EXPECT_EQ(w.get<ContactLog>("Gate").count("exit Walker"), 1);
    // Moving the transform in code teleports it.
    t.setPosition(vec3(-5, 10, 5));
    cc.move(vec3(0, -0.01f, 0));
    EXPECT_NEAR(t.position().x, -5.0f, 1e-4f);
    EXPECT_NEAR(t.position().y, 9.99f, 1e-3f);
}

TEST_F(PhysicsComponentsTest, TerrainColliderFromTheRenderTerrainMatchesItsHeights) {
    ASSERT_TRUE(w.loadJson("Forest", R"({"objects": [
        {"name": "Terrain", "layer": 10, "position": [5, -1, -3],
         "components": [{"type": "MeshRenderer", "mesh": "Terrain_Forest"}, {"type": "TerrainCollider"}]},
        {"name": "Named", "layer": 10, "position": [500, 0, 0],
         "components": [{"type": "TerrainCollider", "terrain": "Terrain_Forest"}]}]})"));
    auto& fromRenderer = w.get<phys::TerrainCollider>("Terrain");
    auto hf = fromRenderer.heightField();
    ASSERT_TRUE(hf);
    EXPECT_EQ(w.get<phys::TerrainCollider>("Named").heightField(), hf);  // the same shared samples
    for (vec3 p : {vec3(37.3f, 0, -51.2f), vec3(-100.5f, 0, 90.1f), vec3(0, 0, 0), vec3(110, 0, -115)}) {
        phys::RaycastHit hit;
        ASSERT_TRUE(phys::Physics::raycast(vec3(p.x + 5, 100, p.z - 3), vec3(0, -1, 0), hit)) << p.x;
        EXPECT_NEAR(hit.point.y, hf->heightAt(p.x, p.z) - 1.0f, 0.05f) << p.x << ", " << p.z;
        EXPECT_NEAR(fromRenderer.heightAt(vec3(p.x + 5, 0, p.z - 3)), hf->heightAt(p.x, p.z) - 1.0f, 1e-3f);
    }
}

TEST_F(PhysicsComponentsTest, MeshColliderTakesTheRenderMeshAndAConvexOneCanFall) {
    ASSERT_TRUE(scene(R"(
        {"name": "Rock", "position": [0, 1, 0], "scale": [2, 2, 2],
         "components": [{"type": "MeshRenderer", "mesh": "sphere"}, {"type": "MeshCollider"}]},
        {"name": "Wreck", "position": [6, 4, 0],
         "components": [{"type": "MeshCollider", "mesh": "cube", "convex": true}, {"type": "Rigidbody"}]},
        {"name": "Stuck", "position": [-6, 4, 0],
         "components": [{"type": "MeshCollider", "mesh": "cube"}, {"type": "Rigidbody"}]})"));
    phys::RaycastHit hit;
    ASSERT_TRUE(phys::Physics::raycast(vec3(0, 10, 0), vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.gameObject(), &w.find("Rock"));
    EXPECT_NEAR(hit.point.y, 2.0f, 0.05f);  // diameter 1, scaled by 2
    // A concave mesh cannot be simulated: the set-up error says so, and it stays put.
    EXPECT_TRUE(
        w.log().anyContaining("\"Stuck\": Rigidbody: the MeshCollider cannot carry a simulated body"));
    w.seconds(2.0);
    EXPECT_NEAR(w.find("Wreck").transform().position().y, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(w.find("Stuck").transform().position().y, 4.0f);
}

TEST(PhysicsLayers, NamesAndMasks) {
    test::TestWorld w;  // the game's names: assets/physics/layers.json
    EXPECT_EQ(phys::nameToLayer("Ground"), 10);
    EXPECT_EQ(phys::nameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(phys::nameToLayer("IgnoreRaycast"), 2);
    EXPECT_EQ(phys::nameToLayer("Nope"), -1);
    EXPECT_EQ(phys::layerToName(9), "Animal");
    EXPECT_EQ(phys::layerToName(3), "");
    EXPECT_EQ(phys::layerMask({"Animal", "Ground", "Nope"}), (1u << 9) | (1u << 10));
    EXPECT_EQ(phys::layerMask({phys::nameToLayer("Player"), 40}), 1u << 8);
}

TEST(PhysicsLayers, ABadLayerTableIsOneLineAndNamesNothing) {
    const auto dir = std::filesystem::temp_directory_path() / ("hunt-layers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "physics");
    const std::string assets = test::assetsDir().string();
    for (const auto& [text, why] :
         {std::pair<const char*, const char*>{R"({"layers": [{"layer": 8, "name": "Player", "colour": 1}]})",
                                              "element 0: unknown field 'colour'"},
          {R"({"layers": [{"layer": 40, "name": "Far"}]})",
           "layers: element 0: needs a name and a layer from 0 to 31"},
          {R"({"layers": [)", "not valid JSON"},
          {nullptr, "cannot read"}}) {
        std::filesystem::remove(dir / "physics" / "layers.json");
        if (text) std::ofstream(dir / "physics" / "layers.json") << text;
        ::setenv("HUNT_ASSETS", dir.c_str(), 1);
        test::TestWorld w;
        ::setenv("HUNT_ASSETS", assets.c_str(), 1);
        EXPECT_EQ(phys::nameToLayer("Player"), -1) << why;
        EXPECT_EQ(phys::nameToLayer("Far"), -1) << why;
        EXPECT_EQ(phys::layerToName(8), "") << why;
        const auto lines = w.log().lines();
        ASSERT_EQ(lines.size(), 1u) << why;
        EXPECT_EQ(lines[0].level, eng::LogLevel::Error);
        EXPECT_NE(lines[0].text.find("physics layers: "), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find(why), std::string::npos) << lines[0].text;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
