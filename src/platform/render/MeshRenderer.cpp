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
    if (auto* w = gameObject().engine().findSystem<RenderWorld>()) w->remove(this);
}

MaterialRef MeshRenderer::sharedMaterial() const {
    if (material) return material;
    return model ? model->material : nullptr;
}

Bounds MeshRenderer::worldBounds() const {
    Bounds out;
    const glm::mat4 world = transform().localToWorld();
    auto addBox = [&](const Bounds& b, const glm::mat4& m) {
        if (b.empty) return;
        for (int i = 0; i < 8; ++i) {
            eng::vec3 c((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                        (i & 4) ? b.max.z : b.min.z);
            out.include(eng::vec3(m * eng::vec4(c, 1.0f)));
        }
    };
    if (model) {
        for (const ModelPart& p : model->parts)
            if (p.mesh && (part.empty() || p.name == part))
                addBox(p.mesh->bounds, world * partMatrix(p, !part.empty()));
    } else if (mesh) {
        addBox(mesh->bounds, world);
    }
    return out;
}

}  // namespace render
