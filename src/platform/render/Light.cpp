/*
 * Keeps a light in the RenderWorld while it is enabled and works out its direction and faded
 * intensity on request, so a fade needs no update each frame.
 */
#include "platform/render/Light.h"

#include "platform/render/RenderWorld.h"

#include <algorithm>

namespace render {

void Light::bind(eng::Binder<Light>& b) {
    b.field("lightType", &Light::type);  // "type" names the component in scene files
    b.field("color", &Light::color);
    b.field("intensity", &Light::intensity);
    b.field("range", &Light::range);
    b.field("fadeOut", &Light::fadeOut);
}

void Light::onEnable() {
    enabledAt_ = gameObject().engine().time().time;
    gameObject().engine().system<RenderWorld>().add(this);
}

void Light::onDisable() {
    if (auto* w = gameObject().engine().findSystem<RenderWorld>()) w->remove(this);
}

eng::vec3 Light::direction() const {
    return transform().forward();
}

}  // namespace render

namespace render {

float Light::currentIntensity() const {
    if (fadeOut <= 0) return intensity;
    const double t = gameObject().engine().time().time - enabledAt_;
    // With intensity 3 and fadeOut 2, half a second after enabling gives 3 * 0.75 = 2.25; past two
    // seconds the clamp holds it at 0.
    return intensity * static_cast<float>(std::clamp(1.0 - t / fadeOut, 0.0, 1.0));
}

}  // namespace render
