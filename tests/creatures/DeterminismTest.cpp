// The hunting fixture is deterministic: the same seed and the same shots give the same world,
// bit for bit, after the same number of fixed steps (positions and turns of every animal, their
// states, health and charge flags, the score and the kill count).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CreatureTestSupport.h"

namespace creaturetest {
namespace {

struct Hash {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    template <class T>
    void add(const T& v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
    }
};

uint64_t hashOf(eng::Engine& e) {
    Hash h;
    for (eng::GameObject* o : e.objects()) {
        if (!o || o->destroyPending()) continue;
        auto* ai = o->getComponent<game::DeerAi>();
        auto* d = o->getComponent<game::DamageManager>();
        if (!ai && !d) continue;
        const eng::vec3 p = o->transform().position();
        const eng::quat q = o->transform().rotation();
        h.add(p.x), h.add(p.y), h.add(p.z);
        h.add(q.w), h.add(q.x), h.add(q.y), h.add(q.z);
        if (ai) h.add(static_cast<int>(ai->_states)), h.add(ai->currentWaypoint()), h.add(ai->attack);
        if (d) h.add(d->hp), h.add(d->attack), h.add(d->isDead());
    }
    if (auto* s = e.findObjectOfType<game::ScoreManager>()) h.add(s->Score);
    if (auto* g = e.findObjectOfType<game::GamePlay>()) h.add(g->killedanimals);
    return h.h;
}

// The fixture loaded with `seed` and the mission started, stepped one fixed frame at a time with
// two shots on the way: one that wounds the stag and provokes the animals near it (frame 90), one
// that kills the doe (frame 240).
class Hunt {
public:
    explicit Hunt(uint64_t seed)
        : seed_(seed), w(test::TestWorldOptions{.persistentSettings = false, .seed = seed}) {
        w.settings().setInt("SelectedLevel", 0);
        EXPECT_TRUE(w.load("HuntFixture"));
        w.step();
        w.engine().findObjectOfType<game::GamePlay>()->StartGame();
    }
    void step() {
        kits::BulletSettings wound;
        wound.damage = 20;
        wound.blastRadius = 30;
        kits::BulletSettings kill;
        kill.damage = 200;
        if (frame_ == 90)
            kits::fireBulletAt(w.engine(), vec3(0, 1.6f, -40), *w.engine().findByPath(kStag), wound);
        if (frame_ == 240)
            kits::fireBulletAt(w.engine(), vec3(0, 1.6f, -40), *w.engine().findByPath(kDeer), kill);
        w.step();
        ++frame_;
    }
    uint64_t hash() {
        // The shots did their work: the hash covers a death and a wounded, provoked stag.
        EXPECT_EQ(w.engine().findObjectOfType<game::GamePlay>()->killedanimals, 1);
        EXPECT_LT(w.get<game::DamageManager>(kStag).hp, 150);
        const uint64_t h = hashOf(w.engine());
        if (std::getenv("HUNT_VERBOSE"))
            std::printf("hunt hash (seed %llu): %016llx\n", (unsigned long long)seed_, (unsigned long long)h);
        return h;
    }

private:
    uint64_t seed_;
    test::TestWorld w;
    int frame_ = 0;
};

uint64_t runHunt(uint64_t seed, int frames) {
    Hunt hunt(seed);
    for (int i = 0; i < frames; ++i) hunt.step();
    return hunt.hash();
}

// No fixture world: each run makes its own engine.
class DeterminismTest : public ::testing::Test {
protected:
    DeterminismTest() { app::registerAllTypes(); }
};

TEST_F(DeterminismTest, SameSeedSameWorldAfterTheSameSteps) {
    constexpr int kFrames = 600;
    const uint64_t first = runHunt(2024, kFrames);
    const uint64_t second = runHunt(2024, kFrames);
    EXPECT_EQ(first, second);
    // The hash does see the simulation: another seed sends the animals to other waypoints.
    EXPECT_NE(runHunt(7, kFrames), first);
}

TEST_F(DeterminismTest, TwoHuntsAliveAtOnceRunAsEachWouldAlone) {
    constexpr int kFrames = 300, kMore = 60;
    const uint64_t aloneA = runHunt(2024, kFrames);
    const uint64_t aloneB = runHunt(7, kFrames + kMore);
    // Two worlds at once, stepped in turn: each has its own generator, instances and game state.
    auto a = std::make_unique<Hunt>(2024);
    auto b = std::make_unique<Hunt>(7);
    for (int i = 0; i < kFrames; ++i) {
        a->step();
        b->step();
    }
    EXPECT_EQ(a->hash(), aloneA);
    // The older world goes first; the newer one carries on undisturbed.
    a.reset();
    for (int i = 0; i < kMore; ++i) b->step();
    EXPECT_EQ(b->hash(), aloneB);
}

}  // namespace
}  // namespace creaturetest
