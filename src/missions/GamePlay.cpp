/*
 * Runs one mission from the choice of level to its ending and the way on to the next scene. awake
 * reads the level from the store and places the player, start shows the objective, and StartGame
 * switches the level on and normally starts the clock. After that the countdown, the kill count
 * and outside calls compete to end the mission. The first ending to run sets outcome_, which turns
 * the others away, and stops game time. The handlers after it resume time or sound as needed and
 * load a scene.
 */
#include "missions/GamePlay.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "effects/AnimatedDailog.h"
#include "frontend/LoadingRoutine.h"
#include "frontend/SceneNames.h"
#include "missions/LevelTable.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Settings.h"
#include "platform/engine/SetupError.h"
#include "state/Cash.h"
#include "state/ConfigKeys.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "state/RewardLedger.h"
#include "state/SoundCall.h"

namespace game {

namespace {

eng::Settings& store() {
    return eng::engine().settings();
}

// Empty references are skipped, here and in write, so a scene can leave out a dialog or a text.
void show(const eng::Ref<eng::GameObject>& o, bool on) {
    if (eng::GameObject* g = o.get()) g->setActive(on);
}

void write(const eng::Ref<ui::Text>& t, std::string s) {
    if (ui::Text* text = t.get()) text->text = std::move(s);
}

// "00" formatting: at least two digits, the sign in front of them.
std::string twoDigits(int v) {
    // The value is widened before it is negated because -INT_MIN does not fit in an int. An input
    // of -1 gives "-01", and 7 gives "07".
    std::string digits = std::to_string(v < 0 ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return v < 0 ? "-" + digits : digits;
}

// Converting a float outside the range of int is undefined, so such values are clamped first. The
// rest lose their fraction.
int toInt(float f) {
    if (!(f > static_cast<float>(INT_MIN))) return INT_MIN;  // NaN too
    // INT_MAX becomes 2147483648 as a float, one more than an int can hold, so equality has to be
    // caught as well.
    if (f >= static_cast<float>(INT_MAX)) return INT_MAX;
    return static_cast<int>(f);
}

}  // namespace

void GamePlay::bind(eng::Binder<GamePlay>& b) {
    b.field("Levels", &GamePlay::Levels);
    b.field("_levelStats", &GamePlay::_levelStats);
    b.field("PlayerPos", &GamePlay::PlayerPos);
    b.field("Player", &GamePlay::Player);
    b.field("timer", &GamePlay::timer);
    b.field("AnimalKilled", &GamePlay::AnimalKilled);
    b.field("LevelStory", &GamePlay::LevelStory);
    b.field("PauseText", &GamePlay::PauseText);
    b.field("HeadshotText", &GamePlay::HeadshotText);
    b.field("ScoreText", &GamePlay::ScoreText);
    b.field("TotalScoreText", &GamePlay::TotalScoreText);
    b.field("LevelCompleteDG", &GamePlay::LevelCompleteDG);
    b.field("GameCompleteDG", &GamePlay::GameCompleteDG);
    b.field("PauseDG", &GamePlay::PauseDG);
    b.field("TimeOverDG", &GamePlay::TimeOverDG);
    b.field("ObjectiveDG", &GamePlay::ObjectiveDG);
    b.field("LevelFailedDG", &GamePlay::LevelFailedDG);
    b.field("RateUsDG", &GamePlay::RateUsDG);
    b.field("ScoreParent", &GamePlay::ScoreParent);
    b.field("killedanimals", &GamePlay::killedanimals);
    b.field("EnvSound", &GamePlay::EnvSound);
    b.field("KillPts", &GamePlay::KillPts);
    b.field("coins2xbtn", &GamePlay::coins2xbtn);
    b.field("holdCountdown", &GamePlay::holdCountdown);
    b.field("TimeOverTitle", &GamePlay::TimeOverTitle);
    b.field("TimeOverHint", &GamePlay::TimeOverHint);
    b.field("RewardNote", &GamePlay::RewardNote);

    // Delayed calls and the rewarded ad name their method by string ("DelayRotate",
    // "LevelCompleted", "LevelFailed", "DoubleCoins"), so a rename here must be repeated there.
    b.method("DelayRotate", &GamePlay::DelayRotate);
    b.method("Level_Story", &GamePlay::Level_Story);
    b.method("StartGame", &GamePlay::StartGame);
    b.method("StartCountdown", &GamePlay::StartCountdown);
    b.method("UpdateTimer", &GamePlay::UpdateTimer);
    b.method("UpdateKills", &GamePlay::UpdateKills);
    b.method("DelayLevelComplete", &GamePlay::DelayLevelComplete);
    b.method("DelayLevelFailed", &GamePlay::DelayLevelFailed);
    b.method("LevelCompleted", &GamePlay::LevelCompleted);
    b.method("LevelFailed", &GamePlay::LevelFailed);
    b.method("Time_Over", &GamePlay::Time_Over);
    b.method("Charged", &GamePlay::Charged);
    b.method("ScoreChanged", &GamePlay::ScoreChanged);
    b.method("Doublecoinbtn", &GamePlay::Doublecoinbtn);
    b.method("DoubleCoins", &GamePlay::DoubleCoins);
    b.method("Next_Level", &GamePlay::Next_Level);
    b.method("Restart", &GamePlay::Restart);
    b.method("MainMenu", &GamePlay::MainMenu);
    b.method("Pause", &GamePlay::Pause);
    b.method("Resume", &GamePlay::Resume);
    b.method("Rate_Us", &GamePlay::Rate_Us);
    b.method("SetSensitivity", &GamePlay::SetSensitivity);
    b.method("loadingcircles", &GamePlay::loadingcircles);
}

// Null when the selected level is outside the playable range, as it is in a scene with no levels.
// Callers check for it, except awake, which has corrected the index by then.
const LevelStats* GamePlay::stats() const {
    if (SelectedLevels < 0 || SelectedLevels >= levelCount_) return nullptr;
    return &_levelStats[static_cast<size_t>(SelectedLevels)];
}

void GamePlay::requestInterstitial(const char* placement) {
    if (AdsInit* a = adObj.get()) {
        a->setPlacement(placement);
        a->ShowInterstitialAd();
    }
}

// A dialog that is switched on under a hidden parent does not count as shown.
bool GamePlay::dialogShown() const {
    for (const eng::Ref<eng::GameObject>* d :
         {&ObjectiveDG, &PauseDG, &LevelCompleteDG, &GameCompleteDG, &TimeOverDG, &LevelFailedDG})
        if (const eng::GameObject* o = d->get(); o && o->activeInHierarchy()) return true;
    return false;
}

void GamePlay::endDialogs() {
    // The kill notice would stand behind the dialog for as long as game time stands still.
    show(KillPts, false);
}

void GamePlay::writeScore() {
    write(ScoreText, std::to_string(score_));
}

// Only remembers the score; the text is written by writeScore when the mission is completed or
// failed.
void GamePlay::ScoreChanged(int score) {
    score_ = score;
}

// ---- set-up and running ----------------------------------------------------------------------

void GamePlay::awake() {
    adObj = eng::findObjectOfType<AdsInit>();
    if (!adObj) eng::setupError(*this, "no ad service is running; the mission asks for no ads");

    SelectedLevels = store().getInt(keys::SelectedLevel);
    unlockedLevel = keys::UnlockedLevel;
    // The counter is static and would otherwise carry over from the mission before.
    GameManager::Headshots = 0;

    // The three lists run in parallel, so the shortest sets the number of playable levels: lengths
    // 10, 10 and 8 leave levels 0 to 7.
    levelCount_ = static_cast<int>(std::min({Levels.size(), _levelStats.size(), PlayerPos.size()}));
    if (Levels.size() != _levelStats.size() || Levels.size() != PlayerPos.size())
        eng::setupError(*this, "Levels, _levelStats and PlayerPos differ in length; " +
                                   std::to_string(levelCount_) + " level(s) can be played");
    if (levelCount_ == 0) {
        eng::setupError(*this, "the scene has no levels to play");
        return;
    }
    // An index outside the scene falls back to its last level: a stored 12 with 10 levels plays
    // level 9. The store keeps the 12.
    if (SelectedLevels < 0 || SelectedLevels >= levelCount_) {
        const int stored = SelectedLevels;
        SelectedLevels = levelCount_ - 1;
        eng::setupError(*this, "SelectedLevel " + std::to_string(stored) +
                                   " is not a level of this scene (0 to " + std::to_string(levelCount_ - 1) +
                                   "); playing level " + std::to_string(SelectedLevels));
    }

    // stats() cannot be null here, since there is at least one level and the index is now in
    // range.
    totalTime = stats()->totaltime;
    // The player is moved before being switched on, so code that runs on activation finds it at
    // the spawn point. Its rotation follows later, through DelayRotate.
    if (eng::GameObject* p = Player.get()) {
        if (eng::GameObject* spawn = PlayerPos[static_cast<size_t>(SelectedLevels)].get())
            p->transform().setPosition(spawn->transform().position());
        p->setActive(true);
    }
    eng::Log::info("SelectedLevels is " + std::to_string(SelectedLevels));
    totalEnemy = stats()->AnimalToKill;
    invoke("DelayRotate", kRotateDelay);
}

void GamePlay::DelayRotate() {
    // awake leaves early in a scene without levels and the index is then uncorrected, so the range
    // is tested again before PlayerPos is read.
    if (SelectedLevels < 0 || SelectedLevels >= levelCount_) return;
    eng::GameObject* p = Player.get();
    eng::GameObject* spawn = PlayerPos[static_cast<size_t>(SelectedLevels)].get();
    if (p && spawn) p->transform().setRotation(spawn->transform().rotation());
}

void GamePlay::start() {
    instance = this;
    write(AnimalKilled, std::to_string(killedanimals) + " / " + std::to_string(totalEnemy));
    show(ObjectiveDG, true);
    // Unpausing only while sound is on keeps a mute chosen in the menu in force. The other
    // handlers that resume audio make the same test.
    if (GameManager::sound) audio::AudioSystem::setPaused(false);
    Level_Story();
}

void GamePlay::Level_Story() {
    const LevelStats* s = stats();
    ui::Text* story = LevelStory.get();
    if (!s || !story) return;
    auto* dialog = story->getComponent<AnimatedDailog>();
    if (!dialog) {
        eng::setupError(*this, "the LevelStory text has no AnimatedDailog on its object");
        return;
    }
    // The story replaces the first string and leaves later ones as the scene set them. An empty
    // list has to grow first, because index 0 would be out of bounds.
    if (dialog->Strings.empty())
        dialog->Strings.push_back(s->LevelStory);
    else
        dialog->Strings[0] = s->LevelStory;
}

void GamePlay::StartGame() {
    show(ObjectiveDG, false);
    eng::Time::setTimeScale(1);
    // With holdCountdown set, the level runs but its clock stands still until StartCountdown is
    // called.
    timecheck = !holdCountdown;
    if (SelectedLevels >= 0 && SelectedLevels < levelCount_)
        show(Levels[static_cast<size_t>(SelectedLevels)], true);
    gamestarted = true;
    SoundCall::play(&SoundCall::StartSound);
}

void GamePlay::StartCountdown() {
    // Refused before StartGame and after an ending, so a late call cannot set a stopped clock
    // going again.
    if (!gamestarted || outcome_ != Outcome::None) return;
    timecheck = true;
}

void GamePlay::update() {
    // The pause button of a pad or a key does what the HUD's pause control does, while it could.
    if (eng::engine().input().getButtonDown(kPauseButton) && eng::Time::timeScale() > 0 && !dialogShown())
        Pause();
    if (timecheck && totalTime > 0) {
        totalTime -= eng::Time::deltaTime();
        UpdateTimer(totalTime);
    }
    // Tested apart from the countdown above, so a level whose time starts at zero or less also
    // ends, on the first frame the clock is on. Time_Over clears timecheck, which keeps this from
    // running again.
    if (totalTime <= 0 && timecheck) {
        // The timer keeps the last value shown (-01 : 00 on the frame that went below zero).
        totalTime = 0;
        eng::Time::setTimeScale(0);
        Time_Over();
    }
}

// Splits the seconds into floored minutes and a rounded remainder. For 90.5 that is 1 and 30.5,
// which rounds to the even 30 and shows "01 : 30". For -0.3 the minutes floor to -1 and the
// remainder rounds to 0, giving "-01 : 00".
std::string GamePlay::timerText(float secs) {
    int minutes = toInt(std::floor(secs / 60.0f));
    const float remainder = std::fmod(secs, 60.0f);  // keeps the sign of secs
    int seconds = toInt(std::nearbyint(remainder));  // the default rounding: halves to even
    // Rounding can fill up the minute: 119.6 gives 1 minute and 59.6 seconds, which rounds to 60
    // and is carried over to show "02 : 00".
    if (seconds == 60) {
        seconds = 0;
        if (minutes < INT_MAX) ++minutes;
    }
    return twoDigits(minutes) + " : " + twoDigits(seconds);
}

void GamePlay::UpdateTimer(float secs) {
    write(timer, timerText(secs));
}

void GamePlay::UpdateKills(const std::string& animalName) {
    if (eng::GameObject* k = KillPts.get()) {
        k->setActive(true);
        // The text may sit on the notice object itself or on one of its children.
        ui::Text* t = k->getComponent<ui::Text>();
        if (!t) t = k->getComponentInChildren<ui::Text>(true);
        if (t) t->text = animalName + "  Hunt   10Pts";
    }
    ++killedanimals;
    write(AnimalKilled, std::to_string(killedanimals) + " / " + std::to_string(totalEnemy));
    // Kills beyond the target come through here too; DelayLevelComplete ignores the repeats.
    if (killedanimals >= totalEnemy) DelayLevelComplete(kCompletionDelay);
}

// ---- outcomes --------------------------------------------------------------------------------

void GamePlay::DelayLevelComplete(float delaytime) {
    // One completion per mission: a second kill inside the delay, or a report after the end,
    // schedules nothing more (so the mission pays once).
    if (completionScheduled_ || outcome_ != Outcome::None) return;
    completionScheduled_ = true;
    SoundCall::play(&SoundCall::GoodJobTeam);
    // outcome_ stays None during the delay and the clock keeps running, so another ending can
    // still come first. LevelCompleted then returns without paying.
    invoke("LevelCompleted", delaytime);
}

void GamePlay::DelayLevelFailed(float delaytime) {
    // Several calls may each schedule a failure, but only the first LevelFailed to run takes
    // effect, because it sets outcome_.
    invoke("LevelFailed", delaytime);
}

void GamePlay::LevelCompleted() {
    if (outcome_ != Outcome::None) return;
    outcome_ = Outcome::Completed;
    requestInterstitial("Complete");
    timecheck = false;
    SoundCall::play(&SoundCall::WinSound);
    const int u = store().getInt(unlockedLevel);
    if (u <= kLastLevel - 1) {
        // Only finishing the newest unlocked level opens another: with 3 stored, completing level
        // 3 stores 4, while replaying level 1 leaves it at 3.
        if (SelectedLevels == u) store().setInt(unlockedLevel, u + 1);
        show(LevelCompleteDG, true);
    } else {
        show(LevelCompleteDG, true);
        // From kLastLevel on there is nothing more to unlock. The game-complete dialog joins the
        // usual one only when the level just played is the stored one, not on a replay of an
        // earlier level.
        if (SelectedLevels == u) show(GameCompleteDG, true);
    }
    show(ScoreParent, true);
    endDialogs();
    writeScore();
    const int pay = stats() ? stats()->LevelScore : 0;
    write(TotalScoreText, std::to_string(pay));
    // Kept so that DoubleCoins can pay the same amount once more.
    GameManager::missioncash = pay;
    addCash(pay);
    eng::Time::setTimeScale(0);
    requestInterstitial("Complete");
}

void GamePlay::LevelFailed() {
    if (outcome_ != Outcome::None) return;
    outcome_ = Outcome::Failed;
    requestInterstitial("Failed");
    show(LevelFailedDG, true);
    show(ScoreParent, true);
    endDialogs();
    writeScore();
    write(TotalScoreText, "0");  // the cash line: a failed mission pays nothing
    SoundCall::play(&SoundCall::LoseSound);
    timecheck = false;
    eng::Time::setTimeScale(0);
    requestInterstitial("Failed");
}

void GamePlay::Time_Over() {
    // Once per mission: the countdown and a charging animal may both call it in one frame.
    if (outcome_ != Outcome::None) return;
    outcome_ = Outcome::TimeOver;
    timecheck = false;
    if (GameManager::sound) audio::AudioSystem::setPaused(true);
    show(TimeOverDG, true);
    endDialogs();
    eng::Time::setTimeScale(0);
    SoundCall::play(&SoundCall::LoseSound);
    requestInterstitial("TimeOver");
}

// Ends the mission through the time-over dialog with its own title and hint, which are written
// before the dialog is shown. "Bear" gives "The bear charged and reached you."
void GamePlay::Charged(const std::string& animalName) {
    if (outcome_ != Outcome::None) return;
    std::string animal = animalName.empty() ? std::string("animal") : animalName;
    // The characters go through unsigned char because tolower is undefined for negative values,
    // which a plain char can hold.
    std::transform(animal.begin(), animal.end(), animal.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    write(TimeOverTitle, "Charged Down");
    write(TimeOverHint,
          "The " + animal + " charged and reached you. Stop a charging animal before it gets close.");
    Time_Over();
    // Set only after Time_Over, which returns at once unless outcome_ is still None and so would
    // not show the dialog.
    outcome_ = Outcome::Charged;
}

void GamePlay::Doublecoinbtn() {
    // The reward comes back as a call to DoubleCoins on this object; nothing is paid here.
    if (AdsInit* a = adObj.get()) a->ShowRewardedAd(&gameObject(), "DoubleCoins");
}

void GamePlay::DoubleCoins() {
    // The reward of one watched ad, for a completed mission: a stray or repeated reward message
    // pays nothing more.
    if (outcome_ != Outcome::Completed || doubled_) return;
    doubled_ = true;
    // LevelCompleted has already paid the mission once, so a second payment of the same sum
    // doubles it: for 500, another 500 is paid and the total line reads 1000.
    const std::string told = payReward(GameManager::missioncash, "pay doubled");
    if (ui::Text* t = RewardNote.get()) {
        t->setText(told);
        t->gameObject().setActive(true);
    }
    // Doubled in 64 bits, since twice a large int would overflow.
    const int64_t shown = static_cast<int64_t>(GameManager::missioncash) * 2;
    write(TotalScoreText, std::to_string(shown));
    show(coins2xbtn, false);
}

// ---- navigation ------------------------------------------------------------------------------

std::optional<std::string> GamePlay::wavesScene(int n) {
    if (n < 0 || n > kLastLevel) return std::nullopt;
    LevelTable table;
    std::string err;
    // A table that cannot be read counts as having no scene, and Next_Level then goes to the menu.
    if (!readLevelTable(table, err)) {
        eng::Log::error("level table: " + err);
        return std::nullopt;
    }
    // The negative case was turned away above, so the cast to size_t cannot wrap.
    if (static_cast<size_t>(n) >= table.waves.scenes.size()) return std::nullopt;
    return table.waves.scenes[static_cast<size_t>(n)];
}

void GamePlay::Next_Level() {
    SoundCall::playFirst(&SoundCall::NextSound);
    eng::Time::setTimeScale(1);
    if (GameManager::sound) audio::AudioSystem::setPaused(false);
    const int next = SelectedLevels + 1;
    // The next scene's awake reads the level from the store, so this has to be written before any
    // load.
    store().setInt(keys::SelectedLevel, next);
    if (GameManager::Mode == 1) {
        // On to the next waves level; after the last one, back to the menu.
        const std::optional<std::string> scene = wavesScene(next);
        startRoutine(loadingcircles(scene ? *scene : std::string(scenes::MainMenu)));
        return;
    }
    eng::Engine& e = eng::engine();
    // Outside the waves mode the levels share this scene: loading it again brings up the level
    // just stored. After kLastLevel the way leads to the menu instead.
    if (SelectedLevels == kLastLevel) {
        e.loadScene(scenes::MainMenu);
    } else if (e.activeScene().buildIndex >= 0) {
        // A negative build index cannot serve to load the scene, so the branch below goes by its
        // name.
        e.loadScene(e.activeScene().buildIndex);
    } else {
        e.loadScene(e.activeScene().name);
    }
}

void GamePlay::Restart() {
    requestInterstitial("Restart");
    eng::Time::setTimeScale(1);
    if (GameManager::sound) audio::AudioSystem::setPaused(false);
    SoundCall::playFirst(&SoundCall::ClickSound);
    // The stored level is left as it is, so the reloaded scene starts the same one.
    startRoutine(loadingcircles(eng::engine().activeScene().name));
}

void GamePlay::MainMenu() {
    requestInterstitial("Menu");
    if (GameManager::sound) audio::AudioSystem::setPaused(false);
    SoundCall::playFirst(&SoundCall::ClickSound);
    // The time scale is not touched here; the menu sets it back to 1 when it starts.
    startRoutine(loadingcircles(scenes::MainMenu));
}

void GamePlay::Pause() {
    SoundCall::play(&SoundCall::PauseSound);
    // Besides stopping the game, a zero scale keeps the pause button in update from calling this
    // again.
    eng::Time::setTimeScale(0);
    show(PauseDG, true);
    endDialogs();
    audio::AudioSystem::setPaused(true);
    requestInterstitial("Pause");
}

void GamePlay::Resume() {
    SoundCall::playFirst(&SoundCall::ClickSound);
    eng::Time::setTimeScale(1);
    show(PauseDG, false);
    if (GameManager::sound) audio::AudioSystem::setPaused(false);
}

void GamePlay::Rate_Us() {
    requestInterstitial("Rate");
    SoundCall::playFirst(&SoundCall::ClickSound);
    // The store page comes from the installation's settings; with none set nothing opens.
    eng::Platform::openURL(eng::engine().config().getString(game::config::storePageUrl));
}

void GamePlay::SetSensitivity(ui::Slider* slider) {
    // Written to the store on every call, with no separate save step in the pause dialog.
    if (slider) store().setFloat(keys::Sensitivity, slider->value());
}

eng::Routine GamePlay::loadingcircles(std::string sceneName) {
    // The mission has no spinner of its own: the loading overlay is all it shows.
    return game::loadingcircles(std::move(sceneName));
}

}  // namespace game
