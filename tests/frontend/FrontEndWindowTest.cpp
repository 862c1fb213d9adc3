// The game's screens in a real (or virtual, Xvfb) window at five sizes from the smallest window to
// 4K and from 4:3 to 21:9: the main menu, the level screen, the gun shop and a mission's HUD under
// its pause dialog. On each, every control a tap reaches and every text on top lies inside the
// safe area, and none overlaps another. Set HUNT_SHOT_DIR to keep the screenshots. Skipped when
// no display can be opened.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/RegisterAll.h"
#include "platform/engine/Config.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Settings.h"
#include "platform/kits/FirstPersonController.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/TouchControls.h"
#include "platform/render/Window.h"
#include "platform/ui/Focus.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Text.h"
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

    // A finger event as a touch screen sends it, at `px` in drawable pixels; the window takes it
    // at its next poll.
    void finger(Uint32 type, SDL_FingerID id, eng::vec2 px) {
        const eng::vec2 size = window->size();
        SDL_Event ev{};
        ev.type = type;
        ev.tfinger.touchId = 1;
        ev.tfinger.fingerId = id;
        ev.tfinger.x = px.x / size.x;
        ev.tfinger.y = px.y / size.y;
        ev.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
        SDL_PushEvent(&ev);
    }
    void tapAt(eng::vec2 px) {
        finger(SDL_FINGERDOWN, 7, px);
        frame();
        finger(SDL_FINGERUP, 7, px);
        frame();
    }
    void tapOn(const std::string& path) {
        SCOPED_TRACE(path);
        const eng::vec2 size = window->size();
        tapAt(ui::screenRectOf(world.find(path), size.x, size.y).center());
    }
    // A frame as the window runs it: its events, then the engine's frame (not drawn).
    void frame() {
        window->detach();
        window->attach(world.engine());
        ASSERT_TRUE(window->pollEvents());
        window->detach();
        world.step();
        window->attach(world.engine());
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
        ui::Focus::of(world.engine()).move(world.engine(), ui::Direction::Down);  // a pad's first press
        check("menu_focus");
        ui::Focus::of(world.engine()).setShown(false);
        world.input().pressKey(eng::Key::Escape);  // the back key: the exit question
        world.step();
        world.input().releaseKey(eng::Key::Escape);
        ASSERT_TRUE(world.find("Canvas/MainMenu/ExitDialogue").activeInHierarchy());
        check("exit");
        click("Canvas/MainMenu/ExitDialogue/Window/No");
        run(0.5);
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

// The first touch brings up the on-screen controls; the menus work by touch; in play the stick
// moves, dragging looks, the buttons fire, and the HUD's pause control still takes a tap. The
// controls keep to the safe area, apart from each other and from the HUD, each at least 48 pixels
// across, and go away at a mouse movement or a key.
TEST_F(ScreensWindow, TouchPlaysTheGameAndWorksTheMenus) {
    for (const Size& s : {Size{1920, 1080, "reference"}, Size{854, 480, "smallest window"},
                          Size{1024, 768, "4:3"}, Size{2560, 1080, "21:9"}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " " + s.what);
        if (!open(s)) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
        eng::Time::setTimeScale(1);
        world.settings().setInt("SelectedLevel", 2);
        ASSERT_TRUE(world.load("GamePlay SandStorm"));
        frame();
        ASSERT_TRUE(world.find("Canvas/ObjectiveDG").activeInHierarchy());
        EXPECT_FALSE(window->touch().shown());
        tapOn("Canvas/ObjectiveDG/Start");  // a dialog's control, by touch
        EXPECT_TRUE(window->touch().shown()) << "the first touch brings the controls up";
        ASSERT_FALSE(world.find("Canvas/ObjectiveDG").activeInHierarchy());
        ASSERT_TRUE(world.engine().system<render::RenderWorld>().cursorLocked()) << "play";
        for (int i = 0; i < 30; ++i) frame();

        // Where the controls stand: checked with the HUD as its controls.
        check("touch");
        const eng::vec2 size = window->size();
        ImFont* f = ImGui::GetIO().Fonts->Fonts[0];
        const test::Measure measure = [f](std::string_view t, float px) {
            return f->CalcTextSizeA(px, FLT_MAX, 0.0f, t.data(), t.data() + t.size()).x;
        };
        const test::ShownScreen hud = test::shownScreen(world.engine(), size.x, size.y, measure);
        const auto layout = window->touch().layout(size);
        ASSERT_EQ(layout.buttons.size(), 6u);
        std::vector<render::TouchControls::Control> all = layout.buttons;
        all.push_back(layout.stick);
        const ui::Rect safe = ui::safeArea(size.x, size.y);
        for (size_t i = 0; i < all.size(); ++i) {
            const auto& c = all[i];
            SCOPED_TRACE(i == layout.buttons.size() ? "the stick" : "touch button " + std::to_string(i));
            EXPECT_GE(2 * c.radius, render::TouchControls::kMinButton);
            const ui::Rect box{c.centre.x - c.radius, c.centre.y - c.radius, 2 * c.radius, 2 * c.radius};
            EXPECT_TRUE(test::inside(box, safe)) << "outside the safe area";
            for (size_t k = i + 1; k < all.size(); ++k) {
                const eng::vec2 d = all[k].centre - c.centre;
                EXPECT_GE(std::sqrt(d.x * d.x + d.y * d.y), c.radius + all[k].radius)
                    << "overlaps control " << k;
            }
            for (const test::ShownControl& h : hud.controls)
                EXPECT_FALSE(test::overlaps(box, h.rect)) << "over " << h.path;
            for (const test::ShownText& t : hud.texts)
                EXPECT_FALSE(test::overlaps(box, t.box)) << "over \"" << t.text << "\"";
        }

        // Fire: the finger on the button holds the trigger.
        ui::Text& ammo = world.get<ui::Text>("Player/WeaponHUD/Ammo");
        const int full = std::stoi(ammo.text);
        finger(SDL_FINGERDOWN, 1, layout.buttons[0].centre);
        for (int i = 0; i < 20; ++i) frame();
        EXPECT_TRUE(world.input().getButton("Fire1"));
        finger(SDL_FINGERUP, 1, layout.buttons[0].centre);
        frame();
        EXPECT_FALSE(world.input().getButton("Fire1"));
        EXPECT_LT(std::stoi(ammo.text), full) << "shots fired";

        // The stick: a finger down on the left and pushed up walks forward.
        const eng::vec2 at{size.x * 0.2f, size.y * 0.6f};
        finger(SDL_FINGERDOWN, 2, at);
        frame();
        finger(SDL_FINGERMOTION, 2, at + eng::vec2(0, -size.y * 0.2f));
        frame();
        EXPECT_GT(world.input().getAxis("Vertical"), 0.9f);
        // A second finger drags on the right: it looks around while the first still walks.
        const float yaw = eng::findObjectOfType<kits::FirstPersonController>()->yaw();
        const eng::vec2 look{size.x * 0.6f, size.y * 0.3f};
        finger(SDL_FINGERDOWN, 3, look);
        frame();
        finger(SDL_FINGERMOTION, 3, look + eng::vec2(size.y * 0.1f, 0));
        frame();
        EXPECT_GT(world.input().getAxis("Vertical"), 0.9f);
        const float turned =
            std::fmod(eng::findObjectOfType<kits::FirstPersonController>()->yaw() - yaw + 360.0f, 360.0f);
        EXPECT_GT(turned, 5.0f) << "a drag of a tenth of the height turns the view";
        EXPECT_LT(turned, 60.0f);
        finger(SDL_FINGERUP, 2, at);
        finger(SDL_FINGERUP, 3, look);
        frame();
        EXPECT_FLOAT_EQ(world.input().getAxis("Vertical"), 0.0f);

        // The HUD's pause control takes a tap, and the pause dialog's Resume another.
        tapOn("Canvas/PauseButton");
        EXPECT_TRUE(world.find("Canvas/PauseDG").activeInHierarchy());
        tapOn("Canvas/PauseDG/Resume");
        EXPECT_FALSE(world.find("Canvas/PauseDG").activeInHierarchy());

        // The mouse takes the controls away; the next touch brings them back; a key too.
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.xrel = 40;
        SDL_PushEvent(&move);
        frame();
        EXPECT_FALSE(window->touch().shown());
        finger(SDL_FINGERDOWN, 4, look);
        finger(SDL_FINGERUP, 4, look);
        frame();
        EXPECT_TRUE(window->touch().shown());
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.scancode = SDL_SCANCODE_W;
        SDL_PushEvent(&key);
        key.type = SDL_KEYUP;
        SDL_PushEvent(&key);
        frame();
        EXPECT_FALSE(window->touch().shown());
    }
}

// The main menu, the level screen and the gun shop by touch.
TEST_F(ScreensWindow, TheMenusWorkByTouch) {
    if (!open({1280, 720, "720p"})) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
    ASSERT_TRUE(world.load("MainMenu"));
    frame();
    if (world.find("ConsentPanel").activeInHierarchy()) tapOn("ConsentPanel/Window/Accept");
    EXPECT_FALSE(world.find("ConsentPanel").activeInHierarchy());
    run(8.1);
    tapOn("Canvas/MainMenu/MenuItems/Levels");
    run(3.1);
    ASSERT_TRUE(world.find("Canvas/LevelSelection").activeInHierarchy());
    tapOn("Canvas/LevelSelection/GunShop");
    run(3.1);
    ASSERT_TRUE(world.find("Canvas/GunSelection").activeInHierarchy());
    tapOn("Canvas/GunSelection/TopBar/Back");
    run(3.1);
    EXPECT_TRUE(world.find("Canvas/LevelSelection").activeInHierarchy());
}

}  // namespace
