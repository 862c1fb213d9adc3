/*
 * Grants content and cash by writing to the settings store, with no state in the component itself.
 * Repeating an unlock writes the same values again, while repeating PurchaseCoins adds the coins
 * again.
 */
#include "state/InApp.h"

#include "platform/engine/Settings.h"
#include "state/Cash.h"
#include "state/Keys.h"

namespace game {

namespace {
eng::Settings& store() { return eng::engine().settings(); }
constexpr int kGrantedGuns = 7;   // guns 0 to 6
constexpr int kSkinsPerGun = 3;   // skins 0 to 2
}  // namespace

void InApp::bind(eng::Binder<InApp>& b) {
    b.method("UnlockAll", &InApp::UnlockAll);
    b.method("UnlockAllLevels", &InApp::UnlockAllLevels);
    b.method("UnlockAllWeapons", &InApp::UnlockAllWeapons);
    b.method("UnlockAllSkins", &InApp::UnlockAllSkins);
    b.method("PurchaseCoins", &InApp::PurchaseCoins);
    b.method("RemoveAds", &InApp::RemoveAds);
}

// Sets the overall flag and then each group's own keys, since the groups are stored separately;
// cash and removeads stay as they are.
void InApp::UnlockAll() {
    store().setInt(keys::allunlocked, 1);
    UnlockAllLevels();
    UnlockAllWeapons();
    UnlockAllSkins();
}

void InApp::UnlockAllLevels() {
    // The level screen reads "UnlockedLevel", which this leaves alone.
    store().setInt(keys::UnlockedLevel_SandStorm, 9);
    store().setInt(keys::UnlockedLevel_Scifi, 9);
    store().setInt(keys::UnlockedLevel_Zombie, 9);
}

void InApp::UnlockAllWeapons() {
    for (int g = 0; g < kGrantedGuns; ++g) store().setInt(keys::gun(g), 1);
}

void InApp::UnlockAllSkins() {
    // 7 guns by 3 skins make 21 keys, from Gun0gunSkin0 to Gun6gunSkin2.
    for (int g = 0; g < kGrantedGuns; ++g)
        for (int k = 0; k < kSkinsPerGun; ++k) store().setInt(keys::gunSkin(g, k), 1);
}

void InApp::PurchaseCoins(int coins) { addCash(coins); }

void InApp::RemoveAds() {
    // Written before the scene load is asked for, so the main menu can already read it.
    store().setInt(keys::removeads, 1);
    eng::engine().loadScene("MainMenu");
}

}  // namespace game
