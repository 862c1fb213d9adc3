#pragma once
// One seedable generator per run, so that tests and replays are deterministic: the live engine's
// (seeded from EngineOptions::seed, or later with Random::seed). Code that runs without any
// engine (a tool, a test of one layer) draws from a generator of its own process.
#include <cstdint>

namespace eng {

// xoshiro256** seeded through splitmix64: fast, and the same numbers on every platform, which
// the standard distributions do not promise.
class RandomGenerator {
public:
    static constexpr uint64_t kDefaultSeed = 0x48554E54ull;
    explicit RandomGenerator(uint64_t seed = kDefaultSeed) { reseed(seed); }
    void reseed(uint64_t seed);
    uint64_t next();

private:
    uint64_t s_[4];
};

class Random {
public:
    static void seed(uint64_t seed);
    // Integer in [a, b): b excluded; a when b <= a.
    static int range(int a, int b);
    // Float in [a, b], both ends included.
    static float range(float a, float b);
    // Float in [0, 1].
    static float value();
    // Raw 64 random bits.
    static uint64_t next();
};

}  // namespace eng
