/*
 * Binds a box's size and turns it into a shape for the physics code.
 */
#include "platform/physics/BoxCollider.h"

namespace phys {

void BoxCollider::bind(eng::Binder<BoxCollider>& b) {
    b.inherit<Collider>();
    b.field("size", &BoxCollider::size);
}

bool BoxCollider::describe(Shape& shape, eng::vec3& shapeCenter, eng::vec3& scale, std::string& err) const {
    // Written as a negated test so that NaN fails too.
    if (!(size.x > 0 && size.y > 0 && size.z > 0)) return err = "size must be positive on every axis", false;
    // BoxShape takes half extents: a size of 2 becomes 1.
    shape = BoxShape{size * 0.5f};
    shapeCenter = center;
    scale = transform().lossyScale();
    return true;
}

}  // namespace phys
