// The Player prefab that mission scenes place: its parts as scenes rely on them, the seven guns in
// the gun shop's order with the shop's shared materials, the start on the chosen gun, and a switch
// to the knife.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/ads/Mediation.h"
#include "platform/kits/KitTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "state/GameManager.h"
#include "weapons/knife.h"
#include "weapons/register_weapons.h"

namespace kittest {
namespace {

class PlayerPrefabTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        game::registerWeapons();
    }
};

TEST_F(PlayerPrefabTest, StartsOnTheChosenOfSevenGunsInTheShopsOrder) {
    game::GameManager::GunNum = 4;
    ASSERT_TRUE(scene(R"({"prefab": "Player", "id": "p"})")) << "the prefab loads";
    w.step();
    eng::GameObject& p = w.find("Player");
    EXPECT_EQ(p.tag(), "Player");
    EXPECT_EQ(p.layer(), phys::nameToLayer("Player"));
    ASSERT_NE(p.getComponent<phys::CharacterController>(), nullptr);
    ASSERT_NE(p.getComponent<kits::CharacterMotor>(), nullptr);
    ASSERT_NE(p.getComponent<kits::PlayerController>(), nullptr);
    auto* fpc = p.getComponent<kits::FirstPersonController>();
    ASSERT_NE(fpc, nullptr);
    EXPECT_EQ(kits::FirstPersonController::instance.get(), fpc);
    EXPECT_EQ(render::Camera::main(), &w.get<render::Camera>("Player/MainCamera"));
    EXPECT_EQ(fpc->camera.get(), render::Camera::main());
    ASSERT_TRUE(fpc->bloodOverlay);
    EXPECT_FALSE(fpc->bloodOverlay->activeSelf());

    const char* names[] = {"AssaultRifle", "SniperRifle",  "Shotgun",   "Pistol",
                           "SMG",          "HuntingRifle", "MachineGun"};
    auto& h = w.get<kits::GunHanddle>("Player/MainCamera/Guns");
    ASSERT_EQ(h.guns.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        kits::Gun* g = h.guns[size_t(i)].get();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->gameObject().name(), names[i]);
        auto* r = g->gameObject().getComponent<render::MeshRenderer>();
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(r->model);
        EXPECT_EQ(r->model->name, names[i]);
        ASSERT_TRUE(r->sharedMaterial());
        EXPECT_EQ(r->sharedMaterial()->name(), std::string("Gun_") + names[i]);
        EXPECT_EQ(g->gameObject().activeSelf(), i == 4) << names[i];
        EXPECT_EQ(g->normalCamera.get(), render::Camera::main());
        EXPECT_FLOAT_EQ(g->normalFOV, 60.0f);
        EXPECT_TRUE(g->meleeAttachment);
        EXPECT_TRUE(g->fireEffect);
    }
    EXPECT_EQ(h.currentGunIndex, 4);
    // The weapon camera draws the weapon layer only, the main camera everything else.
    EXPECT_FALSE(render::Camera::main()->sees(phys::nameToLayer("Weapon")));
    EXPECT_TRUE(w.get<render::Camera>("Player/MainCamera/WeaponCamera").sees(phys::nameToLayer("Weapon")));
    EXPECT_FALSE(w.get<render::Camera>("Player/MainCamera/WeaponCamera").sees(phys::Layer::Default));
    // The SMG fires at the hit layers, not at its player.
    hold("Fire1");
    w.step(3);
    hold("Fire1", false);
    EXPECT_GE(h.guns[4]->shotsFired(), 1);
}

TEST_F(PlayerPrefabTest, KeyTwoTakesTheKnifeOut) {
    ASSERT_TRUE(scene(R"({"prefab": "Player", "id": "p"})"));
    w.step();
    EXPECT_FALSE(w.find("Player/MainCamera/Knife").activeSelf());
    w.input().pressKey(eng::Key::Num2);
    w.step();
    w.input().releaseKey(eng::Key::Num2);
    w.seconds(0.2);
    EXPECT_FALSE(w.find("Player/MainCamera/Guns").activeSelf());
    EXPECT_TRUE(w.find("Player/MainCamera/Knife").activeSelf());
    auto& k = w.get<game::knife>("Player/MainCamera/Knife");
    EXPECT_TRUE(k.busy());  // the ready clip
    ASSERT_NE(k.selector(), nullptr);
    EXPECT_EQ(k.selector()->storedAmmo(1), -1);
    w.seconds(1.0);
    hold("Fire1");
    w.seconds(0.4);
    hold("Fire1", false);
    EXPECT_GE(recorder().countPlayed("knife_swing_1") + recorder().countPlayed("knife_swing_2") +
                  recorder().countPlayed("knife_swing_3"),
              1);
}

