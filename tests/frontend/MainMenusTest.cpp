// The main menu: its first-visit image, sensitivity, the developer-only wipe, the exit dialogue and
// its interstitials, the sound toggle, free coins, the store-page links, the panel toggle and the
// three ways on.
#include <algorithm>
#include <climits>

#include "FrontEndTestSupport.h"
#include "frontend/MainMenus.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "state/Cash.h"
#include "state/ConfigKeys.h"

namespace {

using namespace fetest;
using game::GameManager;
using game::MainMenus;

class MainMenusTest : public FrontEndTest {
protected:
    MainMenus& menu() { return get<MainMenus>(kMenu); }
    std::string item(const std::string& name) { return std::string(kItems) + "/" + name; }
    ui::Slider& slider() { return get<ui::Slider>(std::string(kMenu) + "/SettingsPanel/Window/Sensitivity"); }
};

TEST_F(MainMenusTest, TheFirstVisitOfARunHoldsTheItemsBackForEightSeconds) {
    loadAnswered();
    EXPECT_TRUE(GameManager::startad);
    EXPECT_TRUE(active(std::string(kMenu) + "/LoadingImage"));
    seconds(7.9);
    EXPECT_FALSE(active(kItems));
    seconds(0.15);
    EXPECT_TRUE(active(kItems));
    EXPECT_FALSE(active(std::string(kMenu) + "/LoadingImage"));
    // The 8 seconds are game time: a stopped clock holds the image.
    newRun();
    load();
    step();
    eng::Time::setTimeScale(0);
    seconds(9);
    EXPECT_FALSE(active(kItems));
}

TEST_F(MainMenusTest, AReturnFromAMissionShowsTheItemsAtOnceAtNormalSpeed) {
    toMenuItems();
    // A finished mission leaves game time stopped; the menu scene loads again.
    eng::Time::setTimeScale(0);
    load();
    step();
    EXPECT_TRUE(active(kItems));
    EXPECT_FALSE(active(std::string(kMenu) + "/LoadingImage"));
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

// The menu's reveal and its cash: a second after the items first show, a shine runs across the
// title, one glint after another; the cash scrambles into each new value instead of jumping to it.
TEST_F(MainMenusTest, TheMenuRevealsItselfAndItsCashScramblesAsItChanges) {
    toMenuItems();
    auto shown = [&] {
        std::vector<int> on;
        for (int k = 0; k < 6; ++k)
            if (active(item("TitleShine/Glint" + std::to_string(k)))) on.push_back(k);
        return on;
    };
    EXPECT_TRUE(shown().empty());
    std::vector<int> order;
    int frames = 0;
    for (int f = 0; f < 150; ++f) {  // two and a half seconds
        step();
        const std::vector<int> on = shown();
        ASSERT_LE(on.size(), 1u) << "one glint at a time";
        if (!on.empty() && (order.empty() || order.back() != on[0])) order.push_back(on[0]);
        if (!on.empty() && order.size() == 1) ++frames;
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_NEAR(frames, 12, 1) << "each shows for a fifth of a second";
    EXPECT_TRUE(shown().empty());

    const std::string cashText = item("CashChip/Cash");
    EXPECT_EQ(textOf(cashText), "0");
    store().setInt("Cash", 4750);
    step();
    EXPECT_NE(textOf(cashText), "4750") << "scrambling, not there yet";
    seconds(0.85);
    EXPECT_EQ(textOf(cashText), "4750");
}

TEST_F(MainMenusTest, SensitivityIsStoredAsTwoOnceAndShownOnTheSliderFromThenOn) {
    load();
    step();
    // The fixture's slider stands at 1.5: a fresh store stores 2 and leaves the slider alone.
    EXPECT_FLOAT_EQ(store().getFloat("Sensitivity"), 2.0f);
    EXPECT_FLOAT_EQ(slider().value(), 1.5f);
    // Moving the slider stores its value.
    std::string why;
    menu().ActiveDeactive(&find(std::string(kMenu) + "/SettingsPanel"));
    ASSERT_TRUE(ui::setSlider(engine(), std::string(kMenu) + "/SettingsPanel/Window/Sensitivity", 3.5f, &why))
        << why;
    EXPECT_FLOAT_EQ(store().getFloat("Sensitivity"), 3.5f);
    // The next creation of the menu shows the stored value.
    newRun();
    load();
    step();
    EXPECT_FLOAT_EQ(slider().value(), 3.5f);
    EXPECT_FLOAT_EQ(store().getFloat("Sensitivity"), 3.5f);
}

TEST_F(MainMenusTest, DeleteWipesTheStoreOnlyWithTheDeveloperKeys) {
    struct Case {
        const char* devKeys;
        bool wiped;
    };
    for (const Case c : {Case{nullptr, false}, Case{"false", false}, Case{"true", true}}) {
        SCOPED_TRACE(c.devKeys ? c.devKeys : "(unset)");
        newRun();
        store().deleteAll();
        if (c.devKeys) engine().config().set(std::string(game::config::devKeys), c.devKeys);
        toMenuItems();
        store().setInt("Cash", 700);
        store().setInt("UnlockedLevel", 5);
        seconds(0.85);  // the display scrambles into the new value
        ASSERT_EQ(textOf(item("CashChip/Cash")), "700");
        pressKey(eng::Key::Delete);
        if (c.wiped) {
            // Every key is gone but the one written after the wipe; the display scrambles to 0.
            EXPECT_EQ(store().size(), 1u);
            EXPECT_TRUE(store().has("Nos"));
            EXPECT_EQ(store().getInt("Nos", -1), 0);
            EXPECT_FALSE(store().has("consentAgree"));
            seconds(0.85);
            EXPECT_EQ(textOf(item("CashChip/Cash")), "0");
        } else {
            EXPECT_EQ(store().getInt("Cash"), 700);
            EXPECT_EQ(store().getInt("UnlockedLevel"), 5);
            EXPECT_FALSE(store().has("Nos"));
            EXPECT_EQ(textOf(item("CashChip/Cash")), "700");
        }
    }
}

TEST_F(MainMenusTest, TheBackKeyTogglesTheExitDialogueAskingForAnInterstitialEachTime) {
    toMenuItems();
    const std::string dialogue = std::string(kMenu) + "/ExitDialogue";
    const int clicks = cues("ui_click");
    pressKey(eng::Key::Escape);
    EXPECT_TRUE(active(dialogue));
    EXPECT_EQ(interstitialRequests(), 1);
    pressKey(eng::Key::Escape);
    EXPECT_FALSE(active(dialogue));
    EXPECT_EQ(interstitialRequests(), 2);
    EXPECT_EQ(cues("ui_click"), clicks + 2);
    // Shown again; Exit_No only clears the flag, so the next back key shows it (it stays up).
    pressKey(eng::Key::Escape);
    menu().Exit_No();
    EXPECT_TRUE(active(dialogue));
    pressKey(eng::Key::Escape);
    EXPECT_TRUE(active(dialogue));
    EXPECT_EQ(interstitialRequests(), 4);
    // The dialogue's No control also hides it (a scene binding); Yes quits.
    click(dialogue + "/Window/No");
    EXPECT_FALSE(active(dialogue));
    EXPECT_FALSE(menu().exitShown());
    EXPECT_FALSE(eng::Platform::quitRequested());
    pressKey(eng::Key::Escape);
    click(dialogue + "/Window/Yes");
    EXPECT_TRUE(eng::Platform::quitRequested());
}

// Sound off means no sound from the game, whatever pauses or lets audio play again on the way:
// the cues the mission plays over its own pause are silent too. The setting lasts for the run (it
// is not stored), and a menu created again shows it.
TEST_F(MainMenusTest, SoundOffSilencesEveryCueUntilTurnedOnAgain) {
    toMenuItems();
    auto hears = [](const std::string& clip) {
        const auto a = audio::AudioSystem::get().backend().audible();
        return std::find(a.begin(), a.end(), clip) != a.end();
    };
    auto heardNothing = [] { return audio::AudioSystem::get().backend().audible().empty(); };
    const std::string icon = item("SoundBtn/Icon");
    click(item("SoundBtn"));
    EXPECT_FALSE(menu().soundOn());
    EXPECT_EQ(get<ui::Image>(icon).activeSprite()->name, "icon_sound_off");
    EXPECT_TRUE(heardNothing()) << "not even the toggle's own click";
    menu().ClickSound();
    EXPECT_TRUE(heardNothing());

    // A mission lets audio play again when it starts and resumes, and plays its pause cue over
    // its own pause: none of it is heard.
    store().setInt("SelectedLevel", 0);
    load("GamePlay SandStorm");
    step(2);
    click("Canvas/ObjectiveDG/Start");
    EXPECT_EQ(cues("ui_start"), 1);
    EXPECT_TRUE(heardNothing());
    click("Canvas/PauseButton");
    EXPECT_GE(cues("pause"), 1);
    EXPECT_TRUE(heardNothing());
    click("Canvas/PauseDG/Resume");
    EXPECT_TRUE(heardNothing());

    // Back in the menu the toggle shows sound off; on again, every cue is heard.
    load();
    step();
    EXPECT_FALSE(menu().soundOn());
    EXPECT_EQ(get<ui::Image>(icon).activeSprite()->name, "icon_sound_off");
    click(item("SoundBtn"));
    EXPECT_TRUE(menu().soundOn());
    EXPECT_EQ(get<ui::Image>(icon).activeSprite()->name, "icon_sound_on");
    EXPECT_TRUE(hears("ui_click"));

    // With sound on, the pause cue is heard although the pause holds the rest of the game's sound.
    load("GamePlay SandStorm");
    step(2);
    click("Canvas/ObjectiveDG/Start");
    click("Canvas/PauseButton");
    EXPECT_TRUE(audio::AudioSystem::paused());
    EXPECT_TRUE(hears("pause"));

    // A new run starts with sound on.
    load();
    step();
    click(item("SoundBtn"));
    newRun();
    load();
    step();
    EXPECT_TRUE(menu().soundOn());
    menu().ClickSound();
    EXPECT_TRUE(hears("ui_click"));
}

TEST_F(MainMenusTest, FreeCoinsSetsAMillionFromTheHundredAndFirstCall) {
    toMenuItems();
    store().setInt("Cash", 40);
    for (int i = 0; i < 100; ++i) menu().FreeCoins();
    EXPECT_EQ(store().getInt("Cash"), 40);
    EXPECT_FALSE(store().has("UnlockedWave"));
    menu().FreeCoins();
    EXPECT_EQ(store().getInt("Cash"), 1000000);
    for (const char* key : {"UnlockedWave", "UnlockedLevel_Snow", "UnlockedLevel_City"})
        EXPECT_EQ(store().getInt(key), 9) << key;
    EXPECT_EQ(store().getInt("UnlockedLevel"), 0);
    // Every later call sets the amount again rather than adding, whatever the cash was.
    for (int start : {5, 2000000, INT_MIN, INT_MAX}) {
        store().setInt("Cash", start);
        menu().FreeCoins();
        EXPECT_EQ(store().getInt("Cash"), 1000000) << start;
    }
    // The counter lives with the menu: a new one starts from 0.
    load();
    step();
    store().setInt("Cash", 40);
    menu().FreeCoins();
    EXPECT_EQ(store().getInt("Cash"), 40);
}

TEST_F(MainMenusTest, TheRateAndGameLinkControlsShowOnlyWithAStorePageAndOpenIt) {
    toMenuItems();
    // With no store page they would open nothing: they are not shown.
    EXPECT_FALSE(active(item("RateUs")));
    EXPECT_FALSE(active(item("MoreGames")));
    engine().config().set(std::string(game::config::storePageUrl), "https://store.example/hunter");
    step();
    ASSERT_TRUE(active(item("RateUs")));
    ASSERT_TRUE(active(item("MoreGames")));
    const int clicks = cues("ui_click");
    click(item("RateUs"));
    click(item("MoreGames"));
    EXPECT_EQ(cues("ui_click"), clicks + 2);
    // The game link's own argument ("more-games") is not an address: the store page opens.
    ASSERT_EQ(eng::Platform::openedURLs().size(), 2u);
    for (const auto& u : eng::Platform::openedURLs()) EXPECT_EQ(u, "https://store.example/hunter");
    // Called without a page (a control bound elsewhere), they still open nothing.
    engine().config().set(std::string(game::config::storePageUrl), "");
    menu().Rate_Us();
    menu().GameLink("more-games");
    EXPECT_EQ(eng::Platform::openedURLs().size(), 2u);
    step();
    EXPECT_FALSE(active(item("RateUs")));
}

TEST_F(MainMenusTest, APanelToggleSwapsTheSoldierAndTheCloseControl) {
    toMenuItems();
    const std::string panel = std::string(kMenu) + "/SettingsPanel";
    const int backs = cues("ui_back");
    click(item("SettingsBtn"));
    EXPECT_TRUE(active(panel));
    EXPECT_FALSE(active("Soldier"));
    EXPECT_TRUE(active(std::string(kMenu) + "/CloseBtn"));
    click(std::string(kMenu) + "/CloseBtn");
    EXPECT_FALSE(active(panel));
    EXPECT_TRUE(active("Soldier"));
    EXPECT_FALSE(active(std::string(kMenu) + "/CloseBtn"));
    EXPECT_EQ(cues("ui_back"), backs + 2);
}

TEST_F(MainMenusTest, PlayLoadsTheLevelSelectionSceneBehindTheLoadingOverlay) {
    toMenuItems();
    const eng::quat before = find("Loading/Spinner").transform().localRotation();
    click(item("Play"));
    EXPECT_EQ(cues("ui_start"), 1);
    EXPECT_TRUE(active("Loading"));
    // The spinner turns on the routine's first step.
    EXPECT_LT(std::abs(glm::dot(before, find("Loading/Spinner").transform().localRotation())), 0.9999f);
    for (int i = 0; i < 5 && scene() != "LevelSelection"; ++i) step();
    EXPECT_EQ(scene(), "LevelSelection");
    step();
    EXPECT_TRUE(active(kLevels));
    EXPECT_FALSE(active(kMenu));
}

TEST_F(MainMenusTest, StartGameOpensTheGunShopAtOnceAndFadeSwitchesPanelsAndCameras) {
    toMenuItems();
    click(item("Start"));
    EXPECT_TRUE(active(kShop));
    EXPECT_FALSE(active(kMenu));
    EXPECT_EQ(cues("ui_start"), 1);

    newRun();
    toMenuItems();
    click(item("Levels"));
    click(item("Levels"));  // dropped: a switch is under way
    EXPECT_TRUE(menu().switching());
    seconds(1.95);
    EXPECT_TRUE(active(kMenu));
    EXPECT_TRUE(active("MMCam"));
    seconds(0.1);
    EXPECT_TRUE(active(kLevels));
    EXPECT_FALSE(active(kMenu));
    EXPECT_FALSE(active("MMCam"));
    EXPECT_TRUE(active("LSCam"));
    EXPECT_FALSE(menu().switching());
    EXPECT_EQ(cues("ui_back"), 0);  // this switch has no cue
}

}  // namespace
