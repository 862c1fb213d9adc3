#pragma once
// An upright capsule along the object's Y axis; `height` is the full height, caps included.
#include "platform/physics/Collider.h"

namespace phys {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;  // never less than twice the radius (a sphere)

    static void bind(eng::Binder<CapsuleCollider>& b);
    bool describe(Shape& shape, eng::vec3& shapeCenter, eng::vec3& scale, std::string& err) const override;
};

}  // namespace phys
