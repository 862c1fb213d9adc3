// The FPS kit: the virtual controls' press test, the first-person controller (look with the stored
// sensitivity, turns made by others, walking and running, the trigger volume, the blood overlay,
// the run's instance), guns (rate of fire, magazine and reload, zoom and its end, the melee
// strike, bullets with the gun's settings) and the gun handler's switch.
#include <cmath>

#include "KitTestSupport.h"
#include "platform/anim/AnimComponents.h"
#include "platform/engine/Settings.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderComponents.h"

namespace kittest {
namespace {

using eng::vec3;

TEST(VirtualControls, PressedWhenHeldOrTheAxisReadsMoreThanATenth) {
    struct Case {
        bool held;
        float axis;
        bool pressed;
    };
    const Case cases[] = {{false, 0.0f, false}, {true, 0.0f, true},  {false, 0.05f, false},
                          {false, 0.1f, false}, {false, 0.2f, true}, {false, -0.9f, false},
                          {true, -0.9f, true}};
    for (const Case& c : cases) {
        eng::Input in;
        in.setButton("Aim", c.held);
        in.setAxis("Aim", c.axis);
        in.beginFrame();
        EXPECT_EQ(kits::virtualPressed(in, "Aim"), c.pressed) << "held " << c.held << " axis " << c.axis;
        // Names are separate: another control reads nothing of it.
        EXPECT_FALSE(kits::virtualPressed(in, "Fire1"));
    }
}

// A mission trigger's part: hears the player come in, and notes whether it was still switched on.
class EntryProbe : public eng::Component {
public:
    std::vector<bool> entries;
    void onTriggerEnter(phys::Collider&) override { entries.push_back(gameObject().activeSelf()); }
};

class FirstPersonTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        eng::TypeRegistry::instance().add<EntryProbe>("EntryProbe");
    }
};

TEST_F(FirstPersonTest, LooksWithTheStoredSensitivityAndClampsThePitch) {
    ASSERT_TRUE(scene(player()));
    auto& fpc = w.get<kits::FirstPersonController>("Player");
    w.step();
    // Nothing stored: the field's value.
    w.input().setAxis("Mouse X", 1.0f);
    w.step();
    EXPECT_NEAR(fpc.yaw(), 2.0f, 1e-4f);
    // A stored value wins, from the next frame on (the pause menu's slider writes it mid-mission).
    w.settings().setFloat("Sensitivity", 5.0f);
    w.step();
    EXPECT_NEAR(fpc.yaw(), 7.0f, 1e-4f);
    EXPECT_NEAR(w.find("Player").transform().eulerAngles().y, 7.0f, 1e-3f);
    // Mouse up looks up (a negative pitch), down to the limit and no further.
    w.input().setAxis("Mouse X", 0.0f);
    w.input().setAxis("Mouse Y", 10.0f);
    w.step(3);
    EXPECT_FLOAT_EQ(fpc.pitch(), -80.0f);
    EXPECT_GT(w.find("Player/Camera").transform().forward().y, 0.95f);
    // A stored value that makes no sense (0 or below) falls back to the field.
    w.settings().setFloat("Sensitivity", 0.0f);
    w.input().setAxis("Mouse Y", -1.0f);
    w.step();
    EXPECT_NEAR(fpc.pitch(), -78.0f, 1e-4f);
}

