#pragma once
// A light. The first directional one is the sun: it shines along its object's forward axis and
// casts the shadows. Point lights (a muzzle flash, an explosion, a campfire, a lamp) light what
// lies within `range` of their object; with `fadeOut` one dies away over that many seconds after
// it is switched on, so a flash object only has to be shown. Ambient light comes from the sky
// (RenderWorld.h).
#include "platform/engine/Engine.h"

namespace render {

enum class LightType { Directional, Point, Spot };

class Light : public eng::Component {
public:
    LightType type = LightType::Directional;  // scene key "lightType"; spot lights light as point lights
    eng::Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1.0f;
    float range = 10.0f;   // metres, point lights
    float fadeOut = 0.0f;  // seconds from full to nothing after it is switched on; 0: steady

    static void bind(eng::Binder<Light>& b);

    void onEnable() override;
    void onDisable() override;

    // The direction the light travels, in world space.
    eng::vec3 direction() const;
    // The intensity now, after its fade (scaled time since it was switched on).
    float currentIntensity() const;

private:
    double enabledAt_ = 0;
};

}  // namespace render

template <>
struct eng::EnumNames<render::LightType> {
    static constexpr bool available = true;
    static std::vector<std::pair<render::LightType, const char*>> list() {
        using T = render::LightType;
        return {{T::Directional, "Directional"}, {T::Point, "Point"}, {T::Spot, "Spot"}};
    }
};
