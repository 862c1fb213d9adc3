#include "platform/physics/PhysicsComponents.h"

namespace phys {

void registerTypes() {
    auto& r = eng::TypeRegistry::instance();
    // The base first: the shapes inherit its fields.
    r.add<Collider>("Collider");
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<TerrainCollider>("TerrainCollider");
    r.add<MeshCollider>("MeshCollider");
    r.add<CharacterController>("CharacterController");
    r.add<Rigidbody>("Rigidbody");
}

}  // namespace phys
