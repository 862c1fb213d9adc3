// The gun shop and its skins panel: the grant of gun 0 and of every skin 0, stepping through the
// guns within the list, owned and locked display (GunNum follows owned guns only), purchases at and
// below the price, skins priced and applied for the gun on display through the shared material (and
// not sold before that gun is), a pager mark for every gun, and the start from the shop arriving in
// "GamePlay_1" with the bought gun.
#include <climits>

#include "FrontEndTestSupport.h"
#include "frontend/GunSelection.h"
#include "frontend/GunSkins.h"
#include "missions/GamePlay.h"
#include "platform/assets/Material.h"
#include "platform/ui/Image.h"
#include "state/Keys.h"

namespace {

using namespace fetest;
using game::GameManager;

class GunShopTest : public FrontEndTest {
protected:
    game::GunSelection& shop() { return get<game::GunSelection>(kShop); }
    game::GunSkins& skins() { return get<game::GunSkins>(kShop); }
    std::string scroll(const std::string& name) { return std::string(kGunScroll) + "/" + name; }
    std::string skinPath(const std::string& name) { return std::string(kSkinScroll) + "/" + name; }
    std::string skinButton(int gun, int skin) {
        return skinPath("Panel/Groups/Skins" + std::to_string(gun) + "/Skin" + std::to_string(skin));
    }
    std::string gunName() { return textOf(scroll("NamePlate/GunName")); }
    bool lockedShown() {
        return active(scroll("LockImg")) && active(scroll("Buy")) && active(scroll("Price"));
    }
    bool ownedShown() {
        return !active(scroll("LockImg")) && !active(scroll("Buy")) && !active(scroll("Price"));
    }
    float bar(const char* stat) {
        return get<ui::Image>(scroll(std::string("Stats/") + stat + "/Bar/Fill")).fillAmount();
    }
    std::string texture(const std::string& material) {
        std::string err;
        auto m = eng::AssetTraits<assets::Material>::load(material, err);
        return m && m->mainTexture() ? m->mainTexture()->name : "(none)";
    }
};

TEST_F(GunShopTest, AFreshStoreOwnsAndShowsGunZero) {
    toShop();
    EXPECT_EQ(store().getInt("Gun0"), 1);
    EXPECT_FALSE(store().has("Gun1"));
    EXPECT_EQ(gunName(), "Starter");
    EXPECT_TRUE(ownedShown());
    EXPECT_TRUE(active("GunModelsParent/Gun0"));
    EXPECT_FALSE(active("GunModelsParent/Gun1"));
    EXPECT_TRUE(active(scroll("Pager/Dot0/Marker")));
    EXPECT_EQ(GameManager::GunNum, 0);
    EXPECT_EQ(GameManager::TempGun, 0);
    EXPECT_EQ(cues("ui_slide"), 1);  // the start shows gun 0 through SelectGun
    // Skin 0 of guns 0 to 6 is granted, and nothing else.
    for (int g = 0; g < 8; ++g)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(store().has(game::keys::gunSkin(g, k)), k == 0 && g < 7) << g << "/" << k;
    EXPECT_EQ(textOf(skinButton(1, 2) + "/Label"), "Snow");
    EXPECT_EQ(textOf(skinButton(6, 1) + "/Label"), "Green");
}

TEST_F(GunShopTest, SteppingStaysWithinTheListAndAlwaysRefreshes) {
    toShop();
    struct Case {
        int step;
        int shown;
    };
    int slides = cues("ui_slide");
    for (const Case c :
         {Case{-1, 0}, Case{1, 1}, Case{5, 2}, Case{1, 2}, Case{-7, 0}, Case{INT_MAX, 2}, Case{INT_MIN, 0}}) {
        SCOPED_TRACE(c.step);
        shop().SelectGun(c.step);
        EXPECT_EQ(shop().shown(), c.shown);
        EXPECT_EQ(cues("ui_slide"), ++slides);
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(active("GunModelsParent/Gun" + std::to_string(g)), g == c.shown);
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(active(scroll("Pager/Dot" + std::to_string(g) + "/Marker")), g == c.shown);
    }
}

TEST_F(GunShopTest, ALockedGunIsShownWithItsPriceButTheOwnedGunIsCarried) {
    toShop();
    click(scroll("Next"));
    EXPECT_EQ(gunName(), "Sniper");
    EXPECT_TRUE(lockedShown());
    EXPECT_EQ(textOf(scroll("Price/PriceText")), "1000");
    EXPECT_EQ(GameManager::TempGun, 1);
    EXPECT_EQ(GameManager::GunNum, 0);
    // Ratings fill their bars by a hundredth; above 100 the bar is simply full.
    EXPECT_FLOAT_EQ(bar("Damage"), 0.9f);
    EXPECT_FLOAT_EQ(bar("Stability"), 1.0f);
    EXPECT_FLOAT_EQ(bar("Magazine"), 0.25f);
    EXPECT_FLOAT_EQ(bar("Range"), 1.0f);
    click(scroll("Prev"));
    EXPECT_FLOAT_EQ(bar("Damage"), 0.5f);
    EXPECT_TRUE(ownedShown());
}

TEST_F(GunShopTest, BuyingNeedsTheFullPriceAndCashEqualToItIsEnough) {
    toShop();
    click(scroll("Next"));
    store().setInt("Cash", 999);
    click(scroll("Buy"));
    EXPECT_TRUE(active(std::string(kShop) + "/NotEnoughCoins"));
    EXPECT_FALSE(active(std::string(kShop) + "/GunsParent"));
    EXPECT_EQ(cues("error"), 1);
    EXPECT_EQ(store().getInt("Cash"), 999);
    EXPECT_FALSE(store().has("Gun1"));
    EXPECT_EQ(GameManager::GunNum, 0);
    // Its OK control closes the popup and brings the shop back.
    click(std::string(kShop) + "/NotEnoughCoins/Window/Ok");
    EXPECT_FALSE(active(std::string(kShop) + "/NotEnoughCoins"));
    EXPECT_TRUE(active(std::string(kShop) + "/GunsParent"));

    store().setInt("Cash", 1000);
    click(scroll("Buy"));
    EXPECT_EQ(store().getInt("Gun1"), 1);
    EXPECT_EQ(store().getInt("Cash"), 0);
    EXPECT_EQ(GameManager::GunNum, 1);
    EXPECT_TRUE(ownedShown());
    EXPECT_EQ(textOf(std::string(kShop) + "/TopBar/CashChip/Cash"), "0");
    EXPECT_EQ(cues("unlock"), 1);
    EXPECT_TRUE(active(std::string(kShop) + "/Successfull"));
    click(std::string(kShop) + "/Successfull/Window/Ok");
    EXPECT_FALSE(active(std::string(kShop) + "/Successfull"));
}

TEST_F(GunShopTest, TheFirstShowingAfterALoadCarriesGunZeroAgain) {
    store().setInt("Gun2", 1);
    toShop();
    shop().SelectGun(2);
    EXPECT_EQ(GameManager::GunNum, 2);
    // Back from a mission: a new shop shows gun 0 first, so gun 0 is carried from then on.
    load();
    step();
    click(std::string(kItems) + "/Levels");
    waitSwitch();
    click(std::string(kLevels) + "/GunShop");
    waitSwitch();
    EXPECT_EQ(gunName(), "Starter");
    EXPECT_EQ(GameManager::GunNum, 0);
}

TEST_F(GunShopTest, BackReturnsToTheLevelScreenAndHidesTheModels) {
    toShop();
    const int backs = cues("ui_back");
    click(std::string(kShop) + "/TopBar/Back");
    click(std::string(kShop) + "/TopBar/Back");
    EXPECT_EQ(cues("ui_back"), backs + 1);
    seconds(2.05);
    EXPECT_TRUE(active(kLevels));
    EXPECT_FALSE(active(kShop));
    EXPECT_FALSE(active("GunModelsParent"));
    EXPECT_FALSE(shop().switching());
}

TEST_F(GunShopTest, AnOwnedSkinIsAppliedToTheSharedMaterialEachTimeItIsChosen) {
    toShop();
    store().setInt(game::keys::gunSkin(0, 2), 1);
    click(scroll("Skins"));
    EXPECT_FALSE(active(kGunScroll));
    EXPECT_TRUE(active(skinPath("Panel/Groups/Skins0")));
    EXPECT_FALSE(active(skinPath("Panel/Groups/Skins1")));
    const int slides = cues("ui_slide");
    click(skinButton(0, 2));
    EXPECT_EQ(texture("Gun_AssaultRifle"), "GunSkin_AssaultRifle_2");
    EXPECT_FALSE(active(skinPath("BuySkin")));
    EXPECT_FALSE(active(skinPath("SkinPrice")));
    click(skinButton(0, 2));
    EXPECT_EQ(cues("ui_slide"), slides + 2);
    EXPECT_EQ(texture("Gun_AssaultRifle"), "GunSkin_AssaultRifle_2");
    // The material is shared: the shop's model and any other renderer naming it show the skin.
    auto* r = find("GunModelsParent/Gun0").getComponent<render::MeshRenderer>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->sharedMaterial()->mainTexture()->name, "GunSkin_AssaultRifle_2");
    click(skinButton(0, 0));
    EXPECT_EQ(texture("Gun_AssaultRifle"), "GunSkin_AssaultRifle_0");
}

