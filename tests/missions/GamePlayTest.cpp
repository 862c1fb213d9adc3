// The mission controller: set-up, countdown, kill count, outcomes, rewards and navigation, on the
// mission fixture scene or on scenes of N levels made by the test.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "MissionTestSupport.h"
#include "effects/AnimatedDailog.h"
#include "platform/engine/Random.h"
#include "platform/render/RainEffect.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/Focus.h"
#include "state/ConfigKeys.h"
#include "state/Keys.h"

using game::GameManager;
using game::GamePlay;
using missiontest::MissionTest;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

bool sameRotation(const eng::quat& a, const eng::quat& b) {
    return std::abs(glm::dot(a, b)) > 0.99999f;
}

TEST(GamePlayTimer, TextFollowsTheFormattingRules) {
    const std::pair<float, const char*> cases[] = {
        {90.5f, "01 : 30"}, {119.6f, "02 : 00"}, {6000.0f, "100 : 00"}, {-0.01f, "-01 : 00"},
        {5.0f, "00 : 05"},  {0.0f, "00 : 00"},   {29.5f, "00 : 30"},    {30.5f, "00 : 30"},
        {59.5f, "01 : 00"}, {60.0f, "01 : 00"},  {61.4f, "01 : 01"},    {599.9f, "10 : 00"},
        {0.49f, "00 : 00"}, {0.5f, "00 : 00"},   {1.5f, "00 : 02"},
    };
    for (auto& [secs, want] : cases) EXPECT_EQ(GamePlay::timerText(secs), want) << secs;
}

TEST(GamePlayWaves, LevelSceneTable) {
    test::TestWorld w;  // the table is the game's assets/missions/levels.json
    // Levels 10 to 19 repeat the pattern of 0 to 9 in the same three scenes.
    const char* want[] = {"GamePlay_1", "GamePlay_2", "GamePlay_3", "GamePlay_3", "GamePlay_2",
                          "GamePlay_2", "GamePlay_1", "GamePlay_1", "GamePlay_2", "GamePlay_3"};
    for (int n = 0; n < 20; ++n) EXPECT_EQ(GamePlay::wavesScene(n), want[n % 10]) << n;
    EXPECT_FALSE(GamePlay::wavesScene(-1));
    EXPECT_FALSE(GamePlay::wavesScene(20));
}

