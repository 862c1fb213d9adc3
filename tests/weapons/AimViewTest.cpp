// The aim of the Player prefab's guns, headless: raising to the eye, the crosshair, the scope's view
// and its zoom steps on the wheel, the breath that steadies the sway and runs out, and the hold-over
// marks against where the rifle's bullet really lands.
#include <cmath>
#include <vector>

#include "platform/engine/Settings.h"
#include "platform/kits/Bullet.h"
#include "platform/kits/KitTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "weapons/AimView.h"
#include "weapons/GunSight.h"
#include "weapons/register_weapons.h"

namespace kittest {
namespace {

class AimViewTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        game::registerWeapons();
    }
    // The player with gun `gun` out.
    void player(int gun) {
        game::GameManager::GunNum = gun;
        ASSERT_TRUE(scene(R"({"prefab": "Player", "id": "p"})"));
        w.step();
        view = &w.get<game::AimView>("Player");
        auto& guns = w.get<kits::GunHanddle>("Player/MainCamera/Guns");
        g = guns.currentGun.get();
        ASSERT_NE(g, nullptr);
        sight = g->gameObject().getComponent<game::GunSight>();
        ASSERT_NE(sight, nullptr);
    }
    bool on(const char* path) { return w.find(path).activeInHierarchy(); }
    // Largest look change over `seconds` of aiming, against the look at the start.
    float wander(double seconds) {
        auto& fpc = w.get<kits::FirstPersonController>("Player");
        const float yaw0 = fpc.yaw(), pitch0 = fpc.pitch();
        float most = 0;
        for (int i = 0; i < int(seconds * 60); ++i) {
            w.step();
            const float yaw = std::remainder(fpc.yaw() - yaw0, 360.0f);
            most = std::max(most, std::hypot(yaw, fpc.pitch() - pitch0));
        }
        return most;
    }

    game::AimView* view = nullptr;
    kits::Gun* g = nullptr;
    game::GunSight* sight = nullptr;
};

TEST_F(AimViewTest, EachGunRaisesToTheEyeAndOnlyScopedOnesLookThroughAScope) {
    const char* names[] = {"AssaultRifle", "SniperRifle",  "Shotgun",   "Pistol",
                           "SMG",          "HuntingRifle", "MachineGun"};
    for (int gun = 0; gun < 7; ++gun) {
        SCOPED_TRACE(names[gun]);
        player(gun);
        const bool scoped = gun == 1 || gun == 5;
        EXPECT_EQ(sight->scoped(), scoped);
        EXPECT_TRUE(on("Player/WeaponHUD/Crosshair"));
        EXPECT_FALSE(on("Player/WeaponHUD/AimDot"));
        EXPECT_FALSE(on("Player/WeaponHUD/ScopeOverlay"));
        const eng::vec3 hip = g->transform().localPosition();
        EXPECT_EQ(hip, sight->hipPosition());

        hold("Aim");
        w.seconds(0.1);
        EXPECT_GT(view->raise(), 0.2f);
        EXPECT_LT(view->raise(), 1.0f);  // on its way up, not there at once
        w.seconds(0.3);
        EXPECT_FLOAT_EQ(view->raise(), 1.0f);
        EXPECT_LT(glm::length(g->transform().localPosition() - sight->aimPosition), 1e-4f);
        EXPECT_FALSE(on("Player/WeaponHUD/Crosshair"));
        EXPECT_EQ(on("Player/WeaponHUD/ScopeOverlay"), scoped);
        EXPECT_EQ(on("Player/WeaponHUD/AimDot"), !scoped);
        EXPECT_EQ(w.get<render::Camera>("Player/MainCamera/WeaponCamera").enabled(), !scoped)
            << "the gun model is hidden behind a scope";

        hold("Aim", false);
        w.seconds(0.4);
        EXPECT_EQ(view->raise(), 0.0f);
        EXPECT_LT(glm::length(g->transform().localPosition() - hip), 1e-4f);
        EXPECT_TRUE(on("Player/WeaponHUD/Crosshair"));
        EXPECT_FALSE(on("Player/WeaponHUD/ScopeOverlay"));
        EXPECT_TRUE(w.get<render::Camera>("Player/MainCamera/WeaponCamera").enabled());
    }
}

