#pragma once
// The level screen, a panel of "MainMenu": the player picks a chapter, a mode (story or waves) and
// one of the unlocked levels, reads its briefing, and starts the mission or goes on to the gun shop.
// The lock state and the cash display are rebuilt from the settings store each time the panel is
// shown. The choice is handed on through the store ("SelectedLevel") and GameManager (ChapterNo,
// Mode).
//
// What the screen shows is what Start plays: each time it is shown it highlights the chosen level
// (the stored "SelectedLevel", kept within the unlocked ones) with that level's briefing, and lights
// the controls of that level's chapter and of the mode (the mode chosen last in this run). Start
// loads the story scene, or in waves mode the chosen level's waves scene (game::wavesScene, the
// table a waves mission's Next uses). A chapter is a run of LevelsPerChapter levels: choosing it
// chooses its highest unlocked level. A tap on a locked level chooses nothing: it plays the error
// cue and shows LockedNote ("Level 7 is locked: ...") for a moment.
//
// Level buttons (Levels, indexed by level number) have three children: 0 the selection
// highlight, 1 shown while the level is unlocked, 2 the lock; each carries a TweenAnimation that
// is restarted on the chosen (or highest unlocked) level and paused elsewhere. Choosing a level
// clears the highlight and pauses the tween of every button, however many there are.
//
// The back and gun-shop controls share one guard: a tap on either blocks both until its panels
// have changed.
#include <memory>
#include <string>
#include <vector>

#include "frontend/ScreenSwitch.h"
#include "platform/assets/Texture.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

namespace tween {
class TweenAnimation;
}

namespace game {

class Level_Selection : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> UnlockImg;  // not read
    std::vector<eng::Ref<eng::GameObject>> Levels;     // one button per level number
    eng::Ref<eng::GameObject> MM_Sound;                // not read
    eng::Ref<eng::GameObject> Loading;                 // overlay switched on by StartGame
    eng::Ref<eng::GameObject> MainMenu;                // the main menu panel
    eng::Ref<eng::GameObject> GunSelection;            // the gun shop panel
    eng::Ref<eng::GameObject> GunModelsParent;         // the shop's gun models, on when going there
    eng::Ref<eng::GameObject> Chap2;                   // not read
    eng::Ref<eng::GameObject> LS;                      // switched off at the tap on back
    eng::Ref<eng::GameObject> MM;                      // switched on at the tap on back

private:
    int temp = 0;           // the last level CheckLevelsStatus marked unlocked
    int unlockedLevel = 0;  // the stored "UnlockedLevel" as CheckLevelsStatus last read it

public:
    std::shared_ptr<assets::Sprite> UnlockedLevelImage;  // not read

private:
    int modeNum = 0;  // the mode chosen on this screen since it was created

public:
    eng::Ref<ui::Text> Cash;
    eng::Ref<ui::Text> LevelStory;         // the story of the level last tapped
    std::vector<std::string> Chapt1Story;  // by level number, chapter 1
    std::vector<std::string> Chapt2Story;  // by level number, every other chapter
    std::vector<std::string> WavesStory;   // by level number, mode 1
    std::vector<eng::Ref<eng::GameObject>> ChapterLit;  // the lit look of each chapter control, chapter 1 first
    std::vector<eng::Ref<eng::GameObject>> ModeLit;     // the lit look of each mode control, mode 0 first
    int LevelsPerChapter = 10;                          // levels in a chapter; 0: one chapter of them all
    eng::Ref<eng::GameObject> LockedNote;               // shown for a moment at a tap on a locked level
    eng::Ref<ui::Text> LockedNoteText;
    eng::Ref<ui::Text> BriefingTitle;  // names the level and mode of the briefing shown

private:
    bool clicked = false;  // the guard shared by BackSound and GunSelect

public:
    static void bind(eng::Binder<Level_Selection>& b);

    void awake() override;
    void onEnable() override;
    void update() override;

    void ChapterSelect(int chapNo);
    void ModeSelection(int mode);
    void Level_Select(int levelNo);
    void Level_Selects(int levelNo);
    void StartGame();
    void GunSelect();
    void BackSound();
    void CallInterStitial();

    eng::Routine loadingcircles(std::string sceneName);  // without a spinner
    eng::Routine gunscreen();                            // the switch routine of GunSelect
    eng::Routine mainscreen();                           // the switch routine of BackSound

    int unlocked() const { return unlockedLevel; }
    // The level Start plays: the stored choice, within the unlocked levels and the buttons.
    int chosenLevel() const;
    int chapterOf(int level) const;
    int mode() const { return modeNum; }
    bool switching() const { return clicked; }

private:
    void CheckLevelsStatus();
    void showCash();
    // Highlights `level` and shows its briefing and lights; with `pulse` its tween alone plays.
    void showChosen(int level, bool pulse);
    void showStory(int level);
    void showLit();
    void showLocked(int level);
    ScreenSwitch gunRow();
    ScreenSwitch backRow();
    // The button's child n, or null (with an error line naming the button) when it has none.
    eng::GameObject* part(size_t level, int child) const;
    // The button's tween animation, or null when it has none.
    tween::TweenAnimation* tweenOf(size_t level) const;
};

}  // namespace game