TEST(GamePlayWaves, ABadLevelTableNamesNoSceneAndSaysWhy) {
    // The game reads the waves scenes from the generators' table: a table that cannot be read gives
    // no scene (the level screen then refuses the start) and one error line naming the file.
    const auto dir =
        std::filesystem::temp_directory_path() / ("hunt-leveltable-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "missions");
    for (const auto& [text, why] :
         {std::pair<const char*, const char*>{R"({"waves": {"scenes": 3}})", "expected a list"},
          {R"({"waves": )", "malformed JSON"},
          {nullptr, "cannot read"}}) {
        std::filesystem::remove(dir / "missions" / "levels.json");
        if (text) std::ofstream(dir / "missions" / "levels.json") << text;
        const std::string assets = test::assetsDir().string();
        ::setenv("HUNT_ASSETS", dir.c_str(), 1);
        test::TestWorld w;
        ::setenv("HUNT_ASSETS", assets.c_str(), 1);
        EXPECT_FALSE(GamePlay::wavesScene(2)) << why;
        EXPECT_TRUE(w.log().anyContaining(why)) << why;
        EXPECT_TRUE(w.log().anyContaining("level table: ")) << why;
    }
    std::filesystem::remove_all(dir);
}

// ---- set-up and running ----------------------------------------------------------------------

TEST_F(MissionTest, CreationPlacesThePlayerAndTurnsItHalfASecondLater) {
    GameManager::Headshots = 4;
    w.settings().setInt("SelectedLevel", 1);
    ASSERT_TRUE(w.load("MissionFixture"));
    eng::GameObject& player = w.find("Player");
    EXPECT_TRUE(player.activeSelf());
    EXPECT_EQ(player.transform().position(), eng::vec3(-20, 0, 40));
    EXPECT_TRUE(sameRotation(player.transform().rotation(), eng::quat(1, 0, 0, 0)));
    EXPECT_EQ(count(eng::LogLevel::Info, "SelectedLevels is 1"), 1);
    EXPECT_EQ(GameManager::Headshots, 0);
    EXPECT_EQ(gp().selectedLevel(), 1);
    EXPECT_FLOAT_EQ(gp().remainingTime(), 120.0f);
    EXPECT_EQ(gp().killTarget(), 3);

    w.seconds(0.45);
    EXPECT_TRUE(sameRotation(player.transform().rotation(), eng::quat(1, 0, 0, 0)));
    w.seconds(0.1);
    EXPECT_TRUE(sameRotation(player.transform().rotation(), w.find("Spawns/Spawn1").transform().rotation()));
}

TEST_F(MissionTest, FirstFrameShowsTheObjectiveWithTheLevelsStory) {
    audio::AudioSystem::setPaused(true);  // as a mission left from the pause dialog leaves it
    loadFixture(2);
    EXPECT_EQ(GamePlay::instance.get(), &gp());
    EXPECT_TRUE(active("Canvas/ObjectiveDG"));
    EXPECT_EQ(text("Canvas/AnimalKilled"), "0 / 1");
    EXPECT_FALSE(audio::AudioSystem::paused());
    auto& dialog = w.get<game::AnimatedDailog>("Canvas/ObjectiveDG/Story");
    ASSERT_FALSE(dialog.Strings.empty());
    EXPECT_EQ(dialog.Strings[0], "One last lion prowls the camp. Be quick: the light is going.");
    // The typewriter picks the story up: after a few steps it shows its beginning.
    w.seconds(0.5);
    EXPECT_EQ(text("Canvas/ObjectiveDG/Story").rfind("One", 0), 0u) << text("Canvas/ObjectiveDG/Story");
}

TEST_F(MissionTest, NothingRunsBeforeTheStartControl) {
    eng::Time::setTimeScale(0.5f);
    loadFixture(0);
    w.seconds(5);
    EXPECT_FLOAT_EQ(gp().remainingTime(), 90.5f);
    EXPECT_FALSE(gp().counting());
    EXPECT_EQ(text("Canvas/Timer"), "00 : 00");
    EXPECT_FALSE(active("Levels/Level0"));
    EXPECT_FLOAT_EQ(timeScale(), 0.5f);  // left as it was

    tap("Canvas/ObjectiveDG/Start");
    EXPECT_FALSE(active("Canvas/ObjectiveDG"));
    EXPECT_TRUE(active("Levels/Level0"));
    EXPECT_FALSE(active("Levels/Level1"));
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    EXPECT_TRUE(gp().counting());
    EXPECT_EQ(cue("ui_start"), 1);
    w.step();
    EXPECT_NEAR(gp().remainingTime(), 90.5f - kFrame, 1e-4f);
    EXPECT_EQ(text("Canvas/Timer"), "01 : 30");
    w.seconds(1.0);
    EXPECT_EQ(text("Canvas/Timer"), "01 : 29");
}

TEST_F(MissionTest, TheMissionsDialogsFreeTheMouseForTheirControls) {
    // The first-person controller asks for a captured mouse; every dialog with controls lets
    // the pointer go while it is shown, or its buttons could not be clicked in the window.
    loadFixture(0);
    auto& rw = w.engine().system<render::RenderWorld>();
    rw.setCursorLocked(true);
    EXPECT_FALSE(rw.cursorLocked()) << "the objective is up";
    tap("Canvas/ObjectiveDG/Start");
    EXPECT_TRUE(rw.cursorLocked());
    tap("Canvas/PauseButton");
    EXPECT_FALSE(rw.cursorLocked()) << "paused";
    tap("Canvas/PauseDG/Resume");
    EXPECT_TRUE(rw.cursorLocked());
    gp().Time_Over();
    EXPECT_FALSE(rw.cursorLocked()) << "time over";
}

TEST_F(MissionTest, KillReportsCountPastTheTargetAndCompleteOnce) {
    loadScene(missionScene(1, 60, 300, 5), 0);
    adsThatNeverFill();
    tap("Canvas/ObjectiveDG/Start");
    for (int i = 0; i < 4; ++i) gp().UpdateKills("Deer");
    EXPECT_EQ(cue("good_job_team"), 0);
    gp().UpdateKills("Wolf");
    EXPECT_EQ(cue("good_job_team"), 1);
    EXPECT_TRUE(gp().completionPending());
    gp().UpdateKills("Bear");
    EXPECT_EQ(text("Canvas/AnimalKilled"), "6 / 5");
    EXPECT_EQ(gp().killedanimals, 6);
    EXPECT_TRUE(active("Canvas/KillPts"));
    EXPECT_EQ(text("Canvas/KillPts"), "Bear  Hunt   10Pts");
    // The second report inside the delay schedules no second completion: one call, one pay.
    EXPECT_EQ(cue("good_job_team"), 1);
    w.seconds(5);
    EXPECT_EQ(cue("win"), 1);
    EXPECT_EQ(cash(), 300);
    EXPECT_EQ(interstitialRequests(), 2);
}

TEST_F(MissionTest, CompletionComesTwoSecondsOfGameTimeAfterTheTarget) {
    w.settings().setInt("Cash", 50);
    loadFixture(0);
    adsThatNeverFill();
    tap("Canvas/ObjectiveDG/Start");
    gp().UpdateKills("Deer");
    gp().UpdateKills("Deer");
    w.seconds(1.95);
    EXPECT_FALSE(active("Canvas/LevelCompleteDG"));
    EXPECT_EQ(cash(), 50);
    EXPECT_EQ(interstitialRequests(), 0);
    w.seconds(0.1);
    EXPECT_TRUE(active("Canvas/LevelCompleteDG"));
    EXPECT_FALSE(active("Canvas/GameCompleteDG"));
    EXPECT_TRUE(active("Canvas/ScoreParent"));
    EXPECT_EQ(text("Canvas/ScoreParent/Total"), "300");
    EXPECT_EQ(text("Canvas/ScoreParent/Score"), "0");  // left as the scene has it
    EXPECT_EQ(GameManager::missioncash, 300);
    EXPECT_EQ(cash(), 350);
    EXPECT_EQ(w.settings().getInt("UnlockedLevel"), 1);
    EXPECT_EQ(cue("win"), 1);
    EXPECT_FLOAT_EQ(timeScale(), 0.0f);
    EXPECT_FALSE(gp().counting());
    EXPECT_EQ(gp().outcome(), GamePlay::Outcome::Completed);
    EXPECT_EQ(interstitialRequests(), 2);  // one before and one after the pay
}

TEST_F(MissionTest, CompletionUnlocksTheNextLevelOnlyFromTheHighestUnlockedOne) {
    struct Case {
        int level, unlocked, unlockedAfter;
        bool gameComplete;
    };
    const Case cases[] = {
        {5, 5, 6, false},    {3, 5, 5, false}, {19, 19, 19, true},
        {18, 18, 19, false}, {0, 0, 1, false}, {4, 19, 19, false},
    };
    const std::string scene = missionScene(20, 60, 300, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " with " + std::to_string(c.unlocked) +
                     " unlocked");
        freshRun();
        w.settings().setInt("UnlockedLevel", c.unlocked);
        w.settings().setInt("Cash", 1000);
        loadScene(scene, c.level);
        tap("Canvas/ObjectiveDG/Start");
        gp().UpdateKills("Deer");
        w.seconds(2.05);
        EXPECT_EQ(w.settings().getInt("UnlockedLevel"), c.unlockedAfter);
        EXPECT_TRUE(active("Canvas/LevelCompleteDG"));
        EXPECT_EQ(active("Canvas/GameCompleteDG"), c.gameComplete);
        EXPECT_EQ(cash(), 1300);  // every completion pays, unlocking or not
    }
}

