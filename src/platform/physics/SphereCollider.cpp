/*
 * Supplies a sphere built from the radius field and the transform's world scale, refusing a zero,
 * negative or NaN radius through err before any output is written.
 */
#include "platform/physics/SphereCollider.h"

namespace phys {

void SphereCollider::bind(eng::Binder<SphereCollider>& b) {
    b.inherit<Collider>();
    b.field("radius", &SphereCollider::radius);
}

bool SphereCollider::describe(Shape& shape, eng::vec3& shapeCenter, eng::vec3& scale,
                              std::string& err) const {
    if (!(radius > 0)) return err = "radius must be positive", false;
    shape = SphereShape{radius};
    shapeCenter = center;
    scale = transform().lossyScale();
    return true;
}

}  // namespace phys