TEST_F(GunShopTest, ASkinNotOwnedShowsItsPriceAndLeavesTheModelAlone) {
    toShop();
    click(scroll("Skins"));
    click(skinButton(0, 1));
    EXPECT_EQ(cues("error"), 1);
    EXPECT_TRUE(active(skinPath("SkinPrice")));
    EXPECT_TRUE(active(skinPath("BuySkin")));
    EXPECT_EQ(textOf(skinPath("SkinPrice/PriceText")), "300");
    EXPECT_EQ(texture("Gun_AssaultRifle"), "GunSkin_AssaultRifle_0");
    click(skinPath("BackToGuns"));
    EXPECT_TRUE(active(kGunScroll));
    EXPECT_FALSE(active(kSkinScroll));
    EXPECT_FALSE(active(skinPath("BuySkin")));
    EXPECT_FALSE(active(skinPath("SkinPrice")));
}

TEST_F(GunShopTest, WhileALockedGunIsShownItsSkinsArePricedButNotSoldUntilTheGunIsBought) {
    toShop();
    store().setInt("Cash", 5000);
    click(scroll("Next"));  // gun 1, not owned; gun 0 stays carried
    click(scroll("Skins"));
    EXPECT_TRUE(active(skinPath("Panel/Groups/Skins1")));
    EXPECT_FALSE(active(skinPath("Panel/Groups/Skins0")));
    // The tapped skin is the shown gun's: its price (the fixture prices skin 2 of every gun alike,
    // so the carried gun's record is emptied to tell them apart).
    skins()._gunSkin[0].skinPrice = {0, 1, 2};
    click(skinButton(1, 2));
    EXPECT_EQ(textOf(skinPath("SkinPrice/PriceText")), "600");
    // Buying is refused while the gun on display is not owned, and the player is told why.
    const int errors = cues("error");
    click(skinPath("BuySkin"));
    EXPECT_EQ(cues("error"), errors + 1);
    EXPECT_TRUE(active(std::string(kShop) + "/GunLocked"));
    EXPECT_FALSE(active(std::string(kShop) + "/GunsParent"));
    EXPECT_FALSE(active(std::string(kShop) + "/NotEnoughCoins"));
    EXPECT_EQ(store().getInt("Cash"), 5000);
    EXPECT_FALSE(store().has(game::keys::gunSkin(0, 2)));
    EXPECT_FALSE(store().has(game::keys::gunSkin(1, 2)));
    click(std::string(kShop) + "/GunLocked/Window/Ok");
    EXPECT_FALSE(active(std::string(kShop) + "/GunLocked"));
    EXPECT_TRUE(active(std::string(kShop) + "/GunsParent"));
    // The free skin 0 of the shown gun goes on that gun's model.
    click(skinButton(1, 0));
    EXPECT_EQ(texture("Gun_SniperRifle"), "GunSkin_SniperRifle_0");
}