TEST_F(MissionTest, AZeroKillTargetNeedsAKillReport) {
    loadScene(missionScene(1, 60, 300, 0), 0);
    tap("Canvas/ObjectiveDG/Start");
    w.seconds(3);
    EXPECT_FALSE(gp().completionPending());
    EXPECT_FALSE(active("Canvas/LevelCompleteDG"));
    gp().UpdateKills("Deer");
    w.seconds(2.05);
    EXPECT_TRUE(active("Canvas/LevelCompleteDG"));
}

// A mission with an opening holds its countdown past the start control until the hunt begins.
TEST_F(MissionTest, AHeldCountdownStartsWithTheHuntNotWithTheStartControl) {
    w.settings().setInt("SelectedLevel", 1);
    ASSERT_TRUE(w.load("MissionFixture"));
    gp().holdCountdown = true;
    w.step();
    gp().StartCountdown();  // before the start control: nothing
    EXPECT_FALSE(gp().counting());
    tap("Canvas/ObjectiveDG/Start");
    EXPECT_TRUE(active("Levels/Level1"));
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    w.seconds(15);  // the opening
    EXPECT_FALSE(gp().counting());
    EXPECT_FLOAT_EQ(gp().remainingTime(), 120.0f);
    gp().StartCountdown();
    w.seconds(1);
    EXPECT_NEAR(gp().remainingTime(), 119.0f, 0.02f);
    gp().Time_Over();
    gp().StartCountdown();  // after the end: nothing
    EXPECT_FALSE(gp().counting());
}

TEST_F(MissionTest, NoTimeAtAllEndsOnTheFirstFrameAfterTheStart) {
    loadScene(missionScene(1, 0, 300, 2), 0);
    w.seconds(1);
    EXPECT_FALSE(active("Canvas/TimeOverDG"));
    tap("Canvas/ObjectiveDG/Start");
    w.step();
    EXPECT_TRUE(active("Canvas/TimeOverDG"));
    EXPECT_EQ(text("Canvas/Timer"), "00 : 00");  // never rewritten
    EXPECT_EQ(cue("lose"), 1);
}

TEST_F(MissionTest, RunningOutOfTimeShowsTheNegativeValueAndStopsTime) {
    loadScene(missionScene(1, 0.01f, 300, 2), 0);
    adsThatNeverFill();
    tap("Canvas/ObjectiveDG/Start");
    w.step();  // 0.01 - 1/60 < 0
    EXPECT_EQ(text("Canvas/Timer"), "-01 : 00");
    EXPECT_TRUE(active("Canvas/TimeOverDG"));
    EXPECT_FLOAT_EQ(gp().remainingTime(), 0.0f);
    EXPECT_FLOAT_EQ(timeScale(), 0.0f);
    EXPECT_TRUE(audio::AudioSystem::paused());
    EXPECT_FALSE(gp().counting());
    EXPECT_EQ(cue("lose"), 1);
    EXPECT_EQ(interstitialRequests(), 1);
    w.seconds(2);
    EXPECT_EQ(text("Canvas/Timer"), "-01 : 00");
    EXPECT_EQ(cue("lose"), 1);
    EXPECT_FALSE(w.settings().has("Cash"));
}

