// A hunting scene run headless, as the game runs it, with the game's own animals: every animal is
// the Deer prefab (assets/prefabs/Deer.json), so each carries the real DeerAi, DamageManager,
// Animator with the deer controller, NavMeshAgent, a body collider and three hit zones with their
// Hit_Body receivers. A 1 km square of rolling ground with 400 rocks, herds of ten wandering between
// their herd's five waypoints on one navigation mesh, and the player at the centre.
//
//   HuntFrame/N         one headless frame (1/60 s: physics, updates, crowd, animators) with N animals
//   RawDetourCrowd/N    a bare dtCrowd with the same agents (same mesh, places, speeds and
//                       destinations), every agent at Detour's highest avoidance, one frame
//   Raycasts_*          10,000 ray casts of 100 units at head height, through the components and
//                       straight into the Bullet world
//   Overlaps_*          10,000 sphere overlaps of radius 50, the same two ways
//   SceneLoad_*         loading the scene file with 100 animals, with the baked mesh and building it
//   Shot_Hitscan/N/R    one hitscan rifle bullet of 300 units among N animals with a blast radius of
//                       R: its strikes and the provocation around them and along its line of fire
//                       (R 0: none; the provoked animals' own answers, their flight or charge, count)
//
// Targets: 100 animals <= 1 ms and 1,000 <= 5 ms per frame; 10,000 no slower than the raw crowd of
// 10,000 at high quality; the component queries at most 10 % over raw Bullet; a scene load with the
// baked mesh <= 100 ms.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/RegisterAll.h"
#include "creatures/DeerAi.h"
#include "platform/anim/AnimComponents.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/kits/Bullet.h"
#include "platform/nav/NavComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"

namespace {

using eng::vec3;
namespace fs = std::filesystem;

constexpr float kHalf = 500.0f;
constexpr int kHerdSize = 10;
constexpr int kWaypointsPerHerd = 5;
constexpr float kHerdRange = 40.0f;
constexpr int kRocks = 400;
constexpr int kTerrainSamples = 65;
constexpr int kWarmUpFrames = 120;
constexpr int kQueries = 10000;

// ---- the scene -------------------------------------------------------------------------------------

float groundHeight(float x, float z) {
    return 2.0f * std::sin(x * 0.013f) * std::cos(z * 0.011f);
}

std::string v3(const vec3& p) {
    return "[" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "]";
}

const fs::path& bakedFile() {
    static const fs::path p = fs::temp_directory_path() / "hunt_bench_creatures.navmesh";
    return p;
}

struct Rock {
    vec3 centre, half;
};

const std::vector<Rock>& rocks() {
    static const std::vector<Rock> r = [] {
        std::vector<Rock> out;
        eng::Random::seed(7);
        for (int i = 0; i < kRocks; ++i) {
            Rock k;
            k.half = vec3(eng::Random::range(1.0f, 6.0f), eng::Random::range(1.5f, 3.0f),
                          eng::Random::range(1.0f, 6.0f));
            const float x = eng::Random::range(-kHalf + 20, kHalf - 20),
                        z = eng::Random::range(-kHalf + 20, kHalf - 20);
            k.centre = vec3(x, groundHeight(x, z) + k.half.y - 0.5f, z);
            out.push_back(k);
        }
        return out;
    }();
    return r;
}

bool inRock(float x, float z) {
    for (const Rock& k : rocks())
        if (std::abs(x - k.centre.x) < k.half.x + 3 && std::abs(z - k.centre.z) < k.half.z + 3) return true;
    return false;
}

vec3 freeSpot(float cx, float cz, float range) {
    for (;;) {
        const float x = std::fmax(-kHalf + 5, std::fmin(kHalf - 5, cx + eng::Random::range(-range, range)));
        const float z = std::fmax(-kHalf + 5, std::fmin(kHalf - 5, cz + eng::Random::range(-range, range)));
        if (!inRock(x, z)) return vec3(x, groundHeight(x, z), z);
    }
}

eng::Json huntingScene(int animals) {
    std::string s =
        R"({"environment": {"navigation": {"file": ")" + bakedFile().string() + R"("}}, "objects": [)";
    // The ground.
    std::string heights;
    const float cell = 2 * kHalf / (kTerrainSamples - 1);
    for (int r = 0; r < kTerrainSamples; ++r)
        for (int c = 0; c < kTerrainSamples; ++c)
            heights += (heights.empty() ? "" : ",") +
                       std::to_string(groundHeight(-kHalf + c * cell, -kHalf + r * cell));
    s += R"({"name": "Terrain", "layer": 10, "components": [{"type": "TerrainCollider", "columns": )" +
         std::to_string(kTerrainSamples) + R"(, "rows": )" + std::to_string(kTerrainSamples) +
         R"(, "size": [)" + std::to_string(2 * kHalf) + "," + std::to_string(2 * kHalf) +
         R"(], "heights": [)" + heights + "]}]}";
    s += R"(, {"id": "player", "name": "Player", "tag": "Player", "layer": 8, "position": [0, 0, 0]})";
    for (size_t i = 0; i < rocks().size(); ++i)
        s += R"(, {"name": "Rock)" + std::to_string(i) + R"(", "position": )" + v3(rocks()[i].centre) +
             R"(, "components": [{"type": "BoxCollider", "size": )" + v3(rocks()[i].half * 2.0f) + "}]}";
    eng::Random::seed(11);
    const int herds = (animals + kHerdSize - 1) / kHerdSize;
    int made = 0;
    for (int h = 0; h < herds; ++h) {
        const vec3 centre = freeSpot(0, 0, kHalf - kHerdRange);
        s += R"(, {"id": "wp)" + std::to_string(h) + R"(", "name": "Waypoints)" + std::to_string(h) +
             R"(", "children": [)";
        for (int k = 0; k < kWaypointsPerHerd; ++k)
            s += std::string(k ? "," : "") + R"({"name": "W", "position": )" +
                 v3(freeSpot(centre.x, centre.z, kHerdRange)) + "}";
        s += "]}";
        for (int a = 0; a < kHerdSize && made < animals; ++a, ++made) {
            s += R"(, {"prefab": "Deer", "position": )" + v3(freeSpot(centre.x, centre.z, 15.0f)) +
                 R"(, "overrides": {"DeerAi": {"_states": "WALK", "Waypoint": "#wp)" + std::to_string(h) +
                 R"("}}})";
        }
    }
    s += "]}";
    return eng::Json::parse(s);
}

