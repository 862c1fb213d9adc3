// The level screen: locks rebuilt from "UnlockedLevel", the highlight and tween of the chosen level
// (cleared on every button, however many), the story texts by chapter and mode, the shared guard
// of its two switches and the start that loads "GamePlay SandStorm".
#include "FrontEndTestSupport.h"
#include "frontend/Level_Selection.h"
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

TEST_F(LevelSelectionTest, ALockedLevelShowsItsStoryButIsNotChosen) {
    show(2);
    click(button(1));
    const int clicks = cues("ui_click");
    click(button(7));
    EXPECT_EQ(store().getInt("SelectedLevel"), 1);
    EXPECT_TRUE(lit(1));
    EXPECT_FALSE(lit(7));
    EXPECT_EQ(cues("ui_click"), clicks);
    EXPECT_EQ(story(), "Chapter two, level 7");
}

TEST_F(LevelSelectionTest, TheStoryFollowsTheChapterAndTheModeChosenOnThisScreen) {
    show(5);
    // No chapter chosen in this run: only chapter 1 picks its own texts.
    click(button(2));
    EXPECT_EQ(story(), "Chapter two, level 2");
    // A chapter chooses the highest unlocked level at once, with cue, highlight and tween.
    const int clicks = cues("ui_click");
    click(std::string(kLevels) + "/Choices/Chapter1");
    EXPECT_EQ(GameManager::ChapterNo, 1);
    EXPECT_EQ(store().getInt("Chapter1"), 1);
    EXPECT_EQ(store().getInt("SelectedLevel"), 5);
    EXPECT_TRUE(lit(5));
    EXPECT_FALSE(lit(2));
    EXPECT_TRUE(pulsing(5));
    EXPECT_EQ(cues("ui_click"), clicks + 1);
    EXPECT_EQ(story(), "Chapter one, level 5");
    click(std::string(kLevels) + "/Choices/Chapter2");
    EXPECT_EQ(store().getInt("Chapter2"), 1);
    EXPECT_EQ(story(), "Chapter two, level 5");
    // Waves replace the chapter story for every tapped level, locked ones too.
    click(std::string(kLevels) + "/Choices/WavesMode");
    EXPECT_EQ(GameManager::Mode, 1);
    click(button(9));
    EXPECT_EQ(story(), "Waves, level 9");
    click(std::string(kLevels) + "/Choices/StoryMode");
    click(button(9));
    EXPECT_EQ(story(), "Chapter two, level 9");
}

TEST_F(LevelSelectionTest, AfterAReturnTheWavesStoryWaitsForTheModeControlAgain) {
    show(3);
    click(std::string(kLevels) + "/Choices/WavesMode");
    // Back from a mission: the menu scene loads again; Mode keeps its value, the screen's mode not.
    load();
    step();
    click(std::string(kItems) + "/Levels");
    waitSwitch();
    EXPECT_EQ(GameManager::Mode, 1);
    click(button(1));
    EXPECT_EQ(story(), "Chapter two, level 1");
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
    EXPECT_TRUE(log().containsError("Level_Selection on \"LevelSelection\": no level button 30"));
    EXPECT_TRUE(log().containsError("Level_Selection on \"LevelSelection\": no level button -1"));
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

TEST_F(LevelSelectionTest, StartLoadsTheSandStormMissionForEveryChoice) {
    show(2);
    click(std::string(kLevels) + "/Choices/WavesMode");
    click(button(2));
    click(std::string(kLevels) + "/Start");
    EXPECT_EQ(cues("ui_start"), 1);
    EXPECT_TRUE(active("Loading"));
    for (int i = 0; i < 5 && scene() != "GamePlay SandStorm"; ++i) step();
    ASSERT_EQ(scene(), "GamePlay SandStorm");
    step();
    ASSERT_TRUE(game::GamePlay::instance);
    EXPECT_EQ(game::GamePlay::instance->selectedLevel(), 2);
}

}  // namespace
