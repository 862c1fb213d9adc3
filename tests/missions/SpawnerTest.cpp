// The wave spawner: both modes, the cap and the delays, the wave numbering of the copying mode,
// the three events, reports of targets that are not live, and the activation mode's bound when
// infinite spawning asks for more than it has.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "ScriptedTestSupport.h"
#include "missions/Spawner.h"
#include "platform/engine/Random.h"

namespace {

using game::Spawner;

// A scene with `templates` copy templates T0.. (far from the arena), `points` spawn points P0..
// (P<i> at (4i, 0, 10), turned 90 degrees), `placed` inactive targets A0.. and a spawner with the
// given fields (JSON members, without braces).
std::string spawnerScene(const std::string& fields, int templates = 1, int points = 1, int placed = 0) {
    std::string objs, tRefs, pRefs, aRefs;
    auto sep = [](const std::string& s) { return std::string(s.empty() ? "" : ", "); };
    for (int i = 0; i < templates; ++i) {
        const std::string n = std::to_string(i);
        objs += R"({"id": "t)" + n + R"(", "name": "T)" + n + R"(", "position": [)" +
                std::to_string(500 + 10 * i) + ", 0, 500]},";
        tRefs += sep(tRefs) + "\"#t" + n + "\"";
    }
    for (int i = 0; i < points; ++i) {
        const std::string n = std::to_string(i);
        objs += R"({"id": "p)" + n + R"(", "name": "P)" + n + R"(", "position": [)" + std::to_string(4 * i) +
                R"(, 0, 10], "rotation": [0, 90, 0]},)";
        pRefs += sep(pRefs) + "\"#p" + n + "\"";
    }
    for (int i = 0; i < placed; ++i) {
        const std::string n = std::to_string(i);
        objs += R"({"id": "a)" + n + R"(", "name": "A)" + n + R"(", "active": false},)";
        aRefs += sep(aRefs) + "\"#a" + n + "\"";
    }
    const std::string targets = placed ? aRefs : tRefs;
    return R"({"objects": [)" + objs +
           R"({"name": "Spawner", "components": [{"type": "Spawner", "Targets": [)" + targets +
           R"(], "SpawnPoints": [)" + pRefs + "], " + fields + "}]}]}";
}

class SpawnerTest : public scripted::ScriptedTest {
protected:
    Spawner& load(const std::string& json) {
        EXPECT_TRUE(w.loadJson("Arena", json));
        Spawner& s = w.get<Spawner>("Spawner");
        listen(s.WaveStarts, "start");
        listen(s.WaveComplete, "wave");
        listen(s.AllWaveComplete, "all");
        return s;
    }
    size_t live(const Spawner& s) const { return s.liveTargets().size(); }
    // Reports the oldest live target gone.
    void reportFirst(Spawner& s) {
        ASSERT_FALSE(s.liveTargets().empty());
        s.UnRegisterSpawnTarget(s.liveTargets().front().get());
    }
};

TEST_F(SpawnerTest, CopyingModeKeepsTheCapAndEndsWithBothEventsAfterTheLastReport) {
    Spawner& s = load(spawnerScene(
        R"("instantiateTerrorists": true, "spawnstartdelay": 1, "spawndelay": 2, "totalspawn": 3, "maxActiveNpcs": 2)"));

    w.seconds(0.95);
    EXPECT_EQ(live(s), 0u);
    // The first spawn and WaveStarts come in the same frame, one second after the first frame.
    ASSERT_TRUE(runUntil([&] { return live(s) == 1; }, 0.2));
    ASSERT_EQ(fired("start"), 1);
    EXPECT_EQ(first("start")->frame, eng::Time::frameCount());

    // The second comes spawndelay later; then the cap holds.
    w.seconds(1.9);
    EXPECT_EQ(live(s), 1u);
    w.seconds(0.2);
    EXPECT_EQ(live(s), 2u);
    w.seconds(6);
    EXPECT_EQ(live(s), 2u);
    EXPECT_EQ(s.spawned(), 2);

    // A free slot is filled spawndelay seconds after it appears.
    reportFirst(s);
    w.seconds(1.9);
    EXPECT_EQ(s.spawned(), 2);
    w.seconds(0.2);
    EXPECT_EQ(s.spawned(), 3);
    EXPECT_EQ(live(s), 2u);

    // The wave's three targets are out: nothing more spawns, and only the last report ends it.
    reportFirst(s);
    w.seconds(5);
    EXPECT_EQ(s.spawned(), 3);
    EXPECT_EQ(fired("wave"), 0);
    reportFirst(s);
    EXPECT_EQ(order(), (std::vector<std::string>{"start", "wave", "all"}));
    EXPECT_EQ(s.waveNumber(), 1);
    w.seconds(5);
    EXPECT_EQ(s.spawned(), 3);
    EXPECT_EQ(fired("start"), 1);
}

TEST_F(SpawnerTest, CopiesAppearAtTheSpawnPointWithNoRotationTemplateDrawnBeforePoint) {
    // A seed whose first two draws from [0, 3) differ, so that swapping them would show.
    uint64_t seed = 1;
    int wantTemplate = 0, wantPoint = 0;
    for (;; ++seed) {
        eng::Random::seed(seed);
        wantTemplate = eng::Random::range(0, 3);
        wantPoint = eng::Random::range(0, 3);
        if (wantTemplate != wantPoint) break;
    }
    Spawner& s = load(spawnerScene(
        R"("instantiateTerrorists": true, "spawnstartdelay": 0, "spawndelay": 5, "totalspawn": 1, "maxActiveNpcs": 1)",
        3, 3));
    eng::Random::seed(seed);
    ASSERT_TRUE(runUntil([&] { return live(s) == 1; }, 0.5));

    eng::GameObject* copy = s.liveTargets().front().get();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "T" + std::to_string(wantTemplate));
    EXPECT_NE(copy, &w.find("T" + std::to_string(wantTemplate)));
    const eng::vec3 p = copy->transform().position();
    EXPECT_FLOAT_EQ(p.x, 4.0f * static_cast<float>(wantPoint));
    EXPECT_FLOAT_EQ(p.z, 10.0f);
    const eng::quat q = copy->transform().rotation();
    EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-6f) << "the spawn point is turned, the copy is not";
}

