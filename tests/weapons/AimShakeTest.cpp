// A charge the player can feel: in the hunting fixture a provoked deer that may charge runs at the
// player, and the view shakes once it is within the shake distance, harder as it closes; its death
// stops the shake and the view is left where the player looked.
#include <gtest/gtest.h>

#include <cmath>

#include "app/RegisterAll.h"
#include "creatures/DamageManager.h"
#include "platform/engine/Settings.h"
#include "platform/kits/FirstPersonController.h"
#include "platform/ui/Testing.h"
#include "support/TestWorld.h"
#include "weapons/AimView.h"

namespace {

TEST(AimShake, AChargingAnimalShakesTheViewHarderAsItClosesAndItsDeathStopsIt) {
    app::registerAllTypes();
    test::TestWorld w;
    w.settings().setInt("SelectedLevel", 0);
    ASSERT_TRUE(w.load("WeaponHunt"));
    w.step(2);
    ASSERT_TRUE(ui::click(w.engine(), "Canvas/ObjectiveDG/Start"));
    w.seconds(0.5);
    auto& view = w.get<game::AimView>("Player");
    auto& fpc = w.get<kits::FirstPersonController>("Player");
    auto& deer = w.get<game::DamageManager>("Levels/Level0/Animals/Deer");
    w.seconds(0.5);
    EXPECT_EQ(view.shakeOffset(), eng::vec2(0.0f)) << "no charge, no shake";
    const float yaw0 = fpc.yaw(), pitch0 = fpc.pitch();

    deer.Deer = true;
    deer.Attack();
    ASSERT_TRUE(deer.attack);
    // Shake amplitude seen over a stretch of frames, and the distance at its end.
    auto shakeOver = [&](double seconds) {
        float most = 0;
        for (int i = 0; i < int(seconds * 60); ++i) {
            w.step();
            most = std::max(most, glm::length(view.shakeOffset()));
        }
        return most;
    };
    float far = -1, nearer = -1;
    for (int i = 0; i < 40 && nearer < 0; ++i) {
        const float shake = shakeOver(0.25);
        const float d = view.nearestCharge();
        if (d > view.shakeDistance) {
            EXPECT_EQ(shake, 0.0f) << "out of range at " << d;
        }
        if (far < 0 && d < 12.0f && d > 9.0f) far = shake;
        if (d < 6.0f && d > 3.5f) nearer = shake;
    }
    ASSERT_GT(far, 0.0f) << "a shake within range";
    ASSERT_GT(nearer, far * 1.5f) << "harder as it closes";
    EXPECT_LE(nearer, view.shakeStrength);

    deer.ApplyDamage(500, eng::vec3(0), 4.0f, 0);
    ASSERT_TRUE(deer.isDead());
    w.seconds(0.3);
    EXPECT_EQ(view.shakeOffset(), eng::vec2(0.0f));
    EXPECT_NEAR(std::remainder(fpc.yaw() - yaw0, 360.0f), 0.0f, 1e-3f) << "the look is left as it was";
    EXPECT_NEAR(fpc.pitch(), pitch0, 1e-3f);
}

}  // namespace
