#pragma once
// A camera: what it sees (field of view, clip planes, culling mask), how it starts its picture
// (clear mode), and its place among the others (depth). Every active and enabled camera draws,
// lowest depth first, over the whole screen: a weapon camera of higher depth that clears depth
// only draws the weapon model over the main view.
#include <vector>

#include "platform/engine/Engine.h"

namespace render {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public eng::Component {
public:
    float fieldOfView = 60;      // vertical, degrees
    float nearClipPlane = 0.3f;  // metres
    float farClipPlane = 1000;
    float depth = 0;  // drawing order: lower first
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    eng::Color backgroundColor{0.19f, 0.30f, 0.47f, 1};  // for SolidColor
    int cullingMask = -1;                                // bit n set: draws objects on layer n

    static void bind(eng::Binder<Camera>& b);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    // The first enabled camera on an active object tagged "MainCamera"; null when none.
    static Camera* main();
    // Every active and enabled camera in drawing order.
    static std::vector<Camera*> allCameras();

    bool sees(int layer) const {
        return layer >= 0 && layer < 32 && ((static_cast<unsigned>(cullingMask) >> layer) & 1u);
    }
    glm::mat4 viewMatrix() const;
    // OpenGL clip space (depth -1..1), looking along the camera's +Z.
    glm::mat4 projectionMatrix(float aspect) const;
    // World point to screen pixels from the top-left; z is the distance in front of the camera
    // (negative behind it).
    eng::vec3 worldToScreenPoint(const eng::vec3& p, eng::vec2 screen) const;
    // The ray through a screen pixel: origin on the near plane and a unit direction.
    void screenPointToRay(eng::vec2 pixel, eng::vec2 screen, eng::vec3& origin, eng::vec3& direction) const;

    uint64_t sequence() const { return sequence_; }

private:
    uint64_t sequence_ = 0;  // creation order, for ties in depth and for main()
};

}  // namespace render

template <>
struct eng::EnumNames<render::CameraClearFlags> {
    static constexpr bool available = true;
    static std::vector<std::pair<render::CameraClearFlags, const char*>> list() {
        using F = render::CameraClearFlags;
        return {{F::Skybox, "Skybox"},
                {F::SolidColor, "SolidColor"},
                {F::Depth, "Depth"},
                {F::Nothing, "Nothing"}};
    }
};
