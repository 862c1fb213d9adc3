#pragma once
// Plain value types of the physics layer: handles, shapes, descriptions, query results and the
// events collected after a step. Nothing here touches Bullet, so component glue and game code can
// include it freely.
#include <array>
#include <cstdint>
#include <limits>
#include <variant>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace phys {

// Layers are 0..31; a layer mask has bit i set for layer i.
constexpr int kLayerCount = 32;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr int kIgnoreRaycastLayer = 2;
// What a ray cast sees when no mask is given: every layer but "ignore raycast".
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Opaque, generation-checked handle of a collider (a character controller is one too). A
// destroyed collider's handle stays invalid even after its slot is reused.
struct ColliderTag;
using ColliderId = eng::Handle<ColliderTag>;

// Shapes, in the collider's local space before the centre offset.
struct BoxShape {
    glm::vec3 halfExtents{0.5f};
};
struct SphereShape {
    float radius = 0.5f;
};
// Upright along local Y; height is the full height, caps included (never less than 2 × radius).
struct CapsuleShape {
    float radius = 0.5f;
    float height = 2.0f;
};
// A grid of samplesX × samplesZ heights, row by row: heights[z * samplesX + x]. Sample (0, 0)
// sits at the collider's origin and the grid runs along +X and +Z, `spacing` units apart;
// heights are local Y values.
struct HeightFieldShape {
    int samplesX = 0;
    int samplesZ = 0;
    float spacing = 1.0f;
    std::vector<float> heights;
};
// A static triangle mesh: three indices per triangle. It can be static or kinematic, never
// simulated (concave shapes have no mass properties).
struct MeshShape {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;
};
using Shape = std::variant<BoxShape, SphereShape, CapsuleShape, HeightFieldShape, MeshShape>;

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct ColliderDesc {
    Shape shape = BoxShape{};
    glm::vec3 center{0.0f};  // offset of the shape in the collider's local space, scaled with it
    bool isTrigger = false;
    bool enabled = true;
    int layer = 0;
    uint64_t userData = 0;  // the glue's id of the component; handed back by queries and events
    Pose pose;
    glm::vec3 scale{1.0f};  // world scale; spheres take the largest axis, capsules max(x, z) and y
};

// A rigid body given to one collider (one collider per body: no compounds).
struct BodyDesc {
    float mass = 1.0f;
    float drag = 0.0f;          // linear: v *= 1 / (1 + drag × dt) per step
    float angularDrag = 0.05f;  // the same for the spin
    bool useGravity = true;
    bool isKinematic = false;  // moved only by setPose; pushes simulated bodies, feels nothing
    bool continuous = false;   // swept collision against static colliders for fast bodies
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class QueryTriggers { Ignore, Collide };

// An upright capsule moved by displacements, sliding along what it meets.
struct CharacterDesc {
    float radius = 0.5f;
    float height = 2.0f;       // full height, caps included
    glm::vec3 center{0.0f};    // capsule centre relative to the position
    float slopeLimit = 45.0f;  // degrees; steeper ground is a wall
    float stepOffset = 0.3f;   // highest ledge climbed without jumping
    float skinWidth = 0.02f;   // gap kept between the capsule and what it touches
    float minMoveDistance = 0.0f;
    int layer = 0;
    uint64_t userData = 0;
    bool enabled = true;
    glm::vec3 position{0.0f};
};

// Bits of the result of a character move, as game engines report them.
enum CollisionFlags : uint32_t {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4
};

struct RayHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    ColliderId collider;
    uint64_t userData = 0;
};

struct OverlapHit {
    ColliderId collider;
    uint64_t userData = 0;
};

struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
};

struct ContactPoint {
    glm::vec3 point{0.0f};    // on b's surface
    glm::vec3 normal{0.0f};   // from b toward a
    float separation = 0.0f;  // negative while the two overlap
};

enum class EventType { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };

// One begin or end of a contact, collected during a step and handed out after it. For trigger
// events `a` is the trigger and `b` the other collider (which may be a trigger too); both sides
// are meant to hear of it. Collision events carry up to four contact points and the velocity of a
// relative to b just before the step.
struct ContactEvent {
    EventType type = EventType::TriggerEnter;
    ColliderId a;
    ColliderId b;
    uint64_t userDataA = 0;
    uint64_t userDataB = 0;
    glm::vec3 relativeVelocity{0.0f};
    int contactCount = 0;
    std::array<ContactPoint, 4> contacts{};
};

}  // namespace phys
