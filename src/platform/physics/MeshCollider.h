#pragma once
// A triangle mesh from a mesh asset (a primitive or a terrain), or the mesh drawn by a
// MeshRenderer on the same object when `mesh` is empty. Static (or kinematic) and seen from the
// triangles' front faces. A convex one stands in for the mesh with its bounding box, which a
// simulated Rigidbody can carry (loose pieces of a wreck).
#include <memory>

#include "platform/assets/Mesh.h"
#include "platform/physics/Collider.h"

namespace phys {

class MeshCollider : public Collider {
public:
    std::shared_ptr<assets::Mesh> mesh;
    bool convex = false;

    static void bind(eng::Binder<MeshCollider>& b);
    bool describe(Shape& shape, eng::vec3& shapeCenter, eng::vec3& scale, std::string& err) const override;

    // The mesh in use, or null.
    std::shared_ptr<const assets::Mesh> sourceMesh() const;
};

}  // namespace phys
