#pragma once
// The front-end tests' world: a fresh headless engine per test on the front-end fixture
// (tests/data/scenes/FrontEndMenu.json: the three panels with twelve level buttons, three guns with
// their stats and models, seven skin records, the loading overlay, the services and the consent
// panel); the starts load the game's real mission scenes ("GamePlay_1", "GamePlay SandStorm").
// Ads never fill, so every interstitial request shows as one "not ready" line.
#include <gtest/gtest.h>

#include "app/RegisterAll.h"

#include <string>

#include "effects/register_effects.h"
#include "frontend/register_frontend.h"
#include "missions/register_missions.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Settings.h"
#include "platform/fader/Fader.h"
#include "platform/render/RenderComponents.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Text.h"
#include "services/register_services.h"
#include "state/ConfigKeys.h"
#include "state/GameManager.h"
#include "state/register_state.h"
#include "support/TestWorld.h"

namespace fetest {

inline constexpr const char* kNotReady = "Interstitial Ad are not ready. Please try again later.";
inline constexpr const char* kFixture = "FrontEndMenu";

// Paths in the fixture.
inline constexpr const char* kMenu = "Canvas/MainMenu";
inline constexpr const char* kItems = "Canvas/MainMenu/MenuItems";
inline constexpr const char* kLevels = "Canvas/LevelSelection";
inline constexpr const char* kShop = "Canvas/GunSelection";
inline constexpr const char* kGunScroll = "Canvas/GunSelection/GunsParent/GunScroll";
inline constexpr const char* kSkinScroll = "Canvas/GunSelection/GunsParent/SkinScroll";

class FrontEndTest : public ::testing::Test {
protected:
    FrontEndTest() {
        // Every type of the game: the real mission scenes are loaded too.
        app::registerAllTypes();
        beginRun();
    }

    // A new run of the game on the same data folder: a fresh engine, and with it fresh shared
    // state, audio and platform requests.
    void newRun() {
        w_.restart();
        beginRun();
    }
    // The installation settings that every run starts with.
    void beginRun() {
        // No web requests from the promo loader, and no ad ever fills.
        eng::Config& c = w_.engine().config();
        c.set(std::string(game::config::promoFeedUrl), "");
        c.set(std::string(game::config::countryLookupUrl), "");
        c.set("ads.loadSeconds", "1000000");
        c.set("ads.bannerInterval", "0");
        w_.log().clear();
    }

    eng::Engine& engine() { return w_.engine(); }
    eng::Settings& store() { return w_.settings(); }
    eng::Input& input() { return w_.input(); }
    eng::LogCapture& log() { return w_.log(); }
    void step(int frames = 1) { w_.step(frames); }
    void seconds(double s) { w_.seconds(s); }
    const std::string& scene() { return engine().activeScene().name; }

    void load(const std::string& name = kFixture) { ASSERT_TRUE(w_.load(name)); }

    eng::GameObject& find(const std::string& path) { return w_.find(path); }
    template <class T>
    T& get(const std::string& path) {
        return w_.get<T>(path);
    }
    bool active(const std::string& path) { return find(path).activeInHierarchy(); }
    std::string textOf(const std::string& path) { return get<ui::Text>(path).text; }

    void click(const std::string& path) {
        std::string why;
        EXPECT_TRUE(ui::click(engine(), path, &why)) << path << ": " << why;
    }
    void pressKey(eng::Key k) {
        input().pressKey(k);
        step();
        input().releaseKey(k);
    }

    int cues(const std::string& clip) { return audio::AudioSystem::get().recorder()->countPlayed(clip); }
    // The clips started so far, in order.
    std::vector<std::string> cueList() {
        std::vector<std::string> out;
        for (auto& p : audio::AudioSystem::get().recorder()->played()) out.push_back(p.clip);
        return out;
    }
    int interstitialRequests() { return log().count(kNotReady); }

    // The fixture with the consent answered (so the ad service is initialised) and its first
    // frame run; the first visit's image is still up.
    void loadAnswered() {
        load();
        step();
        // A stored answer answers by itself at creation and hides the panel.
        if (active("ConsentPanel")) click("ConsentPanel/Window/Accept");
    }
    // Up to the menu items, past the first visit's 8 seconds.
    void toMenuItems() {
        loadAnswered();
        seconds(8.05);
        ASSERT_TRUE(active(kItems));
    }
    // A faded switch: the panels change 2 seconds after the tap, the fader is clear at 3.
    void waitSwitch() { seconds(3.05); }
    void toLevelScreen() {
        toMenuItems();
        click(std::string(kItems) + "/Levels");
        waitSwitch();
        ASSERT_TRUE(active(kLevels));
    }
    void toShop() {
        toLevelScreen();
        click(std::string(kLevels) + "/GunShop");
        waitSwitch();
        ASSERT_TRUE(active(kShop));
    }

private:
    test::TestWorld w_;
};

}  // namespace fetest