TEST_F(FirstPersonTest, AStoredInvertYTurnsLookingUpAndDownTheOtherWayOnly) {
    ASSERT_TRUE(scene(player()));
    auto& fpc = w.get<kits::FirstPersonController>("Player");
    w.step();
    struct Case {
        const char* what;
        void (*store)(eng::Settings&);
        float pitchStep;  // per frame of "Mouse Y" 1 at sensitivity 2
    };
    const Case cases[] = {
        {"nothing stored", [](eng::Settings&) {}, -2.0f},
        {"stored off", [](eng::Settings& s) { s.setInt("InvertY", 0); }, -2.0f},
        {"stored on", [](eng::Settings& s) { s.setInt("InvertY", 1); }, 2.0f},
        {"stored on, as a float", [](eng::Settings& s) { s.setFloat("InvertY", 1.0f); }, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.settings().deleteKey("InvertY");
        c.store(w.settings());
        fpc.setLook(0, 0);
        w.input().setAxis("Mouse X", 1.0f);
        w.input().setAxis("Mouse Y", 1.0f);
        w.step();
        EXPECT_NEAR(fpc.pitch(), c.pitchStep, 1e-4f);
        EXPECT_NEAR(fpc.yaw(), 2.0f, 1e-4f) << "left and right stay as they are";
    }
}

TEST_F(FirstPersonTest, CarriesOnFromATurnMadeByOthers) {
    // The mission controller turns the player to its spawn point half a second into the mission.
    ASSERT_TRUE(scene(player()));
    auto& fpc = w.get<kits::FirstPersonController>("Player");
    w.step();
    w.find("Player").transform().setEulerAngles(vec3(0, 90, 0));
    w.find("Player/Camera").transform().setLocalEulerAngles(vec3(10, 0, 0));
    w.step();
    EXPECT_NEAR(w.find("Player").transform().eulerAngles().y, 90.0f, 1e-3f);
    w.input().setAxis("Mouse X", 1.0f);
    w.step();
    EXPECT_NEAR(fpc.yaw(), 92.0f, 1e-3f);
    EXPECT_NEAR(fpc.pitch(), 10.0f, 1e-3f);
}

TEST_F(FirstPersonTest, LookAtPointsTheCameraAtThePoint) {
    ASSERT_TRUE(scene(player()));
    auto& fpc = w.get<kits::FirstPersonController>("Player");
    w.step();
    for (vec3 p : {vec3(10, 1.6f, 0), vec3(-3, 0, -4), vec3(0, 5, 2), vec3(1, 1.6f, 20)}) {
        fpc.lookAt(p);
        const eng::Transform& cam = w.find("Player/Camera").transform();
        const vec3 want = glm::normalize(p - cam.position());
        EXPECT_GT(glm::dot(cam.forward(), want), 0.9999f) << p.x << " " << p.y << " " << p.z;
    }
}

TEST_F(FirstPersonTest, WalksRunsAndStaysOnTheGround) {
    ASSERT_TRUE(scene(player()));
    w.step(30);  // settle on the ground
    const vec3 start = w.find("Player").transform().position();
    EXPECT_NEAR(start.y, 0.0f, 0.05f);
    w.input().setAxis("Vertical", 1.0f);
    w.seconds(1.0);
    const vec3 walked = w.find("Player").transform().position();
    EXPECT_NEAR(walked.z - start.z, 4.0f, 0.2f);  // the motor's walk speed
    EXPECT_NEAR(walked.y, 0.0f, 0.05f);
    EXPECT_FALSE(w.get<kits::PlayerController>("Player").running);
    hold("Run");
    w.seconds(1.0);
    EXPECT_TRUE(w.get<kits::PlayerController>("Player").running);
    EXPECT_NEAR(w.find("Player").transform().position().z - walked.z, 7.0f, 0.3f);
    // Running needs moving forward: standing still with the button held is not running.
    w.input().setAxis("Vertical", 0.0f);
    w.step(2);
    EXPECT_FALSE(w.get<kits::PlayerController>("Player").running);
    // A jump leaves the ground and comes back.
    hold("Jump");
    w.step();
    hold("Jump", false);
    w.seconds(0.2);
    EXPECT_GT(w.find("Player").transform().position().y, 0.5f);
    w.seconds(1.0);
    EXPECT_NEAR(w.find("Player").transform().position().y, 0.0f, 0.05f);
}

TEST_F(FirstPersonTest, EveryTriggerThePlayerEntersIsSwitchedOffWithOneErrorLine) {
    // Two pickups ahead (one tagged "Player", which is not spared), a solid box beside the path,
    // and a trigger of the player's own.
    ASSERT_TRUE(scene(player(R"({"name": "OwnTrigger", "components": [
                          {"type": "SphereCollider", "radius": 0.3, "isTrigger": true}]})") +
                      R"(, {"name": "Pickup", "position": [0, 1, 3],
                          "components": [{"type": "BoxCollider", "size": [2, 2, 1], "isTrigger": true}, {"type": "EntryProbe"}]},
                         {"name": "Tagged", "tag": "Player", "position": [0, 1, 6],
                          "components": [{"type": "BoxCollider", "size": [2, 2, 1], "isTrigger": true}]},
                         {"name": "Wall", "position": [3, 1, 3], "components": [{"type": "BoxCollider", "size": [1, 2, 1]}]})"));
    w.step(10);
    EXPECT_EQ(w.log().count(kits::FirstPersonController::kTriggerLine), 0);
    w.input().setAxis("Vertical", 1.0f);
    w.seconds(0.8);  // 3.2 units: into the first pickup
    EXPECT_FALSE(w.find("Pickup").activeSelf());
    // The trigger's own components heard the entry first, while it was still on.
    EXPECT_EQ(w.get<EntryProbe>("Pickup").entries, std::vector<bool>{true});
    EXPECT_TRUE(w.find("Tagged").activeSelf());
    EXPECT_EQ(w.log().count(kits::FirstPersonController::kTriggerLine), 1);
    EXPECT_TRUE(w.log().containsError(kits::FirstPersonController::kTriggerLine));
    w.seconds(1.0);
    EXPECT_FALSE(w.find("Tagged").activeSelf());
    EXPECT_EQ(w.log().count(kits::FirstPersonController::kTriggerLine), 2);
    // Solid things and the player's own parts stay.
    EXPECT_TRUE(w.find("Wall").activeSelf());
    EXPECT_TRUE(w.find("Player/Camera/OwnTrigger").activeSelf());
    EXPECT_TRUE(w.find("Player").activeSelf());
}

