#pragma once
// Inside of PhysicsWorld, shared by its source files only.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace phys {

// Bullet needs a positive mass for a dynamic body.
inline constexpr float kMinMass = 1e-4f;

// Height fields and meshes: Bullet moves them only as kinematic bodies.
inline bool isConcave(const Shape& s) {
    return std::holds_alternative<HeightFieldShape>(s) || std::holds_alternative<MeshShape>(s);
}

inline btVector3 toBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 toGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat toGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

// How a collider takes part in the simulation; decides which pairs are worth colliding.
enum class Kind { Static, Kinematic, Dynamic, Character };

struct CharacterState {
    CharacterDesc desc;
    uint32_t flags = CollisionNone;  // of the last move; CollisionBelow means grounded
};

struct Record {
    ColliderId id;
    uint32_t serial = 0;  // unique for the life of the world; keys contact pairs
    uint64_t userData = 0;
    Shape shape;
    glm::vec3 center{0.0f};
    bool isTrigger = false;
    bool enabled = true;
    int layer = 0;
    Pose pose;  // authoritative for everything but simulated bodies, whose pose Bullet holds
    glm::vec3 scale{1.0f};

    bool hasBody = false;
    BodyDesc body;
    bool isCharacter = false;
    CharacterState character;

    // Bullet side. The Bullet object sits at the shape's centre: pose × shapeOffset.
    std::unique_ptr<btStridingMeshInterface> meshInterface;
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody when hasBody or isCharacter
    btVector3 shapeOffset{0, 0, 0};
    bool inWorld = false;
    glm::vec3 preStepVelocity{0.0f};
    // A bodiless collider's leaf once it is among Bullet's fixed proxies, kept here so that a move
    // inside it costs no look at the broad phase (see updateBounds).
    bool fixedLeaf = false;
    btVector3 leafMin{0, 0, 0}, leafMax{0, 0, 0};

    Kind kind() const {
        if (isCharacter) return Kind::Character;
        if (!hasBody) return Kind::Static;
        return body.isKinematic ? Kind::Kinematic : Kind::Dynamic;
    }
    btRigidBody* rigidBody() const { return btRigidBody::upcast(object.get()); }
    bool isSimulated() const { return kind() == Kind::Dynamic; }
};

inline Record* recordOf(const btCollisionObject* object) {
    return object ? static_cast<Record*>(object->getUserPointer()) : nullptr;
}

struct PhysicsWorld::Impl {
    // Pairs only worth a narrow phase: layers that collide, and at least one moving side (a
    // trigger may pair with a kinematic side, a solid only with a simulated one).
    struct PairFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };

    struct PairKey {
        uint64_t key;
        bool trigger;
        ColliderId a, b;
    };

    Impl();
    ~Impl();

    // records
    Record* find(ColliderId id) const;
    // Gives the record a slot and an id, and builds it into the world.
    ColliderId add(std::unique_ptr<Record> record);
    bool buildShape(Record& r);
    void buildObject(Record& r);
    void addToWorld(Record& r);
    void removeFromWorld(Record& r);
    // Rebuilds the Bullet object after a change of kind, shape, trigger flag or layer, keeping
    // the pose and, for simulated bodies, the velocity; `newShape` replaces the shape.
    void rebuild(Record& r, const Shape* newShape = nullptr);
    btTransform bulletTransform(const Record& r) const;
    Pose currentPose(const Record& r) const;
    void wakeAround(const Record& r);
    // Brings the broad phase's bounds of `r` up to date after a change of its pose.
    void updateBounds(Record& r);
    void forgetPairs(uint32_t serial);
    bool layersCollide(int a, int b) const { return (matrix[a] >> b) & 1u; }

    // stepping
    void collectEvents();

    // queries
    bool rayWindow(const btVector3& from, const btVector3& dir, float maxDistance, float& length) const;

    // characters
    uint32_t moveCharacter(Record& r, const glm::vec3& displacement);
    void recoverFromPenetration(Record& r, btVector3& position);

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    PairFilter pairFilter;

    std::vector<std::unique_ptr<Record>> slots;
    std::vector<uint32_t> generations;
    std::vector<uint32_t> freeSlots;
    uint32_t nextSerial = 1;
    int liveCount = 0;

    std::vector<Record*> simulated;  // enabled simulated bodies, rebuilt when dirty
    bool simulatedDirty = true;

    std::vector<PairKey> touching;  // pairs in contact after the last step, in Bullet's order
    std::unordered_map<uint64_t, bool> touchingKeys;  // key → trigger pair
    std::vector<PairKey> scratchPairs;
    std::unordered_map<uint64_t, bool> scratchKeys;
    std::vector<ContactEvent> events;

    std::array<uint32_t, kLayerCount> matrix{};

    // Scratch object for sphere overlaps; never added to the world.
    mutable btSphereShape querySphere{1.0f};
    mutable btCollisionObject queryObject;
};

}  // namespace phys
