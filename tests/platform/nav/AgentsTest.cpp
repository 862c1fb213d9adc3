// Navigation agents in scenes: the mesh built from the scene's colliders when it loads, agents
// walking to their destinations around obstacles and facing where they go, the enabled flag,
// fields changed in code, the baked mesh file kept with a scene, and cheaper avoidance far from
// the player.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "platform/nav/NavComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "support/TestWorld.h"

namespace {

using eng::vec3;
namespace fs = std::filesystem;

int countContaining(const eng::LogCapture& log, std::string_view fragment) {
    int n = 0;
    for (auto& l : log.lines()) n += l.text.find(fragment) != std::string::npos;
    return n;
}

// A 40 × 40 ground with a rock between the agent and its goal.
std::string level(const std::string& extra = "", const std::string& environment = "") {
    return R"({)" + (environment.empty() ? std::string() : R"("environment": )" + environment + ",") +
           R"("objects": [
        {"name": "Ground", "layer": 10, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
        {"name": "Rock", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [4, 2, 8]}]},
        {"name": "Deer", "layer": 9, "position": [-10, 0, 0],
         "components": [{"type": "NavMeshAgent", "speed": 4}, {"type": "CapsuleCollider", "center": [0, 1, 0]}]})" +
           (extra.empty() ? "" : ", " + extra) + "]}";
}

class NavAgentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        phys::registerTypes();
        nav::registerTypes();
        render::registerTypes();
    }
    test::TestWorld w;
    nav::NavigationSystem& nav() { return w.engine().system<nav::NavigationSystem>(); }
};

TEST_F(NavAgentsTest, AgentWalksAroundTheRockToItsDestinationFacingItsWay) {
    ASSERT_TRUE(w.loadJson("Walk", level()));
    EXPECT_EQ(nav().source(), nav::NavigationSystem::Source::Built);
    auto& agent = w.get<nav::NavMeshAgent>("Deer");
    auto& t = w.find("Deer").transform();
    ASSERT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.setDestination(vec3(10, 0, 0)));
    EXPECT_NEAR(agent.destination().x, 10.0f, 0.1f);
    float straightest = 1.0f;
    bool facedAlong = false;
    for (int i = 0; i < 600; ++i) {
        w.step();
        const vec3 p = t.position();
        // Never through the rock (half size 2 × 4, plus the agent's radius).
        EXPECT_FALSE(std::abs(p.x) < 2.4f && std::abs(p.z) < 4.4f) << "inside the rock at frame " << i;
        const vec3 v = agent.velocity();
        if (glm::length(v) > 1.0f) {
            const float along = glm::dot(t.forward(), glm::normalize(vec3(v.x, 0, v.z)));
            straightest = std::min(straightest, along);
            facedAlong = facedAlong || along > 0.99f;
        }
    }
    EXPECT_NEAR(t.position().x, 10.0f, 0.15f);
    EXPECT_NEAR(t.position().z, 0.0f, 0.15f);
    EXPECT_NEAR(agent.remainingDistance(), 0.0f, 0.15f);
    EXPECT_TRUE(facedAlong);
    // The object turns toward its motion at its angular speed, so it lags only on turns.
    EXPECT_GT(straightest, -0.5f);
    // The agent's own collider went with it: ray casts find it at the goal.
    phys::RaycastHit hit;
    ASSERT_TRUE(phys::Physics::raycast(vec3(10, 10, 0), vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.gameObject(), &w.find("Deer"));
}

TEST_F(NavAgentsTest, DisabledAgentStandsStillAndIgnoresDestinations) {
    ASSERT_TRUE(w.loadJson("Walk", level()));
    auto& agent = w.get<nav::NavMeshAgent>("Deer");
    auto& t = w.find("Deer").transform();
    ASSERT_TRUE(agent.setDestination(vec3(-10, 0, 15)));
    w.seconds(1.0);
    const vec3 stopped = t.position();
    EXPECT_GT(stopped.z, 2.0f);
    agent.setEnabled(false);
    EXPECT_FALSE(agent.setDestination(vec3(15, 0, -15)));
    w.seconds(2.0);
    EXPECT_EQ(t.position(), stopped);
    EXPECT_FALSE(agent.isOnNavMesh());
    // Enabled again it carries on from where it stands, without the old destination.
    agent.setEnabled(true);
    w.seconds(1.0);
    EXPECT_LT(glm::length(t.position() - stopped), 0.05f);
    EXPECT_FALSE(agent.hasDestination());
    ASSERT_TRUE(agent.setDestination(vec3(-10, 0, 15)));
    w.seconds(4.0);
    EXPECT_NEAR(t.position().z, 15.0f, 0.15f);
    // Switching the object off is the same as disabling the agent.
    w.find("Deer").setActive(false);
    EXPECT_FALSE(agent.setDestination(vec3(-10, 0, -15)));
    w.find("Deer").setActive(true);
    w.seconds(1.0);
    EXPECT_NEAR(t.position().z, 15.0f, 0.15f);
}

