#pragma once
// Draws a mesh or a composite model at its object's transform.
#include <string>

#include "platform/engine/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Model.h"

namespace render {

class MeshRenderer : public eng::Component {
public:
    MeshRef mesh;                  // a primitive or terrain by name; used when no model is set
    ModelRef model;                // a composite model by name
    std::string part;              // draw only this part of the model, centred on this object (a loose
                                   // piece the scene places itself); empty: the whole model
    MaterialRef material;          // shared: replaces the model's default material on the parts that use it
    eng::Color color{1, 1, 1, 1};  // tint multiplied into every part
    bool castShadows = true;       // kept for scene data; nothing casts shadows yet

    static void bind(eng::Binder<MeshRenderer>& b);

    void onEnable() override;
    void onDisable() override;

    // The material that changes on every renderer using it: this renderer's material, or else
    // its model's default material. Empty when neither is set.
    MaterialRef sharedMaterial() const;

    // World-space bounds of what it draws (empty bounds when it draws nothing).
    Bounds worldBounds() const;
};

}  // namespace render
