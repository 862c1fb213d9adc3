#pragma once
// A light. The renderer uses the first directional one: it shines along its object's forward
// axis. Ambient light comes from the scene's environment (RenderWorld.h).
#include "platform/engine/Engine.h"

namespace render {

enum class LightType { Directional, Point, Spot };

class Light : public eng::Component {
public:
    LightType type = LightType::Directional;  // scene key "lightType"; only directional lights are drawn
    eng::Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1.0f;

    static void bind(eng::Binder<Light>& b);

    void onEnable() override;
    void onDisable() override;

    // The direction the light travels, in world space.
    eng::vec3 direction() const;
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