TEST_F(MissionTest, TimeOverBetweenTheTargetAndTheCompletionHoldsTheCompletionForGood) {
    loadScene(missionScene(1, 1.0f, 300, 1), 0);
    tap("Canvas/ObjectiveDG/Start");
    w.seconds(0.5);
    gp().UpdateKills("Deer");
    ASSERT_TRUE(gp().completionPending());
    w.seconds(0.6);
    EXPECT_TRUE(active("Canvas/TimeOverDG"));
    EXPECT_FLOAT_EQ(timeScale(), 0.0f);
    w.seconds(5);
    EXPECT_FALSE(active("Canvas/LevelCompleteDG"));
    // Time runs again (the restart control sets the scale before its load): the completion that
    // was pending finds the mission over and pays nothing.
    eng::Time::setTimeScale(1);
    w.seconds(3);
    EXPECT_FALSE(active("Canvas/LevelCompleteDG"));
    EXPECT_EQ(cue("win"), 0);
    EXPECT_FALSE(w.settings().has("Cash"));
    EXPECT_FALSE(w.settings().has("UnlockedLevel"));
    EXPECT_EQ(gp().outcome(), GamePlay::Outcome::TimeOver);
}

TEST_F(MissionTest, TwoTimeOversInOneFrameEndTheMissionOnce) {
    loadFixture(0);
    adsThatNeverFill();
    tap("Canvas/ObjectiveDG/Start");
    w.step();
    // The countdown and a charging animal, in the same frame.
    gp().Time_Over();
    gp().Time_Over();
    EXPECT_EQ(cue("lose"), 1);
    EXPECT_EQ(interstitialRequests(), 1);
    EXPECT_TRUE(active("Canvas/TimeOverDG"));
}

TEST_F(MissionTest, AMissionHasOneOutcome) {
    enum Kind { Complete, TimeOver, Fail };
    auto end = [this](Kind k) {
        switch (k) {
            case Complete:
                gp().LevelCompleted();
                break;
            case TimeOver:
                gp().Time_Over();
                break;
            case Fail:
                gp().LevelFailed();
                break;
        }
    };
    const char* dialogs[] = {"Canvas/LevelCompleteDG", "Canvas/TimeOverDG", "Canvas/LevelFailedDG"};
    for (Kind first : {Complete, TimeOver, Fail}) {
        SCOPED_TRACE("first outcome " + std::to_string(first));
        freshRun();
        loadFixture(0);
        adsThatNeverFill();
        tap("Canvas/ObjectiveDG/Start");
        w.step();
        end(first);
        const int cashAfter = cash(), requests = interstitialRequests(), wins = cue("win"),
                  loses = cue("lose");
        for (Kind later : {Complete, TimeOver, Fail}) end(later);
        gp().UpdateKills("Deer");
        gp().UpdateKills("Deer");  // reaches the target after the end: no call, no completion
        eng::Time::setTimeScale(1);
        w.seconds(3);
        EXPECT_EQ(cash(), cashAfter);
        EXPECT_EQ(interstitialRequests(), requests);
        EXPECT_EQ(cue("win"), wins);
        EXPECT_EQ(cue("lose"), loses);
        EXPECT_EQ(cue("good_job_team"), 0);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(active(dialogs[k]), k == first) << dialogs[k];
    }
}

// The result panel labels what the mission earned: the kills' score and the cash paid.
TEST_F(MissionTest, TheResultPanelLabelsTheScoreAndTheCashEarnedOverEverything) {
    loadFixture(0);
    tap("Canvas/ObjectiveDG/Start");
    gp().ScoreChanged(130);
    gp().UpdateKills("Deer");
    gp().UpdateKills("Stag");
    ASSERT_TRUE(active("Canvas/KillPts"));
    w.seconds(2.1);
    ASSERT_TRUE(active("Canvas/LevelCompleteDG"));
    EXPECT_EQ(text("Canvas/ScoreParent/ScoreLabel"), "Score");
    EXPECT_EQ(text("Canvas/ScoreParent/Score"), "130");
    EXPECT_EQ(text("Canvas/ScoreParent/CashLabel"), "Cash earned");
    EXPECT_EQ(text("Canvas/ScoreParent/Total"), "300");
    EXPECT_FALSE(active("Canvas/KillPts")) << "the kill notice would stand behind the dialog";
    EXPECT_TRUE(gp().dialogShown());
}

// The time-over dialog says how the mission ended: the countdown, or a charging animal.
TEST_F(MissionTest, TheTimeOverDialogSaysWhetherTimeRanOutOrAnAnimalCharged) {
    loadFixture(2);  // 5 seconds
    tap("Canvas/ObjectiveDG/Start");
    EXPECT_FALSE(gp().dialogShown());
    w.seconds(5.1);
    ASSERT_TRUE(active("Canvas/TimeOverDG"));
    EXPECT_EQ(text("Canvas/TimeOverDG/Title"), "Time Over");
    EXPECT_EQ(text("Canvas/TimeOverDG/Hint"), "Time ran out: the animals got away.");

    freshRun();
    loadFixture(1);  // 120 seconds
    tap("Canvas/ObjectiveDG/Start");
    w.seconds(3);
    gp().Charged("Wolf");
    ASSERT_TRUE(active("Canvas/TimeOverDG"));
    EXPECT_EQ(gp().outcome(), GamePlay::Outcome::Charged);
    EXPECT_EQ(text("Canvas/TimeOverDG/Title"), "Charged Down");
    EXPECT_EQ(text("Canvas/TimeOverDG/Hint"),
              "The wolf charged and reached you. Stop a charging animal before it gets close.");
    EXPECT_FLOAT_EQ(timeScale(), 0.0f);
    EXPECT_EQ(cue("lose"), 1);
    gp().Charged("Lion");  // one outcome per mission
    gp().Time_Over();
    EXPECT_EQ(cue("lose"), 1);
    EXPECT_EQ(text("Canvas/TimeOverDG/Hint"),
              "The wolf charged and reached you. Stop a charging animal before it gets close.");
}