TEST_F(NavAgentsTest, SpeedWrittenInCodeTakesEffectAndZeroHoldsTheDestination) {
    ASSERT_TRUE(w.loadJson("Walk", level()));
    auto& agent = w.get<nav::NavMeshAgent>("Deer");
    auto& t = w.find("Deer").transform();
    agent.speed = 0;
    agent.setDestination(vec3(-10, 0, 15));
    const vec3 start = t.position();
    EXPECT_NEAR(start.y, 0.0f, 0.25f);  // on the mesh, which lies within a cell height of the ground
    w.seconds(1.0);
    EXPECT_LT(glm::length(t.position() - start), 0.01f);
    EXPECT_TRUE(agent.hasDestination());
    agent.speed = 3;
    w.seconds(1.0);
    EXPECT_NEAR(t.position().z, 3.0f, 0.3f);
    agent.setStopped(true);
    const vec3 held = t.position();
    w.seconds(1.0);
    EXPECT_LT(glm::length(t.position() - held), 0.1f);
    agent.setStopped(false);
    w.seconds(6.0);
    EXPECT_NEAR(t.position().z, 15.0f, 0.15f);
    // Warp puts it (and its object) somewhere else without a destination.
    ASSERT_TRUE(agent.warp(vec3(12, 0, -12)));
    EXPECT_NEAR(t.position().x, 12.0f, 0.05f);
    EXPECT_FALSE(agent.hasDestination());
}

TEST_F(NavAgentsTest, AgentsPlacedLaterJoinAndASceneWithoutGeometrySaysSoOnce) {
    ASSERT_TRUE(w.loadJson("Walk", level()));
    eng::GameObject* copy = eng::instantiate(w.find("Deer"), vec3(10, 0, 10), eng::quat(1, 0, 0, 0));
    auto* agent = copy->getComponent<nav::NavMeshAgent>();
    ASSERT_TRUE(agent->isOnNavMesh());
    agent->setDestination(vec3(10, 0, -10));
    w.seconds(6.0);
    EXPECT_NEAR(copy->transform().position().z, -10.0f, 0.15f);

    ASSERT_TRUE(w.loadJson("Empty", R"({"objects": [
        {"name": "A", "components": [{"type": "NavMeshAgent"}]}, {"name": "B", "components": [{"type": "NavMeshAgent"}]}]})"));
    EXPECT_EQ(countContaining(w.log(), "scene \"Empty\": no level geometry"), 1);
    auto& a = w.get<nav::NavMeshAgent>("A");
    EXPECT_FALSE(a.isOnNavMesh());
    a.setDestination(vec3(5, 0, 5));
    w.seconds(1.0);
    EXPECT_EQ(w.find("A").transform().position(), vec3(0.0f));
}

TEST_F(NavAgentsTest, AgentsOnlyInSwitchedOffTemplatesGetTheMeshWithTheScene) {
    // A spawner's scene: its animals are copies of a template that is switched off. A fresh engine
    // has no navigation yet when the scene loads; the mesh must still be made then, not at the
    // first copy in the middle of play.
    const std::string scene = R"({"objects": [
        {"name": "Ground", "layer": 10, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
        {"name": "Templates", "active": false, "children": [
            {"name": "Deer", "components": [{"type": "NavMeshAgent", "speed": 4}]}]}]})";
    ASSERT_TRUE(w.loadJson("Waves", scene));
    nav::NavigationSystem* made = w.engine().findSystem<nav::NavigationSystem>();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->source(), nav::NavigationSystem::Source::Built);
    const nav::NavMesh* mesh = made->mesh();
    eng::GameObject* copy = eng::instantiate(w.find("Templates/Deer"), vec3(5, 0, 5), eng::quat(1, 0, 0, 0));
    auto* agent = copy->getComponent<nav::NavMeshAgent>();
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_EQ(made->mesh(), mesh);  // the one made with the scene
    ASSERT_TRUE(agent->setDestination(vec3(-5, 0, 5)));
    w.seconds(4.0);
    EXPECT_NEAR(copy->transform().position().x, -5.0f, 0.15f);

    // A scene without agents, even switched off, pays for no mesh.
    ASSERT_TRUE(
        w.loadJson("Menu", R"({"objects": [{"name": "Ground", "components": [{"type": "BoxCollider"}]}]})"));
    EXPECT_EQ(made->source(), nav::NavigationSystem::Source::None);
}