void registerAll() {
    app::registerAllTypes();
}

const fs::path& sceneDir() {
    static const fs::path d = [] {
        fs::path p = fs::temp_directory_path() / "hunt_bench_creatures";
        fs::create_directories(p);
        return p;
    }();
    return d;
}

// The scene file of N animals, written when it is missing or different (an unchanged file keeps
// its time, so the baked mesh stays newer than it).
std::string sceneFile(int animals) {
    const std::string name = "Hunt" + std::to_string(animals);
    const fs::path path = sceneDir() / (name + ".json");
    const std::string text = huntingScene(animals).dump();
    std::string old;
    if (std::ifstream in{path})
        old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (old != text) std::ofstream(path, std::ios::trunc) << text;
    return name;
}

std::unique_ptr<eng::Engine> makeEngine() {
    eng::EngineOptions o;
    // HUNT_ASSETS points at another copy of the assets, to weigh a change of the prefabs.
    const char* assets = std::getenv("HUNT_ASSETS");
    o.assetsDir = assets ? fs::path(assets) : fs::path(HUNT_SOURCE_DIR) / "assets";
    o.extraSceneDirs.push_back(sceneDir());
    return std::make_unique<eng::Engine>(o);
}

// One live hunting scene at a time (the engine allows one), kept across the benchmarks of one N.
struct World {
    int animals = -1;
    std::unique_ptr<eng::Engine> engine;
};

World& world(int animals) {
    static World w;
    if (w.animals == animals || animals < 0) return w;
    w.engine.reset();
    registerAll();
    eng::Log::setQuiet(true);
    w.engine = makeEngine();
    w.animals = animals;
    const std::string scene = sceneFile(animals);
    const auto t0 = std::chrono::steady_clock::now();
    w.engine->loadSceneNow(scene);
    const auto t1 = std::chrono::steady_clock::now();
    auto& nav = w.engine->system<nav::NavigationSystem>();
    if (nav.source() != nav::NavigationSystem::Source::Loaded) {
        std::string err;
        if (nav.bake(err).empty()) std::fprintf(stderr, "bake failed: %s\n", err.c_str());
    }
    std::printf("scene of %d animals: loaded in %.0f ms (mesh %s: %d tiles, %d polygons)\n", animals,
                std::chrono::duration<double, std::milli>(t1 - t0).count(),
                nav.source() == nav::NavigationSystem::Source::Loaded ? "from the baked file" : "built",
                nav.mesh()->tileCount(), nav.mesh()->polygonCount());
    w.engine->steps(kWarmUpFrames);
    return w;
}