TEST_F(MissionTest, FailureShowsZeroAndPaysNothing) {
    w.settings().setInt("Cash", 120);
    loadFixture(0);
    adsThatNeverFill();
    tap("Canvas/ObjectiveDG/Start");
    gp().DelayLevelFailed(1.0f);
    w.seconds(0.95);
    EXPECT_FALSE(active("Canvas/LevelFailedDG"));
    w.seconds(0.1);
    EXPECT_TRUE(active("Canvas/LevelFailedDG"));
    EXPECT_TRUE(active("Canvas/ScoreParent"));
    EXPECT_EQ(text("Canvas/ScoreParent/Score"), "0");
    EXPECT_EQ(text("Canvas/ScoreParent/Total"), "0");
    EXPECT_EQ(cue("lose"), 1);
    EXPECT_FLOAT_EQ(timeScale(), 0.0f);
    EXPECT_FALSE(gp().counting());
    EXPECT_EQ(cash(), 120);
    EXPECT_EQ(interstitialRequests(), 2);
}

TEST_F(MissionTest, AWatchedRewardedAdPaysTheMissionAgain) {
    loadFixture(0);
    tap("Canvas/ObjectiveDG/Start");
    gp().UpdateKills("Deer");
    gp().UpdateKills("Deer");
    w.seconds(2.05);
    ASSERT_EQ(cash(), 300);
    // The consent answer comes now; the first rewarded ad loads on real time while game time stands.
    adsThatFill();
    auto& service = *game::AdsInit::ads;
    for (int i = 0; i < 600 && !service.manager->isAdReady(ads::AdType::Rewarded); ++i) w.step();
    ASSERT_TRUE(service.manager->isAdReady(ads::AdType::Rewarded));
    tap("Canvas/LevelCompleteDG/Coins2x");
    w.seconds(1.0);
    EXPECT_EQ(cash(), 300);  // not before the ad completes
    w.seconds(1.5);
    EXPECT_EQ(cash(), 600);
    EXPECT_EQ(text("Canvas/ScoreParent/Total"), "600");
    EXPECT_FALSE(active("Canvas/LevelCompleteDG/Coins2x"));
    // A repeated reward message pays nothing more.
    w.find("Canvas").sendMessage("DoubleCoins");
    EXPECT_EQ(cash(), 600);
}

// Fair ads: the calls still happen, but no interstitial shows on Pause, Menu, Exit or Rate, and
// none within the cap (3 minutes of play by default) after the last full-screen ad, a rewarded
// one included. Each call held back says why in the log and is answered "not ready".
TEST_F(MissionTest, InterstitialsKeepToTheCapAndStayOffPauseAndMenu) {
    loadFixture(0);
    adsThatFill();
    auto& service = *game::AdsInit::ads;
    ads::MediationManager& m = *service.manager;
    w.seconds(1.0);
    ASSERT_TRUE(m.loadedAd(ads::AdType::Interstitial));
    auto showing = [&] { return m.fullScreenAd().showing; };
    auto heldOn = [&](const std::string& why) {
        return count(eng::LogLevel::Info, "Interstitial held back: " + why);
    };
    tap("Canvas/ObjectiveDG/Start");

    // The pause: no ad, and the ad is still there for a later moment.
    tap("Canvas/PauseButton");
    EXPECT_FALSE(showing());
    EXPECT_EQ(heldOn("no full-screen ad on Pause"), 1);
    EXPECT_EQ(interstitialRequests(), 1) << "the call is answered \"not ready\"";
    tap("Canvas/PauseDG/Resume");

    // The mission's end shows one; the second call of the same end finds the screen taken.
    gp().UpdateKills("Deer");
    gp().UpdateKills("Deer");
    w.seconds(2.05);
    ASSERT_TRUE(active("Canvas/LevelCompleteDG"));
    EXPECT_TRUE(showing());
    w.seconds(2.5);  // the 2-second ad is over
    ASSERT_FALSE(showing());

    // Restart a minute later: held back by the cap.
    w.seconds(60);
    ASSERT_TRUE(m.loadedAd(ads::AdType::Interstitial));
    tap("Canvas/LevelCompleteDG/Restart");
    EXPECT_FALSE(showing());
    EXPECT_EQ(heldOn("the frequency cap holds it for 120 more seconds"), 1);
    w.step(2);

    // A rewarded ad the player asks for starts the cap again.
    w.seconds(125);  // past the first cap
    ASSERT_TRUE(m.isAdReady(ads::AdType::Interstitial));
    service.ShowRewardedAd(&w.find("Canvas"), "DoubleCoins");
    w.seconds(2.5);
    EXPECT_FALSE(showing());
    service.setPlacement("Failed");
    service.ShowInterstitialAd();
    EXPECT_FALSE(showing());
    EXPECT_EQ(heldOn("the frequency cap holds it for 180 more seconds"), 1);

    // The menu never gets one, even with the cap long past; a mission's end then does.
    w.seconds(181);
    service.setPlacement("Menu");
    service.ShowInterstitialAd();
    EXPECT_FALSE(showing());
    EXPECT_EQ(heldOn("no full-screen ad on Menu"), 1);
    service.setPlacement("Failed");
    service.ShowInterstitialAd();
    EXPECT_TRUE(showing());
}

