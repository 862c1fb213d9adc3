#pragma once
// An oriented box, `size` across in the object's space.
#include "platform/physics/Collider.h"

namespace phys {

class BoxCollider : public Collider {
public:
    eng::vec3 size{1.0f};  // full size along the object's X, Y and Z, before the object's scale

    static void bind(eng::Binder<BoxCollider>& b);
    bool describe(Shape& shape, eng::vec3& shapeCenter, eng::vec3& scale, std::string& err) const override;
};

}  // namespace phys
