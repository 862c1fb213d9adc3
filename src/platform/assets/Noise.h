#pragma once
// Hash and value noise shared by the texture recipes and the terrain generator. Deterministic:
// the same seed gives the same pixels and heights on every machine.
#include <cmath>
#include <cstdint>

namespace assets::noise {

inline uint32_t hash3(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h ^ (h >> 13)) * 0xC2B2AE35u;
    h ^= static_cast<uint32_t>(y) * 0x27D4EB2Fu;
    h = (h ^ (h >> 15)) * 0x165667B1u;
    return h ^ (h >> 16);
}

// 0 <= value < 1.
inline float hashUnit(int32_t x, int32_t y, uint32_t seed) {
    return static_cast<float>(hash3(x, y, seed) & 0xFFFFFF) / static_cast<float>(0x1000000);
}

inline int wrap(int v, int period) {
    int m = v % period;
    return m < 0 ? m + period : m;
}

inline float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// Value noise on a lattice that repeats every px x py cells (so textures tile without seams);
// 0..1.
inline float valueNoise(float x, float y, int px, int py, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = smooth(x - fx), ty = smooth(y - fy);
    const int x0 = wrap(ix, px), x1 = wrap(ix + 1, px), y0 = wrap(iy, py), y1 = wrap(iy + 1, py);
    const float a = hashUnit(x0, y0, seed), b = hashUnit(x1, y0, seed);
    const float c = hashUnit(x0, y1, seed), d = hashUnit(x1, y1, seed);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

// Fractal sum of non-repeating value noise at (x, y) in lattice cells; 0..1.
inline float fbm(float x, float y, int octaves, uint32_t seed) {
    constexpr int kHuge = 1 << 20;
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(x, y, kHuge, kHuge, seed + 101u * static_cast<uint32_t>(o));
        norm += amp;
        amp *= 0.5f;
        x *= 2;
        y *= 2;
    }
    return norm > 0 ? sum / norm : 0.0f;
}

}  // namespace assets::noise
