#pragma once
// The creatures' test world: every game type registered, the hunting fixture
// (tests/data/scenes/HuntFixture.json) or a small hunting scene made here, and shortcuts to the
// animals' components.
#include <gtest/gtest.h>

#include <string>

#include "app/RegisterAll.h"
#include "creatures/DamageManager.h"
#include "creatures/DeerAi.h"
#include "creatures/ScoreManager.h"
#include "missions/GamePlay.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Settings.h"
#include "platform/kits/BulletKit.h"
#include "platform/kits/FirstPersonController.h"
#include "state/GameManager.h"
#include "support/TestWorld.h"

namespace creaturetest {

using eng::vec3;

// Paths of the fixture's objects.
inline constexpr const char* kDeer = "Animals/Deer";
inline constexpr const char* kStag = "Animals/STAG";
inline constexpr const char* kWolf = "Animals/STANDARD_WOLF";

class CreatureTest : public ::testing::Test {
protected:
    CreatureTest() { app::registerAllTypes(); }

    // The hunting fixture on `level` (0: the doe 40 units ahead of the player; 1: the player 10
    // units from the stag), its first frame run.
    void loadHunt(int level = 0) {
        w.settings().setInt("SelectedLevel", level);
        ASSERT_TRUE(w.load("HuntFixture"));
        w.step();
    }
    void startMission() {
        gp().StartGame();
        w.step();
    }

    // A small hunting scene: flat ground, three waypoints, a player at (0, 0, -40) and `objects`
    // (JSON object entries, comma separated), with the mission controller (one level that needs
    // `killTarget` kills) and the score overlay unless left out.
    static std::string huntScene(const std::string& objects, bool mission = true, bool score = true,
                                 int killTarget = 5) {
        std::string s = R"({"objects": [
            {"prefab": "SoundCall"},
            {"name": "Ground", "layer": 10, "position": [0, -0.5, 0], "scale": [160, 1, 160],
             "components": [{"type": "BoxCollider"}]},
            {"id": "player", "name": "Player", "tag": "Player", "layer": 8, "position": [0, 0, -40],
             "components": [{"type": "CharacterController", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8},
                            {"type": "CharacterMotor"},
                            {"type": "FirstPersonController", "bloodOverlay": "#blood", "lockCursor": false}],
             "children": [{"id": "blood", "name": "BloodOverlay", "active": false,
                           "components": [{"type": "ScreenTint"}]}]},
            {"id": "spawn", "name": "Spawn", "position": [0, 0, -40]},
            {"id": "waypoints", "name": "Waypoints", "children": [
                {"name": "W0", "position": [0, 0, 20]}, {"name": "W1", "position": [25, 0, 5]},
                {"name": "W2", "position": [-20, 0, -5]}]})";
        if (score) s += R"(, {"prefab": "ScoreOverlay"})";
        if (mission)
            s += R"(, {"id": "level", "name": "Level", "active": false},
            {"prefab": "MissionHUD", "overrides": {"GamePlay": {"Levels": ["#level"],
                "_levelStats": [{"LevelStory": "Hunt.", "totaltime": 600, "LevelScore": 100, "AnimalToKill": )" +
                 std::to_string(killTarget) + R"(}],
                "PlayerPos": ["#spawn"], "Player": "#player"}}})";
        if (!objects.empty()) s += ", " + objects;
        return s + "]}";
    }
    // An animal of `prefab` at `pos`, wandering between the children of `waypoint`; the overrides
    // are extra fields of its DamageManager and DeerAi (e.g. `"hp": 30`).
    static std::string animal(const std::string& prefab, const vec3& pos, const std::string& dmOverrides = "",
                              const std::string& aiOverrides = "", const std::string& name = "",
                              const std::string& waypoint = "#waypoints") {
        auto num = [](float f) { return std::to_string(f); };
        std::string s = R"({"prefab": ")" + prefab + R"(", )" +
                        (name.empty() ? "" : R"("name": ")" + name + R"(", )") + R"("position": [)" +
                        num(pos.x) + ", " + num(pos.y) + ", " + num(pos.z) +
                        R"(], "overrides": {"DeerAi": {"Waypoint": ")" + waypoint + "\"" +
                        (aiOverrides.empty() ? "" : ", " + aiOverrides) + "}";
        if (!dmOverrides.empty()) s += R"(, "DamageManager": {)" + dmOverrides + "}";
        return s + "}}";
    }
    void loadScene(const std::string& json) {
        ASSERT_TRUE(w.loadJson("Hunt", json));
        w.step();
    }

    game::DamageManager& dm(const std::string& path) { return w.get<game::DamageManager>(path); }
    game::DeerAi& ai(const std::string& path) { return w.get<game::DeerAi>(path); }
    nav::NavMeshAgent& agent(const std::string& path) { return w.get<nav::NavMeshAgent>(path); }
    anim::Animator& animator(const std::string& path) {
        return *w.get<anim::AnimatorComponent>(path).animator();
    }
    game::GamePlay& gp() { return *eng::findObjectOfType<game::GamePlay>(); }
    game::ScoreManager& score() { return *eng::findObjectOfType<game::ScoreManager>(); }
    eng::GameObject& player() { return w.find("Player"); }
    bool bloodShown() { return w.find("Player/BloodOverlay").activeInHierarchy(); }
    int cue(const std::string& clip) { return audio::AudioSystem::get().recorder()->countPlayed(clip); }
    int logCount(const std::string& line) const { return w.log().count(line); }

    // Fires a hitscan bullet from `from` at the centre of `path`'s colliders.
    kits::ShotResult shoot(const std::string& path, const vec3& from, int damage, float blastRadius = 0) {
        kits::BulletSettings s;
        s.damage = damage;
        s.blastRadius = blastRadius;
        return kits::fireBulletAt(w.engine(), from, w.find(path), s);
    }

    test::TestWorld w;
};

}  // namespace creaturetest
