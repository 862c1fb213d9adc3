#pragma once
// The ground of a terrain: a height field centred on the object, in the layout of the terrain
// mesh (rows along +Z, columns along +X). Where its heights come from, first that applies:
//   1. `terrain`: a height field asset by name (the terrain model of assets/models);
//   2. inline samples: `columns` × `rows` heights over `size` (X, Z) world units;
//   3. the height field of the terrain mesh drawn by a MeshRenderer on the same object.
// Static (or kinematic); the object's rotation and scale apply.
#include <memory>
#include <vector>

#include "platform/assets/Mesh.h"
#include "platform/physics/Collider.h"

namespace phys {

class TerrainCollider : public Collider {
public:
    std::shared_ptr<assets::HeightField> terrain;
    int columns = 0;             // inline samples along X
    int rows = 0;                // inline samples along Z
    eng::vec2 size{0.0f, 0.0f};  // inline extent along X and Z
    std::vector<float> heights;  // rows × columns, row by row

    static void bind(eng::Binder<TerrainCollider>& b);
    bool describe(Shape& shape, eng::vec3& shapeCenter, eng::vec3& scale, std::string& err) const override;

    // The samples in use, or null when none of the three sources gives any.
    std::shared_ptr<const assets::HeightField> heightField() const;
    // Ground height of the terrain below a world point (its surface, whatever the layer).
    float heightAt(const eng::vec3& worldPoint) const;

private:
    mutable std::shared_ptr<assets::HeightField> inline_;  // built from the inline fields once
};

}  // namespace phys
