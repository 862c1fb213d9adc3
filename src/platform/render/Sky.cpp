#include "platform/render/Sky.h"

#include <algorithm>
#include <cmath>

#include "platform/render/RenderWorld.h"

namespace render {

namespace {

float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

eng::vec3 mix(const eng::vec3& a, const eng::vec3& b, float t) {
    return a + (b - a) * t;
}

}  // namespace

float srgbToLinear(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

eng::vec3 toLinear(const eng::Color& c) {
    return {srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b)};
}

SkyLight skyLight(const eng::vec3& sunToward, const eng::Color& sunColor, float sunIntensity,
                  const Environment& env) {
    SkyLight s;
    const float y = std::clamp(sunToward.y, -1.0f, 1.0f);
    // Day: a deep blue zenith and a pale horizon. Low sun: the light crosses more air, the blue is
    // scattered away, the horizon and the sun turn orange and the zenith darkens.
    const float day = smoothstep(0.05f, 0.6f, y);
    const float high = smoothstep(0.1f, 0.6f, y);
    s.zenith = mix({0.05f, 0.07f, 0.2f}, {0.09f, 0.24f, 0.85f}, day);
    s.horizon = mix({1.3f, 0.55f, 0.22f}, {0.62f, 0.78f, 1.05f}, high);
    s.glow = mix({1.6f, 0.7f, 0.3f}, {1.0f, 0.9f, 0.75f}, day);
    s.sunDisc = 30.0f;
    const eng::vec3 transmit = mix({1.0f, 0.62f, 0.38f}, {1.0f, 1.0f, 1.0f}, smoothstep(0.0f, 0.4f, y));
    // Below the horizon the sun gives no direct light.
    const float up = smoothstep(-0.05f, 0.05f, y);
    s.sunColor = toLinear(sunColor) * std::max(0.0f, sunIntensity) * 2.3f * transmit * up;
    // Clouds: one soft white-grey dome, the sun a faint brightening, its light mostly scattered.
    const float o = std::clamp(env.overcast, 0.0f, 1.0f);
    const eng::vec3 cloud(0.62f, 0.66f, 0.72f);
    s.zenith = mix(s.zenith, cloud * 0.9f, o);
    s.horizon = mix(s.horizon, cloud, o);
    s.glow = mix(s.glow, {0.25f, 0.24f, 0.22f}, o);
    s.sunDisc *= 1.0f - o;
    s.sunColor *= 1.0f - 0.7f * o;
    s.ground = toLinear(env.skyBottom) * 0.6f;
    const eng::vec3 amb = toLinear(env.ambient);
    s.skyAmbient = amb * (1.1f + 0.8f * o) + s.zenith * 0.25f;
    s.groundAmbient = amb * 0.5f + s.ground * 0.2f;
    s.exposure = env.exposure;
    return s;
}

}  // namespace render