// ---- frames ---------------------------------------------------------------------------------------

void HuntFrame(benchmark::State& state) {
    World& w = world(static_cast<int>(state.range(0)));
    for (auto _ : state) w.engine->step();
    nav::Crowd* crowd = w.engine->system<nav::NavigationSystem>().crowd();
    int tiers[4] = {};
    int moving = 0;
    for (eng::GameObject* o : w.engine->objects())
        if (auto* a = o ? o->getComponent<nav::NavMeshAgent>() : nullptr) {
            ++tiers[static_cast<int>(crowd->avoidanceQuality(a->agentId()))];
            moving += glm::length(a->velocity()) > 0.1f;
        }
    state.counters["high"] = tiers[3];
    state.counters["medium"] = tiers[2];
    state.counters["low"] = tiers[1];
    state.counters["none"] = tiers[0];
    state.counters["moving"] = moving;
}

void RawDetourCrowd(benchmark::State& state) {
    World& w = world(static_cast<int>(state.range(0)));
    nav::NavMesh& mesh = *w.engine->system<nav::NavigationSystem>().mesh();
    std::vector<nav::NavMeshAgent*> agents;
    for (eng::GameObject* o : w.engine->objects())
        if (auto* a = o ? o->getComponent<nav::NavMeshAgent>() : nullptr) agents.push_back(a);
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(static_cast<int>(agents.size()), 1.0f, &mesh.detour());
    dtObstacleAvoidanceParams high = *crowd->getObstacleAvoidanceParams(3);
    high.adaptiveDivs = 7;
    high.adaptiveRings = 3;
    high.adaptiveDepth = 3;
    crowd->setObstacleAvoidanceParams(3, &high);
    const float extents[3] = {16.0f, 32.0f, 16.0f};
    std::vector<int> ids;
    std::vector<vec3> targets;
    for (nav::NavMeshAgent* a : agents) {
        dtCrowdAgentParams p{};
        p.radius = a->radius;
        p.height = a->height;
        p.maxAcceleration = a->acceleration;
        p.maxSpeed = a->speed;
        p.collisionQueryRange = p.radius * 12.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = 3;
        const vec3 at = a->position();
        const float pos[3] = {at.x, at.y, at.z};
        const int idx = crowd->addAgent(pos, &p);
        if (idx < 0) continue;
        const vec3 t = a->destination();
        dtPolyRef ref = 0;
        float nearest[3];
        const float tp[3] = {t.x, t.y, t.z};
        mesh.query().findNearestPoly(tp, extents, &mesh.filter(), &ref, nearest);
        if (ref) crowd->requestMoveTarget(idx, ref, nearest);
        ids.push_back(idx);
        targets.push_back(t);
    }
    for (int i = 0; i < kWarmUpFrames; ++i) crowd->update(1.0f / 60, nullptr);
    for (auto _ : state) crowd->update(1.0f / 60, nullptr);
    state.counters["agents"] = static_cast<double>(ids.size());
    dtFreeCrowd(crowd);
}

// ---- queries --------------------------------------------------------------------------------------

struct Ray {
    vec3 from, dir;
};

const std::vector<Ray>& rays() {
    static const std::vector<Ray> r = [] {
        std::vector<Ray> out;
        eng::Random::seed(3);
        for (int i = 0; i < kQueries; ++i) {
            const float x = eng::Random::range(-kHalf, kHalf), z = eng::Random::range(-kHalf, kHalf);
            const float a = eng::Random::range(0.0f, 6.2831853f);
            out.push_back({vec3(x, groundHeight(x, z) + 1.5f, z),
                           glm::normalize(vec3(std::cos(a), -0.02f, std::sin(a)))});
        }
        return out;
    }();
    return r;
}

constexpr float kRayLength = 100.0f;
constexpr float kOverlapRadius = 50.0f;

void Raycasts_Components(benchmark::State& state) {
    World& w = world(1000);
    (void)w;
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Ray& r : rays()) {
            phys::RaycastHit hit;
            hits += phys::Physics::raycast(r.from, r.dir, kRayLength, phys::kDefaultRaycastLayers, hit);
            benchmark::DoNotOptimize(hit.collider);
        }
    }
    state.counters["hits"] = hits;
}