TEST_F(NavAgentsTest, FarAgentsGetCheaperAvoidanceWhenThereIsAPlayer) {
    ASSERT_TRUE(
        w.loadJson("Bands", level(R"(
        {"name": "Far", "position": [18, 0, 18], "components": [{"type": "NavMeshAgent"}]},
        {"name": "Player", "tag": "Player", "position": [-12, 0, 0]})",
                                  R"({"navigation": {"bands": {"high": 5, "medium": 10, "low": 20}}})")));
    w.step();
    nav::Crowd* crowd = nav().crowd();
    ASSERT_NE(crowd, nullptr);
    EXPECT_EQ(crowd->avoidanceQuality(w.get<nav::NavMeshAgent>("Deer").agentId()),
              nav::AvoidanceQuality::High);
    EXPECT_EQ(crowd->avoidanceQuality(w.get<nav::NavMeshAgent>("Far").agentId()),
              nav::AvoidanceQuality::None);
    // Without a player every agent keeps its own setting.
    eng::destroy(&w.find("Player"));
    w.get<nav::NavMeshAgent>("Far").quality = 2;
    w.step(2);
    EXPECT_EQ(crowd->avoidanceQuality(w.get<nav::NavMeshAgent>("Far").agentId()),
              nav::AvoidanceQuality::Medium);
}

// The game's defaults are data: another assets folder gives another focus tag and other layers,
// and a defaults file that names no such layer is one error line.
TEST(NavDefaults, TheFocusTagAndTheLayersComeFromTheGamesDefaults) {
    phys::registerTypes();
    nav::registerTypes();
    const fs::path dir = fs::temp_directory_path() / ("hunt-navdefaults-" + std::to_string(::getpid()));
    fs::create_directories(dir / "navigation");
    fs::create_directories(dir / "physics");
    fs::copy_file(test::assetsDir() / "physics" / "layers.json", dir / "physics" / "layers.json");
    const std::string assets = test::assetsDir().string();
    auto world = [&](const char* defaults) {
        std::ofstream(dir / "navigation" / "navigation.json") << defaults;
        ::setenv("HUNT_ASSETS", dir.c_str(), 1);
        auto w = std::make_unique<test::TestWorld>();
        ::setenv("HUNT_ASSETS", assets.c_str(), 1);
        return w;
    };
    {
        // Only the Ground layer is walked on, and the crowd centres on the "Hunter".
        auto w = world(R"({"layers": ["Ground"], "focusTag": "Hunter"})");
        ASSERT_TRUE(w->loadJson("Bands",
                                level(R"(
            {"name": "Far", "position": [18, 0, 18], "components": [{"type": "NavMeshAgent"}]},
            {"name": "Player", "tag": "Player", "position": [18, 0, 17]},
            {"name": "Me", "tag": "Hunter", "position": [-12, 0, 0]})",
                                      R"({"navigation": {"bands": {"high": 5, "medium": 10, "low": 20}}})")));
        w->step();
        auto& navs = w->engine().system<nav::NavigationSystem>();
        EXPECT_EQ(navs.config().layerMask, 1u << 10);
        nav::Crowd* crowd = navs.crowd();
        ASSERT_NE(crowd, nullptr);
        EXPECT_EQ(crowd->avoidanceQuality(w->get<nav::NavMeshAgent>("Far").agentId()),
                  nav::AvoidanceQuality::None);
        EXPECT_TRUE(w->log().lines().empty());
    }
    {
        auto w = world(R"({"layers": ["Default", "Floor"], "focusTag": "Player"})");
        ASSERT_TRUE(w->loadJson("Walk", level()));
        w->step();
        EXPECT_EQ(countContaining(w->log(), "navigation: \""), 1);
        EXPECT_EQ(countContaining(w->log(), "layers: no layer \"Floor\""), 1);
    }
    fs::remove_all(dir);
}

