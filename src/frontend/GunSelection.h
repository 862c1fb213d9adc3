#pragma once
// The gun shop, a panel of "MainMenu": the player steps through the guns, sees each one's model,
// name, price and four stat bars, and buys the ones not owned. The last owned gun shown is the one
// taken into missions (GameManager::GunNum); the gun on display, owned or not, is
// GameManager::TempGun, for the skins panel. Gun 0 is granted every time the shop starts, and the
// shop's first showing after the scene loads displays gun 0.
#include <string>
#include <vector>

#include "frontend/GunStats.h"
#include "frontend/ScreenSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

class GunSelection : public eng::Component {
public:
    std::vector<eng::Ref<ui::Image>> _bars;        // damage, stability, magazine, range: fill 0..1
    std::vector<GunStats> _gunStats;               // by gun number
    std::vector<eng::Ref<eng::GameObject>> _Guns;  // not read
    eng::Ref<eng::GameObject> BuyBtn;              // shown only while the gun on display is not owned
    eng::Ref<eng::GameObject> Loading;             // overlay switched on by StartGame
    eng::Ref<eng::GameObject> NotEnoughCoins;      // popup: the gun costs more than the cash
    eng::Ref<eng::GameObject> GunsParent;          // the shop's content, hidden under that popup
    eng::Ref<eng::GameObject> Successfull;         // popup after a purchase
    eng::Ref<eng::GameObject> loadingcircle;       // spinner turned by the loading routine
    eng::Ref<eng::GameObject> LockImg;             // over a gun that is not owned
    eng::Ref<eng::GameObject> LevelSelection;      // the level screen panel
    eng::Ref<eng::GameObject> GunModelsParent;     // parent of the models; off when leaving
    eng::Ref<ui::Text> CashText;
    eng::Ref<ui::Text> PriceText;  // its parent is the price group
    eng::Ref<ui::Text> GunNameText;

private:
    int GunNumber = 0;                 // the gun on display
    [[maybe_unused]] int loopNum = 0;  // not read
    bool clicked = false;              // the guard of BackSound

public:
    std::vector<eng::Ref<eng::GameObject>> DownGunsSelect;  // the pager's marker of each gun

    static void bind(eng::Binder<GunSelection>& b);

    void start() override;
    void update() override;

    // Steps through the guns: `gunNum` is a step from the gun on display, and the result stays
    // within the list.
    void SelectGun(int gunNum);
    void BuyGun();
    void StartGame();
    void BackSound();
    void CallInterStitial();

    eng::Routine loadingcircles(std::string sceneName);  // with this shop's spinner
    eng::Routine levelscreen();                          // the switch routine of BackSound

    int shown() const { return GunNumber; }
    bool switching() const { return clicked; }

private:
    void UpdateAfterPurchase();
    void showCash();
    eng::GameObject* priceGroup() const;
    ScreenSwitch backRow();
};

}  // namespace game
