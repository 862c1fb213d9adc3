#pragma once
// The main menu panel of "MainMenu": the cash display, the sound toggle, the look-sensitivity
// slider and the exit dialogue, and the ways on: `Fade` to the level screen behind the fader (with
// a change of camera), `StartGame` to the gun shop at once, `Play` to the scene "LevelSelection"
// through the loading routine.
//
// The first visit in a run keeps the loading image up for 8 seconds before the menu items show
// (GameManager::startad marks it); later returns show the items at once. Every start sets the time
// scale back to 1, since a finished mission leaves it at 0.
//
// Developer key: Delete wipes the whole settings store, but only when the game was started with
// --dev-keys (config "dev.keys"); on a desktop keyboard one stray key would otherwise erase a
// player's progress. The rate and game-link controls open the store page from the installation's
// settings ("store.pageUrl"), and nothing while it is empty.
//
// The cash display scrambles into each new value (the TextScramble on the Cash text, when there is
// one) rather than jumping to it.
//
// The sound toggle mutes all of the game's sound for the rest of the run (it is not stored): a new
// menu shows it as it stands, and missions, which pause and release the audio as they go, never
// turn it back on.
#include <memory>
#include <string>

#include "effects/TextScramble.h"
#include "frontend/ScreenSwitch.h"
#include "platform/assets/Texture.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace game {

class MainMenus : public eng::Component {
public:
    static constexpr float kFirstVisitSeconds = 8.0f;   // the loading image of the first visit
    static constexpr float kDefaultSensitivity = 2.0f;  // stored when no sensitivity is stored yet
    static constexpr int kFreeCoinsClicks = 100;        // FreeCoins pays from the call after this many
    static constexpr int kFreeCoinsCash = 1000000;      // the cash FreeCoins sets (not adds)
    static constexpr int kFreeCoinsLevels = 9;          // stored under the three unlock keys it writes

    eng::Ref<eng::GameObject> ExitDialogue;
    eng::Ref<eng::GameObject> Loading;        // overlay switched on by Play
    eng::Ref<eng::GameObject> loadingcircle;  // spinner turned by the loading routine

private:
    bool check = false;       // Exit_Dialogue last showed the dialogue
    bool Sound_Check = true;  // true: sound on; a new menu shows the sound as it is

public:
    eng::Ref<ui::Image> Sound_Btn;  // its override sprite shows the toggle
    std::shared_ptr<assets::Sprite> Sound_On;
    std::shared_ptr<assets::Sprite> Sound_Off;
    eng::Ref<eng::GameObject> MM_Sound;        // not read
    eng::Ref<eng::GameObject> LevelSelection;  // the level screen panel
    eng::Ref<eng::GameObject> GunSelection;    // the gun shop panel
    eng::Ref<eng::GameObject> Soldier;         // hidden while a panel of ActiveDeactive is open
    eng::Ref<eng::GameObject> CloseBtn;        // shown while such a panel is open
    eng::Ref<eng::GameObject> LSCam;           // the level screen's camera
    eng::Ref<eng::GameObject> MMCam;           // the main menu's camera
    eng::Ref<eng::GameObject> loadingImg;      // the first visit's image
    eng::Ref<eng::GameObject> menuitems;       // the menu's controls, shown by CallAd
    eng::Ref<ui::Slider> sensitivityslider;

private:
    int clicks = 0;  // FreeCoins calls since this menu was created

public:
    eng::Ref<ui::Text> Cash;

private:
    bool clicked = false;             // the guard of Fade
    eng::Ref<TextScramble> cashText;  // the scramble on the Cash text, found at start
    int shownCash_ = 0;               // the cash the display was last set to

public:
    static void bind(eng::Binder<MainMenus>& b);

    void start() override;
    void update() override;

    void CallAd();
    void Sensitivity();
    void SetSensitivity();
    void ClickSound();
    void Play();
    void Fade();
    void StartGame();
    void CallInterStitial();
    void ActiveDeactive(eng::GameObject* obj);
    void Rate_Us();
    void GameLink(const std::string& link);
    void Exit_Dialogue();
    void Exit_No();
    void Exit_Yes();
    void Sound();
    void FreeCoins();

    eng::Routine loadingcircles();  // always "LevelSelection", with this menu's spinner
    eng::Routine levelscreen();     // the switch routine of Fade

    bool exitShown() const { return check; }
    bool soundOn() const { return Sound_Check; }
    int freeCoinsClicks() const { return clicks; }
    bool switching() const { return clicked; }

private:
    ScreenSwitch fadeRow();
    void openStorePage();
    void showSoundState();
    void showCash();
};

}  // namespace game
