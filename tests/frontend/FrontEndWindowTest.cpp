// The game's screens in a real (or virtual, Xvfb) window at five sizes from the smallest window to
// 4K and from 4:3 to 21:9: the main menu, the level screen, the gun shop and a mission's HUD under
// its pause dialog. On each, every control a tap reaches and every text on top lies inside the
// safe area, and none overlaps another. Set HUNT_SHOT_DIR to keep the screenshots. Skipped when
// no display can be opened.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/RegisterAll.h"
#include "platform/engine/Config.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Settings.h"
#include "platform/render/Window.h"
#include "platform/ui/Testing.h"
#include "state/ConfigKeys.h"
#include "state/GameManager.h"
#include "support/ScreenLayout.h"
#include "support/TestWorld.h"

namespace {

struct Size {
    int w, h;
    const char* what;
};
const Size kSizes[] = {
    {854, 480, "smallest window"}, {1024, 768, "4:3"}, {1920, 1080, "1080p"},
    {2560, 1080, "21:9"},          {3840, 2160, "4K"},
};

class ScreensWindow : public ::testing::Test {
protected:
    ScreensWindow() {
        app::registerAllTypes();
        eng::Config& c = world.engine().config();
        c.set(std::string(game::config::promoFeedUrl), "");
        c.set(std::string(game::config::countryLookupUrl), "");
        c.set("ads.loadSeconds", "1000000");
        c.set("ads.bannerInterval", "0");
    }
    ~ScreensWindow() override {
        if (window) window->close();
    }
    bool open(const Size& s) {
        if (window) window->close();
        window = std::make_unique<render::Window>();
        if (!window->open({"Hunter", s.w, s.h, false, false, false})) return false;
        window->attach(world.engine());
        tag = std::to_string(s.w) + "x" + std::to_string(s.h);
        return true;
    }
    // Runs frames without drawing them: the software renderer is slow, and only pictures count.
    void run(double seconds) {
        window->detach();
        world.seconds(seconds);
        window->attach(world.engine());
    }
    void click(const std::string& path) {
        std::string why;
        ASSERT_TRUE(ui::click(world.engine(), path, &why)) << path << ": " << why;
    }
    // One frame drawn (kept as HUNT_SHOT_DIR/<name>_<size>.png), then the layout rules on it.
    void check(const std::string& name) {
        SCOPED_TRACE(name);
        std::filesystem::path png;
        if (const char* dir = std::getenv("HUNT_SHOT_DIR"))
            png = std::filesystem::path(dir) / (name + "_" + tag + ".png");
        window->requestCapture(png);
        world.step();
        const eng::vec2 size = window->size();
        ASSERT_EQ(window->lastCapture().width, int(size.x));
        ImFont* f = ImGui::GetIO().Fonts->Fonts[0];
        const test::Measure measure = [f](std::string_view t, float px) {
            return f->CalcTextSizeA(px, FLT_MAX, 0.0f, t.data(), t.data() + t.size()).x;
        };
        const test::ShownScreen shown = test::shownScreen(world.engine(), size.x, size.y, measure);
        EXPECT_FALSE(shown.controls.empty()) << "nothing to tap";
        test::expectNoOverlapInSafeArea(shown, size.x, size.y);
    }

    test::TestWorld world;
    std::unique_ptr<render::Window> window;
    std::string tag;
};

TEST_F(ScreensWindow, TheFrontEndScreensKeepApartInsideTheSafeAreaAtEverySize) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " " + s.what);
        if (!open(s)) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
        world.settings().setInt("UnlockedLevel", 12);
        ASSERT_TRUE(world.load("MainMenu"));
        world.step();
        if (world.find("ConsentPanel").activeInHierarchy()) {  // answered once, it stays answered
            check("consent");
            click("ConsentPanel/Window/Accept");
        }
        run(8.1);
        ASSERT_TRUE(world.find("Canvas/MainMenu/MenuItems").activeInHierarchy());
        check("menu");
        click("Canvas/MainMenu/MenuItems/Levels");
        run(3.1);
        ASSERT_TRUE(world.find("Canvas/LevelSelection").activeInHierarchy());
        check("levels");
        click("Canvas/LevelSelection/GunShop");
        run(3.1);
        ASSERT_TRUE(world.find("Canvas/GunSelection").activeInHierarchy());
        check("gunshop");
        click("Canvas/GunSelection/GunsParent/GunScroll/Skins");
        run(0.5);
        check("skins");
    }
}

TEST_F(ScreensWindow, AMissionsHudAndItsPauseDialogKeepApartInsideTheSafeAreaAtEverySize) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " " + s.what);
        if (!open(s)) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
        eng::Time::setTimeScale(1);
        world.settings().setInt("SelectedLevel", 2);
        ASSERT_TRUE(world.load("GamePlay SandStorm"));
        world.step();
        check("objective");
        click("Canvas/ObjectiveDG/Start");
        run(1.0);
        check("hud");
        click("Canvas/PauseButton");
        world.step();
        check("pause");
        eng::Time::setTimeScale(1);
    }
}

}  // namespace