TEST_F(MissionTest, ARewardedAdThatIsNotReadyLeavesTheControlOn) {
    loadFixture(0);
    tap("Canvas/ObjectiveDG/Start");
    gp().UpdateKills("Deer");
    gp().UpdateKills("Deer");
    w.seconds(2.05);
    adsThatNeverFill();
    tap("Canvas/LevelCompleteDG/Coins2x");
    w.seconds(3);
    EXPECT_TRUE(logged(eng::LogLevel::Error, "Rewarded Video Ad are not ready. Please try again later."));
    EXPECT_EQ(cash(), 300);
    EXPECT_TRUE(active("Canvas/LevelCompleteDG/Coins2x"));
}

TEST_F(MissionTest, ADoubleCoinsMessageBeforeTheCompletionPaysNothing) {
    GameManager::missioncash = 500;  // the pay of an earlier mission
    loadFixture(0);
    tap("Canvas/ObjectiveDG/Start");
    w.find("Canvas").sendMessage("DoubleCoins");
    EXPECT_FALSE(w.settings().has("Cash"));
}

// ---- navigation ------------------------------------------------------------------------------

TEST_F(MissionTest, StoryNextLevelReloadsTheSceneOnTheNextLevel) {
    loadFixture(0);
    ASSERT_GE(w.engine().activeScene().buildIndex, 0);
    tap("Canvas/ObjectiveDG/Start");
    gp().UpdateKills("Deer");
    gp().UpdateKills("Deer");
    w.seconds(2.05);
    tap("Canvas/LevelCompleteDG/Next");
    EXPECT_EQ(cue("next_level"), 1);
    EXPECT_EQ(w.settings().getInt("SelectedLevel"), 1);
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(audio::AudioSystem::paused());
    w.step();
    EXPECT_EQ(w.engine().activeScene().name, "MissionFixture");
    EXPECT_EQ(count(eng::LogLevel::Info, "SelectedLevels is 1"), 1);
    EXPECT_EQ(gp().selectedLevel(), 1);
}

TEST_F(MissionTest, StoryNextLevelAfterTheLastLoadsTheMenu) {
    loadScene(missionScene(20, 60, 300, 1), 19);
    gp().Next_Level();
    EXPECT_EQ(w.settings().getInt("SelectedLevel"), 20);
    w.step();
    EXPECT_EQ(w.engine().activeScene().name, "MainMenu");
}

// Every waves level's next-level control leads somewhere: on to the next waves level (levels 10
// to 19 too), and after the last one back to the menu.
TEST_F(MissionTest, WavesNextLevelGoesOnToTheNextWavesLevelAndAfterTheLastToTheMenu) {
    GameManager::Mode = 1;
    const std::string scene = missionScene(20, 60, 300, 1);
    struct Case {
        int level;
        const char* scene;
    };
    for (const Case c :
         {Case{9, "GamePlay_1"}, Case{12, "GamePlay_3"}, Case{18, "GamePlay_3"}, Case{19, "MainMenu"}}) {
        SCOPED_TRACE(c.level);
        loadScene(scene, c.level);
        gp().LevelCompleted();
        tap("Canvas/LevelCompleteDG/Next");
        EXPECT_EQ(w.settings().getInt("SelectedLevel"), c.level + 1);
        EXPECT_FLOAT_EQ(timeScale(), 1.0f);
        w.step(3);  // a background load: held at 0.9, then allowed, then active
        EXPECT_EQ(w.engine().activeScene().name, c.scene);
    }
}

TEST_F(MissionTest, WavesNextLevelLoadsTheTablesScene) {
    GameManager::Mode = 1;
    loadScene(missionScene(4, 60, 300, 1), 2);
    gp().Next_Level();
    w.step(3);
    // n = 3 plays "GamePlay_3": it loads, or, while that scene is not part of the game yet, the
    // engine names it in its refusal.
    EXPECT_TRUE(w.engine().activeScene().name == "GamePlay_3" ||
                logged(eng::LogLevel::Error, "scene \"GamePlay_3\" is not part of the game"));
}

TEST_F(MissionTest, RestartPlaysTheSameLevelAgain) {
    loadFixture(1);
    adsThatNeverFill();
    tap("Canvas/ObjectiveDG/Start");
    tap("Canvas/PauseButton");
    ASSERT_TRUE(audio::AudioSystem::paused());
    tap("Canvas/PauseDG/Restart");
    EXPECT_EQ(interstitialRequests(), 2);  // the pause's and the restart's
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(audio::AudioSystem::paused());
    EXPECT_EQ(cue("ui_click"), 1);
    w.step(3);
    EXPECT_EQ(w.engine().activeScene().name, "MissionFixture");
    EXPECT_EQ(count(eng::LogLevel::Info, "SelectedLevels is 1"), 2);
    EXPECT_EQ(w.settings().getInt("SelectedLevel"), 1);
    EXPECT_TRUE(active("Canvas/ObjectiveDG"));
    EXPECT_FALSE(active("Canvas/PauseDG"));
}

