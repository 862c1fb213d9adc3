// Saved progress grants, the shared game state, and the shared sound-cue player.
#include <gtest/gtest.h>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Settings.h"
#include "platform/ui/Text.h"
#include "state/GameManager.h"
#include "state/InApp.h"
#include "state/Keys.h"
#include "state/SoundCall.h"
#include "state/register_state.h"
#include "support/TestWorld.h"

using game::GameManager;
using game::InApp;
using game::SoundCall;

namespace {

class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio::registerTypes();
        ui::registerTypes();
        game::registerState();
    }
    InApp& inApp() {
        if (!inApp_) inApp_ = w.engine().createObject("Store")->addComponent<InApp>();
        return *inApp_;
    }
    audio::NullBackend& cues() { return *audio::AudioSystem::get().recorder(); }
    test::TestWorld w;
    InApp* inApp_ = nullptr;
};

TEST_F(StateTest, SharedStateStartsAtItsInitialValues) {
    EXPECT_EQ(GameManager::GunNum, 0);
    EXPECT_EQ(GameManager::Mode, 0);
    EXPECT_EQ(GameManager::missioncash, 0);
    EXPECT_TRUE(GameManager::sound);
    EXPECT_FALSE(GameManager::startad);
}

TEST_F(StateTest, ComposedKeys) {
    EXPECT_EQ(game::keys::gun(3), "Gun3");
    EXPECT_EQ(game::keys::gunSkin(3, 1), "Gun3gunSkin1");
    EXPECT_EQ(game::keys::chapter(1), "Chapter1");
    EXPECT_EQ(game::keys::gun(12), "Gun12");
}

TEST_F(StateTest, UnlockAllGrantsGunsAndSkinsZeroToSixOnly) {
    inApp().UnlockAll();
    auto& s = w.settings();
    EXPECT_EQ(s.getInt("allunlocked"), 1);
    for (const char* k : {"UnlockedLevel_SandStorm", "UnlockedLevel_Scifi", "UnlockedLevel_Zombie"})
        EXPECT_EQ(s.getInt(k), 9) << k;
    for (int g = 0; g <= 6; ++g) {
        EXPECT_EQ(s.getInt(game::keys::gun(g)), 1);
        for (int k = 0; k <= 2; ++k) EXPECT_EQ(s.getInt(game::keys::gunSkin(g, k)), 1);
    }
    EXPECT_FALSE(s.has("Gun7"));
    EXPECT_FALSE(s.has("Gun7gunSkin0"));
    EXPECT_FALSE(s.has("Gun0gunSkin3"));
    EXPECT_FALSE(s.has("UnlockedLevel"));  // the level screen's key is left alone
    EXPECT_EQ(s.size(), 1u + 3u + 7u + 21u);
}

TEST_F(StateTest, PurchaseCoinsAddsAndMayGoNegative) {
    w.settings().setInt("Cash", 100);
    inApp().PurchaseCoins(250);
    EXPECT_EQ(w.settings().getInt("Cash"), 350);
    inApp().PurchaseCoins(-1000);
    EXPECT_EQ(w.settings().getInt("Cash"), -650);
}

TEST_F(StateTest, RemoveAdsStoresTheFlagAndAsksForTheMainMenuAtOnce) {
    ASSERT_TRUE(w.loadJson("Shop", R"({"objects": [{"name": "Store", "components": [{"type": "InApp"}]}]})"));
    w.get<InApp>("Store").RemoveAds();
    EXPECT_EQ(w.settings().getInt("removeads"), 1);
    // A blocking load by name, done at the start of the next frame (not the loading routine).
    EXPECT_EQ(w.engine().pendingSceneLoad(), "MainMenu");
}

TEST_F(StateTest, GrantsSurviveARestart) {
    inApp().UnlockAllWeapons();
    w.step();  // the store is written at the end of the frame
    w.restart();
    EXPECT_EQ(w.settings().getInt("Gun6"), 1);
}

constexpr const char* kSceneWithPlayer = R"({"objects": [{"prefab": "SoundCall", "id": "sc"}]})";

TEST_F(StateTest, NewestPlayerStartsAndSurvivesLoads) {
    ASSERT_TRUE(w.loadJson("A", kSceneWithPlayer));
    EXPECT_FALSE(SoundCall::instance);  // only once it has started
    w.step();
    SoundCall* first = SoundCall::instance.get();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(w.loadJson("B", R"({"objects": [{"name": "Nothing"}]})"));
    w.step();
    EXPECT_EQ(SoundCall::instance.get(), first);  // survived the load
    EXPECT_TRUE(SoundCall::play(&SoundCall::WinSound));
    EXPECT_EQ(cues().countPlayed("win"), 1);
}

TEST_F(StateTest, CueStartedBeforeASceneChangeKeepsPlaying) {
    ASSERT_TRUE(w.loadJson("A", kSceneWithPlayer));
    w.step();
    SoundCall::play(&SoundCall::LoseSound);
    SoundCall::play(&SoundCall::WinSound);  // two in one frame: both play, overlapping
    ASSERT_TRUE(w.loadJson("B", kSceneWithPlayer));
    w.step();
    SoundCall* newer = SoundCall::instance.get();
    auto& backend = audio::AudioSystem::get().backend();
    EXPECT_EQ(cues().countPlayed("lose"), 1);
    EXPECT_EQ(cues().countPlayed("win"), 1);
    EXPECT_EQ(backend.oneShotsPlaying(), 2);  // still sounding after the change
    // The new scene's player is the shared one from its first frame; the old one leaves once
    // its cues have ended.
    EXPECT_EQ(w.engine().findObjectsOfType<SoundCall>().size(), 2u);
    w.seconds(5);
    EXPECT_EQ(backend.oneShotsPlaying(), 0);
    ASSERT_EQ(w.engine().findObjectsOfType<SoundCall>().size(), 1u);
    EXPECT_EQ(w.engine().findObjectsOfType<SoundCall>()[0], newer);
}

TEST_F(StateTest, CueWithoutAPlayerIsASetupErrorNotACrash) {
    EXPECT_FALSE(SoundCall::play(&SoundCall::PickSound));
    EXPECT_TRUE(w.log().containsError("no sound-cue player has started: the cue is not played"));
}

TEST_F(StateTest, CuesAreHeardWhileTheListenerIsPaused) {
    ASSERT_TRUE(w.loadJson("A", kSceneWithPlayer));
    w.step();
    audio::AudioSystem::setPaused(true);
    SoundCall::playFirst(&SoundCall::ClickSound);
    w.step();
    EXPECT_EQ(cues().countPlayed("ui_click"), 1);
    EXPECT_GT(audio::AudioSystem::get().backend().oneShotsPlaying(), 0);
}

TEST_F(StateTest, CuesSoundTheSameWhereverThePlayerStands) {
    // No listener follows the camera, so a positional cue would fade with its distance from the
    // world origin: every source plays flat.
    ASSERT_TRUE(w.loadJson("A", kSceneWithPlayer));
    w.step();
    SoundCall* player = SoundCall::instance.get();
    ASSERT_TRUE(player && player->audios);
    player->transform().setPosition({400.0f, 12.0f, -250.0f});
    ASSERT_TRUE(SoundCall::play(&SoundCall::WinSound));
    EXPECT_FALSE(audio::AudioSystem::get().backend().position(player->audios->voice()));
}

}  // namespace