// n wave records make n + 1 waves: the spawner's own numbers first, then _Waves[0], _Waves[1] ...
TEST_F(SpawnerTest, WaveRecordsDescribeTheWavesAfterTheFirst) {
    Spawner& s = load(spawnerScene(
        R"("instantiateTerrorists": true, "spawnstartdelay": 0, "spawndelay": 0, "totalspawn": 1, "maxActiveNpcs": 1,
            "_Waves": [{"SpawnAmount": 3, "MaxActive": 2}, {"SpawnAmount": 2, "MaxActive": 1}])"));

    struct Seen {
        int spawned = 0;
        size_t mostLive = 0;
    };
    std::vector<Seen> waves(1);
    s.WaveComplete.addListener([&](const eng::Value&) { waves.emplace_back(); });
    std::set<const eng::GameObject*> seen;
    for (int frame = 0; frame < 2000 && fired("all") == 0; ++frame) {
        w.step();
        for (const auto& t : s.liveTargets())
            if (seen.insert(t.get()).second) ++waves.back().spawned;
        waves.back().mostLive = std::max(waves.back().mostLive, live(s));
        // Hold every target for a while, so that the cap shows; then report the oldest.
        if (frame % 20 == 19 && live(s) > 0) reportFirst(s);
    }
    ASSERT_EQ(fired("all"), 1);
    EXPECT_EQ(fired("wave"), 3);
    EXPECT_EQ(fired("start"), 1);
    EXPECT_EQ(order().back(), "all");
    EXPECT_EQ(order()[order().size() - 2], "wave");
    ASSERT_EQ(waves.size(), 4u);  // three waves, and the empty tail after the last
    EXPECT_EQ(waves[0].spawned, 1);
    EXPECT_EQ(waves[1].spawned, 3);
    EXPECT_EQ(waves[2].spawned, 2);
    EXPECT_EQ(waves[0].mostLive, 1u);
    EXPECT_EQ(waves[1].mostLive, 2u);
    EXPECT_EQ(waves[2].mostLive, 1u);
    EXPECT_EQ(s.waveNumber(), 3);
    EXPECT_EQ(s.totalspawn, 2);
    EXPECT_EQ(s.maxActiveNpcs, 1);
}

TEST_F(SpawnerTest, ReportsThatDoNotEndAWave) {
    Spawner& s = load(spawnerScene(
        R"("instantiateTerrorists": true, "spawnstartdelay": 0, "spawndelay": 1, "totalspawn": 3, "maxActiveNpcs": 1)"));
    ASSERT_TRUE(runUntil([&] { return live(s) == 1; }, 0.5));

    // Something that was never spawned: the template itself, another object, nothing at all.
    s.UnRegisterSpawnTarget(&w.find("T0"));
    s.UnRegisterSpawnTarget(&w.find("P0"));
    s.UnRegisterSpawnTarget(nullptr);
    EXPECT_EQ(live(s), 1u);

    // The last live target of a wave that still has spawns to come.
    eng::GameObject* only = s.liveTargets().front().get();
    s.UnRegisterSpawnTarget(only);
    EXPECT_EQ(live(s), 0u);
    s.UnRegisterSpawnTarget(only);  // twice: the second finds nothing
    EXPECT_EQ(fired("wave"), 0);
    EXPECT_EQ(s.waveNumber(), 0);

    // A target destroyed before its report arrives as null and still leaves the list.
    ASSERT_TRUE(runUntil([&] { return live(s) == 1; }, 1.5));
    eng::destroy(s.liveTargets().front().get());
    w.step();
    s.UnRegisterSpawnTarget(nullptr);
    EXPECT_EQ(live(s), 0u);
    EXPECT_EQ(fired("wave"), 0);
}

TEST_F(SpawnerTest, InfiniteCopyingNeverEndsAWave) {
    Spawner& s = load(spawnerScene(
        R"("instantiateTerrorists": true, "infiniteSpawn": true, "spawnstartdelay": 0, "spawndelay": 0,
            "totalspawn": 2, "maxActiveNpcs": 3)"));
    ASSERT_TRUE(runUntil([&] { return live(s) == 3; }, 1));
    for (int round = 0; round < 3; ++round) {
        while (live(s) > 0) reportFirst(s);
        ASSERT_TRUE(runUntil([&] { return live(s) == 3; }, 1));
    }
    EXPECT_EQ(s.spawned(), 12);
    EXPECT_EQ(fired("wave"), 0);
    EXPECT_EQ(fired("all"), 0);
    EXPECT_EQ(s.waveNumber(), 0);
}

TEST_F(SpawnerTest, ActivationModeSwitchesPlacedTargetsOnInOrderAndEndsOneWave) {
    Spawner& s = load(spawnerScene(
        R"("instantiateTerrorists": false, "spawnstartdelay": 1, "spawndelay": 1, "totalspawn": 99, "maxActiveNpcs": 2)",
        0, 0, 3));
    EXPECT_EQ(s.totalspawn, 3) << "set from the placed targets when enabled";

    ASSERT_TRUE(runUntil([&] { return live(s) == 2; }, 3));
    EXPECT_TRUE(active("A0"));
    EXPECT_TRUE(active("A1"));
    EXPECT_FALSE(active("A2"));
    EXPECT_EQ(s.liveTargets()[0].get(), &w.find("A0"));

    s.UnRegisterSpawnTarget(&w.find("A1"));
    ASSERT_TRUE(runUntil([&] { return active("A2"); }, 1.5));
    s.UnRegisterSpawnTarget(&w.find("A0"));
    EXPECT_EQ(fired("wave"), 0);
    s.UnRegisterSpawnTarget(&w.find("A2"));
    EXPECT_EQ(fired("wave"), 1);
    EXPECT_EQ(s.waveNumber(), 1);

    // One wave only: nothing follows and AllWaveComplete never comes.
    w.seconds(5);
    s.UnRegisterSpawnTarget(&w.find("A2"));
    EXPECT_EQ(fired("wave"), 1);
    EXPECT_EQ(fired("all"), 0);
    EXPECT_EQ(s.spawned(), 3);
}

TEST_F(SpawnerTest, InfiniteActivationStopsAtTheEndOfItsTargetsWithOneErrorLine) {
    Spawner& s = load(spawnerScene(
        R"("instantiateTerrorists": false, "infiniteSpawn": true, "spawnstartdelay": 0, "spawndelay": 0, "maxActiveNpcs": 5)",
        0, 0, 3));
    w.seconds(2);
    EXPECT_EQ(s.spawned(), 3);
    EXPECT_TRUE(active("A0") && active("A1") && active("A2"));
    EXPECT_EQ(errors("infinite spawning needs the copying mode"), 1);

    // Free slots do not bring it back, and reports do not end a wave.
    while (live(s) > 0) reportFirst(s);
    w.seconds(2);
    EXPECT_EQ(s.spawned(), 3);
    EXPECT_EQ(errors("infinite spawning needs the copying mode"), 1);
    EXPECT_EQ(fired("wave"), 0);
}

struct BadSpawner {
    const char* label;
    std::string scene;
    const char* error;
};

TEST_F(SpawnerTest, MissingSceneDataStopsSpawningWithAnErrorLine) {
    const BadSpawner cases[] = {
        {"no spawn points",
         spawnerScene(
             R"("instantiateTerrorists": true, "spawnstartdelay": 0, "totalspawn": 3, "maxActiveNpcs": 2)", 1,
             0),
         "needs Targets and SpawnPoints"},
        {"no templates",
         spawnerScene(
             R"("instantiateTerrorists": true, "spawnstartdelay": 0, "totalspawn": 3, "maxActiveNpcs": 2)", 0,
             2),
         "needs Targets and SpawnPoints"},
        {"an unset placed target",
         R"({"objects": [{"id": "a0", "name": "A0", "active": false},
             {"name": "Spawner", "components": [{"type": "Spawner", "Targets": ["#a0", null],
              "spawnstartdelay": 0, "maxActiveNpcs": 5}]}]})",
         "Targets[1] is not set"},
    };
    for (const BadSpawner& c : cases) {
        SCOPED_TRACE(c.label);
        w.restart();
        w.log().clear();
        Spawner& s = load(c.scene);
        w.seconds(2);
        EXPECT_EQ(errors(c.error), 1);
        EXPECT_EQ(fired("wave"), 0);
        EXPECT_LE(s.spawned(), 1);
        journal.clear();
    }
}

