#pragma once
// Draws a mesh or a composite model at its object's transform: the model instance (what it
// shows, its pose) with the renderer's registration on top.
#include "platform/assets/ModelInstance.h"
#include "platform/engine/Reflection.h"

namespace render {

class MeshRenderer : public assets::ModelInstance {
public:
    static void bind(eng::Binder<MeshRenderer>& b);

    void onEnable() override;
    void onDisable() override;
};

}  // namespace render