TEST_F(MissionTest, BackToTheMenuLeavesTheTimeScaleToTheMenu) {
    loadFixture(0);
    adsThatNeverFill();
    tap("Canvas/ObjectiveDG/Start");
    gp().Time_Over();
    ASSERT_TRUE(audio::AudioSystem::paused());
    tap("Canvas/TimeOverDG/Menu");
    EXPECT_EQ(interstitialRequests(), 2);
    EXPECT_FALSE(audio::AudioSystem::paused());
    EXPECT_EQ(cue("ui_click"), 1);
    EXPECT_FLOAT_EQ(timeScale(), 0.0f);
    w.step(3);  // the load goes on while game time stands still
    EXPECT_EQ(w.engine().activeScene().name, "MainMenu");
}

TEST_F(MissionTest, PauseAlwaysPausesTheAudioAndResumeOnlyWithSoundOn) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        freshRun();
        GameManager::sound = sound;
        loadFixture(0);
        adsThatNeverFill();
        tap("Canvas/ObjectiveDG/Start");
        audio::AudioSystem::setPaused(false);
        tap("Canvas/PauseButton");
        EXPECT_TRUE(audio::AudioSystem::paused());
        EXPECT_TRUE(active("Canvas/PauseDG"));
        EXPECT_FLOAT_EQ(timeScale(), 0.0f);
        EXPECT_EQ(cue("pause"), 1);
        EXPECT_EQ(interstitialRequests(), 1);
        const float left = gp().remainingTime();
        w.seconds(2);
        EXPECT_FLOAT_EQ(gp().remainingTime(), left);
        tap("Canvas/PauseDG/Resume");
        EXPECT_EQ(audio::AudioSystem::paused(), !sound);
        EXPECT_FALSE(active("Canvas/PauseDG"));
        EXPECT_FLOAT_EQ(timeScale(), 1.0f);
        EXPECT_EQ(cue("ui_click"), 1);
        EXPECT_TRUE(gp().counting());
        GameManager::sound = true;
    }
}

// The pause dialog opens the settings screen over the paused mission: what the player moves there
// is stored, the pause holds while the screen is open (the shade keeps the dialog's controls out
// of reach), and closing it leaves the pause dialog to resume from.
TEST_F(MissionTest, PauseOpensTheSettingsScreenWhichStoresAndClosesBackToThePause) {
    loadFixture(0);
    adsThatNeverFill();
    tap("Canvas/ObjectiveDG/Start");
    tap("Canvas/PauseButton");
    ASSERT_TRUE(active("Canvas/PauseDG"));
    const std::string screen = "Canvas/SettingsPanel";
    EXPECT_FALSE(active(screen));
    tap("Canvas/PauseDG/Settings");
    ASSERT_TRUE(active(screen + "/Window"));
    EXPECT_EQ(text(screen + "/Window/Label4"), "MASTER VOLUME");
    EXPECT_EQ(text(screen + "/Window/Value4"), "100%");

    std::string why;
    EXPECT_FALSE(ui::tap(w.engine(), "Canvas/PauseDG/Resume", &why)) << "the screen lies over the dialog";
    ASSERT_TRUE(ui::setSlider(w.engine(), screen + "/Window/Slider4", 0.5f, &why)) << why;
    ASSERT_TRUE(ui::setSlider(w.engine(), screen + "/Window/Sensitivity", 3.5f, &why)) << why;
    EXPECT_NEAR(w.settings().getFloat(game::keys::MasterVolume), 0.5f, 1e-4f);
    EXPECT_NEAR(w.settings().getFloat(game::keys::Sensitivity), 3.5f, 1e-4f);
    EXPECT_EQ(text(screen + "/Window/Value4"), "50%");

    const float left = gp().remainingTime();
    w.seconds(2);
    EXPECT_FLOAT_EQ(timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(gp().remainingTime(), left);
    EXPECT_TRUE(active("Canvas/PauseDG"));

    tap(screen + "/CloseBtn");
    EXPECT_FALSE(active(screen));
    EXPECT_TRUE(active("Canvas/PauseDG"));
    EXPECT_FLOAT_EQ(timeScale(), 0.0f);
    // A "back" (Escape, a pad's B) closes the screen first, not the pause under it.
    tap("Canvas/PauseDG/Settings");
    ASSERT_TRUE(active(screen));
    EXPECT_EQ(text(screen + "/Window/Value4"), "50%") << "shown again as stored";
    EXPECT_TRUE(ui::Focus::of(w.engine()).back(w.engine()));
    EXPECT_FALSE(active(screen));
    EXPECT_TRUE(active("Canvas/PauseDG"));
    EXPECT_FLOAT_EQ(timeScale(), 0.0f);
    tap("Canvas/PauseDG/Resume");
    EXPECT_FALSE(active("Canvas/PauseDG"));
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    EXPECT_TRUE(gp().counting());
    EXPECT_NEAR(w.settings().getFloat(game::keys::MasterVolume), 0.5f, 1e-4f) << "kept after the resume";
}

TEST_F(MissionTest, APauseHoldsAPendingCompletion) {
    loadFixture(0);
    tap("Canvas/ObjectiveDG/Start");
    gp().UpdateKills("Deer");
    gp().UpdateKills("Deer");
    w.seconds(1);
    gp().Pause();
    w.seconds(5);
    EXPECT_FALSE(active("Canvas/LevelCompleteDG"));
    gp().Resume();
    w.seconds(0.95);
    EXPECT_FALSE(active("Canvas/LevelCompleteDG"));
    w.seconds(0.1);
    EXPECT_TRUE(active("Canvas/LevelCompleteDG"));
}

TEST_F(MissionTest, RateUsShowsAndOpensTheStorePageOnlyWhenOneIsSet) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {"https://store.hunter.invalid/app", {"https://store.hunter.invalid/app"}},
    };
    for (auto& [page, opened] : cases) {
        SCOPED_TRACE("store page \"" + page + "\"");
        freshRun();
        w.engine().config().set(std::string(game::config::storePageUrl), page);
        loadFixture(0);
        adsThatNeverFill();
        tap("Canvas/ObjectiveDG/Start");
        tap("Canvas/PauseButton");
        // Without a page the control would open nothing: it is not shown.
        ASSERT_EQ(active("Canvas/PauseDG/Rate"), !page.empty());
        // Nor does it leave a hole: the rows close up and the dialog fits round them.
        const ui::Rect dialog = ui::screenRectOf(w.find("Canvas/PauseDG"));
        const ui::Rect slider = ui::screenRectOf(w.find("Canvas/PauseDG/Sensitivity"));
        const ui::Rect resume = ui::screenRectOf(w.find("Canvas/PauseDG/Resume"));
        const ui::Rect title = ui::screenRectOf(w.find("Canvas/PauseDG/Title"));
        const float scale = dialog.width / 1100.0f;  // canvas units to pixels
        EXPECT_NEAR((resume.y - slider.yMax()) / scale, page.empty() ? 90.0f : 245.0f, 1.0f);
        EXPECT_NEAR(dialog.height / scale, page.empty() ? 545.0f : 700.0f, 1.0f);
        EXPECT_GE(title.y, dialog.y);
        EXPECT_LE(resume.yMax(), dialog.yMax());
        if (!page.empty()) {
            tap("Canvas/PauseDG/Rate");
            EXPECT_EQ(cue("ui_click"), 1);
            EXPECT_EQ(interstitialRequests(), 2);
        }
        EXPECT_EQ(eng::Platform::openedURLs(), opened);
    }
}