TEST_F(GunShopTest, BuyingASkinNeedsItsPriceAndPlaysBothCuesInOneFrame) {
    toShop();
    click(scroll("Skins"));
    click(skinButton(0, 2));
    store().setInt("Cash", 599);
    click(skinPath("BuySkin"));
    EXPECT_TRUE(active(std::string(kShop) + "/NotEnoughCoins"));
    EXPECT_FALSE(active(std::string(kShop) + "/GunsParent"));
    EXPECT_EQ(store().getInt("Cash"), 599);
    EXPECT_FALSE(store().has(game::keys::gunSkin(0, 2)));
    click(std::string(kShop) + "/NotEnoughCoins/Window/Ok");

    store().setInt("Cash", 600);
    const size_t before = cueList().size();
    click(skinPath("BuySkin"));
    EXPECT_EQ(store().getInt("Cash"), 0);
    EXPECT_EQ(store().getInt(game::keys::gunSkin(0, 2)), 1);
    EXPECT_EQ(texture("Gun_AssaultRifle"), "GunSkin_AssaultRifle_2");
    EXPECT_EQ(textOf(std::string(kShop) + "/TopBar/CashChip/Cash"), "0");
    EXPECT_TRUE(active(std::string(kShop) + "/Successfull"));
    EXPECT_FALSE(active(skinPath("BuySkin")));
    const std::vector<std::string> after = cueList();
    ASSERT_EQ(after.size(), before + 2);
    EXPECT_EQ(after[before], "ui_slide");
    EXPECT_EQ(after[before + 1], "unlock");
}

