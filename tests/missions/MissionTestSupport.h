#pragma once
// The mission tests' world: the mission fixture scene (tests/data/scenes/MissionFixture.json) or a
// mission scene of N levels made here, the recorded cues, and the ad service's requests counted
// through its "not ready" lines (the test's ad layer never fills an interstitial).
#include <gtest/gtest.h>

#include "app/RegisterAll.h"

#include <fstream>
#include <string>

#include "effects/register_effects.h"
#include "frontend/register_frontend.h"
#include "missions/GamePlay.h"
#include "missions/register_missions.h"
#include "platform/ads/AdsSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Settings.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Text.h"
#include "services/AdsInit.h"
#include "services/register_services.h"
#include "state/GameManager.h"
#include "state/register_state.h"
#include "support/TestWorld.h"

namespace missiontest {

inline constexpr const char* kNotReady = "Interstitial Ad are not ready. Please try again later.";

class MissionTest : public ::testing::Test {
protected:
    MissionTest() {
        // Every type of the game: the real mission scenes are loaded too.
        app::registerAllTypes();
    }

    // A new run of the game from a fresh store, for tests that run several cases.
    void freshRun() {
        w.restart();
        w.settings().deleteAll();
        w.log().clear();
    }

    // Loads the fixture scene on `level` and runs its first frame.
    void loadFixture(int level) {
        w.settings().setInt("SelectedLevel", level);
        ASSERT_TRUE(w.load("MissionFixture"));
        w.step();
    }

    // A mission scene of `levels` levels, each allowing `seconds`, paying `pay` and needing
    // `kills` kills; spawn point n stands at (n, 0, 2n) facing 10n degrees about Y.
    static std::string missionScene(int levels, float seconds = 60, int pay = 300, int kills = 2) {
        std::string spawns, levelObjects, levelRefs, stats, spawnRefs;
        for (int i = 0; i < levels; ++i) {
            const std::string n = std::to_string(i), sep = i ? ", " : "";
            spawns += sep + R"({"id": "spawn)" + n + R"(", "name": "Spawn)" + n + R"(", "position": [)" + n +
                      ", 0, " + std::to_string(2 * i) + R"(], "rotation": [0, )" + std::to_string(10 * i) +
                      ", 0]}";
            levelObjects +=
                sep + R"({"id": "level)" + n + R"(", "name": "Level)" + n + R"(", "active": false})";
            levelRefs += sep + "\"#level" + n + "\"";
            spawnRefs += sep + "\"#spawn" + n + "\"";
            stats += sep + R"({"LevelStory": "Story )" + n + R"(", "totaltime": )" + std::to_string(seconds) +
                     R"(, "LevelScore": )" + std::to_string(pay) + R"(, "AnimalToKill": )" +
                     std::to_string(kills) + "}";
        }
        return R"({"objects": [
            {"prefab": "SoundCall", "id": "soundcall"},
            {"id": "ads", "name": "AdService", "components": [{"type": "AdsInit"}]},
            {"id": "player", "name": "Player", "active": false},
            {"id": "spawns", "name": "Spawns", "children": [)" +
               spawns + R"(]},
            {"id": "levels", "name": "Levels", "children": [)" +
               levelObjects + R"(]},
            {"prefab": "MissionHUD", "id": "hud", "overrides": {"GamePlay": {
                "Levels": [)" +
               levelRefs + R"(], "_levelStats": [)" + stats + R"(], "PlayerPos": [)" + spawnRefs +
               R"(], "Player": "#player"}}}]})";
    }
    void loadScene(const std::string& json, int level) {
        w.settings().setInt("SelectedLevel", level);
        ASSERT_TRUE(w.loadJson("Mission", json));
        w.step();
    }

    // Initialises the scene's ad service (call after the load) with an ad layer that never fills,
    // so that every interstitial request writes one "not ready" line.
    void adsThatNeverFill() {
        w.engine().config().set("ads.loadSeconds", "1000000");
        w.engine().config().set("ads.bannerInterval", "0");
        ASSERT_TRUE(game::AdsInit::ads);
        game::AdsInit::ads->Init(1, 20);
    }
    // Initialises the ad service with one network that always fills with 2-second ads.
    void adsThatFill() {
        const auto path = w.dataDir() / "inventory.json";
        std::ofstream(path) << R"({"networks": [
            {"name": "Ridgeline", "cpm": 2.5, "priceAccuracy": "Floor", "fillRate": 1.0, "adLength": 2}]})";
        w.engine().config().set("ads.inventory", path.string());
        w.engine().config().set("ads.bannerInterval", "0");
        ASSERT_TRUE(game::AdsInit::ads);
        game::AdsInit::ads->Init(1, 20);
    }
    int interstitialRequests() const { return count(eng::LogLevel::Error, kNotReady); }

    int count(eng::LogLevel level, const std::string& text) const {
        int n = 0;
        for (auto& l : w.log().lines())
            if (l.level == level && l.text == text) ++n;
        return n;
    }
    bool logged(eng::LogLevel level, const std::string& text) const { return count(level, text) > 0; }

    game::GamePlay& gp() { return w.get<game::GamePlay>("Canvas"); }
    std::string text(const std::string& path) { return w.get<ui::Text>(path).text; }
    bool active(const std::string& path) { return w.find(path).activeInHierarchy(); }
    int cue(const std::string& clip) { return audio::AudioSystem::get().recorder()->countPlayed(clip); }
    int cash() { return w.settings().getInt("Cash"); }
    float timeScale() { return eng::Time::timeScale(); }
    void tap(const std::string& path) {
        std::string why;
        ASSERT_TRUE(ui::tap(w.engine(), path, &why)) << why;
    }

    test::TestWorld w;
};

}  // namespace missiontest
