#pragma once
// The ad layer's own generator. It is deliberately separate from the game's generator: whether
// an ad fills must never shift the game's random sequence, or replays would depend on ads.
#include <cstdint>

namespace ads {

class AdRandom {
public:
    explicit AdRandom(uint64_t seed = 1) : state_(seed) {}
    void seed(uint64_t seed) { state_ = seed; }
    uint64_t next();  // 64 random bits (SplitMix64: small, fast and the same on every platform)
    double unit();    // [0, 1)

private:
    uint64_t state_;
};

}  // namespace ads
