// The aim as a player sees it, in a real (or virtual, Xvfb) window: the crosshair at the hip, the
// sights raised with the crosshair gone, and each scoped gun's view through its scope (black
// surround, the lens open on the hunt, the gun model gone) at a 16:9, a small and a phone-like
// window. Set HUNT_SHOT_DIR to keep the screenshots. Skipped when no display can be opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/RegisterAll.h"
#include "creatures/DamageManager.h"
#include "platform/engine/Settings.h"
#include "platform/kits/Gun.h"
#include "platform/kits/GunHanddle.h"
#include "platform/render/Camera.h"
#include "platform/render/Window.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Testing.h"
#include "support/TestWorld.h"
#include "weapons/AimView.h"

namespace {

float lum(const render::Capture& c, int x, int y) {
    const uint8_t* p = &c.rgba[(size_t(y) * c.width + x) * 4];
    return (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.0f;
}

// Brightest less darkest pixel of a small square around (x, y): a white line on a dark edge
// stands out of any ground.
float contrast(const render::Capture& c, int x, int y, int r) {
    float hi = 0, lo = 1;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            hi = std::max(hi, lum(c, x + dx, y + dy));
            lo = std::min(lo, lum(c, x + dx, y + dy));
        }
    return hi - lo;
}

// Share of the pixels of a rectangle that are black.
float blackShare(const render::Capture& c, int x0, int y0, int x1, int y1) {
    int black = 0, all = 0;
    for (int y = y0; y < y1; y += 3)
        for (int x = x0; x < x1; x += 3, ++all) black += lum(c, x, y) < 0.02f;
    return all ? float(black) / float(all) : 0.0f;
}

class AimWindow : public ::testing::Test {
protected:
    AimWindow() { app::registerAllTypes(); }
    ~AimWindow() override {
        if (window) window->close();
    }
    bool open(int w, int h) {
        if (window) window->close();
        window = std::make_unique<render::Window>();
        if (!window->open({"Hunter", w, h, false, false, false})) return false;
        window->attach(world.engine());
        return true;
    }
    const render::Capture& shot(const std::string& name) {
        std::filesystem::path png;
        if (const char* dir = std::getenv("HUNT_SHOT_DIR"))
            png = std::filesystem::path(dir) / (name + ".png");
        window->requestCapture(png);
        world.step();
        return window->lastCapture();
    }
    void run(double seconds) {
        window->detach();
        world.seconds(seconds);
        window->attach(world.engine());
    }
    void aim(bool on) { world.engine().input().setButton("Aim", on); }

