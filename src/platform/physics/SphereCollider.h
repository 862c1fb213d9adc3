#pragma once
// A sphere; under a non-uniform scale it takes the largest axis.
#include "platform/physics/Collider.h"

namespace phys {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    static void bind(eng::Binder<SphereCollider>& b);
    bool describe(Shape& shape, eng::vec3& shapeCenter, eng::vec3& scale, std::string& err) const override;
};

}  // namespace phys
