// Navigation cost on one large level: a flat 1 km square with scattered rocks, and 100, 1,000 and
// 10,000 animals wandering (each picks a new point within 40 units when it arrives).
//
//   Crowd_DistanceBands  our Crowd as the game runs it: avoidance quality lowered with the distance
//                        to the player (at the centre), agents beyond 300 stepped every 4th frame;
//                        one frame = bands + update(1/60) + wander
//   Crowd_AllHigh        our Crowd with every agent at High, for comparison
//   RawDtCrowd_Highest   a bare dtCrowd, every agent at Detour's highest avoidance preset
//   LoadBakedMesh        reading the level's baked mesh file
//
// dense:0 spreads the animals over the whole level, dense:1 packs them into 200 x 200 around the
// player, where no agent is far enough to be cheap.
//
// Targets for a whole hunting scene: 100 animals <= 1 ms and 1,000 <= 5 ms per frame, baked mesh
// load <= 100 ms.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/Random.h"
#include "platform/nav/Crowd.h"
#include "platform/nav/NavMesh.h"

namespace {

constexpr float kHalf = 500.0f;  // the level spans [-500, 500] on X and Z
constexpr float kWander = 40.0f;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 120;  // past the first frames' burst of path searches

nav::TriangleSoup level() {
    nav::TriangleSoup soup;
    soup.addGround(-kHalf, -kHalf, kHalf, kHalf);
    eng::Random::seed(7);
    for (int i = 0; i < 400; ++i) {
        const glm::vec3 c(eng::Random::range(-kHalf + 20, kHalf - 20), 0,
                          eng::Random::range(-kHalf + 20, kHalf - 20));
        const glm::vec3 h(eng::Random::range(1.0f, 6.0f), eng::Random::range(1.5f, 3.0f),
                          eng::Random::range(1.0f, 6.0f));
        soup.addBox({c.x, h.y, c.z}, h);
    }
    return soup;
}

const std::filesystem::path& bakedPath() {
    static const std::filesystem::path p =
        std::filesystem::temp_directory_path() / "hunt_bench_level.navmesh";
    return p;
}

nav::NavMesh& mesh() {
    static std::unique_ptr<nav::NavMesh> m = [] {
        std::string error;
        const auto t0 = std::chrono::steady_clock::now();
        auto built = nav::NavMesh::build(level(), {}, error);
        const auto t1 = std::chrono::steady_clock::now();
        if (!built) {
            std::fprintf(stderr, "nav mesh build failed: %s\n", error.c_str());
            std::exit(1);
        }
        if (!built->save(bakedPath(), error)) std::fprintf(stderr, "bake failed: %s\n", error.c_str());
        std::printf("level: %d tiles, %d polygons, built in %.0f ms, baked file %.1f KiB\n",
                    built->tileCount(), built->polygonCount(),
                    std::chrono::duration<double, std::milli>(t1 - t0).count(),
                    static_cast<double>(std::filesystem::file_size(bakedPath())) / 1024.0);
        return built;
    }();
    return *m;
}

// Half size of the square the animals live in: the whole level, or a 200 x 200 hunting ground
// around the player (every animal within 141 units, so none is cheap).
constexpr float kDenseHalf = 100.0f;

glm::vec3 randomSpot(float half) {
    return {eng::Random::range(-half, half), 0.0f, eng::Random::range(-half, half)};
}

glm::vec3 wanderFrom(const glm::vec3& p, float half) {
    const auto keepIn = [half](float v) { return std::fmax(-half, std::fmin(half, v)); };
    return {keepIn(p.x + eng::Random::range(-kWander, kWander)), 0.0f,
            keepIn(p.z + eng::Random::range(-kWander, kWander))};
}

void runCrowd(benchmark::State& state, bool bands) {
    const int count = static_cast<int>(state.range(0));
    const float half = state.range(1) ? kDenseHalf : kHalf;
    nav::Crowd crowd(mesh(), nav::CrowdSettings{.maxAgents = count});
    eng::Random::seed(42);
    std::vector<nav::AgentId> ids;
    ids.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        nav::AgentParams p;
        p.speed = eng::Random::range(1.5f, 3.0f);
        const nav::AgentId id = crowd.addAgent(randomSpot(half), p);
        if (!id.valid()) continue;
        crowd.setDestination(id, wanderFrom(crowd.position(id), half));
        ids.push_back(id);
    }
    const glm::vec3 player(0.0f);
    long arrivals = 0;
    const auto frame = [&] {
        if (bands) crowd.setQualityByDistance(player);
        crowd.update(kDt);
        for (const nav::AgentId id : ids)
            if (!crowd.hasPath(id) && !crowd.pathPending(id)) {
                crowd.setDestination(id, wanderFrom(crowd.position(id), half));
                ++arrivals;
            }
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    arrivals = 0;
    for (auto _ : state) frame();
    int tiers[4] = {};
    for (const nav::AgentId id : ids) ++tiers[static_cast<int>(crowd.avoidanceQuality(id))];
    state.counters["agents"] = static_cast<double>(ids.size());
    state.counters["arrivals/frame"] =
        static_cast<double>(arrivals) / static_cast<double>(state.iterations());
    if (bands) {
        state.counters["high"] = tiers[3];
        state.counters["medium"] = tiers[2];
        state.counters["low"] = tiers[1];
        state.counters["none"] = tiers[0];
    }
}

void Crowd_DistanceBands(benchmark::State& state) {
    runCrowd(state, true);
}
void Crowd_AllHigh(benchmark::State& state) {
    runCrowd(state, false);
}

// The same level and agents on a bare dtCrowd, every agent at Detour's highest preset: what the
// budget is measured against.
void RawDtCrowd_Highest(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const float half = state.range(1) ? kDenseHalf : kHalf;
    nav::NavMesh& m = mesh();
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(count, 1.0f, &m.detour());
    dtObstacleAvoidanceParams high = *crowd->getObstacleAvoidanceParams(3);
    high.adaptiveDivs = 7;
    high.adaptiveRings = 3;
    high.adaptiveDepth = 3;
    crowd->setObstacleAvoidanceParams(3, &high);
    const float extents[3] = {16.0f, 32.0f, 16.0f};
    const auto request = [&](int idx, const glm::vec3& target) {
        dtPolyRef ref = 0;
        float nearest[3];
        const float t[3] = {target.x, target.y, target.z};
        m.query().findNearestPoly(t, extents, &m.filter(), &ref, nearest);
        if (ref) crowd->requestMoveTarget(idx, ref, nearest);
    };

    eng::Random::seed(42);
    std::vector<int> agents;
    for (int i = 0; i < count; ++i) {
        dtCrowdAgentParams p{};
        p.radius = 0.5f;
        p.height = 2.0f;
        p.maxAcceleration = 60.0f;
        p.maxSpeed = eng::Random::range(1.5f, 3.0f);
        p.collisionQueryRange = p.radius * 12.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = 3;
        const glm::vec3 spot = randomSpot(half);
        const float pos[3] = {spot.x, spot.y, spot.z};
        const int idx = crowd->addAgent(pos, &p);
        if (idx < 0) continue;
        const float* at = crowd->getAgent(idx)->npos;
        request(idx, wanderFrom({at[0], at[1], at[2]}, half));
        agents.push_back(idx);
    }
    const auto frame = [&] {
        crowd->update(kDt, nullptr);
        for (const int idx : agents) {
            const dtCrowdAgent* a = crowd->getAgent(idx);
            bool arrived =
                a->targetState == DT_CROWDAGENT_TARGET_FAILED || a->targetState == DT_CROWDAGENT_TARGET_NONE;
            if (a->targetState == DT_CROWDAGENT_TARGET_VALID) {
                const float* end = a->corridor.getTarget();
                const float dx = end[0] - a->npos[0], dz = end[2] - a->npos[2];
                arrived = dx * dx + dz * dz < 0.05f * 0.05f;
            }
            if (arrived) request(idx, wanderFrom({a->npos[0], a->npos[1], a->npos[2]}, half));
        }
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    for (auto _ : state) frame();
    state.counters["agents"] = static_cast<double>(agents.size());
    dtFreeCrowd(crowd);
}

void LoadBakedMesh(benchmark::State& state) {
    mesh();  // builds and bakes the file once
    for (auto _ : state) {
        std::string error;
        auto loaded = nav::NavMesh::load(bakedPath(), error);
        if (!loaded) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(loaded.get());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Registered by hand: each agent count gets its own frame count, which the macros cannot do.
    // Args: agent count, then 0 for the whole level or 1 for the dense hunting ground (10,000
    // animals on 200 x 200 units is no scene anyone builds, so that one is left out).
    for (int dense : {0, 1})
        for (int n : {100, 1000, 10000}) {
            if (dense && n > 1000) continue;
            const auto frames = static_cast<benchmark::IterationCount>(n <= 100    ? 1200
                                                                       : n <= 1000 ? 300
                                                                                   : 30);
            for (auto [name, fn] : {std::pair{"Crowd_DistanceBands", &Crowd_DistanceBands},
                                    std::pair{"RawDtCrowd_Highest", &RawDtCrowd_Highest},
                                    std::pair{"Crowd_AllHigh", &Crowd_AllHigh}})
                benchmark::RegisterBenchmark(name, fn)
                    ->Args({n, dense})
                    ->ArgNames({"agents", "dense"})
                    ->Iterations(frames)
                    ->Unit(benchmark::kMillisecond);
        }
    benchmark::RegisterBenchmark("LoadBakedMesh", &LoadBakedMesh)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
