#pragma once
// Every component of the physics area, the queries, and their registration.
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Layers.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace phys {

// Registers Collider (the abstract base), BoxCollider, SphereCollider, CapsuleCollider,
// TerrainCollider, MeshCollider, Rigidbody and CharacterController. Later calls do nothing.
void registerTypes();

}  // namespace phys
