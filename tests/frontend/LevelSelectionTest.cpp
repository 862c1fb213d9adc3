// The level screen: locks rebuilt from "UnlockedLevel", the highlight and tween of the chosen level
// (cleared on every button, however many), the briefing and the lit chapter and mode controls of
// the choice in force, the note at a tap on a locked level, the shared guard of its two switches,
// and the start that plays the story level or the waves level in its waves scene; on the game's
// own scenes, every briefing tells the mission its start plays.
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "FrontEndTestSupport.h"
#include "frontend/Level_Selection.h"
#include "frontend/WavesScenes.h"
#include "missions/GamePlay.h"
#include "platform/tween/TweenAnimation.h"

namespace {

using namespace fetest;
using game::GameManager;
using game::Level_Selection;

constexpr int kButtons = 12;  // the fixture's level buttons

class LevelSelectionTest : public FrontEndTest {
protected:
    Level_Selection& screen() { return get<Level_Selection>(kLevels); }
    std::string button(int n) { return std::string(kLevels) + "/Grid/Level" + std::to_string(n); }
    bool lit(int n) { return active(button(n) + "/Highlight"); }
    bool unlockedShown(int n) { return active(button(n) + "/Unlocked") && !active(button(n) + "/Lock"); }
    bool lockedShown(int n) { return !active(button(n) + "/Unlocked") && active(button(n) + "/Lock"); }
    tween::Handle tweenOf(int n) { return get<tween::TweenAnimation>(button(n)).tween(); }
    bool pulsing(int n) { return tweenOf(n).playing(); }
    std::string story() { return textOf(std::string(kLevels) + "/Briefing/Story"); }
    std::string note() { return std::string(kLevels) + "/Grid/LockedNote"; }
    std::string choice(const std::string& name) { return std::string(kLevels) + "/Choices/" + name; }
    // Which chapter and mode controls are lit, as "chapter 1, story"; "none" parts when unlit.
    std::string litChoices() {
        std::string chapter = "none", mode = "none";
        for (int c : {1, 2})
            if (active(choice("Chapter" + std::to_string(c)) + "/Lit")) chapter = std::to_string(c);
        if (active(choice("StoryMode/Lit"))) mode = "story";
        if (active(choice("WavesMode/Lit"))) mode = mode == "none" ? "waves" : "both";
        return "chapter " + chapter + ", " + mode;
    }
    // The level screen shown with `unlocked` stored, past its switch.
    void show(int unlocked) {
        store().setInt("UnlockedLevel", unlocked);
        toLevelScreen();
        log().clear();
    }
};

TEST_F(LevelSelectionTest, AFreshStoreOpensLevelZeroOnly) {
    toLevelScreen();
    EXPECT_TRUE(unlockedShown(0));
    for (int n = 1; n < kButtons; ++n) EXPECT_TRUE(lockedShown(n)) << n;
    EXPECT_TRUE(pulsing(0));
    EXPECT_FALSE(pulsing(1));
    EXPECT_FALSE(store().has("SelectedLevel"));
    EXPECT_EQ(textOf(std::string(kLevels) + "/TopBar/CashChip/Cash"), "0");
}

TEST_F(LevelSelectionTest, TheLocksFollowTheStoredLevelEachTimeThePanelIsShown) {
    struct Case {
        int unlocked;
        int lastOpen;  // -1: none
        int restarted;
        bool error;
    };
    // Beyond the buttons every button opens, with a set-up error line; below zero none does, and
    // the button of the last level marked before is restarted.
    for (const Case c : {Case{0, 0, 0, false}, Case{4, 4, 4, false}, Case{11, 11, 11, false},
                         Case{19, 11, 11, true}, Case{-1, -1, 0, false}}) {
        SCOPED_TRACE(c.unlocked);
        newRun();
        show(0);
        find(kLevels).setActive(false);
        store().setInt("UnlockedLevel", c.unlocked);
        find(kLevels).setActive(true);
        for (int n = 0; n < kButtons; ++n) EXPECT_EQ(unlockedShown(n), n <= c.lastOpen) << n;
        EXPECT_TRUE(pulsing(c.restarted));
        EXPECT_EQ(log().anyContaining("level buttons"), c.error);
    }
}

TEST_F(LevelSelectionTest, ChoosingALevelClearsTheHighlightAndTweenOfEveryButton) {
    show(11);
    const int clicks = cues("ui_click");
    // Levels 10 and 11 lie past the first ten buttons: their highlight must go too.
    click(button(11));
    EXPECT_TRUE(lit(11));
    EXPECT_TRUE(pulsing(11));
    EXPECT_EQ(store().getInt("SelectedLevel"), 11);
    click(button(3));
    EXPECT_EQ(store().getInt("SelectedLevel"), 3);
    for (int n = 0; n < kButtons; ++n) {
        EXPECT_EQ(lit(n), n == 3) << n;
        EXPECT_EQ(pulsing(n), n == 3) << n;
    }
    EXPECT_EQ(cues("ui_click"), clicks + 2);
}

TEST_F(LevelSelectionTest, ALockedLevelIsNotChosenAndSaysSo) {
    show(2);
    click(button(1));
    const int clicks = cues("ui_click");
    const int errors = cues("error");
    click(button(7));
    EXPECT_EQ(store().getInt("SelectedLevel"), 1);
    EXPECT_TRUE(lit(1));
    EXPECT_FALSE(lit(7));
    EXPECT_EQ(cues("ui_click"), clicks);
    EXPECT_EQ(cues("error"), errors + 1);
    // The briefing stays with the level Start plays; a note says why nothing happened.
    EXPECT_EQ(story(), "Chapter one, level 1");
    EXPECT_TRUE(active(note()));
    EXPECT_EQ(textOf(note() + "/Text"), "Level 8 is locked: complete level 3 first.");
    seconds(2.1);
    EXPECT_FALSE(active(note()));
}

TEST_F(LevelSelectionTest, TheBriefingAndTheLitControlsFollowTheChoiceInForce) {
    show(5);
    // On arrival: level 1 (none chosen yet), its chapter, the story mode, and its briefing.
    EXPECT_TRUE(lit(0));
    EXPECT_EQ(litChoices(), "chapter 1, story");
    EXPECT_EQ(story(), "Chapter one, level 0");
    EXPECT_EQ(textOf(std::string(kLevels) + "/Briefing/Header"), "LEVEL 1 - STORY");
    click(button(2));
    EXPECT_EQ(story(), "Chapter one, level 2");
    // A chapter chooses its highest unlocked level at once, with cue, highlight and tween.
    const int clicks = cues("ui_click");
    click(choice("Chapter1"));
    EXPECT_EQ(GameManager::ChapterNo, 1);
    EXPECT_EQ(store().getInt("Chapter1"), 1);
    EXPECT_EQ(store().getInt("SelectedLevel"), 5);
    EXPECT_TRUE(lit(5));
    EXPECT_FALSE(lit(2));
    EXPECT_TRUE(pulsing(5));
    EXPECT_EQ(cues("ui_click"), clicks + 1);
    EXPECT_EQ(story(), "Chapter one, level 5");
    // Chapter 2 (levels 11 and 12 of the fixture) is not open yet: its first level says so.
    click(choice("Chapter2"));
    EXPECT_EQ(store().getInt("Chapter2"), 1);
    EXPECT_TRUE(active(note()));
    EXPECT_EQ(store().getInt("SelectedLevel"), 5);
    EXPECT_EQ(litChoices(), "chapter 1, story");
    store().setInt("UnlockedLevel", 11);
    click(choice("Chapter2"));
    EXPECT_EQ(store().getInt("SelectedLevel"), 11);
    EXPECT_EQ(litChoices(), "chapter 2, story");
    EXPECT_EQ(story(), "Chapter two, level 11");
    // The mode changes the briefing at once, for the level chosen.
    click(choice("WavesMode"));
    EXPECT_EQ(GameManager::Mode, 1);
    EXPECT_EQ(litChoices(), "chapter 2, waves");
    EXPECT_EQ(story(), "Waves, level 11");
    EXPECT_EQ(textOf(std::string(kLevels) + "/Briefing/Header"), "LEVEL 12 - WAVES");
    click(button(9));
    EXPECT_EQ(story(), "Waves, level 9");
    EXPECT_EQ(litChoices(), "chapter 1, waves");
    click(choice("StoryMode"));
    EXPECT_EQ(GameManager::Mode, 0);
    EXPECT_EQ(story(), "Chapter one, level 9");
    EXPECT_EQ(litChoices(), "chapter 1, story");
}

TEST_F(LevelSelectionTest, AfterAReturnTheScreenShowsTheChoiceStillInForce) {
    show(3);
    click(choice("WavesMode"));
    click(button(2));
    // Back from a mission: the menu scene loads again.
    load();
    step();
    click(std::string(kItems) + "/Levels");
    waitSwitch();
    EXPECT_EQ(GameManager::Mode, 1);
    EXPECT_TRUE(lit(2));
    EXPECT_EQ(litChoices(), "chapter 1, waves");
    EXPECT_EQ(story(), "Waves, level 2");
    // A choice past the open levels (the next-level control stores one) comes back within them.
    load();
    step();
    store().setInt("SelectedLevel", 9);
    click(std::string(kItems) + "/Levels");
    waitSwitch();
    EXPECT_EQ(store().getInt("SelectedLevel"), 3);
    EXPECT_TRUE(lit(3));
    EXPECT_EQ(story(), "Waves, level 3");
}

TEST_F(LevelSelectionTest, ThePlainVariantHighlightsWithoutCueStoryOrTween) {
    show(4);
    click(button(2));
    const std::string before = story();
    const int clicks = cues("ui_click");
    screen().Level_Selects(6);  // locked: nothing at all
    EXPECT_EQ(store().getInt("SelectedLevel"), 2);
    screen().Level_Selects(4);
    EXPECT_EQ(store().getInt("SelectedLevel"), 4);
    EXPECT_TRUE(lit(4));
    EXPECT_FALSE(lit(2));
    EXPECT_TRUE(pulsing(2));  // tweens are not touched
    EXPECT_EQ(story(), before);
    EXPECT_EQ(cues("ui_click"), clicks);
}

TEST_F(LevelSelectionTest, ALevelWithoutAButtonIsASetUpErrorNotACrash) {
    show(30);
    screen().Level_Select(30);
    screen().Level_Select(-1);
    screen().Level_Selects(-2);
    EXPECT_TRUE(log().containsError("Level_Selection on \"Canvas/LevelSelection\": no level button 30"));
    EXPECT_TRUE(log().containsError("Level_Selection on \"Canvas/LevelSelection\": no level button -1"));
    EXPECT_FALSE(store().has("SelectedLevel"));
}

TEST_F(LevelSelectionTest, BackAndGunShopShareOneGuard) {
    show(0);
    const int backs = cues("ui_back");
    click(std::string(kLevels) + "/TopBar/Back");
    // At the tap: the cameras change back (LS off, MM on) and the cue plays; the panels wait.
    EXPECT_FALSE(active("LSCam"));
    EXPECT_TRUE(active("MMCam"));
    EXPECT_EQ(cues("ui_back"), backs + 1);
    click(std::string(kLevels) + "/GunShop");
    click(std::string(kLevels) + "/TopBar/Back");
    EXPECT_EQ(cues("ui_back"), backs + 1);
    seconds(1.9);
    EXPECT_TRUE(active(kLevels));
    seconds(0.15);
    EXPECT_TRUE(active(kMenu));
    EXPECT_FALSE(active(kLevels));
    EXPECT_FALSE(active(kShop));
    EXPECT_FALSE(screen().switching());
    // The gun-shop control works again once the screen is back.
    seconds(1);
    click(std::string(kItems) + "/Levels");
    waitSwitch();
    click(std::string(kLevels) + "/GunShop");
    EXPECT_EQ(cues("ui_back"), backs + 2);
    seconds(2.05);
    EXPECT_TRUE(active(kShop));
    EXPECT_TRUE(active("GunModelsParent"));
    EXPECT_FALSE(active(kLevels));
}

TEST_F(LevelSelectionTest, StartPlaysTheStoryLevelOrTheWavesLevelInItsWavesScene) {
    struct Case {
        const char* mode;
        int level;
        std::string scene;
    };
    // A waves level plays where a waves mission's Next would take it.
    for (const Case& c :
         {Case{"StoryMode", 2, "GamePlay SandStorm"}, Case{"WavesMode", 2, *game::GamePlay::wavesScene(2)},
          Case{"WavesMode", 4, *game::GamePlay::wavesScene(4)}}) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.level));
        newRun();
        show(4);
        click(choice(c.mode));
        click(button(c.level));
        click(std::string(kLevels) + "/Start");
        EXPECT_EQ(cues("ui_start"), 1);
        EXPECT_TRUE(active("Loading"));
        for (int i = 0; i < 5 && scene() != c.scene; ++i) step();
        ASSERT_EQ(scene(), c.scene);
        step();
        ASSERT_TRUE(game::GamePlay::instance);
        EXPECT_EQ(game::GamePlay::instance->selectedLevel(), c.level);
    }
    EXPECT_EQ(game::wavesScene(2), "GamePlay_3");
}

