// The waves scenes keep their animals in switched-off templates that the spawner copies. Their
// navigation mesh comes from the baked file beside the scene while the scene loads, on a fresh
// engine as at the game's start, and the first animal spawned walks on that same mesh: no load in
// the middle of play.
#include <gtest/gtest.h>

#include "ScriptedTestSupport.h"
#include "missions/GamePlay.h"
#include "platform/nav/NavComponents.h"

namespace {

class WavesNavigationTest : public scripted::ScriptedTest {};

TEST_F(WavesNavigationTest, WavesScenesLoadTheirBakedMeshWithTheScene) {
    for (const char* scene : {"GamePlay_1", "GamePlay_2", "GamePlay_3"}) {
        w.restart();
        ASSERT_TRUE(w.load(scene)) << scene;
        nav::NavigationSystem* nav = w.engine().findSystem<nav::NavigationSystem>();
        ASSERT_NE(nav, nullptr) << scene;
        EXPECT_EQ(nav->source(), nav::NavigationSystem::Source::Loaded) << scene;
        EXPECT_FALSE(w.log().anyContaining("navigation mesh")) << scene;
    }

    // The first wave of the first scene.
    w.restart();
    ASSERT_TRUE(w.load("GamePlay_1"));
    nav::NavigationSystem& nav = *w.engine().findSystem<nav::NavigationSystem>();
    const nav::NavMesh* mesh = nav.mesh();
    w.step();
    eng::findObjectOfType<game::GamePlay>()->StartGame();
    ASSERT_TRUE(runUntil([] { return !eng::findObjectsOfType<nav::NavMeshAgent>().empty(); }, 20.0));
    for (nav::NavMeshAgent* a : eng::findObjectsOfType<nav::NavMeshAgent>()) EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_EQ(nav.mesh(), mesh);
    EXPECT_EQ(nav.source(), nav::NavigationSystem::Source::Loaded);
}

}  // namespace
