/*
 * Adds this module's component types to the engine's type registry, each under a string that
 * matches its class name exactly.
 */
#include "platform/engine/Reflection.h"
#include "platform/render/RenderComponents.h"

namespace render {

void registerTypes() {
    auto& r = eng::TypeRegistry::instance();
    r.add<MeshRenderer>("MeshRenderer");
    r.add<Camera>("Camera");
    r.add<Light>("Light");
    r.add<RainEffect>("RainEffect");
    r.add<ScreenTint>("ScreenTint");
    r.add<CursorRelease>("CursorRelease");
    r.add<ParticleEmitter>("ParticleEmitter");
}

}  // namespace render
