#pragma once
// The daylight model the window draws with, worked out from the sun's direction and the scene's
// time of day: the sky's zenith and horizon colours, the glow around the sun, how strong the sun
// and the sky's ambient light are. Linear light, not sRGB; no GL here, so it is tested headless.
#include "platform/engine/Engine.h"

namespace render {

struct Environment;

struct SkyLight {
    eng::vec3 zenith{0.0f}, horizon{0.0f}, ground{0.0f};  // sky radiance up, at the horizon, below it
    eng::vec3 glow{0.0f};                                 // around the sun (and the disc's colour)
    float sunDisc = 0;              // the disc's brightness over the glow (0: hidden by cloud)
    eng::vec3 sunColor{0.0f};       // sunlight on a surface facing it
    eng::vec3 skyAmbient{0.0f};     // light from above on a surface facing up
    eng::vec3 groundAmbient{0.0f};  // bounced light from below
    float exposure = 1;
};

// `sunToward` points from the ground to the sun (unit); `sunColor` is the light's own colour and
// intensity (sRGB colour times intensity; black when the scene has no sun).
SkyLight skyLight(const eng::vec3& sunToward, const eng::Color& sunColor, float sunIntensity,
                  const Environment& env);

// sRGB 0..1 to linear light.
float srgbToLinear(float c);
eng::vec3 toLinear(const eng::Color& c);

}  // namespace render
