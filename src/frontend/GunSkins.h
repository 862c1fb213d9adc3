#pragma once
// The skins panel of the gun shop. Every gun has three skins; skin 0 of guns 0 to 6 is granted
// each time the panel starts, the others are bought with cash. Choosing an owned skin sets it on
// the material the gun's renderer shares (so every model using that material shows it, for the rest
// of the run); choosing one not owned shows its price and the buy control instead.
//
// The panel works on the gun on display (GameManager::TempGun): its skins are listed, priced,
// applied and sold. While that gun is not owned its skins show their prices but are not sold: the
// GunNotOwned popup says to buy the gun first. (While an owned gun is on display TempGun equals
// GunNum, the gun carried into missions.)
#include <vector>

#include "frontend/GunSkin.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

namespace game {

class GunSkins : public eng::Component {
public:
    static constexpr int kGuns = 7;   // guns 0 to 6 get their free skin at start
    static constexpr int kSkins = 3;  // skins 0 to 2 per gun

    std::vector<GunSkin> _gunSkin;                       // by gun number
    std::vector<eng::Ref<eng::GameObject>> GunSkinBtns;  // by gun number; children 0-2 the skin buttons
    eng::Ref<eng::GameObject> BuyBtn;                    // buy control of the chosen skin
    eng::Ref<eng::GameObject> PriceObj;                  // price group of the chosen skin
    eng::Ref<eng::GameObject> NotEnoughCoins;            // popup: the skin costs more than the cash
    eng::Ref<eng::GameObject> GunsParent;                // the shop's content, hidden under that popup
    eng::Ref<eng::GameObject> Successfull;               // popup after a purchase
    eng::Ref<eng::GameObject> GunNotOwned;               // popup: buy the gun before its skins
    eng::Ref<ui::Text> PriceText;
    eng::Ref<ui::Text> Cash;

private:
    int skinnum = 0;  // the skin last chosen

public:
    eng::Ref<eng::GameObject> GunScroll;   // the list of guns
    eng::Ref<eng::GameObject> SkinScroll;  // the list of skins

    static void bind(eng::Binder<GunSkins>& b);

    void start() override;

    void StartSound();
    void UpgradeSkin();
    void ChangeSkin(int skinNum);
    void BuySkin();
    void BacktoGuns();

    int chosenSkin() const { return skinnum; }

private:
    // Gun g's record and its entry k, or null with an error line when the scene lacks them.
    const GunSkin* record(int g, int k, const char* what) const;
    void apply(const GunSkin& skin, int k) const;
};

}  // namespace game