TEST_F(MissionTest, TheSensitivitySliderStoresItsValue) {
    loadFixture(0);
    tap("Canvas/ObjectiveDG/Start");
    tap("Canvas/PauseButton");
    std::string why;
    ASSERT_TRUE(ui::setSlider(w.engine(), "Canvas/PauseDG/Sensitivity", 3.25f, &why)) << why;
    EXPECT_FLOAT_EQ(w.settings().getFloat("Sensitivity"), 3.25f);
}

// ---- levels outside the scene's lists --------------------------------------------------------

TEST_F(MissionTest, ALevelOutsideTheScenesListsPlaysTheLastLevel) {
    for (int stored : {20, 3, -1}) {
        SCOPED_TRACE("SelectedLevel " + std::to_string(stored));
        freshRun();
        loadFixture(stored);
        EXPECT_TRUE(
            logged(eng::LogLevel::Error, "GamePlay on \"Canvas\": SelectedLevel " + std::to_string(stored) +
                                             " is not a level of this scene (0 to 2); playing level 2"));
        EXPECT_EQ(count(eng::LogLevel::Info, "SelectedLevels is 2"), 1);
        EXPECT_EQ(gp().selectedLevel(), 2);
        EXPECT_EQ(w.find("Player").transform().position(), eng::vec3(0, 0, -30));
        EXPECT_EQ(text("Canvas/AnimalKilled"), "0 / 1");
        tap("Canvas/ObjectiveDG/Start");
        EXPECT_TRUE(active("Levels/Level2"));
        gp().UpdateKills("Lion");
        w.seconds(2.05);
        EXPECT_EQ(cash(), 800);
    }
}

TEST_F(MissionTest, ASceneWithoutLevelsReportsItAndCarriesOn) {
    loadScene(missionScene(0), 0);
    EXPECT_TRUE(logged(eng::LogLevel::Error, "GamePlay on \"Canvas\": the scene has no levels to play"));
    tap("Canvas/ObjectiveDG/Start");
    gp().UpdateKills("Deer");
    w.seconds(3);
    gp().Next_Level();
    w.step(2);
    EXPECT_EQ(w.settings().getInt("SelectedLevel"), 1);
}

// Rain falls in the forest scenes, by day and at dusk, on about half of the loads.
TEST_F(MissionTest, TheForestScenesRainOnAboutHalfTheirLoads) {
    for (const char* scene : {"GamePlay_1", "GamePlay_3"}) {
        SCOPED_TRACE(scene);
        int rainy = 0;
        constexpr int kLoads = 12;
        for (uint64_t seed = 1; seed <= kLoads; ++seed) {
            eng::Random::seed(seed);
            ASSERT_TRUE(w.load(scene));
            w.step();
            auto* rain = w.find("Weather").getComponent<render::RainEffect>();
            ASSERT_NE(rain, nullptr);
            rainy += rain->enabled();
        }
        EXPECT_GT(rainy, 0);
        EXPECT_LT(rainy, kLoads);
    }
}

}  // namespace
