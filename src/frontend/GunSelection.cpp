/*
 * Runs the gun shop on top of the stored cash and ownership flags. SelectGun moves the displayed
 * gun and redraws the panel from its stats and its stored flag; BuyGun sets that flag, takes the
 * price and brings the panel to its owned look. GameManager carries the choice out of the shop,
 * while leaving goes through a loading routine or a ScreenSwitch row.
 */
#include "frontend/GunSelection.h"

#include <algorithm>
#include <cstdint>

#include "frontend/LoadingRoutine.h"
#include "frontend/SceneNames.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/SetupError.h"
#include "state/Cash.h"
#include "state/GameManager.h"
#include "state/Keys.h"
#include "state/SoundCall.h"

namespace game {

namespace {

eng::Settings& store() {
    return eng::engine().settings();
}

// Ignores null, so a reference left unassigned in the scene is simply skipped.
void setActive(eng::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

}  // namespace

void GunSelection::bind(eng::Binder<GunSelection>& b) {
    b.field("_bars", &GunSelection::_bars);
    b.field("_gunStats", &GunSelection::_gunStats);
    b.field("_Guns", &GunSelection::_Guns);
    b.field("BuyBtn", &GunSelection::BuyBtn);
    b.field("Loading", &GunSelection::Loading);
    b.field("NotEnoughCoins", &GunSelection::NotEnoughCoins);
    b.field("GunsParent", &GunSelection::GunsParent);
    b.field("Successfull", &GunSelection::Successfull);
    b.field("loadingcircle", &GunSelection::loadingcircle);
    b.field("LockImg", &GunSelection::LockImg);
    b.field("LevelSelection", &GunSelection::LevelSelection);
    b.field("GunModelsParent", &GunSelection::GunModelsParent);
    b.field("CashText", &GunSelection::CashText);
    b.field("PriceText", &GunSelection::PriceText);
    b.field("GunNameText", &GunSelection::GunNameText);
    b.field("DownGunsSelect", &GunSelection::DownGunsSelect);
    // Run-time state, bound so that scenario checks can read it; scenes leave it alone.
    b.field("GunNumber", &GunSelection::GunNumber);
    b.field("clicked", &GunSelection::clicked);

    b.method("SelectGun", &GunSelection::SelectGun);
    b.method("BuyGun", &GunSelection::BuyGun);
    b.method("StartGame", &GunSelection::StartGame);
    b.method("BackSound", &GunSelection::BackSound);
    b.method("CallInterStitial", &GunSelection::CallInterStitial);
    b.method("loadingcircles", &GunSelection::loadingcircles);
    b.method("levelscreen", &GunSelection::levelscreen);
}

void GunSelection::start() {
    // The grant has to precede SelectGun, which reads the flag and would otherwise show gun 0 as
    // locked.
    store().setInt(keys::gun(0), 1);
    showCash();
    SelectGun(0);
}

// Rewriting the label each frame picks up cash changed by code outside this class.
void GunSelection::update() {
    showCash();
}

void GunSelection::showCash() {
    if (ui::Text* t = CashText.get()) t->text = std::to_string(cash());
}

eng::GameObject* GunSelection::priceGroup() const {
    ui::Text* t = PriceText.get();
    return t ? t->gameObject().parentObject() : nullptr;
}

void GunSelection::SelectGun(int gunNum) {
    SoundCall::play(&SoundCall::SlideSound);
    if (_gunStats.empty()) {
        eng::setupError(*this, "has no guns");
        return;
    }
    // With five guns, last is 4: a step of 4 from gun 3 gives 7 and is held at 4, and a step of -1
    // from gun 0 stays at 0.
    const int last = static_cast<int>(_gunStats.size()) - 1;
    // The sum is taken wide: a step from the scene may be any int.
    GunNumber = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(GunNumber) + gunNum, 0, last));
    const GunStats& gun = _gunStats[static_cast<size_t>(GunNumber)];