TEST_F(FirstPersonTest, NewestControllerIsTheInstanceAndShowsItsBloodOverlay) {
    ASSERT_TRUE(scene(player()));
    w.step();
    auto* first = &w.get<kits::FirstPersonController>("Player");
    EXPECT_EQ(kits::FirstPersonController::instance.get(), first);
    EXPECT_FALSE(w.find("Player/Blood").activeSelf());
    kits::FirstPersonController::instance->showBloodOverlay();
    EXPECT_TRUE(w.find("Player/Blood").activeInHierarchy());
    // A second player made later takes over; removing it leaves no dangling instance.
    eng::GameObject* copy = w.engine().instantiate(w.find("Player"), vec3(20, 0, 0), eng::quat(1, 0, 0, 0));
    auto* second = copy->getComponent<kits::FirstPersonController>();
    EXPECT_EQ(kits::FirstPersonController::instance.get(), second);
    eng::destroy(copy);
    w.step();
    EXPECT_EQ(kits::FirstPersonController::instance.get(), nullptr);
    // Without an overlay object it says so instead of failing silently.
    first->bloodOverlay.reset();
    first->showBloodOverlay();
    EXPECT_TRUE(w.log().anyContaining("has no blood overlay"));
}

// ---- guns ------------------------------------------------------------------------------------

class GunTest : public KitTest {
protected:
    // A handler on the camera with `guns` below it.
    bool gunScene(const std::string& guns, const std::string& more = "") {
        return scene(player(R"({"id": "guns", "name": "Guns", "components": [
                                  {"type": "GunHanddle", "fpsCamera": "#cam:Camera"}], "children": [)" +
                            guns + "]}") +
                     more);
    }
    static std::string gun(const std::string& name, const std::string& fields, bool active = true,
                           const std::string& children = "") {
        return R"({"id": ")" + name + R"(", "name": ")" + name + R"(", "active": )" +
               (active ? "true" : "false") +
               R"(, "components": [{"type": "Gun", "normalCamera": "#cam:Camera")" + fields +
               R"(}], "children": [)" + children + "]}";
    }
    render::Camera& camera() { return w.get<render::Camera>("Player/Camera"); }
};