void Raycasts_RawBullet(benchmark::State& state) {
    World& w = world(1000);
    btDiscreteDynamicsWorld& bw = w.engine->system<phys::PhysicsSystem>().world().bulletWorld();
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Ray& r : rays()) {
            const btVector3 from(r.from.x, r.from.y, r.from.z);
            const btVector3 to = from + btVector3(r.dir.x, r.dir.y, r.dir.z) * kRayLength;
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            cb.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
            bw.rayTest(from, to, cb);
            hits += cb.hasHit();
            benchmark::DoNotOptimize(cb.m_collisionObject);
        }
    }
    state.counters["hits"] = hits;
}

void Overlaps_Components(benchmark::State& state) {
    World& w = world(1000);
    (void)w;
    std::vector<phys::Collider*> found;
    size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const Ray& r : rays()) {
            phys::Physics::overlapSphere(r.from, kOverlapRadius, phys::kAllLayers,
                                         phys::QueryTriggers::Ignore, found);
            total += found.size();
        }
    }
    state.counters["found/query"] = static_cast<double>(total) / kQueries;
}

void Overlaps_RawBullet(benchmark::State& state) {
    World& w = world(1000);
    btDiscreteDynamicsWorld& bw = w.engine->system<phys::PhysicsSystem>().world().bulletWorld();
    struct Collect : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self = nullptr;
        const btCollisionObject* last = nullptr;
        std::vector<const btCollisionObject*> out;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            if (cp.getDistance() > 0) return 0;
            const btCollisionObject* o =
                w0->getCollisionObject() == self ? w1->getCollisionObject() : w0->getCollisionObject();
            if (o != last) out.push_back(last = o);
            return 0;
        }
    };
    btSphereShape sphere(kOverlapRadius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    Collect cb;
    cb.self = &probe;
    size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const Ray& r : rays()) {
            probe.setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(r.from.x, r.from.y, r.from.z)));
            cb.out.clear();
            cb.last = nullptr;
            bw.contactTest(&probe, cb);
            total += cb.out.size();
        }
    }
    state.counters["found/query"] = static_cast<double>(total) / kQueries;
}

// ---- shots -----------------------------------------------------------------------------------

void Shot_Hitscan(benchmark::State& state) {
    World& w = world(static_cast<int>(state.range(0)));
    kits::BulletSettings s;
    s.damage = 0;  // the animals live on: the same scene for every shot
    s.blastRadius = static_cast<float>(state.range(1));
    s.range = 300;
    size_t i = 0, shots = 0;
    for (auto _ : state) {
        const Ray& r = rays()[i++ % rays().size()];
        benchmark::DoNotOptimize(kits::fireBullet(r.from, r.dir, s));
        if (++shots % 200 == 0) {
            state.PauseTiming();
            w.engine->step();  // the spent bullets go
            state.ResumeTiming();
        }
    }
}

// ---- scene loads ----------------------------------------------------------------------------------

// The whole load: reading and parsing the file, making the objects, the mesh from its file.
void SceneLoad_BakedMesh(benchmark::State& state) {
    World& w = world(100);  // the baked file is there from now on
    const std::string scene = sceneFile(100);
    for (auto _ : state) {
        w.engine->loadSceneNow(scene);
        if (w.engine->system<nav::NavigationSystem>().source() != nav::NavigationSystem::Source::Loaded)
            state.SkipWithError("the baked mesh was not used");
    }
    w.engine->steps(kWarmUpFrames);
}

void SceneLoad_BuildMesh(benchmark::State& state) {
    World& w = world(100);
    eng::Json scene = huntingScene(100);
    scene["environment"]["navigation"]["file"] =
        (fs::temp_directory_path() / "hunt_bench_creatures_none.navmesh").string();
    for (auto _ : state) w.engine->loadSceneFromJson("Hunt", scene);
    // Put the baked scene back for whoever runs next.
    w.engine->loadSceneNow(sceneFile(100));
    w.engine->steps(kWarmUpFrames);
}

BENCHMARK(HuntFrame)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(RawDetourCrowd)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(Shot_Hitscan)->Args({100, 10})->Args({1000, 10})->Args({1000, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(SceneLoad_BakedMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(SceneLoad_BuildMesh)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(HuntFrame)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(RawDetourCrowd)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(Raycasts_Components)->Unit(benchmark::kMillisecond);
BENCHMARK(Raycasts_RawBullet)->Unit(benchmark::kMillisecond);
BENCHMARK(Overlaps_Components)->Unit(benchmark::kMillisecond);
BENCHMARK(Overlaps_RawBullet)->Unit(benchmark::kMillisecond);
BENCHMARK(HuntFrame)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(RawDetourCrowd)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The engine goes before the registries it uses.
    world(-1).engine.reset();
    return 0;
}