    test::TestWorld world;
    std::unique_ptr<render::Window> window;
};

struct Size {
    int w, h;
};

TEST_F(AimWindow, CrosshairAtTheHipSightsRaisedEachScopeAndAKillsMarkerAndReport) {
    for (const Size s : {Size{1280, 720}, Size{854, 480}, Size{1560, 720}}) {
        const std::string tag = std::to_string(s.w) + "x" + std::to_string(s.h);
        SCOPED_TRACE(tag);
        if (!open(s.w, s.h)) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
        eng::Time::setTimeScale(1);
        world.settings().setInt("SelectedLevel", 2);
        world.settings().setInt("UnlockedLevel", 2);
        ASSERT_TRUE(world.load("GamePlay SandStorm"));
        world.step();
        ASSERT_TRUE(ui::click(world.engine(), "Canvas/ObjectiveDG/Start"));
        run(1.0);
        auto& guns = world.get<kits::GunHanddle>("Player/MainCamera/Guns");
        auto& view = world.get<game::AimView>("Player");
        const int cx = s.w / 2, cy = s.h / 2;
        // The crosshair's arms: white, a little off the centre.
        const int arm = int(s.h * 0.0185f);

        ASSERT_TRUE(guns.switchGun(0));
        run(0.3);
        const render::Capture& hip = shot("hip_" + tag);
        EXPECT_TRUE(world.find("Player/WeaponHUD/Crosshair").activeInHierarchy());
        EXPECT_GT(contrast(hip, cx, cy - arm, 3), 0.4f) << "the crosshair's upper arm";
        EXPECT_GT(contrast(hip, cx + arm, cy, 3), 0.4f) << "the crosshair's right arm";

        aim(true);
        run(0.6);
        shot("sights_" + tag);
        EXPECT_FLOAT_EQ(view.raise(), 1.0f);
        EXPECT_FALSE(world.find("Player/WeaponHUD/Crosshair").activeInHierarchy());
        EXPECT_TRUE(world.find("Player/WeaponHUD/AimDot").activeInHierarchy());
        EXPECT_FALSE(view.inScope());
        aim(false);
        run(0.4);

        for (int g : {1, 5}) {
            SCOPED_TRACE(guns.guns[size_t(g)]->gameObject().name());
            ASSERT_TRUE(guns.switchGun(g));
            run(0.3);
            aim(true);
            run(0.8);
            ASSERT_TRUE(view.inScope());
            const render::Capture& pic =
                shot("scope_" + guns.guns[size_t(g)]->gameObject().name() + "_" + tag);
            EXPECT_FALSE(world.get<render::Camera>("Player/MainCamera/WeaponCamera").enabled());
            EXPECT_FALSE(world.find("Player/WeaponHUD/Crosshair").activeInHierarchy());
            // Black beside the lens and in its corners; the hunt seen through the lens.
            // (The HUD's corner blocks stay over it; the band between them is bare.)
            const int top = s.h * 3 / 10, bottom = s.h * 7 / 10;
            EXPECT_GT(blackShare(pic, 0, top, cx - s.h / 2 - 2, bottom), 0.99f) << "left surround";
            EXPECT_GT(blackShare(pic, cx + s.h / 2 + 2, top, s.w, bottom), 0.99f) << "right surround";
            EXPECT_GT(blackShare(pic, cx - s.h / 2, s.h - s.h / 12, cx - s.h / 2 + s.h / 12, s.h), 0.95f)
                << "lens corner";
            EXPECT_LT(blackShare(pic, cx - s.h / 5, cy - s.h / 5, cx - s.h / 10, cy - s.h / 10), 0.1f)
                << "the lens shows the view";
            aim(false);
            run(0.4);
            EXPECT_FALSE(view.inScope());
            EXPECT_TRUE(world.get<render::Camera>("Player/MainCamera/WeaponCamera").enabled());
        }

        // A head shot that kills: the kill's marker over the crosshair, the shot report beside it.
        auto* animal = eng::findObjectOfType<game::DamageManager>();
        ASSERT_NE(animal, nullptr);
        animal->ApplyDamage(500, eng::vec3(0), 64.0f, game::DamageManager::kHeadSuffix);
        const render::Capture& kill = shot("kill_" + tag);
        ASSERT_TRUE(world.find("Canvas/HitMarker").activeInHierarchy());
        ASSERT_TRUE(world.find("Canvas/ShotReport").activeInHierarchy());
        // The marker's strokes lie on the diagonals, clear of the crosshair's arms.
        const int d = int(s.h * 0.02f);
        bool red = false;  // the kill's colour
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const uint8_t* p = &kill.rgba[(size_t(cy - d + dy) * kill.width + (cx - d + dx)) * 4];
                red = red || (p[0] > 180 && p[1] < 90 && p[2] < 90);
            }
        EXPECT_TRUE(red) << "the kill's hit marker";
        const ui::Rect report = ui::screenRectOf(world.find("Canvas/ShotReport"), float(s.w), float(s.h));
        EXPECT_GE(report.x, 0.0f);
        EXPECT_LE(report.xMax(), float(s.w));
        EXPECT_GT(report.x, cx + s.h * 0.06f) << "clear of the crosshair";
        const ui::Rect ammo =
            ui::screenRectOf(world.find("Player/WeaponHUD/WeaponShade"), float(s.w), float(s.h));
        EXPECT_FALSE(report.yMax() > ammo.y && report.xMax() > ammo.x) << "clear of the ammunition block";
    }
}

}  // namespace
