#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

namespace phys {

void CapsuleCollider::bind(eng::Binder<CapsuleCollider>& b) {
    b.inherit<Collider>();
    b.field("radius", &CapsuleCollider::radius);
    b.field("height", &CapsuleCollider::height);
}

bool CapsuleCollider::describe(Shape& shape, eng::vec3& shapeCenter, eng::vec3& scale,
                               std::string& err) const {
    if (!(radius > 0)) return err = "radius must be positive", false;
    // A capsule shorter than its width is a sphere, as scene authors expect.
    shape = CapsuleShape{radius, std::max(height, 2 * radius)};
    shapeCenter = center;
    scale = transform().lossyScale();
    return true;
}

}  // namespace phys
