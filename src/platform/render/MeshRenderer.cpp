/*
 * Keeps the renderer in the RenderWorld from enable to disable; the fields bound here are
 * inherited from the model instance.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderWorld.h"

namespace render {

void MeshRenderer::bind(eng::Binder<MeshRenderer>& b) {
    b.field("mesh", &MeshRenderer::mesh);
    b.field("model", &MeshRenderer::model);
    b.field("part", &MeshRenderer::part);
    b.field("material", &MeshRenderer::material);
    b.field("color", &MeshRenderer::color);
    b.field("castShadows", &MeshRenderer::castShadows);
}

void MeshRenderer::onEnable() {
    gameObject().engine().system<RenderWorld>().add(this);
}

void MeshRenderer::onDisable() {
    // findSystem may give null, and then there is nothing to leave.
    if (auto* w = gameObject().engine().findSystem<RenderWorld>()) w->remove(this);
}

}  // namespace render
