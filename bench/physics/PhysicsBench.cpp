// Cost of the physics layer's queries against the same calls made on raw Bullet, in one run and
// on one world: 10,000 static colliders over a 2 km square on a height-field ground, 10,000 ray
// casts and 10,000 sphere overlaps of radius 50. Prints the median time of each batch and the
// ratio of ours to raw Bullet (the target is at most 1.10).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace {

// Builds one seeded scene and shares it between the batches, so each query function meets the same
// world, rays and centres. A query function runs its whole batch and returns a total, which
// batch() times and publishes as the "found" counter. Before timing, main calls the four compared
// functions once, which also builds the scene outside the measured loops. MedianReporter then
// gathers medians by benchmark name, and main looks them up by those names to print the ratios.
constexpr int kColliders = 10000;
constexpr int kQueries = 10000;
constexpr float kHalfSize = 1000.0f;
constexpr float kRayLength = 200.0f;
constexpr float kOverlapRadius = 50.0f;

float terrainHeight(float x, float z) {
    // Sine times cosine stays within -1 to 1, so heights run from 2 to 18.
    return 10.0f + 8.0f * std::sin(x / 150.0f) * std::cos(z / 170.0f);
}

struct Ray {
    glm::vec3 origin;
    glm::vec3 direction;
};

struct Scene {
    phys::PhysicsWorld world;
    std::vector<Ray> rays;
    std::vector<glm::vec3> centres;

    Scene() {
        // The fixed seed repeats the same sequence on each run. Adding or removing a draw shifts
        // everything drawn after it, and with it the totals printed.
        std::mt19937 rng(12345);
        auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };

        phys::HeightFieldShape ground;
        ground.samplesX = ground.samplesZ = 129;
        // 129 samples enclose 128 cells: 2000 / 128 = 15.625, so the last sample lands exactly on
        // +1000.
        ground.spacing = 2 * kHalfSize / 128;
        // Rows run along x, so sample (x, z) sits at index z * 129 + x.
        for (int z = 0; z < 129; ++z)
            for (int x = 0; x < 129; ++x)
                ground.heights.push_back(
                    terrainHeight(-kHalfSize + x * ground.spacing, -kHalfSize + z * ground.spacing));
        phys::ColliderDesc g;
        g.shape = ground;
        // The heights were sampled starting from this same corner. Moving one without the other
        // would slide the ground away from the heights that place colliders and ray origins.
        g.pose.position = {-kHalfSize, 0, -kHalfSize};
        world.createCollider(g);

        for (int i = 0; i < kColliders; ++i) {
            phys::ColliderDesc d;
            const float x = uniform(-kHalfSize, kHalfSize), z = uniform(-kHalfSize, kHalfSize);
            // The shapes take turns, giving 3334 boxes, 3333 spheres and 3333 capsules.
            switch (i % 3) {
                case 0:
                    d.shape = phys::BoxShape{{uniform(0.5f, 3), uniform(0.5f, 3), uniform(0.5f, 3)}};
                    break;
                case 1:
                    d.shape = phys::SphereShape{uniform(0.5f, 2)};
                    break;
                default:
                    d.shape = phys::CapsuleShape{uniform(0.3f, 1), uniform(2, 5)};
                    break;
            }
            d.pose.position = {x, terrainHeight(x, z) + uniform(0, 3), z};
            // The fixed 1 in y keeps the axis from having zero length, which normalize could not
            // handle.
            d.pose.rotation = glm::angleAxis(uniform(0, 6.28f),
                                             glm::normalize(glm::vec3(uniform(-1, 1), 1, uniform(-1, 1))));
            d.layer = i % 8;
            d.userData = uint64_t(i + 1);
            world.createCollider(d);
        }
        // Let the broad phase settle the way it does during play.
        for (int i = 0; i < 200; ++i) world.step(0.02f);

        for (int i = 0; i < kQueries; ++i) {
            const float x = uniform(-kHalfSize, kHalfSize), z = uniform(-kHalfSize, kHalfSize);
            const glm::vec3 origin(x, terrainHeight(x, z) + uniform(1.5f, 40), z);
            // Y is drawn from -1 to 0.3, so about 77% of the rays head downwards.
            glm::vec3 dir(uniform(-1, 1), uniform(-1, 0.3f), uniform(-1, 1));
            rays.push_back({origin, glm::normalize(dir)});
            // With y between 0 and 30 and the ground between 2 and 18, the ground under a centre
            // is at most 28 away vertically, well inside the radius of 50.
            centres.push_back(
                {uniform(-kHalfSize, kHalfSize), uniform(0, 30), uniform(-kHalfSize, kHalfSize)});
        }
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

btVector3 bt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}

// --- ray casts ---

int raysOurs(Scene& s) {
    int hits = 0;
    for (const Ray& r : s.rays)
        hits += s.world.raycast(r.origin, r.direction, kRayLength, phys::kAllLayers).has_value();
    return hits;
}

int raysRaw(Scene& s) {
    btDiscreteDynamicsWorld& w = s.world.bulletWorld();
    int hits = 0;
    for (const Ray& r : s.rays) {
        // Bullet takes two end points instead of a direction and a length. The direction is
        // normalized, so the end lies 200 units away.
        const btVector3 from = bt(r.origin), to = bt(r.origin + r.direction * kRayLength);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        w.rayTest(from, to, cb);
        hits += cb.hasHit();
    }
    return hits;
}

// --- sphere overlaps ---

int overlapsOurs(Scene& s) {
    // Kept between calls so that its capacity is reused. The sum below relies on each query
    // replacing the previous contents.
    static std::vector<phys::OverlapHit> out;
    int found = 0;
    for (const glm::vec3& c : s.centres) {
        s.world.overlapSphere(c, kOverlapRadius, phys::kAllLayers, phys::QueryTriggers::Ignore, out);
        found += int(out.size());
    }
    return found;
}