TEST_F(GunTest, FiresAtItsRateFromTheCameraWithItsBulletSettings) {
    ASSERT_TRUE(gunScene(gun("Rifle", R"(, "damage": 40, "hitForce": 300, "blastRadius": 7, "fireRate": 5,
                                         "magazineSize": 100, "ammoInMagazine": 100)"),
                         ", " + target("Target", vec3(0, 1.6f, 10))));
    w.step();
    auto& g = w.get<kits::Gun>("Player/Camera/Guns/Rifle");
    const kits::BulletSettings s = g.bulletSettings();
    EXPECT_EQ(s.damage, 40);
    EXPECT_EQ(s.hitForce, 300);
    EXPECT_FLOAT_EQ(s.blastRadius, 7.0f);
    EXPECT_EQ(s.layerMask & phys::layerBit(phys::nameToLayer("Player")), 0u);  // never its own player
    EXPECT_EQ(s.layerMask & phys::layerBit(phys::nameToLayer("Weapon")), 0u);
    hold("Fire1");
    w.seconds(1.0);
    hold("Fire1", false);
    w.step();
    // Five a second: the first at once, then every 0.2 s.
    EXPECT_GE(g.shotsFired(), 5);
    EXPECT_LE(g.shotsFired(), 6);
    EXPECT_EQ(g.ammoInMagazine, 100 - g.shotsFired());
    EXPECT_EQ(w.get<kits::WeaponSelector>("Player").currentAmmo, g.ammoInMagazine);
    // Hitscan bullets from the camera struck the target, each with the gun's damage.
    const auto hits = heard("ApplyDamage");
    ASSERT_EQ(static_cast<int>(hits.size()), g.shotsFired());
    EXPECT_EQ(hits[0].object, "Target");
    EXPECT_FLOAT_EQ(hits[0].amount, 40.0f);
    const int fired = g.shotsFired();
    w.seconds(0.5);
    EXPECT_EQ(g.shotsFired(), fired);  // released: no more
    // An axis above 0.1 fires as well; 0.05 does not.
    w.input().setAxis("Fire1", 0.05f);
    w.seconds(0.3);
    EXPECT_EQ(g.shotsFired(), fired);
    w.input().setAxis("Fire1", 0.5f);
    w.step();
    EXPECT_EQ(g.shotsFired(), fired + 1);
}

TEST_F(GunTest, SemiAutomaticFiresOncePerPress) {
    ASSERT_TRUE(gunScene(gun("Pistol", R"(, "automatic": false, "fireRate": 100)")));
    w.step();
    auto& g = w.get<kits::Gun>("Player/Camera/Guns/Pistol");
    hold("Fire1");
    w.seconds(0.5);
    EXPECT_EQ(g.shotsFired(), 1);
    hold("Fire1", false);
    w.step();
    hold("Fire1");
    w.step();
    EXPECT_EQ(g.shotsFired(), 2);
}

