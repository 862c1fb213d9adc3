// The weapon kit: the weapon selector (hide and show with "doRetract" and "doNormal", the
// ammunition table), the ray-cast firer (the melee shot's reach, spread, push, damage and effects,
// unchanged by the firer's own settings; the spread shot), the grenade thrower and its grenade,
// and the props and player that answer "Damage".
#include <algorithm>

#include "KitTestSupport.h"
#include "platform/anim/AnimComponents.h"
#include "platform/engine/Random.h"

namespace kittest {
namespace {

using eng::vec3;

class SelectorTest : public KitTest {};

TEST_F(SelectorTest, HidesWithRetractThenOffAndShowsWithOnThenNormal) {
    ASSERT_TRUE(scene(player(R"({"id": "a", "name": "Rifle", "components": [{"type": "Probe"}],
                                  "children": [{"name": "Sight", "components": [{"type": "Probe"}]}]},
                                {"id": "b", "name": "Knife", "components": [{"type": "Probe"}]})",
                             R"(, "weapons": ["#a", "#b"], "currentWeapon": 0)")));
    w.step();
    auto& sel = w.get<kits::WeaponSelector>("Player");
    // Only the weapon in the hands is out.
    EXPECT_TRUE(w.find("Player/Camera/Rifle").activeSelf());
    EXPECT_FALSE(w.find("Player/Camera/Knife").activeSelf());
    const double t0 = w.engine().time().time;
    sel.SelectWeapon(1);
    // Retract goes to the weapon and everything below it, at once; it is still out.
    ASSERT_EQ(heard("doRetract").size(), 2u);
    EXPECT_EQ(heard("doRetract")[1].object, "Sight");
    EXPECT_TRUE(w.find("Player/Camera/Rifle").activeSelf());
    sel.SelectWeapon(0);  // ignored while a switch runs
    w.seconds(0.1);
    EXPECT_TRUE(w.find("Player/Camera/Rifle").activeSelf());
    EXPECT_TRUE(heard("doNormal").empty());
    w.seconds(0.1);
    EXPECT_FALSE(w.find("Player/Camera/Rifle").activeSelf());
    EXPECT_TRUE(w.find("Player/Camera/Knife").activeSelf());
    ASSERT_EQ(heard("doNormal").size(), 1u);
    EXPECT_EQ(heard("doNormal")[0].object, "Knife");
    EXPECT_NEAR(heard("doNormal")[0].time - t0, 0.15, 1.0 / 60 + 1e-6);
    EXPECT_EQ(sel.currentWeapon, 1);
    // Keys pick weapons too; an index outside the list is refused with a line.
    w.input().pressKey(eng::Key::Num1);
    w.step();
    w.input().releaseKey(eng::Key::Num1);
    w.seconds(0.2);
    EXPECT_EQ(sel.currentWeapon, 0);
    EXPECT_TRUE(w.find("Player/Camera/Rifle").activeSelf());
    sel.SelectWeapon(5);
    EXPECT_TRUE(w.log().anyContaining("no weapon 5"));
}

TEST_F(SelectorTest, AmmunitionTableIsMadeOnFirstUseAndAddedTo) {
    ASSERT_TRUE(
        scene(player(R"({"id": "a", "name": "A"}, {"id": "b", "name": "B"}, {"id": "c", "name": "C"})",
                     R"(, "weapons": ["#a", "#b", "#c"], "currentWeapon": 1, "startingAmmo": [30, 12])")));
    w.step();
    auto& sel = w.get<kits::WeaponSelector>("Player");
    EXPECT_TRUE(sel.ammo.empty());
    sel.initAmmo(-1);
    EXPECT_EQ(sel.ammo, (std::vector<int>{30, 11, 0}));
    sel.initAmmo(5);
    EXPECT_EQ(sel.ammo, (std::vector<int>{30, 16, 0}));
    // Without weapons the table still reaches the current one.
    sel.weapons.clear();
    sel.ammo.clear();
    sel.startingAmmo.clear();
    sel.currentWeapon = 3;
    sel.initAmmo(-1);
    EXPECT_EQ(sel.ammo, (std::vector<int>{0, 0, 0, -1}));
}

class FirerTest : public KitTest {
protected:
    bool firerScene(const std::string& objects, const std::string& firerFields = "") {
        return scene(R"({"id": "fx", "name": "Effects", "active": false, "children": [
                           {"id": "blood", "name": "BloodFx"}, {"id": "impact", "name": "ImpactFx"}]},
                        {"name": "Firer", "position": [0, 1, 0], "components": [{"type": "RaycastFirer",
                           "bloodEffect": "#blood", "meleeImpact": "#impact", "impactEffect": "#impact")" +
                     firerFields + "}]}, " + objects);
    }
    kits::RaycastFirer& firer() { return w.get<kits::RaycastFirer>("Firer"); }
};

TEST_F(FirerTest, MeleeShotReachesThreeUnitsWhateverTheFirerIsSetTo) {
    // Settings as the knife copies them: they must not change the melee shot.
    ASSERT_TRUE(firerScene(target("Near", vec3(0, 1, 3.4f)) + ", " + target("Far", vec3(5, 1, 3.6f)),
                           R"(, "range": 0.5, "force": 1, "damage": 1, "inaccuracy": 1)"));
    w.step();
    EXPECT_TRUE(firer().meleeShot());  // the near face is 2.9 away
    const auto hits = heard("Damage");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object, "Near");
    EXPECT_FLOAT_EQ(hits[0].amount, 50.0f);
    // 3.1 away: out of reach.
    w.find("Firer").transform().setPosition(vec3(5, 1, 0));
    EXPECT_FALSE(firer().meleeShot());
    EXPECT_EQ(heard("Damage").size(), 1u);
}

TEST_F(FirerTest, MeleeShotSpreadsAtMostATenthUpAndRight) {
    ASSERT_TRUE(firerScene(R"({"name": "Wall", "position": [0, 1, 2.5],
                              "components": [{"type": "BoxCollider", "size": [10, 10, 1]}]})"));
    w.step();
    float minX = 1, maxX = -1, minY = 1, maxY = -1;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(firer().meleeShot());
        const vec3 p = firer().lastHit().point;  // on the face 2 units ahead
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y - 1), maxY = std::max(maxY, p.y - 1);
    }
    // forward + r1 × up + r2 × right, r in [-0.1, 0.1]: at 2 units the point is within 0.2 of the
    // centre on each axis, and the spread really is used.
    for (float v : {minX, minY}) EXPECT_GE(v, -0.2f - 1e-4f);
    for (float v : {maxX, maxY}) EXPECT_LE(v, 0.2f + 1e-4f);
    EXPECT_LT(minX, -0.15f);
    EXPECT_GT(maxX, 0.15f);
    EXPECT_LT(minY, -0.15f);
    EXPECT_GT(maxY, 0.15f);
    // The direction is taken from the firer's own axes.
    w.find("Firer").transform().setEulerAngles(vec3(0, 90, 0));
    EXPECT_NEAR(glm::dot(glm::normalize(firer().castDirection(0.1f, 0.0f)), vec3(1, 0, 0)),
                1 / std::sqrt(1.01f), 1e-5f);
}

TEST_F(FirerTest, MeleeShotPushesDamagesUpwardsAndPlacesTheRightEffect) {
    // A body with a child zone tagged "flesh", and a plain crate.
    ASSERT_TRUE(firerScene(
        R"({"name": "Deer", "position": [0, 1, 2],
                                "components": [{"type": "Rigidbody", "mass": 10, "useGravity": false}, {"type": "Probe"}],
                                "children": [{"name": "Zone", "tag": "flesh",
                                  "components": [{"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "Probe"}]}]},
                              )" +
        target("Crate", vec3(6, 1, 2), R"(, {"type": "Rigidbody", "mass": 5, "useGravity": false})")));
    w.step();
    // A ray straight ahead: the spread is drawn from the generator, so pin it with a wide target.
    ASSERT_TRUE(firer().meleeShot());
    // The struck object and its ancestors, in that order, with the float 50.
    const auto d = heard("Damage");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].object, "Zone");
    EXPECT_EQ(d[1].object, "Deer");
    EXPECT_FLOAT_EQ(d[1].amount, 50.0f);
    // Blood where flesh was struck, up along the normal, left where it was put.
    eng::GameObject* fx = firer().lastEffect().get();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->name(), "BloodFx");
    EXPECT_EQ(fx->transform().parent(), nullptr);
    EXPECT_TRUE(fx->activeInHierarchy());
    EXPECT_NEAR(glm::dot(fx->transform().up(), firer().lastHit().normal), 1.0f, 1e-4f);
    // Pushed with 500 along the ray for one physics step: 500 × 0.02 / 10 = 1 unit per second.
    w.step(3);
    const vec3 v = w.get<phys::Rigidbody>("Deer").velocity();
    EXPECT_NEAR(glm::length(v), 1.0f, 0.05f);
    EXPECT_GT(v.z, 0.95f);
    // Anything else: the melee impact, stuck to what was struck.
    w.find("Firer").transform().setPosition(vec3(6, 1, 0));
    ASSERT_TRUE(firer().meleeShot());
    fx = firer().lastEffect().get();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->name(), "ImpactFx");
    EXPECT_EQ(fx->parentObject(), &w.find("Crate"));
    // Copies, not the templates: they go after their life time.
    w.seconds(3.1);
    EXPECT_EQ(w.engine().findByPath("Crate/ImpactFx"), nullptr);
}

TEST_F(FirerTest, FireCastsItsProjectilesWithItsOwnSettings) {
    ASSERT_TRUE(firerScene(target("Wall", vec3(0, 1, 10), ""),
                           R"(, "range": 20, "damage": 12, "projectileCount": 4, "inaccuracy": 0.01)"));
    w.find("Wall").transform().setLocalScale(vec3(5, 5, 1));
    w.step();
    EXPECT_EQ(firer().fire(), 4);
    const auto d = heard("Damage");
    ASSERT_EQ(d.size(), 4u);
    EXPECT_FLOAT_EQ(d[0].amount, 12.0f);
    firer().range = 5;
    EXPECT_EQ(firer().fire(), 0);
}

class ThrowTest : public KitTest {
protected:
    bool throwScene(int grenades, float releaseDelay = 0.3f) {
        return scene(player(R"({"id": "thrower", "name": "Thrower", "components": [
                                   {"type": "Animator", "controller": "grenadethrower"},
                                   {"type": "GrenadeThrower", "selector": "#player:WeaponSelector",
                                    "grenade": "#grenade", "releaseDelay": )" +
                                std::to_string(releaseDelay) + R"(}]})",
                            R"(, "grenade": )" + std::to_string(grenades)) +
                     R"(, {"id": "grenade", "name": "Grenade", "active": false, "position": [0, -50, 0],
                           "components": [{"type": "SphereCollider", "radius": 0.07}, {"type": "Rigidbody", "mass": 0.4},
                                          {"type": "Grenade", "fuse": 1.0, "explosion": "#boom"}]},
                         {"id": "boom", "name": "Boom", "active": false, "components": [{"type": "Probe"}]})");
    }
};

TEST_F(ThrowTest, ThrowSpendsAGrenadePlaysTheThrowAndLaunchesAfterTheRelease) {
    ASSERT_TRUE(throwScene(2));
    w.step();
    auto& thrower = w.get<kits::GrenadeThrower>("Player/Camera/Thrower");
    auto& sel = w.get<kits::WeaponSelector>("Player");
    w.find("Player/Camera/Thrower").broadcastMessage("throwstuff");
    EXPECT_EQ(sel.grenade, 1);
    EXPECT_EQ(w.get<anim::AnimatorComponent>("Player/Camera/Thrower").currentState(), "throwAnim");
    EXPECT_EQ(thrower.thrown(), 0);
    w.seconds(0.35);
    ASSERT_EQ(thrower.thrown(), 1);
    // The flying copy is a root of the scene, moving forward and up.
    eng::GameObject* flying = nullptr;
    for (eng::GameObject* o : w.engine().objects())
        if (o->name() == "Grenade" && o->activeSelf() && !o->transform().parent()) flying = o;
    ASSERT_NE(flying, nullptr);
    const eng::Ref<eng::GameObject> grenade(flying);
    const vec3 v = flying->getComponent<phys::Rigidbody>()->velocity();
    EXPECT_GT(v.z, 10.0f);
    EXPECT_GT(v.y, 0.0f);
    // Switching the thrower off does not stop it; its fuse ends it with an explosion where it is.
    w.find("Player/Camera/Thrower").setActive(false);
    w.seconds(0.5);
    EXPECT_TRUE(grenade);
    vec3 at{0.0f};
    for (int i = 0; i < 60 && grenade; ++i) {
        at = grenade->transform().position();
        w.step();
    }
    EXPECT_FALSE(grenade);
    eng::GameObject* boom = nullptr;
    for (eng::GameObject* o : w.engine().objects())
        if (o->name() == "Boom" && o->activeSelf()) boom = o;
    ASSERT_NE(boom, nullptr);
    EXPECT_LT(glm::length(boom->transform().position() - at), 0.5f);
    // The last grenade, then none: nothing is spent or thrown.
    w.find("Player/Camera/Thrower").setActive(true);
    w.find("Player/Camera/Thrower").broadcastMessage("throwstuff");
    w.find("Player/Camera/Thrower").broadcastMessage("throwstuff");
    w.seconds(0.4);
    EXPECT_EQ(sel.grenade, 0);
    EXPECT_EQ(thrower.thrown(), 2);
}

TEST_F(ThrowTest, GrenadeExplodesOnceWhenDamaged) {
    ASSERT_TRUE(throwScene(1, 0.0f));
    w.step();
    eng::GameObject* g = w.get<kits::GrenadeThrower>("Player/Camera/Thrower").launch();
    ASSERT_NE(g, nullptr);
    auto* grenade = g->getComponent<kits::Grenade>();
    g->sendMessageUpwards("Damage", 150.0f);
    g->sendMessageUpwards("Damage", 150.0f);
    EXPECT_TRUE(grenade->exploded());
    int booms = 0;
    for (eng::GameObject* o : w.engine().objects()) booms += o->name() == "Boom" && o->activeSelf();
    EXPECT_EQ(booms, 1);
}

class DamageAnswersTest : public KitTest {};

TEST_F(DamageAnswersTest, CratesBreakExplosivesBlowUpOnceAndThePlayerBleeds) {
    ASSERT_TRUE(scene(player() + R"(,
        {"id": "broken", "name": "Broken", "active": false},
        {"id": "boom", "name": "Boom", "active": false, "components": [{"type": "Probe"}]},
        {"name": "Crate", "position": [5, 0.5, 0], "components": [{"type": "BoxCollider"},
           {"type": "Crate", "hp": 40, "brokenVersion": "#broken"}]},
        {"name": "Barrel", "position": [-5, 0.5, 0], "components": [{"type": "BoxCollider"},
           {"type": "Explosive", "hp": 10, "explosion": "#boom"}]},
        {"name": "ShotCrate", "position": [0, 1.5, 10], "components": [{"type": "BoxCollider"},
           {"type": "Crate", "hp": 40}]})"));
    w.step();
    eng::Ref<eng::GameObject> crate(&w.find("Crate"));
    crate->sendMessageUpwards("Damage", 30.0f);
    w.step();
    EXPECT_TRUE(crate);
    crate->sendMessageUpwards("Damage", 10.0f);
    w.step();
    EXPECT_FALSE(crate);
    int broken = 0, booms = 0;
    for (eng::GameObject* o : w.engine().objects()) broken += o->name() == "Broken" && o->activeSelf();
    EXPECT_EQ(broken, 1);
    // A bullet breaks one too (the bullet kit's "ApplyDamage").
    eng::Ref<eng::GameObject> shot(&w.find("ShotCrate"));
    kits::BulletSettings bullet;
    bullet.damage = 40;
    kits::fireBullet(vec3(0, 1.5f, 0), vec3(0, 0, 1), bullet);
    w.step();
    EXPECT_FALSE(shot);

    eng::GameObject& barrel = w.find("Barrel");
    barrel.sendMessageUpwards("Damage", 50.0f);
    barrel.sendMessageUpwards("Damage", 50.0f);  // its own explosion reaching it again
    w.step();
    for (eng::GameObject* o : w.engine().objects()) booms += o->name() == "Boom" && o->activeSelf();
    EXPECT_EQ(booms, 1);

    auto& pc = w.get<kits::PlayerController>("Player");
    w.find("Player").sendMessageUpwards("Damage", 60.0f);
    EXPECT_FLOAT_EQ(pc.hp, 40.0f);
    EXPECT_FALSE(w.find("Player/Blood").activeSelf());
    w.find("Player").sendMessageUpwards("Damage", 150.0f);
    EXPECT_FLOAT_EQ(pc.hp, 0.0f);
    EXPECT_TRUE(pc.dead);
    EXPECT_TRUE(w.find("Player/Blood").activeSelf());
}

}  // namespace
}  // namespace kittest
