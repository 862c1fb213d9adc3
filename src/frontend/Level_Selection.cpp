#include "frontend/Level_Selection.h"

#include <algorithm>

#include "frontend/LoadingRoutine.h"
#include "frontend/SceneNames.h"
#include "frontend/WavesScenes.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/SetupError.h"
#include "platform/tween/TweenAnimation.h"
#include "state/Cash.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "state/SoundCall.h"

namespace game {

namespace {

eng::Settings& store() {
    return eng::engine().settings();
}

constexpr int kHighlight = 0;  // children of a level button
constexpr int kUnlocked = 1;
constexpr int kLock = 2;

void setActive(eng::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

}  // namespace

void Level_Selection::bind(eng::Binder<Level_Selection>& b) {
    b.field("UnlockImg", &Level_Selection::UnlockImg);
    b.field("Levels", &Level_Selection::Levels);
    b.field("MM_Sound", &Level_Selection::MM_Sound);
    b.field("Loading", &Level_Selection::Loading);
    b.field("MainMenu", &Level_Selection::MainMenu);
    b.field("GunSelection", &Level_Selection::GunSelection);
    b.field("GunModelsParent", &Level_Selection::GunModelsParent);
    b.field("Chap2", &Level_Selection::Chap2);
    b.field("LS", &Level_Selection::LS);
    b.field("MM", &Level_Selection::MM);
    b.field("UnlockedLevelImage", &Level_Selection::UnlockedLevelImage);
    b.field("Cash", &Level_Selection::Cash);
    b.field("LevelStory", &Level_Selection::LevelStory);
    b.field("Chapt1Story", &Level_Selection::Chapt1Story);
    b.field("Chapt2Story", &Level_Selection::Chapt2Story);
    b.field("WavesStory", &Level_Selection::WavesStory);
    b.field("ChapterLit", &Level_Selection::ChapterLit);
    b.field("ModeLit", &Level_Selection::ModeLit);
    b.field("LevelsPerChapter", &Level_Selection::LevelsPerChapter);
    b.field("LockedNote", &Level_Selection::LockedNote);
    b.field("LockedNoteText", &Level_Selection::LockedNoteText);
    b.field("BriefingTitle", &Level_Selection::BriefingTitle);
    // Run-time state, bound so that scenario checks can read it; scenes leave it alone.
    b.field("temp", &Level_Selection::temp);
    b.field("unlockedLevel", &Level_Selection::unlockedLevel);
    b.field("modeNum", &Level_Selection::modeNum);
    b.field("clicked", &Level_Selection::clicked);

    b.method("ChapterSelect", &Level_Selection::ChapterSelect);
    b.method("ModeSelection", &Level_Selection::ModeSelection);
    b.method("Level_Select", &Level_Selection::Level_Select);
    b.method("Level_Selects", &Level_Selection::Level_Selects);
    b.method("StartGame", &Level_Selection::StartGame);
    b.method("GunSelect", &Level_Selection::GunSelect);
    b.method("BackSound", &Level_Selection::BackSound);
    b.method("CallInterStitial", &Level_Selection::CallInterStitial);
    b.method("loadingcircles", &Level_Selection::loadingcircles);
    b.method("gunscreen", &Level_Selection::gunscreen);
    b.method("mainscreen", &Level_Selection::mainscreen);
}

void Level_Selection::awake() {
    // The mode lit is the one Start and a mission's Next go by: the last chosen in this run.
    modeNum = GameManager::Mode == 1 ? 1 : 0;
}

void Level_Selection::onEnable() {
    showCash();
    CheckLevelsStatus();
    if (Levels.empty()) return;
    const int level = chosenLevel();
    // A choice past the unlocked levels (the next-level control stores one) comes back within them.
    if (store().has(keys::SelectedLevel) && store().getInt(keys::SelectedLevel) != level)
        store().setInt(keys::SelectedLevel, level);
    GameManager::ChapterNo = chapterOf(level);
    // The tweens stay as CheckLevelsStatus left them: the newest open level pulses.
    showChosen(level, false);
}

void Level_Selection::update() {
    showCash();
}

void Level_Selection::showCash() {
    if (ui::Text* t = Cash.get()) t->text = std::to_string(cash());
}

eng::GameObject* Level_Selection::part(size_t level, int child) const {
    eng::GameObject* button = level < Levels.size() ? Levels[level].get() : nullptr;
    eng::Transform* c = button ? button->transform().child(child) : nullptr;
    if (!c) {
        eng::setupError(*this,
                        "level button " + std::to_string(level) + " has no child " + std::to_string(child));
        return nullptr;
    }
    return &c->gameObject();
}

tween::TweenAnimation* Level_Selection::tweenOf(size_t level) const {
    eng::GameObject* button = level < Levels.size() ? Levels[level].get() : nullptr;
    return button ? button->getComponent<tween::TweenAnimation>() : nullptr;
}

void Level_Selection::CheckLevelsStatus() {
    unlockedLevel = store().getInt(keys::UnlockedLevel);
    for (size_t i = 0; i < Levels.size(); ++i) {
        setActive(part(i, kLock), true);
        setActive(part(i, kUnlocked), false);
    }
    if (unlockedLevel >= static_cast<int>(Levels.size()))
        eng::setupError(*this, "level " + std::to_string(unlockedLevel) +
                                   " is unlocked but the screen has only " + std::to_string(Levels.size()) +
                                   " level buttons");
    const int last = std::min(unlockedLevel, static_cast<int>(Levels.size()) - 1);
    for (int n = 0; n <= last; ++n) {
        setActive(part(static_cast<size_t>(n), kLock), false);
        setActive(part(static_cast<size_t>(n), kUnlocked), true);
        temp = n;
    }
    // A negative "UnlockedLevel" unlocks nothing, and the button of the earlier temp is restarted.
    if (auto* t = temp >= 0 ? tweenOf(static_cast<size_t>(temp)) : nullptr) t->DORestart();
}

int Level_Selection::chosenLevel() const {
    const int last = std::min(unlockedLevel, static_cast<int>(Levels.size()) - 1);
    return std::clamp(store().getInt(keys::SelectedLevel), 0, std::max(last, 0));
}

int Level_Selection::chapterOf(int level) const {
    return LevelsPerChapter > 0 ? level / LevelsPerChapter + 1 : 1;
}

void Level_Selection::ChapterSelect(int chapNo) {
    GameManager::ChapterNo = chapNo;
    store().setInt(keys::chapter(chapNo), 1);
    CheckLevelsStatus();
    if (LevelsPerChapter <= 0) return Level_Select(unlockedLevel);
    // The chapter's highest unlocked level; its first when none of it is open yet.
    const int first = (chapNo - 1) * LevelsPerChapter;
    const int last = first + LevelsPerChapter - 1;
    Level_Select(std::max(first, std::min(unlockedLevel, last)));
}

void Level_Selection::ModeSelection(int mode) {
    modeNum = mode;
    GameManager::Mode = mode;
    // The briefing and the lit control change with it: they tell what Start will play.
    if (!Levels.empty()) {
        showStory(chosenLevel());
        showLit();
    }
}

void Level_Selection::Level_Select(int levelNo) {
    if (levelNo < 0 || levelNo >= static_cast<int>(Levels.size())) {
        eng::setupError(*this, "no level button " + std::to_string(levelNo));
        return;
    }
    if (levelNo > unlockedLevel) {
        // Nothing is chosen, and the briefing stays with the level Start plays.
        SoundCall::play(&SoundCall::ErrorSound);
        showLocked(levelNo);
        return;
    }
    SoundCall::playFirst(&SoundCall::ClickSound);
    store().setInt(keys::SelectedLevel, levelNo);
    GameManager::ChapterNo = chapterOf(levelNo);
    showChosen(levelNo, true);
}

void Level_Selection::showChosen(int level, bool pulse) {
    const size_t chosen = static_cast<size_t>(level);
    // Every button, not only the first ten: with twenty levels the highlights of the later ones
    // would otherwise stay lit.
    for (size_t i = 0; i < Levels.size(); ++i) {
        setActive(part(i, kHighlight), false);
        if (auto* t = tweenOf(i); t && pulse) t->DOPause();
    }
    setActive(part(chosen, kHighlight), true);
    if (auto* t = tweenOf(chosen); t && pulse) t->DORestart();
    showStory(level);
    showLit();
}

void Level_Selection::showStory(int level) {
    const size_t n = static_cast<size_t>(level);
    if (ui::Text* t = BriefingTitle.get())
        t->text = "LEVEL " + std::to_string(level + 1) + (modeNum == 1 ? " - WAVES" : " - STORY");
    auto story = [&](const std::vector<std::string>& list, const char* listName) {
        ui::Text* t = LevelStory.get();
        if (!t) return;
        if (n < list.size())
            t->text = list[n];
        else
            eng::setupError(*this, std::string(listName) + " has no entry " + std::to_string(level));
    };
    if (modeNum == 1)
        story(WavesStory, "WavesStory");
    else if (GameManager::ChapterNo == 1)
        story(Chapt1Story, "Chapt1Story");
    else
        story(Chapt2Story, "Chapt2Story");
}

void Level_Selection::showLit() {
    for (size_t i = 0; i < ChapterLit.size(); ++i)
        setActive(ChapterLit[i].get(), static_cast<int>(i) + 1 == GameManager::ChapterNo);
    // Any mode but 1 is the story mode.
    const int mode = modeNum == 1 ? 1 : 0;
    for (size_t i = 0; i < ModeLit.size(); ++i) setActive(ModeLit[i].get(), static_cast<int>(i) == mode);
}

void Level_Selection::showLocked(int level) {
    if (ui::Text* t = LockedNoteText.get())
        t->text = "Level " + std::to_string(level + 1) + " is locked: complete level " +
                  std::to_string(unlockedLevel + 1) + " first.";
    if (eng::GameObject* note = LockedNote.get()) {
        // Shown anew, so that its moment on screen starts again.
        note->setActive(false);
        note->setActive(true);
    }
}

void Level_Selection::Level_Selects(int levelNo) {
    if (levelNo > unlockedLevel) return;
    if (levelNo < 0 || levelNo >= static_cast<int>(Levels.size())) {
        eng::setupError(*this, "no level button " + std::to_string(levelNo));
        return;
    }
    store().setInt(keys::SelectedLevel, levelNo);
    const int last = std::min(unlockedLevel, static_cast<int>(Levels.size()) - 1);
    for (int i = 0; i <= last; ++i) setActive(part(static_cast<size_t>(i), kHighlight), false);
    setActive(part(static_cast<size_t>(levelNo), kHighlight), true);
}

void Level_Selection::StartGame() {
    std::string scene = scenes::GamePlaySandStorm;
    if (modeNum == 1) {
        // A waves level plays in its waves scene, where a waves mission's Next would take it.
        const int level = Levels.empty() ? 0 : chosenLevel();
        std::optional<std::string> waves = wavesScene(level);
        if (!waves) {
            eng::setupError(*this, "waves level " + std::to_string(level) + " has no scene to play in");
            SoundCall::play(&SoundCall::ErrorSound);
            return;
        }
        scene = *waves;
    }
    SoundCall::play(&SoundCall::StartSound);
    setActive(Loading.get(), true);
    startRoutine(loadingcircles(std::move(scene)));
}

eng::Routine Level_Selection::loadingcircles(std::string sceneName) {
    return game::loadingcircles(std::move(sceneName));
}

ScreenSwitch Level_Selection::gunRow() {
    return {.atTap = {},
            .cue = &SoundCall::BackSound,
            .routine = "gunscreen",
            .afterWait = {{GunSelection, true}, {&gameObject(), false}, {GunModelsParent, true}}};
}

ScreenSwitch Level_Selection::backRow() {
    return {.atTap = {{LS, false}, {MM, true}},
            .cue = &SoundCall::BackSound,
            .routine = "mainscreen",
            .afterWait = {{MainMenu, true}, {&gameObject(), false}}};
}

void Level_Selection::GunSelect() {
    gunRow().tap(*this, clicked);
}

void Level_Selection::BackSound() {
    backRow().tap(*this, clicked);
}

eng::Routine Level_Selection::gunscreen() {
    return ScreenSwitch::change(clicked, gunRow().afterWait);
}

eng::Routine Level_Selection::mainscreen() {
    return ScreenSwitch::change(clicked, backRow().afterWait);
}

void Level_Selection::CallInterStitial() {}

}  // namespace game