// The game's own level screen and missions: every briefing is the whole story of the mission that
// Start plays for it, a waves mission's count of waves and kills included.
TEST_F(LevelSelectionTest, EveryBriefingTellsTheMissionItsStartPlays) {
    auto missionStories = [](const std::string& scene) {
        std::ifstream in(test::assetsDir() / "scenes" / (scene + ".json"));
        const nlohmann::json doc = nlohmann::json::parse(in);
        std::vector<std::string> out;
        for (const auto& o : doc["objects"])
            if (o.value("prefab", "") == "MissionHUD")
                for (const auto& s : o["overrides"]["GamePlay"]["_levelStats"])
                    out.push_back(s["LevelStory"]);
        return out;
    };
    std::ifstream tableFile(test::assetsDir() / "missions" / "levels.json");
    const nlohmann::json table = nlohmann::json::parse(tableFile);
    store().setInt("UnlockedLevel", 19);
    load("LevelSelection");
    step();
    int checked = 0;
    for (int mode : {0, 1}) {
        click(mode == 0 ? "Canvas/LevelSelection/Choices/StoryMode"
                        : "Canvas/LevelSelection/Choices/WavesMode");
        for (int n = 0; n < 20; ++n) {
            SCOPED_TRACE((mode == 0 ? "story level " : "waves level ") + std::to_string(n));
            std::string scene = "GamePlay SandStorm";
            if (mode == 1) {
                const std::optional<std::string> waves = game::wavesScene(n);
                if (!waves) continue;  // no waves scene for it yet
                // The generators' copy of the table names the same scene.
                EXPECT_EQ(table["waves"]["scenes"][size_t(n)], *waves);
                scene = *waves;
            }
            click("Canvas/LevelSelection/Grid/Level" + std::to_string(n));
            const std::string briefing = textOf("Canvas/LevelSelection/Briefing/Story");
            const std::vector<std::string> stories = missionStories(scene);
            ASSERT_GT(stories.size(), size_t(n));
            EXPECT_FALSE(briefing.empty());
            // The whole story the mission's objective dialog types, a waves level's counts included.
            EXPECT_EQ(briefing, stories[size_t(n)]);
            ++checked;
        }
    }
    EXPECT_GE(checked, 30);
}

}  // namespace
