#pragma once
// What onCollisionEnter hands a component: the other side of a contact that began in the last
// physics step. Pointers are valid for the call only; keep an eng::Ref to hold on to anything.
#include <array>

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsTypes.h"

namespace phys {

class Collider;
class Rigidbody;

struct Collision {
    Collider* collider = nullptr;           // the other collider
    Rigidbody* rigidbody = nullptr;         // the body the other collider moves with, if any
    eng::GameObject* gameObject = nullptr;  // the other collider's object
    eng::Transform* transform = nullptr;
    // Velocity of the other side relative to this one, just before the step.
    eng::vec3 relativeVelocity{0.0f};
    // Up to four points; normals point from the other collider toward this one.
    int contactCount = 0;
    std::array<ContactPoint, 4> contacts{};
};

}  // namespace phys