// The wave arena fixture: both modes side by side, their events wired to cues and banners.
TEST_F(SpawnerTest, WaveArenaRunsBothModesThroughTheirSceneEvents) {
    ASSERT_TRUE(w.load("WaveArena"));
    Spawner& copying = w.get<Spawner>("CopyArena/Spawner");
    Spawner& activation = w.get<Spawner>("ActivationArena/Spawner");
    EXPECT_EQ(activation.totalspawn, 3);

    w.seconds(1.1);
    EXPECT_EQ(cue("ui_start"), 1);
    EXPECT_EQ(cue("pick_up"), 1);
    EXPECT_TRUE(active("CopyArena/Banner/WaveStarted"));
    EXPECT_TRUE(active("ActivationArena/Targets/Target0"));
    ASSERT_EQ(copying.liveTargets().size(), 1u);
    EXPECT_EQ(copying.liveTargets().front()->name(), "Enemy");

    // Clear the copying arena wave after wave: 3, then 4 and 2 from its records.
    int reports = 0;
    for (int i = 0; i < 20000 && !active("CopyArena/Banner/AllWavesDone"); ++i) {
        w.step();
        if (i % 30 == 0 && !copying.liveTargets().empty()) {
            copying.UnRegisterSpawnTarget(copying.liveTargets().front().get());
            ++reports;
        }
    }
    EXPECT_TRUE(active("CopyArena/Banner/AllWavesDone"));
    EXPECT_EQ(reports, 3 + 4 + 2);
    EXPECT_EQ(cue("next_level"), 3);
    EXPECT_EQ(cue("win"), 1);

    // The activation arena: all three placed enemies (the third once a slot was free), one wave,
    // never "all waves".
    EXPECT_FALSE(active("ActivationArena/Targets/Target2"));
    activation.UnRegisterSpawnTarget(&w.find("ActivationArena/Targets/Target0"));
    ASSERT_TRUE(runUntil([&] { return active("ActivationArena/Targets/Target2"); }, 1.5));
    activation.UnRegisterSpawnTarget(&w.find("ActivationArena/Targets/Target1"));
    EXPECT_EQ(cue("good_job_team"), 0);
    activation.UnRegisterSpawnTarget(&w.find("ActivationArena/Targets/Target2"));
    EXPECT_EQ(cue("good_job_team"), 1);
    EXPECT_TRUE(active("ActivationArena/Banner/WaveDone"));
    EXPECT_EQ(cue("lose"), 0);
}

}  // namespace
