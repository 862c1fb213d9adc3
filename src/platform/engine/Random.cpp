/*
 * Draws random numbers by stepping four 64-bit words of state. The static calls go through gen(),
 * which picks the live engine's generator or one shared fallback. Since callers share that
 * sequence, adding, dropping or reordering a draw changes the numbers that follow in the run.
 */
#include "platform/engine/Random.h"

#include "platform/engine/Engine.h"

namespace eng {

void RandomGenerator::reseed(uint64_t seed) {
    for (auto& v : s_) {
        seed += 0x9E3779B97F4A7C15ull;
        uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        v = z ^ (z >> 31);
    }
}

namespace {
uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

RandomGenerator& gen() {
    if (Engine::exists()) return Engine::current().random();
    static RandomGenerator outside;  // no run to belong to: tools and single-layer tests
    return outside;
}
}  // namespace

uint64_t RandomGenerator::next() {
    uint64_t* s = s_;
    uint64_t result = rotl(s[1] * 5, 7) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

void Random::seed(uint64_t seed) {
    gen().reseed(seed);
}
uint64_t Random::next() {
    return gen().next();
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    // Widening to 64 bits first keeps b - a from overflowing: from -2000000000 to 2000000000 the
    // span is 4000000000, more than an int holds. An empty range has already returned without
    // drawing.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(a + static_cast<int64_t>(gen().next() % span));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    return static_cast<float>(gen().next() >> 40) / 16777215.0f;
}

float Random::range(float a, float b) {
    return a + (b - a) * value();
}

}  // namespace eng
