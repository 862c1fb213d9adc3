#include "platform/render/Light.h"

#include "platform/render/RenderWorld.h"

namespace render {

void Light::bind(eng::Binder<Light>& b) {
    b.field("lightType", &Light::type);  // "type" names the component in scene files
    b.field("color", &Light::color);
    b.field("intensity", &Light::intensity);
}

void Light::onEnable() {
    gameObject().engine().system<RenderWorld>().add(this);
}

void Light::onDisable() {
    if (auto* w = gameObject().engine().findSystem<RenderWorld>()) w->remove(this);
}

eng::vec3 Light::direction() const {
    return transform().forward();
}

}  // namespace render
