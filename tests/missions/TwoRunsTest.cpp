// Two runs of the game alive at once (two engines, as two test worlds): each keeps its own shared
// game state, class-level instances, platform requests and ad layer, and either may go first
// while the other carries on.
#include <memory>

#include "MissionTestSupport.h"

namespace missiontest {
namespace {

using game::GameManager;

void loadMission(test::TestWorld& w) {
    w.settings().setInt("SelectedLevel", 0);
    ASSERT_TRUE(w.load("MissionFixture"));
    w.step();
}

TEST(TwoRuns, EachEngineKeepsItsOwnStateAndEitherMayGoFirst) {
    app::registerAllTypes();
    for (bool olderGoesFirst : {true, false}) {
        SCOPED_TRACE(olderGoesFirst ? "the older world goes first" : "the newer world goes first");
        auto a = std::make_unique<test::TestWorld>();
        loadMission(*a);
        game::GamePlay* gameA = &a->get<game::GamePlay>("Canvas");
        GameManager::GunNum = 3;
        GameManager::startad = true;
        eng::Platform::openURL("https://a.example/");
        ads::Mediation* adsA = &ads::AdsSystem::get().mediation();

        auto b = std::make_unique<test::TestWorld>();
        EXPECT_EQ(GameManager::GunNum, 0) << "a new engine is a new run";
        EXPECT_FALSE(GameManager::startad);
        EXPECT_TRUE(eng::Platform::openedURLs().empty());
        EXPECT_EQ(game::GamePlay::instance.get(), nullptr);
        loadMission(*b);
        game::GamePlay* gameB = &b->get<game::GamePlay>("Canvas");
        ads::Mediation* adsB = &ads::AdsSystem::get().mediation();
        EXPECT_NE(adsA, adsB);
        EXPECT_EQ(game::GamePlay::instance.get(), gameB);
        EXPECT_EQ(ads::Mediation::shared(), adsB);
        GameManager::GunNum = 5;

        a->step();  // using a world makes its run the live one
        EXPECT_EQ(GameManager::GunNum, 3);
        EXPECT_TRUE(GameManager::startad);
        EXPECT_EQ(game::GamePlay::instance.get(), gameA);
        EXPECT_EQ(ads::Mediation::shared(), adsA);
        ASSERT_EQ(eng::Platform::openedURLs().size(), 1u);
        EXPECT_EQ(eng::Platform::openedURLs()[0], "https://a.example/");

        std::unique_ptr<test::TestWorld>& gone = olderGoesFirst ? a : b;
        std::unique_ptr<test::TestWorld>& left = olderGoesFirst ? b : a;
        gone.reset();
        ASSERT_TRUE(eng::Engine::exists());
        EXPECT_EQ(&eng::Engine::current(), &left->engine());
        left->step(30);
        EXPECT_EQ(GameManager::GunNum, olderGoesFirst ? 5 : 3);
        EXPECT_EQ(game::GamePlay::instance.get(), olderGoesFirst ? gameB : gameA);
        EXPECT_EQ(ads::Mediation::shared(), olderGoesFirst ? adsB : adsA);
        left.reset();
        EXPECT_FALSE(eng::Engine::exists());
    }
}

}  // namespace
}  // namespace missiontest