TEST_F(GunShopTest, ThePagerMarksEveryGunOfTheShop) {
    // The game's own menu, with its seven guns.
    load("MainMenu");
    step();
    if (active("ConsentPanel")) click("ConsentPanel/Window/Accept");
    seconds(8.05);
    click(std::string(kItems) + "/Start");
    step();
    const int guns = static_cast<int>(shop()._gunStats.size());
    ASSERT_EQ(guns, 7);
    for (int shown = 0; shown < guns; ++shown) {
        SCOPED_TRACE(shown);
        for (int d = 0; d < guns; ++d)
            EXPECT_EQ(active(scroll("Pager/Dot" + std::to_string(d) + "/Marker")), d == shown) << d;
        click(scroll("Next"));
    }
}

TEST_F(GunShopTest, TheStartFromTheShopArrivesInTheMissionWithTheBoughtGun) {
    store().setInt("Cash", 1000);
    toShop();
    click(scroll("Next"));
    click(scroll("Buy"));
    click(std::string(kShop) + "/Successfull/Window/Ok");
    const eng::quat before = find("Loading/Spinner").transform().localRotation();
    const int starts = cues("ui_start");
    click(std::string(kShop) + "/GunsParent/Play");
    EXPECT_TRUE(active("Loading"));
    EXPECT_EQ(cues("ui_start"), starts);  // no cue from the shop's start
    EXPECT_LT(std::abs(glm::dot(before, find("Loading/Spinner").transform().localRotation())), 0.9999f);
    for (int i = 0; i < 5 && scene() != "GamePlay_1"; ++i) step();
    ASSERT_EQ(scene(), "GamePlay_1");
    step();
    EXPECT_EQ(GameManager::GunNum, 1);
    ASSERT_TRUE(game::GamePlay::instance);
    EXPECT_EQ(game::GamePlay::instance->selectedLevel(), 0);
}

}  // namespace