TEST_F(AimViewTest, TheWheelStepsTheScopesZoomWithinItsSteps) {
    player(1);  // the sniper rifle: 15, 8 and 4 degrees
    ASSERT_EQ(sight->zoomSteps, (std::vector<float>{15, 8, 4}));
    render::Camera& cam = *render::Camera::main();
    hold("Aim");
    w.seconds(1.5);
    EXPECT_NEAR(cam.fieldOfView, 15.0f, 0.05f);
    struct Step {
        float wheel;
        float fov;
    };
    for (const Step s : {Step{1, 8}, Step{1, 4}, Step{1, 4}, Step{-1, 8}, Step{-3, 15}, Step{-1, 15}}) {
        w.input().setAxis("Mouse ScrollWheel", s.wheel);
        w.step();
        w.input().setAxis("Mouse ScrollWheel", 0);
        w.seconds(1.5);
        EXPECT_NEAR(cam.fieldOfView, s.fov, 0.05f) << "after a wheel of " << s.wheel;
    }
    // The wheel at the hip does nothing; the step is kept for the next aim.
    w.input().setAxis("Mouse ScrollWheel", 1);
    w.step();
    w.input().setAxis("Mouse ScrollWheel", 0);
    w.seconds(1.5);
    hold("Aim", false);
    w.input().setAxis("Mouse ScrollWheel", 1);
    w.step();
    w.input().setAxis("Mouse ScrollWheel", 0);
    w.seconds(1.5);
    EXPECT_NEAR(cam.fieldOfView, 60.0f, 0.05f);
    hold("Aim");
    w.seconds(1.5);
    EXPECT_NEAR(cam.fieldOfView, 8.0f, 0.05f);
}

TEST_F(AimViewTest, AHeldBreathSteadiesTheScopeForAFewSecondsThenItShakesUntilTheBreathIsBack) {
    player(5);  // the hunting rifle
    hold("Aim");
    w.seconds(0.5);
    ASSERT_TRUE(view->inScope());
    const float breathing = wander(3.0);
    EXPECT_GT(breathing, sight->sway * 0.5f);

    w.input().pressKey(eng::Key::LeftShift);
    w.seconds(0.3);  // the aim comes to rest
    EXPECT_TRUE(view->holdingBreath());
    const float held = wander(2.5);
    EXPECT_LT(held, breathing * 0.35f);
    EXPECT_TRUE(on("Player/WeaponHUD/ScopeOverlay/Breath"));
    w.seconds(1.5);  // 4.3 s in: the breath is spent
    EXPECT_FALSE(view->holdingBreath());
    EXPECT_TRUE(view->outOfBreath());
    const float winded = wander(2.0);
    EXPECT_GT(winded, held * 3.0f);
    // Still winded while Shift stays down; let go, the breath comes back and can be held again.
    w.input().releaseKey(eng::Key::LeftShift);
    w.seconds(3.5);
    EXPECT_FALSE(view->outOfBreath());
    EXPECT_FLOAT_EQ(view->breath(), 1.0f);
    EXPECT_FALSE(on("Player/WeaponHUD/ScopeOverlay/Breath"));
    w.input().pressKey(eng::Key::LeftShift);
    w.step();
    EXPECT_TRUE(view->holdingBreath());
    w.input().releaseKey(eng::Key::LeftShift);

    // Out of the scope the view settles back where the player looked.
    auto& fpc = w.get<kits::FirstPersonController>("Player");
    const eng::vec2 look(fpc.yaw(), fpc.pitch());
    const eng::vec2 offset = view->swayOffset();
    hold("Aim", false);
    w.seconds(1.0);
    EXPECT_EQ(view->swayOffset(), eng::vec2(0.0f));
    EXPECT_NEAR(std::remainder(fpc.yaw() - (look.x - offset.x), 360.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(fpc.pitch(), look.y - offset.y, 1e-3f);
}

TEST_F(AimViewTest, TheHoldOverMarksSitWhereTheRiflesBulletLandsAtTheirDistance) {
    for (int gun : {1, 5}) {
        player(gun);
        SCOPED_TRACE(g->gameObject().name());
        ASSERT_GT(g->bulletSpeed, 0.0f) << "a rifle's bullet travels";
        ASSERT_GT(g->bulletGravity, 0.0f) << "and falls";
        hold("Aim");
        w.seconds(1.5);
        const float fov = render::Camera::main()->fieldOfView;
        ASSERT_EQ(view->holdOverMarks.size(), sight->holdOverDistances.size());
        float above = 0;
        for (size_t i = 0; i < view->holdOverMarks.size(); ++i) {
            const float d = sight->holdOverDistances[i];
            ui::RectTransform& mark = *view->holdOverMarks[i];
            EXPECT_TRUE(mark.gameObject().activeInHierarchy()) << d;
            // The mark's angle below the centre on the 1080-unit-high canvas is the drop's angle.
            const float below = -mark.anchoredPosition.y;
            EXPECT_GT(below, above) << "farther marks lie lower";
            above = below;
            const float angle = std::atan(below / 540.0f * std::tan(glm::radians(fov) / 2));
            EXPECT_NEAR(std::tan(angle) * d, kits::bulletDrop(g->bulletSpeed, g->bulletGravity, d), 0.01f);
        }
        hold("Aim", false);
        w.seconds(0.5);
    }
}

}  // namespace
}  // namespace kittest