TEST_F(NavAgentsTest, BadNavigationSettingsAreOneErrorAndTheDefaultsServe) {
    ASSERT_TRUE(w.loadJson("Walk", level("", R"({"navigation": {"settings": {"cellSize": -1}}})")));
    EXPECT_EQ(countContaining(w.log(), "scene \"Walk\": environment 'navigation':"), 1);
    EXPECT_EQ(nav().source(), nav::NavigationSystem::Source::Built);
    EXPECT_TRUE(w.get<nav::NavMeshAgent>("Deer").isOnNavMesh());
}

// A scene file of its own, with the baked mesh beside it.
class BakedMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        phys::registerTypes();
        nav::registerTypes();
        render::registerTypes();
        dir = fs::temp_directory_path() / ("hunt-nav-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        writeScene(level());
    }
    void TearDown() override {
        engine.reset();
        fs::remove_all(dir);
    }
    void writeScene(const std::string& text) { std::ofstream(dir / "Hunt.json") << text; }
    void start() {
        engine.reset();
        eng::EngineOptions o;
        o.assetsDir = test::assetsDir();
        o.extraSceneDirs.push_back(dir);
        engine = std::make_unique<eng::Engine>(o);
    }
    nav::NavigationSystem& nav() { return engine->system<nav::NavigationSystem>(); }
    void age(const fs::path& p, int seconds) {
        fs::last_write_time(p, fs::last_write_time(p) - std::chrono::seconds(seconds));
    }

    fs::path dir;
    eng::LogCapture log;
    std::unique_ptr<eng::Engine> engine;
};

TEST_F(BakedMeshTest, BakedFileBesideTheSceneIsUsedWhileItFits) {
    start();
    std::string err;
    fs::path written;
    ASSERT_TRUE(nav::bakeScene(*engine, "Hunt", err, &written)) << err;
    EXPECT_EQ(written, dir / "Hunt.navmesh");
    ASSERT_TRUE(fs::exists(written));

    start();
    ASSERT_TRUE(engine->loadSceneNow("Hunt"));
    EXPECT_EQ(nav().source(), nav::NavigationSystem::Source::Loaded);
    // The loaded mesh serves like a built one.
    auto* agent = engine->findByPath("Deer")->getComponent<nav::NavMeshAgent>();
    ASSERT_TRUE(agent->setDestination(vec3(10, 0, 0)));
    engine->runSeconds(8.0);
    EXPECT_NEAR(engine->findByPath("Deer")->transform().position().x, 10.0f, 0.15f);

    // File times do not matter (a checkout sets them in any order): an older file still fits.
    age(written, 60);
    start();
    ASSERT_TRUE(engine->loadSceneNow("Hunt"));
    EXPECT_EQ(nav().source(), nav::NavigationSystem::Source::Loaded);

    // The scene's geometry changed (the rock moved): built again.
    std::string moved = level();
    moved.replace(moved.find(R"("position": [0, 1, 0])"), 21, R"("position": [3, 1, 0])");
    writeScene(moved);
    age(dir / "Hunt.json", 60);
    start();
    ASSERT_TRUE(engine->loadSceneNow("Hunt"));
    EXPECT_EQ(nav().source(), nav::NavigationSystem::Source::Built);
    EXPECT_TRUE(log.anyContaining("baked from other geometry or settings"));

    // A damaged file is refused, never handed to Detour.
    { std::ofstream(written, std::ios::binary | std::ios::trunc) << "not a mesh"; }
    start();
    ASSERT_TRUE(engine->loadSceneNow("Hunt"));
    EXPECT_EQ(nav().source(), nav::NavigationSystem::Source::Built);
}

TEST_F(BakedMeshTest, SceneNamesItsOwnFileRelativeToItself) {
    writeScene(level("", R"({"navigation": {"file": "meshes/hunt-a.navmesh"}})"));
    fs::create_directories(dir / "meshes");
    start();
    std::string err;
    fs::path written;
    ASSERT_TRUE(nav::bakeScene(*engine, "Hunt", err, &written)) << err;
    EXPECT_EQ(written, dir / "meshes" / "hunt-a.navmesh");
    start();
    ASSERT_TRUE(engine->loadSceneNow("Hunt"));
    EXPECT_EQ(nav().source(), nav::NavigationSystem::Source::Loaded);
}

}  // namespace
