#include "frontend/MainMenus.h"

#include "state/GameSettings.h"

#include "frontend/LoadingRoutine.h"
#include "frontend/SceneNames.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Config.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Settings.h"
#include "platform/engine/SetupError.h"
#include "services/AdsInit.h"
#include "state/Cash.h"
#include "state/ConfigKeys.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "state/SoundCall.h"

namespace game {

namespace {

eng::Settings& store() {
    return eng::engine().settings();
}

}  // namespace

void MainMenus::bind(eng::Binder<MainMenus>& b) {
    b.field("ExitDialogue", &MainMenus::ExitDialogue);
    b.field("Loading", &MainMenus::Loading);
    b.field("loadingcircle", &MainMenus::loadingcircle);
    b.field("Sound_Btn", &MainMenus::Sound_Btn);
    b.field("Sound_On", &MainMenus::Sound_On);
    b.field("Sound_Off", &MainMenus::Sound_Off);
    b.field("MM_Sound", &MainMenus::MM_Sound);
    b.field("LevelSelection", &MainMenus::LevelSelection);
    b.field("GunSelection", &MainMenus::GunSelection);
    b.field("Soldier", &MainMenus::Soldier);
    b.field("CloseBtn", &MainMenus::CloseBtn);
    b.field("LSCam", &MainMenus::LSCam);
    b.field("MMCam", &MainMenus::MMCam);
    b.field("loadingImg", &MainMenus::loadingImg);
    b.field("menuitems", &MainMenus::menuitems);
    b.field("sensitivityslider", &MainMenus::sensitivityslider);
    b.field("Cash", &MainMenus::Cash);
    // Run-time state, bound so that scenario checks can read it; scenes leave it alone.
    b.field("check", &MainMenus::check);
    b.field("Sound_Check", &MainMenus::Sound_Check);
    b.field("clicks", &MainMenus::clicks);
    b.field("clicked", &MainMenus::clicked);

    b.method("CallAd", &MainMenus::CallAd);
    b.method("Sensitivity", &MainMenus::Sensitivity);
    b.method("SetSensitivity", &MainMenus::SetSensitivity);
    b.method("ClickSound", &MainMenus::ClickSound);
    b.method("Play", &MainMenus::Play);
    b.method("Fade", &MainMenus::Fade);
    b.method("StartGame", &MainMenus::StartGame);
    b.method("CallInterStitial", &MainMenus::CallInterStitial);
    b.method("ActiveDeactive", &MainMenus::ActiveDeactive);
    b.method("Rate_Us", &MainMenus::Rate_Us);
    b.method("GameLink", &MainMenus::GameLink);
    b.method("Exit_Dialogue", &MainMenus::Exit_Dialogue);
    b.method("Exit_No", &MainMenus::Exit_No);
    b.method("Exit_Yes", &MainMenus::Exit_Yes);
    b.method("Sound", &MainMenus::Sound);
    b.method("FreeCoins", &MainMenus::FreeCoins);
    b.method("loadingcircles", &MainMenus::loadingcircles);
    b.method("levelscreen", &MainMenus::levelscreen);
}

void MainMenus::start() {
    Sensitivity();
    settings::applyAudio();
    if (ui::Text* t = Cash.get()) cashText = t->getComponent<TextScramble>();
    // The scramble shows the cash when it is first shown; from then on each change scrambles in.
    shownCash_ = cash();
    // The toggle shows the sound as it is: off stays off across scenes for the run.
    Sound_Check = !audio::AudioSystem::muted();
    showSoundState();
    // A finished mission leaves game time stopped.
    eng::Time::setTimeScale(1);
    if (GameManager::startad) {
        CallAd();
        return;
    }
    if (eng::GameObject* img = loadingImg.get()) img->setActive(true);
    invoke("CallAd", kFirstVisitSeconds);
    GameManager::startad = true;
}

void MainMenus::update() {
    eng::Input& in = eng::engine().input();
    if (in.getKeyDown(eng::Key::Delete) && eng::engine().config().getBool(game::config::devKeys, false)) {
        store().deleteAll();
        store().setInt(keys::Nos, 0);
    }
    if (in.getKeyDown(eng::Key::Escape)) Exit_Dialogue();
    showCash();
}

void MainMenus::showCash() {
    const int c = cash();
    TextScramble* scramble = cashText.get();
    if (!scramble) {
        if (ui::Text* t = Cash.get()) t->text = std::to_string(c);
        return;
    }
    if (c == shownCash_) return;
    shownCash_ = c;
    // A hidden display shows the new value by itself when it is shown again.
    if (scramble->isActiveAndEnabled()) scramble->Refresh();
}

void MainMenus::CallAd() {
    if (eng::GameObject* img = loadingImg.get()) img->setActive(false);
    if (eng::GameObject* items = menuitems.get()) items->setActive(true);
}

void MainMenus::Sensitivity() {
    if (!store().has(keys::Sensitivity)) {
        // The slider keeps its scene value.
        store().setFloat(keys::Sensitivity, kDefaultSensitivity);
    } else if (ui::Slider* s = sensitivityslider.get()) {
        s->setValue(store().getFloat(keys::Sensitivity));
    }
}

void MainMenus::SetSensitivity() {
    if (ui::Slider* s = sensitivityslider.get()) store().setFloat(keys::Sensitivity, s->value());
}

void MainMenus::ClickSound() {
    SoundCall::playFirst(&SoundCall::ClickSound);
}

void MainMenus::Play() {
    SoundCall::play(&SoundCall::StartSound);
    if (eng::GameObject* l = Loading.get()) l->setActive(true);
    startRoutine(loadingcircles());
}

eng::Routine MainMenus::loadingcircles() {
    return game::loadingcircles(scenes::LevelSelection, loadingcircle);
}

ScreenSwitch MainMenus::fadeRow() {
    return {.atTap = {},
            .cue = nullptr,
            .routine = "levelscreen",
            .afterWait = {{LevelSelection, true}, {&gameObject(), false}, {MMCam, false}, {LSCam, true}}};
}

void MainMenus::Fade() {
    fadeRow().tap(*this, clicked);
}

eng::Routine MainMenus::levelscreen() {
    return ScreenSwitch::change(clicked, fadeRow().afterWait);
}

void MainMenus::StartGame() {
    SoundCall::play(&SoundCall::StartSound);
    if (eng::GameObject* g = GunSelection.get()) g->setActive(true);
    gameObject().setActive(false);
}

void MainMenus::CallInterStitial() {}

void MainMenus::ActiveDeactive(eng::GameObject* obj) {
    SoundCall::play(&SoundCall::BackSound);
    if (!obj) {
        eng::setupError(*this, "ActiveDeactive needs a panel object");
        return;
    }
    if (obj->activeSelf()) {
        obj->setActive(false);
        if (eng::GameObject* s = Soldier.get()) s->setActive(true);
        if (eng::GameObject* c = CloseBtn.get()) c->setActive(false);
    } else {
        if (eng::GameObject* s = Soldier.get()) s->setActive(false);
        if (eng::GameObject* c = CloseBtn.get()) c->setActive(true);
        obj->setActive(true);
    }
}

void MainMenus::openStorePage() {
    // An empty address (the default) opens nothing: the platform never hands "" to the browser.
    eng::Platform::openURL(eng::engine().config().getString(game::config::storePageUrl));
}

void MainMenus::Rate_Us() {
    SoundCall::playFirst(&SoundCall::ClickSound);
    openStorePage();
}

void MainMenus::GameLink(const std::string& /*link*/) {
    // The control's own text is not an address the game vouches for: the store page is.
    SoundCall::playFirst(&SoundCall::ClickSound);
    openStorePage();
}

void MainMenus::Exit_Dialogue() {
    SoundCall::playFirst(&SoundCall::ClickSound);
    if (AdsInit* ads = eng::findObjectOfType<AdsInit>()) {
        ads->setPlacement("Exit");
        ads->ShowInterstitialAd();
    } else
        eng::setupError(*this, "no ad service in the loaded scenes; no interstitial is asked for");
    if (eng::GameObject* d = ExitDialogue.get()) d->setActive(!check);
    check = !check;
}

void MainMenus::Exit_No() {
    SoundCall::playFirst(&SoundCall::ClickSound);
    check = false;
}

void MainMenus::Exit_Yes() {
    SoundCall::playFirst(&SoundCall::ClickSound);
    eng::Platform::quit();
}

void MainMenus::Sound() {
    SoundCall::playFirst(&SoundCall::ClickSound);
    // A mute rather than the listener's pause: missions pause and release the listener as they
    // go, and their cue player plays over that pause, but sound off means no sound at all.
    Sound_Check = !Sound_Check;
    audio::AudioSystem::setMuted(!Sound_Check);
    showSoundState();
}

void MainMenus::showSoundState() {
    if (ui::Image* img = Sound_Btn.get()) img->overrideSprite = Sound_Check ? Sound_On : Sound_Off;
}

void MainMenus::FreeCoins() {
    ++clicks;
    if (clicks > kFreeCoinsClicks) {
        setCash(kFreeCoinsCash);
        store().setInt(keys::UnlockedWave, kFreeCoinsLevels);
        store().setInt(keys::UnlockedLevel_Snow, kFreeCoinsLevels);
        store().setInt(keys::UnlockedLevel_City, kFreeCoinsLevels);
    }
}

}  // namespace game