namespace kittest {
namespace {

// The settings screen's look and view on the player, read at once: the inverted look, the aiming
// share of the sensitivity, and the field of view the gun returns to. A store without them keeps
// the scene's own look and view.
TEST_F(AimViewTest, TheStoredLookAndFieldOfViewHoldOnThePlayerAtOnce) {
    struct Case {
        bool stored;
        float pitchPerUp;  // degrees for one frame of "Mouse Y" at 1, at the hip
        float yawAiming;   // degrees for one frame of "Mouse X" at 1, aiming
        float fov;         // the camera's at the hip
    };
    for (const Case c : {Case{false, -2.0f, 2.0f, 60.0f}, Case{true, 2.0f, 1.0f, 75.0f}}) {
        SCOPED_TRACE(c.stored ? "stored" : "fresh store");
        w.settings().deleteAll();
        w.settings().setFloat(game::keys::Sensitivity, 2.0f);
        if (c.stored) {
            w.settings().setInt(game::keys::InvertY, 1);
            w.settings().setFloat(game::keys::AimSensitivity, 0.5f);
            w.settings().setFloat(game::keys::FieldOfView, 75.0f);
        }
        player(0);
        auto& fpc = w.get<kits::FirstPersonController>("Player");
        render::Camera& cam = *render::Camera::main();
        w.seconds(1.0);
        EXPECT_NEAR(cam.fieldOfView, c.fov, 0.05f);

        float pitch0 = fpc.pitch();
        w.input().setAxis("Mouse Y", 1);
        w.step();
        w.input().setAxis("Mouse Y", 0);
        EXPECT_NEAR(fpc.pitch() - pitch0, c.pitchPerUp, 1e-3f);

        hold("Aim");
        w.seconds(0.5);
        const float yaw0 = fpc.yaw();
        w.input().setAxis("Mouse X", 1);
        w.step();
        w.input().setAxis("Mouse X", 0);
        EXPECT_NEAR(std::remainder(fpc.yaw() - yaw0, 360.0f), c.yawAiming, 1e-3f);
        EXPECT_LT(cam.fieldOfView, c.fov - 5) << "the aim still zooms";
        hold("Aim", false);
        w.seconds(1.0);
        EXPECT_NEAR(cam.fieldOfView, c.fov, 0.05f);
        // Changed while playing (the pause dialog's screen): the next frame has it.
        w.settings().setFloat(game::keys::FieldOfView, 55.0f);
        w.seconds(1.0);
        EXPECT_NEAR(cam.fieldOfView, 55.0f, 0.05f);
    }
}

}  // namespace
}  // namespace kittest
