#pragma once
// One seedable generator for the whole game, so that tests and replays are deterministic.
#include <cstdint>

namespace eng {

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
