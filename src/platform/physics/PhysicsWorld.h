#pragma once
// The physics world of a scene: colliders, rigid bodies and character controllers on Bullet,
// with the queries and the buffered contact events the game components need.
//
// Colliders are identified by ColliderId and carry the glue's userData. One collider per body:
// a body is given to an existing collider (addBody) and taken away again (removeBody). A
// character controller is a collider too, so ray casts and overlaps of others see it.
//
// step(dt) runs one fixed step. Nothing is called back from inside Bullet: the enter and exit
// events of the step are collected afterwards into events(), which the glue dispatches once
// step() has returned, so callbacks are free to destroy or disable colliders.
//
// Contact rules follow the usual game-engine matrix. A simulated body meets everything. A
// kinematic body or a character controller meets simulated bodies and triggers only. A static
// collider (one without a body) meets nothing by itself: a static trigger fires only for a
// collider that moves. Layers must collide in the layer matrix, for triggers too. Disabled
// colliders take part in nothing and leave without an exit event, like destroyed ones.
//
// The character controller sweeps its capsule through the world itself; it is not pushed by
// anything, and simulated bodies are pushed out of it by Bullet like from any kinematic body.
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/PhysicsTypes.h"

class btDiscreteDynamicsWorld;

namespace phys {

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- colliders ---
    // Returns an invalid id (and logs the reason) for a shape that cannot be built: a
    // non-positive size, a height field whose heights do not fill its grid, an empty mesh.
    ColliderId createCollider(const ColliderDesc& desc);
    void destroyCollider(ColliderId id);
    bool isValid(ColliderId id) const;
    int colliderCount() const;

    uint64_t userData(ColliderId id) const;
    void setUserData(ColliderId id, uint64_t userData);
    bool isEnabled(ColliderId id) const;
    void setEnabled(ColliderId id, bool enabled);
    bool isTrigger(ColliderId id) const;
    void setTrigger(ColliderId id, bool isTrigger);
    int layer(ColliderId id) const;
    void setLayer(ColliderId id, int layer);
    void setCenter(ColliderId id, const glm::vec3& center);
    bool setShape(ColliderId id, const Shape& shape);

    // The collider's pose: set from outside for static and kinematic colliders (and to teleport
    // a simulated body or a character); read back after steps for simulated bodies.
    Pose pose(ColliderId id) const;
    void setPose(ColliderId id, const Pose& pose);
    glm::vec3 scale(ColliderId id) const;
    void setScale(ColliderId id, const glm::vec3& scale);
    // World-space bounds of the collider's volume.
    Aabb bounds(ColliderId id) const;

    // --- rigid bodies ---
    // False, with nothing changed, when the collider already has a body, is a character, or is
    // concave (height field or mesh) and the body would not be kinematic.
    bool addBody(ColliderId id, const BodyDesc& desc = {});
    bool removeBody(ColliderId id);
    bool hasBody(ColliderId id) const;
    bool isKinematic(ColliderId id) const;
    void setKinematic(ColliderId id, bool isKinematic);
    float mass(ColliderId id) const;
    void setMass(ColliderId id, float mass);
    void setDrag(ColliderId id, float drag, float angularDrag);
    void setUseGravity(ColliderId id, bool useGravity);
    bool isSleeping(ColliderId id) const;

    glm::vec3 velocity(ColliderId id) const;
    void setVelocity(ColliderId id, const glm::vec3& velocity);
    glm::vec3 angularVelocity(ColliderId id) const;
    void setAngularVelocity(ColliderId id, const glm::vec3& angularVelocity);

    // Forces act on simulated bodies only; Force and Acceleration last for the next step.
    void addForce(ColliderId id, const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(ColliderId id, const glm::vec3& force, const glm::vec3& position,
                            ForceMode mode = ForceMode::Force);
    void addTorque(ColliderId id, const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // Explosion push: strength `force` at the body's centre of mass along the line from the
    // explosion centre taken `upwardsModifier` units lower (so bodies are lifted), fading
    // linearly from full strength at distance 0 to nothing at `radius`, the distance being the
    // gap between the centre and the collider's surface (0 inside). Beyond the radius nothing
    // happens; a radius of 0 or less pushes at full strength whatever the distance.
    void addExplosionForce(ColliderId id, float force, const glm::vec3& centre, float radius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    // --- character controllers ---
    ColliderId createCharacter(const CharacterDesc& desc);
    bool isCharacter(ColliderId id) const;
    // Moves by `displacement` with sweep-and-slide, climbing ledges up to the step offset and
    // treating ground steeper than the slope limit as a wall. Returns the CollisionFlags of the
    // move and updates isGrounded. The new position is pose(id).position.
    uint32_t move(ColliderId id, const glm::vec3& displacement);
    bool isGrounded(ColliderId id) const;
    uint32_t collisionFlags(ColliderId id) const;
    void setCharacterGeometry(ColliderId id, float radius, float height, const glm::vec3& center);
    void setCharacterLimits(ColliderId id, float slopeLimit, float stepOffset);

    // --- queries ---
    // A ray starting inside a collider does not hit that collider. Directions need not be unit
    // length; a zero direction hits nothing.
    std::optional<RayHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                  float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                                  QueryTriggers triggers = QueryTriggers::Ignore) const;
    // Every collider the ray meets, one hit each (its nearest), sorted by distance.
    std::vector<RayHit> raycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                   float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                                   QueryTriggers triggers = QueryTriggers::Ignore) const;
    void raycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                    uint32_t layerMask, QueryTriggers triggers, std::vector<RayHit>& out) const;
    // Every collider whose volume meets the sphere, once each, in Bullet's order.
    std::vector<OverlapHit> overlapSphere(const glm::vec3& centre, float radius,
                                          uint32_t layerMask = kAllLayers,
                                          QueryTriggers triggers = QueryTriggers::Ignore) const;
    // The same into a caller's vector (cleared first), which saves the allocation in hot loops.
    void overlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask, QueryTriggers triggers,
                       std::vector<OverlapHit>& out) const;

    // --- simulation ---
    void step(float dt);
    // The enter and exit events of the last step: enters in Bullet's pair order, then exits.
    const std::vector<ContactEvent>& events() const;
    glm::vec3 gravity() const;
    void setGravity(const glm::vec3& gravity);
    // Which layers collide (and touch triggers) with which; symmetric, all true at first.
    // Queries ignore it: they take their own layer mask.
    bool layersCollide(int a, int b) const;
    void setLayerCollision(int a, int b, bool collide);

    // The Bullet world underneath, for benchmarks and debugging only.
    btDiscreteDynamicsWorld& bulletWorld();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace phys
