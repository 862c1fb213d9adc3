#pragma once
// The mission controller of a mission scene. On creation it reads "SelectedLevel", places the
// player at that level's spawn point (turned half a second later) and finds the ad service; on
// its first frame it shows the objective dialog, whose typewriter types the level's story. The
// start control switches the level on and starts the countdown. Kill reports count toward the
// level's target; reaching it plays the kill-target call and completes the mission 2 seconds of
// game time later: pay, unlock of the next level, the level-complete dialog. Running out of time
// ends it in the time-over dialog instead, and so does a charging animal that reaches the player:
// the dialog's title and hint then say so. Every end state stops game time.
//
// The result panel shown with the complete and failed dialogs labels what the mission earned: the
// score of the kills (reported by the score overlay) and the cash paid. While any dialog is up the
// kill notice is hidden and the score overlay draws nothing over it.
//
// A mission that opens with a cinematic sets `holdCountdown`: the start control then leaves the
// countdown stopped, and the scene calls StartCountdown when the hunt itself begins, so that the
// opening takes none of the level's time.
//
// A mission has one outcome: completion is scheduled once, and once the mission has completed,
// run out of time or failed, the other outcomes do nothing (so it pays at most once and plays one
// lose cue). Time over while a completion is pending wins: the pending completion then does
// nothing.
//
// In waves mode the next-level control always leads somewhere: to the next waves level's scene,
// and after the last level back to the main menu.
//
// A stored "SelectedLevel" outside the scene's lists (after the last level the next-level
// control stores one past it) plays the scene's last level, with an error line.
#include <optional>
#include <string>
#include <vector>

#include "missions/LevelStats.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "services/AdsInit.h"

namespace game {

class GamePlay : public eng::Component {
public:
    // The highest level that play reaches (twenty levels, 0 to 19).
    static constexpr int kLastLevel = 19;
    static constexpr const char* kPauseButton = "Pause";  // the input map's pause (a key, a pad's start)
    static constexpr float kCompletionDelay = 2.0f;
    static constexpr float kRotateDelay = 0.5f;

    static inline eng::RunInstance<GamePlay> instance;  // the controller of the current mission scene

    std::vector<eng::Ref<eng::GameObject>> Levels;     // entry n: level n's animals and props
    std::vector<LevelStats> _levelStats;               // entry n describes level n
    std::vector<eng::Ref<eng::GameObject>> PlayerPos;  // entry n: level n's spawn point
    eng::Ref<eng::GameObject> Player;
    eng::Ref<ui::Text> timer;         // "mm : ss"
    eng::Ref<ui::Text> AnimalKilled;  // "kills / target"
    eng::Ref<ui::Text> LevelStory;    // the objective dialog's story; an AnimatedDailog sits on it
    eng::Ref<ui::Text> PauseText;     // not used
    eng::Ref<ui::Text> HeadshotText;  // not used
    eng::Ref<ui::Text> ScoreText;
    eng::Ref<ui::Text> TotalScoreText;
    eng::Ref<eng::GameObject> LevelCompleteDG;
    eng::Ref<eng::GameObject> GameCompleteDG;
    eng::Ref<eng::GameObject> PauseDG;
    eng::Ref<eng::GameObject> TimeOverDG;
    eng::Ref<eng::GameObject> ObjectiveDG;
    eng::Ref<eng::GameObject> LevelFailedDG;
    eng::Ref<eng::GameObject> RateUsDG;     // not used
    eng::Ref<eng::GameObject> ScoreParent;  // the result panel of the complete and failed dialogs
    int killedanimals = 0;
    eng::Ref<eng::GameObject> EnvSound;  // not used
    eng::Ref<eng::GameObject> KillPts;   // the kill notice; a Text sits on it
    eng::Ref<eng::GameObject> coins2xbtn;
    bool holdCountdown = false;        // the start control leaves the countdown to StartCountdown
    eng::Ref<ui::Text> TimeOverTitle;  // the time-over dialog's title and hint: rewritten when a
    eng::Ref<ui::Text> TimeOverHint;   // charging animal ended the mission
    eng::Ref<ui::Text> RewardNote;     // optional: what a watched ad gave ("+300 cash: pay doubled")

    static void bind(eng::Binder<GamePlay>& b);

    void awake() override;
    void start() override;
    void update() override;

    // Set-up and running.
    void DelayRotate();
    void Level_Story();
    void StartGame();
    // The hunt begins after an opening: the countdown runs from now (once; nothing after an end).
    void StartCountdown();
    void UpdateTimer(float secs);
    void UpdateKills(const std::string& animalName);

    // Outcomes.
    void DelayLevelComplete(float delaytime);
    void DelayLevelFailed(float delaytime);
    void LevelCompleted();
    void LevelFailed();
    void Time_Over();
    // A charging animal reached the player: the time-over dialog, saying which animal it was.
    void Charged(const std::string& animalName);
    void Doublecoinbtn();
    void DoubleCoins();

    // Navigation.
    void Next_Level();
    void Restart();
    void MainMenu();
    void Pause();
    void Resume();
    void Rate_Us();
    void SetSensitivity(ui::Slider* slider);
    eng::Routine loadingcircles(std::string sceneName);

    // The timer's text for `secs`: minutes (floor), " : ", seconds (the remainder rounded half to
    // even, 60 carried into the minutes), each at least two digits: 90.5 -> "01 : 30",
    // -0.01 -> "-01 : 00".
    static std::string timerText(float secs);
    // The scene that plays waves level `n` (0 to 19), for the level screen's start and the
    // next-level control: levels 10 to 19 repeat the scenes of 0 to 9. None outside 0 to 19 (the
    // next-level control then goes back to the menu).
    static std::optional<std::string> wavesScene(int n);

    // Points of the mission's kills so far, as the score overlay counts them; the result panel
    // shows them.
    void ScoreChanged(int score);

    enum class Outcome { None, Completed, TimeOver, Charged, Failed };
    Outcome outcome() const { return outcome_; }
    bool completionPending() const { return completionScheduled_ && outcome_ == Outcome::None; }
    int selectedLevel() const { return SelectedLevels; }
    float remainingTime() const { return totalTime; }
    bool counting() const { return timecheck; }
    int killTarget() const { return totalEnemy; }
    // True while one of the mission's dialogs is up (objective, pause, the outcomes).
    bool dialogShown() const;
    // The record of the level in play; null outside the table.
    const LevelStats* stats() const;

private:
    // The ad service's interstitial, named for the moment it is asked at (the ad layer keeps
    // some moments free of ads).
    void requestInterstitial(const char* placement);
    void endDialogs();  // hides what must not show over a dialog
    void writeScore();

    [[maybe_unused]] int adcall = 0;  // not used
    int SelectedLevels = 0;
    bool timecheck = false;                        // the countdown runs
    [[maybe_unused]] bool levelcompleted = false;  // not used
    bool gamestarted = false;                      // set by the start control; StartCountdown needs it
    [[maybe_unused]] bool ignore = false;          // not used
    float totalTime = 0;
    std::string unlockedLevel;
    int totalEnemy = 0;
    eng::Ref<AdsInit> adObj;

    int levelCount_ = 0;  // entries present in all three level lists
    bool completionScheduled_ = false;
    bool doubled_ = false;
    int score_ = 0;
    Outcome outcome_ = Outcome::None;
};

}  // namespace game