    // All models go off before one goes on, so a model shared by two entries still ends up
    // visible.
    for (const GunStats& g : _gunStats) setActive(g.GunModel.get(), false);
    setActive(gun.GunModel.get(), true);

    // The pager marks the gun on display, whichever it is; a gun past the markers leaves them.
    if (GunNumber < static_cast<int>(DownGunsSelect.size()))
        for (size_t i = 0; i < DownGunsSelect.size(); ++i)
            setActive(DownGunsSelect[i].get(), static_cast<int>(i) == GunNumber);

    if (ui::Text* t = PriceText.get()) t->text = std::to_string(gun.GunPrice);
    if (ui::Text* t = GunNameText.get()) t->text = gun.GunName;

    // Ratings are percentages in the order of the bars: 75 fills a bar to 0.75. Fewer than four
    // bars show only the first ratings.
    const float ratings[] = {gun.Damage, gun.Stability, gun.Magazine, gun.Range};
    for (size_t i = 0; i < 4 && i < _bars.size(); ++i)
        if (ui::Image* bar = _bars[i].get()) bar->setFillAmount(ratings[i] / 100.0f);

    // Only an owned gun reaches GunNum. With guns 0 and 2 owned, stepping from 0 to 1 leaves
    // GunNum at 0 and sets TempGun to 1.
    if (store().getInt(keys::gun(GunNumber)) == 1) {
        setActive(priceGroup(), false);
        setActive(BuyBtn.get(), false);
        GameManager::GunNum = GunNumber;
        setActive(LockImg.get(), false);
        GameManager::TempGun = GunNumber;
    } else {
        setActive(priceGroup(), true);
        setActive(BuyBtn.get(), true);
        setActive(LockImg.get(), true);
        GameManager::TempGun = GunNumber;
    }
}

void GunSelection::BuyGun() {
    if (_gunStats.empty()) {
        eng::setupError(*this, "has no guns");
        return;
    }
    const int price = _gunStats[static_cast<size_t>(GunNumber)].GunPrice;
    // Cash equal to the price is enough and leaves 0. On a refusal nothing is stored, and
    // GunsParent is hidden with nothing in this class to show it again.
    if (cash() < price) {
        setActive(NotEnoughCoins.get(), true);
        setActive(GunsParent.get(), false);
        SoundCall::play(&SoundCall::ErrorSound);
        return;
    }
    store().setInt(keys::gun(GunNumber), 1);
    addCash(-price);
    GameManager::GunNum = GunNumber;
    UpdateAfterPurchase();
    SoundCall::play(&SoundCall::UnlockSound);
    setActive(Successfull.get(), true);
}

// Repeats the owned branch of SelectGun without its slide sound. TempGun needs no change, as
// SelectGun set it when the gun came on display. It must run after the price is taken, so that the
// label shows the new cash.
void GunSelection::UpdateAfterPurchase() {
    showCash();
    setActive(priceGroup(), false);
    setActive(BuyBtn.get(), false);
    GameManager::GunNum = GunNumber;
    setActive(LockImg.get(), false);
}

void GunSelection::StartGame() {
    setActive(Loading.get(), true);
    startRoutine(loadingcircles(scenes::GamePlay_1));
}

eng::Routine GunSelection::loadingcircles(std::string sceneName) {
    // The game:: prefix is needed because this member hides the free function of the same name.
    return game::loadingcircles(std::move(sceneName), loadingcircle);
}

// The one description of the way back, used by both the tap and the routine. The routine's string
// has to match the name under which bind registers levelscreen.
ScreenSwitch GunSelection::backRow() {
    return {.atTap = {},
            .cue = &SoundCall::BackSound,
            .routine = "levelscreen",
            .afterWait = {{LevelSelection, true}, {&gameObject(), false}, {GunModelsParent, false}}};
}

void GunSelection::BackSound() {
    backRow().tap(*this, clicked);
}

eng::Routine GunSelection::levelscreen() {
    return ScreenSwitch::change(clicked, backRow().afterWait);
}

void GunSelection::CallInterStitial() {}

}  // namespace game
