/*
 * Registers cameras with the RenderWorld while they are enabled and converts between world space
 * and screen pixels. Both conversions use the same view and projection matrices, with pixel y
 * growing downwards. The static lookups return null or an empty list when there is no engine or
 * RenderWorld.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/RenderWorld.h"

namespace render {

void Camera::bind(eng::Binder<Camera>& b) {
    b.field("fieldOfView", &Camera::fieldOfView);
    b.field("nearClipPlane", &Camera::nearClipPlane);
    b.field("farClipPlane", &Camera::farClipPlane);
    b.field("depth", &Camera::depth);
    b.field("clearFlags", &Camera::clearFlags);
    b.field("backgroundColor", &Camera::backgroundColor);
    b.field("cullingMask", &Camera::cullingMask);
}

void Camera::awake() {
    // Taken once in awake, so disabling and enabling the camera again doesn't change its number.
    sequence_ = gameObject().engine().system<RenderWorld>().nextSequence();
}

void Camera::onEnable() {
    gameObject().engine().system<RenderWorld>().add(this);
}

void Camera::onDisable() {
    if (auto* w = gameObject().engine().findSystem<RenderWorld>()) w->remove(this);
}

Camera* Camera::main() {
    if (!eng::Engine::exists()) return nullptr;
    auto* w = eng::engine().findSystem<RenderWorld>();
    return w ? w->mainCamera() : nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    if (!eng::Engine::exists()) return {};
    auto* w = eng::engine().findSystem<RenderWorld>();
    return w ? w->camerasInDepthOrder() : std::vector<Camera*>{};
}

glm::mat4 Camera::viewMatrix() const {
    eng::Transform& t = transform();
    // The inverse of the camera's pose: translate first, then undo the rotation. The transform's
    // scale is left out.
    return glm::mat4_cast(glm::inverse(t.rotation())) * glm::translate(glm::mat4(1.0f), -t.position());
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    // Guard against scene values that would make a singular matrix.
    float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    float n = std::max(nearClipPlane, 1e-4f);
    // Keeps far beyond near, as equal planes would divide by zero in the projection.
    float f = std::max(farClipPlane, n * 1.001f);
    if (!(aspect > 0)) aspect = 1;
    // Our camera looks along +Z with +X right and +Y up: a left-handed view space.
    return glm::perspectiveLH_NO(glm::radians(fov), aspect, n, f);
}

eng::vec3 Camera::worldToScreenPoint(const eng::vec3& p, eng::vec2 screen) const {
    eng::vec4 view = viewMatrix() * eng::vec4(p, 1.0f);
    eng::vec4 clip = projectionMatrix(screen.y > 0 ? screen.x / screen.y : 1.0f) * view;
    // A point level with the camera has a w near zero and no projection, so the screen centre
    // stands in for it.
    if (std::abs(clip.w) < 1e-6f) return {screen.x * 0.5f, screen.y * 0.5f, view.z};
    eng::vec3 ndc = eng::vec3(clip) / clip.w;
    // On an 800 x 600 screen, ndc (0.5, 0.5) gives pixel (600, 150). The z is the depth along the
    // view direction, negative behind the camera, where x and y come out mirrored.
    return {(ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y, view.z};
}

void Camera::screenPointToRay(eng::vec2 pixel, eng::vec2 screen, eng::vec3& origin,
                              eng::vec3& direction) const {
    float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
    glm::mat4 inv = glm::inverse(projectionMatrix(aspect) * viewMatrix());
    float x = screen.x > 0 ? pixel.x / screen.x * 2 - 1 : 0;
    float y = screen.y > 0 ? 1 - pixel.y / screen.y * 2 : 0;
    // The pixel is unprojected at both ends of the depth range, -1 for near and 1 for far, so the
    // ray starts on the near plane and not at the camera's position.
    eng::vec4 a = inv * eng::vec4(x, y, -1, 1), b = inv * eng::vec4(x, y, 1, 1);
    origin = eng::vec3(a) / a.w;
    direction = glm::normalize(eng::vec3(b) / b.w - origin);
}

}  // namespace render
