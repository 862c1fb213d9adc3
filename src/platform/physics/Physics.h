#pragma once
// Physics queries for game code, against the live engine's physics world, through the collider
// components. Layer masks have bit i set for layer i (Layers.h); the default ray mask leaves out
// the "Ignore Raycast" layer. Triggers are not seen unless asked for.
//
// At the first query of each frame the world takes the transforms as they stand (so objects moved
// since the last physics step are seen where they are); after moving things between two queries
// of one frame, call syncTransforms() to query them at once.
//
// Pointers in the results stay valid until the end of the frame (destruction is deferred).
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsTypes.h"

namespace phys {

class Collider;
class Rigidbody;

struct RaycastHit {
    eng::vec3 point{0.0f};
    eng::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;

    eng::GameObject* gameObject() const;
    eng::Transform* transform() const;
    Rigidbody* rigidbody() const;  // the struck collider's attached body, if any
};

class Physics {
public:
    static bool raycast(const eng::vec3& origin, const eng::vec3& direction, float maxDistance,
                        uint32_t layerMask, RaycastHit& hit, QueryTriggers triggers = QueryTriggers::Ignore);
    static bool raycast(const eng::vec3& origin, const eng::vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers);
    // True when the ray meets anything.
    static bool raycast(const eng::vec3& origin, const eng::vec3& direction, float maxDistance = kInfinity,
                        uint32_t layerMask = kDefaultRaycastLayers);
    // Every collider the ray meets, nearest first, one hit each.
    static std::vector<RaycastHit> raycastAll(const eng::vec3& origin, const eng::vec3& direction,
                                              float maxDistance = kInfinity,
                                              uint32_t layerMask = kDefaultRaycastLayers,
                                              QueryTriggers triggers = QueryTriggers::Ignore);
    // Every collider whose volume meets the sphere, once each.
    static std::vector<Collider*> overlapSphere(const eng::vec3& centre, float radius,
                                                uint32_t layerMask = kAllLayers,
                                                QueryTriggers triggers = QueryTriggers::Ignore);
    // The same into a caller's vector (cleared first), for hot loops.
    static void overlapSphere(const eng::vec3& centre, float radius, uint32_t layerMask,
                              QueryTriggers triggers, std::vector<Collider*>& out);

    // Pushes every collider's transform to the physics world now.
    static void syncTransforms();

    static eng::vec3 gravity();
    static void setGravity(const eng::vec3& g);
    // Which layers collide (and touch triggers); all pairs do at first.
    static void ignoreLayerCollision(int a, int b, bool ignore = true);
};

}  // namespace phys