// G with a gun out throws as it does with the knife: the gun is lowered for the throw (no shot, no
// zoom), one grenade per press, the shared spacing between throws, and none while paused.
TEST_F(PlayerPrefabTest, AGunInTheHandsThrowsAGrenadeOnGToo) {
    game::GameManager::GunNum = 0;
    ASSERT_TRUE(scene(R"({"prefab": "Player", "id": "p"})"));
    w.step();
    auto& sel = w.get<kits::WeaponSelector>("Player");
    kits::Gun& gun = *w.get<kits::GunHanddle>("Player/MainCamera/Guns").guns[0];
    auto& thrower = w.get<kits::GrenadeThrower>("Player/MainCamera/GrenadeThrower");
    ASSERT_EQ(sel.grenade, 3);
    w.seconds(1.1);  // past the spacing from the load

    // Paused: nothing, and the press held through it is spent.
    eng::Time::setTimeScale(0);
    hold("ThrowGrenade");
    w.step(3);
    eng::Time::setTimeScale(1);
    w.step(3);
    EXPECT_EQ(sel.grenade, 3);
    EXPECT_EQ(thrower.thrown(), 0);
    hold("ThrowGrenade", false);
    w.step();

    hold("Aim");
    w.seconds(0.5);
    ASSERT_TRUE(gun.aiming());
    hold("ThrowGrenade");
    w.step();
    EXPECT_EQ(sel.grenade, 2);
    EXPECT_TRUE(w.find("Player/MainCamera/GrenadeThrower").activeSelf());
    EXPECT_FALSE(gun.aiming()) << "the gun is lowered for the throw";
    hold("Fire1");
    w.seconds(0.5);
    EXPECT_EQ(gun.shotsFired(), 0) << "no shot while the arm throws";
    EXPECT_EQ(thrower.thrown(), 1);
    hold("Fire1", false);
    w.seconds(1.5);  // the key still down: one throw per press
    EXPECT_EQ(sel.grenade, 2);
    EXPECT_FALSE(w.find("Player/MainCamera/GrenadeThrower").activeSelf());
    hold("ThrowGrenade", false);
    hold("Aim", false);
    w.step();
    hold("Fire1");
    w.step();
    hold("Fire1", false);
    EXPECT_EQ(gun.shotsFired(), 1) << "the gun is back in use";
    hold("ThrowGrenade");
    w.step();
    hold("ThrowGrenade", false);
    EXPECT_EQ(sel.grenade, 1);
}

TEST_F(PlayerPrefabTest, NoShotStrikeOrThrowWhilePlayIsHeld) {
    const std::filesystem::path inventory = testing::TempDir() + "hunter-held-ads.json";
    std::ofstream(inventory) << R"({"networks": [{"name": "Pinewood", "cpm": 2, "priceAccuracy": "Bid",
        "fillRate": 1, "adLength": 8}]})";
    struct Case {
        const char* what;
        std::function<void()> hold, release;
    };
    std::unique_ptr<ads::Mediation> mediation;
    const Case cases[] = {
        {"the pause (time stands still)", [] { eng::Time::setTimeScale(0); },
         [] { eng::Time::setTimeScale(1); }},
        {"a dialog to click", [&] { w.find("Dialog").setActive(true); },
         [&] { w.find("Dialog").setActive(false); }},
        {"a full-screen ad",
         [&] {
             ads::MediationConfig config;
             config.inventoryPath = inventory;
             config.timings.bannerIntervalSeconds = 0;
             mediation = std::make_unique<ads::Mediation>(config);
             ads::Mediation::setShared(mediation.get());
             auto manager = mediation->getManagerBuilder().initialize();
             mediation->tick(1.0);
             ASSERT_TRUE(manager->showAd(ads::AdType::Interstitial));
         },
         [&] {
             mediation->closeFullScreenAd();
             ads::Mediation::setShared(nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::GameManager::GunNum = 0;  // the assault rifle: one shot per press
        ASSERT_TRUE(scene(R"({"prefab": "Player", "id": "p"},
            {"name": "Dialog", "active": false, "components": [{"type": "CursorRelease"}]})"));
        w.step();
        auto& h = w.get<kits::GunHanddle>("Player/MainCamera/Guns");
        kits::Gun& gun = *h.guns[0];
        c.hold();
        // A click, a held trigger, the melee key: nothing happens.
        hold("Fire1");
        hold("Fire1", false);
        w.step();
        hold("Fire1");
        hold("Melee");
        w.step(3);
        EXPECT_EQ(gun.shotsFired(), 0);
        EXPECT_FALSE(gun.inMelee());
        // Still held when play goes on: that press is spent, the next one fires.
        c.release();
        w.step(3);
        hold("Melee", false);
        EXPECT_EQ(gun.shotsFired(), 0);
        hold("Fire1", false);
        w.step();
        hold("Fire1");
        w.step();
        hold("Fire1", false);
        EXPECT_EQ(gun.shotsFired(), 1);

        // The knife neither swings nor throws a grenade meanwhile.
        w.input().pressKey(eng::Key::Num2);
        w.step();
        w.input().releaseKey(eng::Key::Num2);
        w.seconds(1.2);
        auto& k = w.get<game::knife>("Player/MainCamera/Knife");
        ASSERT_FALSE(k.busy());
        const int swings = recorder().countPlayed("knife_swing_1") + recorder().countPlayed("knife_swing_2") +
                           recorder().countPlayed("knife_swing_3");
        c.hold();
        hold("Fire1");
        hold("ThrowGrenade");
        w.step(3);
        hold("Fire1", false);
        hold("ThrowGrenade", false);
        w.step();
        EXPECT_FALSE(k.busy());
        EXPECT_EQ(recorder().countPlayed("knife_swing_1") + recorder().countPlayed("knife_swing_2") +
                      recorder().countPlayed("knife_swing_3"),
                  swings);
        EXPECT_FALSE(w.find("Player/MainCamera/GrenadeThrower").activeSelf());
        c.release();
    }
}

}  // namespace
}  // namespace kittest