TEST_F(GunTest, EmptyMagazineReloadsFromTheReserve) {
    ASSERT_TRUE(gunScene(gun("Rifle", R"(, "fireRate": 20, "magazineSize": 3, "ammoInMagazine": 3,
                                         "reserveAmmo": 4, "reloadTime": 1.0)")));
    w.step();
    auto& g = w.get<kits::Gun>("Player/Camera/Guns/Rifle");
    hold("Fire1");
    w.seconds(0.3);
    EXPECT_EQ(g.shotsFired(), 3);
    EXPECT_EQ(g.ammoInMagazine, 0);
    EXPECT_TRUE(g.reloading());
    hold("Fire1", false);
    w.seconds(0.5);
    EXPECT_TRUE(g.reloading());
    EXPECT_EQ(g.ammoInMagazine, 0);
    w.seconds(0.5);
    EXPECT_FALSE(g.reloading());
    EXPECT_EQ(g.ammoInMagazine, 3);
    EXPECT_EQ(g.reserveAmmo, 1);
    // Nothing is fired while reloading, even with the trigger held.
    hold("Fire1");
    w.seconds(0.5);
    EXPECT_EQ(g.shotsFired(), 6);
    EXPECT_TRUE(g.reloading());
    w.seconds(1.0);
    // The last round of the reserve went in and out; then there is nothing more to load.
    EXPECT_EQ(g.shotsFired(), 7);
    EXPECT_EQ(g.reserveAmmo, 0);
    EXPECT_EQ(g.ammoInMagazine, 0);
    EXPECT_FALSE(g.reloading());
    EXPECT_FALSE(g.Fire());
}

TEST_F(GunTest, AimZoomsAndLettingGoOrSwitchingOffReturnsToTheNormalFieldOfView) {
    ASSERT_TRUE(gunScene(gun("Sniper", R"(, "normalFOV": 60, "zoomFOV": 20, "zoomSpeed": 10)"),
                         R"(, {"id": "aim", "name": "Scope", "active": false})"));
    w.get<kits::WeaponSelector>("Player").aimOverlay = &w.find("Scope");
    w.step();
    hold("Aim");
    w.seconds(1.0);
    EXPECT_NEAR(camera().fieldOfView, 20.0f, 0.01f);
    EXPECT_TRUE(w.get<kits::Gun>("Player/Camera/Guns/Sniper").aiming());
    EXPECT_TRUE(w.find("Scope").activeSelf());  // the selector's aim overlay while zoomed
    hold("Aim", false);
    w.step();
    EXPECT_FALSE(w.find("Scope").activeSelf());
    EXPECT_GT(camera().fieldOfView, 20.0f);
    EXPECT_LT(camera().fieldOfView, 60.0f);
    w.seconds(1.0);
    EXPECT_FLOAT_EQ(camera().fieldOfView, 60.0f);
    // Switched off halfway into a zoom: the view is not left zoomed.
    hold("Aim");
    w.step(3);
    EXPECT_LT(camera().fieldOfView, 59.0f);
    w.find("Player/Camera/Guns/Sniper").setActive(false);
    EXPECT_FLOAT_EQ(camera().fieldOfView, 60.0f);
}

TEST_F(GunTest, MeleeStrikeShowsTheAttachmentForItsDefaultClipAndBroadcastsMelee) {
    // gunmelee's default clip is 0.6 s long.
    ASSERT_TRUE(gunScene(gun("Rifle", R"(, "meleeAttachment": "#melee")", true,
                             R"({"id": "melee", "name": "Melee", "active": false,
                                 "components": [{"type": "Animation", "clips": "gunmelee"}, {"type": "Probe"}],
                                 "children": [{"name": "Blade", "components": [{"type": "Probe"}]}]})")));
    w.step();
    auto& g = w.get<kits::Gun>("Player/Camera/Guns/Rifle");
    hold("Melee");
    w.step();
    hold("Melee", false);
    EXPECT_TRUE(w.find("Player/Camera/Guns/Rifle/Melee").activeSelf());
    EXPECT_TRUE(g.inMelee());
    const auto melee = heard("melee");
    ASSERT_EQ(melee.size(), 2u);  // broadcast: the attachment and the object below it
    EXPECT_EQ(melee[0].object, "Melee");
    EXPECT_EQ(melee[1].object, "Blade");
    // No shot during the strike.
    hold("Fire1");
    w.seconds(0.5);
    EXPECT_EQ(g.shotsFired(), 0);
    EXPECT_TRUE(w.find("Player/Camera/Guns/Rifle/Melee").activeSelf());
    w.seconds(0.15);
    EXPECT_FALSE(w.find("Player/Camera/Guns/Rifle/Melee").activeSelf());
    EXPECT_FALSE(g.inMelee());
    w.step();
    EXPECT_GE(g.shotsFired(), 1);
}

TEST_F(GunTest, HandlerSwitchesToOneGunAndRefusesAnIndexOutsideItsList) {
    ASSERT_TRUE(
        gunScene(gun("A", "") + ", " + gun("B", "") + ", " + gun("Spare", "", false) + ", " + gun("C", "")));
    w.step();
    auto& h = w.get<kits::GunHanddle>("Player/Camera/Guns");
    h.collectGuns();
    ASSERT_EQ(h.guns.size(), 3u);  // the inactive spare is left out
    EXPECT_EQ(h.guns[2].get(), &w.get<kits::Gun>("Player/Camera/Guns/C"));
    EXPECT_TRUE(h.switchGun(1));
    EXPECT_FALSE(w.find("Player/Camera/Guns/A").activeSelf());
    EXPECT_TRUE(w.find("Player/Camera/Guns/B").activeSelf());
    EXPECT_FALSE(w.find("Player/Camera/Guns/C").activeSelf());
    EXPECT_EQ(h.currentGunIndex, 1);
    EXPECT_EQ(h.currentGun.get(), &w.get<kits::Gun>("Player/Camera/Guns/B"));
    for (int bad : {3, -1}) {
        w.log().clear();
        EXPECT_FALSE(h.switchGun(bad));
        EXPECT_TRUE(w.log().anyContaining("no gun " + std::to_string(bad)));
        EXPECT_TRUE(w.find("Player/Camera/Guns/B").activeSelf());
        EXPECT_EQ(h.currentGunIndex, 1);
    }
    h.NextGun();
    EXPECT_TRUE(w.find("Player/Camera/Guns/C").activeSelf());
    h.NextGun();
    EXPECT_TRUE(w.find("Player/Camera/Guns/A").activeSelf());
}

// ---- the held gun's sway, kick and reload dip ------------------------------------------------

class GunSwayTest : public GunTest {
protected:
    void SetUp() override {
        GunTest::SetUp();
        render::registerTypes();
    }
};

TEST_F(GunSwayTest, TheHeldGunKicksOnEachShotDipsToReloadAndSettlesBack) {
    ASSERT_TRUE(scene(player(R"({"id": "guns", "name": "Guns", "position": [0.1, -0.2, 0.5], "components": [
        {"type": "GunHanddle", "fpsCamera": "#cam:Camera"}, {"type": "GunSway"}], "children": [)" +
                             gun("Rifle", R"(, "fireRate": 10, "magazineSize": 2, "ammoInMagazine": 2,
                                 "reserveAmmo": 10, "reloadTime": 1.0, "shotEffects": ["#smoke"])",
                                 true, R"({"id": "smoke", "name": "Smoke", "components": [{"type": "ParticleEmitter",
                                     "playOnAwake": false, "burst": 5, "lifetimeMin": 2, "lifetimeMax": 2}]})") +
                             "]}")));
    w.step();
    auto& g = w.get<kits::Gun>("Player/Camera/Guns/Rifle");
    auto& holder = w.find("Player/Camera/Guns").transform();
    auto& sway = w.get<kits::GunSway>("Player/Camera/Guns");
    const eng::vec3 rest(0.1f, -0.2f, 0.5f);
    w.seconds(0.2);
    EXPECT_LT(glm::length(holder.localPosition() - rest), 1e-4f) << "standing still, the gun holds still";

    // A shot: back and muzzle up at once, and the smoke of the shot puffs out.
    auto& smoke = w.get<render::ParticleEmitter>("Player/Camera/Guns/Rifle/Smoke");
    EXPECT_TRUE(smoke.particles().empty());
    ASSERT_TRUE(g.Fire());
    w.step();
    EXPECT_LT(holder.localPosition().z, rest.z - 0.02f);
    EXPECT_GT(sway.pitch(), 2.0f);
    EXPECT_EQ(smoke.particles().size(), 5u);
    w.seconds(0.6);
    EXPECT_LT(glm::length(holder.localPosition() - rest), 1e-3f) << "the kick settles";
    EXPECT_LT(sway.pitch(), 0.05f);
    EXPECT_EQ(smoke.particles().size(), 5u) << "the smoke outlives the shot";

    // Reloading: the gun dips and rolls out of the way, then comes back up.
    ASSERT_TRUE(g.Fire());
    g.Reload();
    w.seconds(0.6);
    ASSERT_TRUE(g.reloading());
    EXPECT_LT(holder.localPosition().y, rest.y - 0.08f);
    EXPECT_GT(sway.roll(), 15.0f);
    w.seconds(1.2);
    EXPECT_FALSE(g.reloading());
    EXPECT_LT(glm::length(holder.localPosition() - rest), 2e-3f);

    // Walking: the gun bobs with the steps, and stops when the player does.
    float lo = 1, hi = -1;
    auto& player = w.find("Player").transform();
    for (int i = 0; i < 90; ++i) {
        player.setPosition(player.position() + eng::vec3(0, 0, 4.0f / 60.0f));
        w.step();
        lo = std::min(lo, holder.localPosition().y - rest.y);
        hi = std::max(hi, holder.localPosition().y - rest.y);
    }
    EXPECT_GT(hi - lo, 0.005f);
    w.seconds(1.5);
    EXPECT_LT(glm::length(holder.localPosition() - rest), 2e-3f);
}

}  // namespace
}  // namespace kittest
