// Every mission scene ships its navigation mesh baked beside it (hunt --bake-navmesh SCENE), so that
// no level builds one while the player waits. Each level of each such scene is played until its
// animals stand on a mesh: the mesh must be the shipped file, not one built because the file no
// longer matches what the level stands on. Each level is played on a new run of the game (where
// the mesh is made when the first animal appears) and once more after another level of the same
// run (where it is made when the scene activates).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/RegisterAll.h"
#include "missions/GamePlay.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Settings.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/ui/Testing.h"
#include "state/GameManager.h"
#include "support/TestWorld.h"

namespace {

class BakedNavMesh : public ::testing::TestWithParam<const char*> {
protected:
    BakedNavMesh() {
        app::registerAllTypes();
    }
    test::TestWorld w;
};

TEST_P(BakedNavMesh, EveryLevelUsesTheShippedMesh) {
    const std::string scene = GetParam();
    ASSERT_TRUE(std::filesystem::exists(test::assetsDir() / "scenes" / (scene + ".navmesh")))
        << "bake it: hunt --bake-navmesh \"" << scene << "\"";
    for (int level = 0; level <= game::GamePlay::kLastLevel; ++level) {
        for (const bool freshRun : {true, false}) {
            SCOPED_TRACE("level " + std::to_string(level) + (freshRun ? " on a new run" : " played again"));
            if (freshRun) w.restart();
            eng::Time::setTimeScale(1);
            w.settings().setInt("SelectedLevel", level);
            ASSERT_TRUE(w.load(scene));
            w.step();
            ASSERT_TRUE(ui::click(w.engine(), "Canvas/ObjectiveDG/Start"));
            // The mesh comes with the first animal: at once, after a wave's start, or after an opening.
            auto* nav = w.engine().findSystem<nav::NavigationSystem>();
            for (int frame = 0;
                 frame < 60 * 40 && (!nav || nav->source() == nav::NavigationSystem::Source::None); ++frame) {
                w.step();
                nav = w.engine().findSystem<nav::NavigationSystem>();
            }
            ASSERT_NE(nav, nullptr);
            EXPECT_EQ(nav->source(), nav::NavigationSystem::Source::Loaded)
                << "the baked mesh does not match the level; re-bake: hunt --bake-navmesh \"" << scene
                << "\"";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MissionScenes, BakedNavMesh,
                         ::testing::Values("GamePlay SandStorm", "GamePlay_1", "GamePlay_2", "GamePlay_3"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

}  // namespace