// Bullet reports contact points, not objects, so one collider can arrive several times in a row.
// Comparing with the last object folds such a run into one: A, A, B counts 2. The count therefore
// depends on an object's points arriving together.
struct RawSphereCount : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    const btCollisionObject* last = nullptr;
    int count = 0;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Points with a positive distance are near misses, where the surfaces are still apart.
        if (cp.getDistance() > 0) return 0;
        // The probe may come as either side of the pair, so the collider is whichever one is not
        // self.
        const btCollisionObject* other =
            w0->getCollisionObject() == self ? w1->getCollisionObject() : w0->getCollisionObject();
        if (other != last) {
            last = other;
            ++count;
        }
        return 0;
    }
};

int overlapsRaw(Scene& s) {
    btDiscreteDynamicsWorld& w = s.world.bulletWorld();
    static btSphereShape shape(kOverlapRadius);
    // Passed straight to contactTest and never added to the world, so other queries cannot hit it.
    static btCollisionObject probe;
    probe.setCollisionShape(&shape);
    int found = 0;
    for (const glm::vec3& c : s.centres) {
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(c)));
        // A fresh callback for each centre also clears last. Otherwise a collider ending one query
        // and opening the next would be missed.
        RawSphereCount cb;
        cb.self = &probe;
        w.contactTest(&probe, cb);
        found += cb.count;
    }
    return found;
}

// Bounds only, not exact: the floor of what any sphere query can cost.
int overlapsBroadphase(Scene& s) {
    struct Count : btBroadphaseAabbCallback {
        int n = 0;
        bool process(const btBroadphaseProxy*) override {
            ++n;
            // Returning true lets the traversal go on to the remaining proxies.
            return true;
        }
    };
    btBroadphaseInterface* bp = s.world.bulletWorld().getBroadphase();
    int found = 0;
    const btVector3 half(kOverlapRadius, kOverlapRadius, kOverlapRadius);
    for (const glm::vec3& c : s.centres) {
        Count cb;
        bp->aabbTest(bt(c) - half, bt(c) + half, cb);
        found += cb.n;
    }
    return found;
}

template <int (*Fn)(Scene&)>
void batch(benchmark::State& state) {
    Scene& s = scene();
    int result = 0;
    for (auto _ : state) {
        result = Fn(s);
        // Keeps the compiler from discarding the queries as unused work.
        benchmark::DoNotOptimize(result);
    }
    state.counters["found"] = result;
}

void BM_RaycastOurs(benchmark::State& s) {
    batch<raysOurs>(s);
}
void BM_RaycastRawBullet(benchmark::State& s) {
    batch<raysRaw>(s);
}
void BM_OverlapSphereOurs(benchmark::State& s) {
    batch<overlapsOurs>(s);
}
void BM_OverlapSphereRawBullet(benchmark::State& s) {
    batch<overlapsRaw>(s);
}
void BM_OverlapSphereBroadphaseOnly(benchmark::State& s) {
    batch<overlapsBroadphase>(s);
}

// The millisecond unit and the seven repetitions are both assumed by the summary in main, so
// change them together.
#define HUNT_BATCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true)
HUNT_BATCH(BM_RaycastRawBullet);
HUNT_BATCH(BM_RaycastOurs);
HUNT_BATCH(BM_OverlapSphereRawBullet);
HUNT_BATCH(BM_OverlapSphereOurs);
HUNT_BATCH(BM_OverlapSphereBroadphaseOnly);

// Keeps the median of each batch for the summary printed at the end.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregates also include mean and deviation, so only the median is picked. The time comes
        // in the benchmark's own unit, milliseconds here.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of ours and raw Bullet take turns, so that the load of a shared machine
    // drifting during the run weighs on both sides alike.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // Placed right after the program name, ahead of the user's flags, so a later flag on the
    // command line can override it.
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    argc = count;
    argv = args.data();
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    Scene& s = scene();
    const int oursRays = raysOurs(s), rawRays = raysRaw(s);
    const int oursOverlaps = overlapsOurs(s), rawOverlaps = overlapsRaw(s);
    std::printf("scene: %d static colliders + height-field ground over %.0f m square; %d queries per batch\n",
                kColliders, 2 * kHalfSize, kQueries);
    // Rays may differ by a grazing hit or two: Bullet's ray against a convex shape is approximate
    // and its answer can flip with the ray's length, which ours clips to the world's bounds.
    std::printf("answers: rays %d hits (raw %d), overlaps %d colliders (raw %d)\n", oursRays, rawRays,
                oursOverlaps, rawOverlaps);

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto show = [&](const char* what, const char* ours, const char* raw) {
        // A benchmark filter can leave out either side, and then there is no ratio to print.
        if (!reporter.medians.count(ours) || !reporter.medians.count(raw)) return;
        const double o = reporter.medians[ours], r = reporter.medians[raw];
        // Milliseconds times 1000 over 10,000 queries: a 50 ms batch is 5 us per call.
        std::printf(
            "%-16s ours %8.3f ms  raw Bullet %8.3f ms  per call %6.2f us vs %6.2f us  ratio %.3f (target <= "
            "1.10)\n",
            what, o, r, o * 1000.0 / kQueries, r * 1000.0 / kQueries, o / r);
    };
    std::printf("\nmedian of 7 batches of %d calls:\n", kQueries);
    show("ray cast", "BM_RaycastOurs", "BM_RaycastRawBullet");
    show("sphere overlap", "BM_OverlapSphereOurs", "BM_OverlapSphereRawBullet");
    return 0;
}
