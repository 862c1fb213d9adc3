#pragma once
// The engine's physics: one PhysicsWorld per engine, stepped on the engine's fixed steps of scaled
// time. Each step:
//   1. static and kinematic colliders take their object's transform (and a simulated body whose
//      transform was moved in code is teleported there); bodies without colliders fall;
//   2. the world steps;
//   3. simulated bodies write their pose back to their transforms;
//   4. the step's trigger and collision events reach the components of the objects involved:
//      onTriggerEnter / onTriggerExit / onCollisionEnter on every enabled component of the
//      collider's object, and of its Rigidbody's object when that is another one.
// Events are dispatched after the step, from a copy, with every party looked up again before each
// call: a handler may destroy, switch off or create anything. An event whose collider was switched
// off or destroyed by an earlier handler is dropped; objects waiting to be destroyed hear nothing.
#include <cstdint>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace phys {

class Collider;
class Rigidbody;

class PhysicsSystem : public eng::Subsystem {
public:
    PhysicsWorld& world() { return world_; }
    static PhysicsSystem& get() { return eng::engine().system<PhysicsSystem>(); }

    void fixedStep(eng::Engine& engine, float dt) override;

    // Pushes the pose and layer of every live collider whose transform moved (or whose object
    // changed its layer) since the last sync to the world. The others cost nothing.
    void syncTransforms();
    // syncTransforms() at the first query of each frame; queries call it.
    void syncForQuery();

    // Live colliders and bodies (the components register themselves).
    const std::vector<Collider*>& colliders() const { return colliders_; }
    int bodyCount() const { return static_cast<int>(bodies_.size()); }

    void add(Collider* c);
    void remove(Collider* c);
    void add(Rigidbody* b);
    void remove(Rigidbody* b);

private:
    template <class T>
    static void slotAdd(std::vector<T*>& list, T* item);
    template <class T>
    static void slotRemove(std::vector<T*>& list, T* item);
    void writeBack();
    void dispatch();
    void sync(Collider& c);

    PhysicsWorld world_;
    std::vector<Collider*> colliders_;
    // The transforms of the live colliders, followed: those that moved since the last sync.
    eng::MovedTransforms moved_;
    std::vector<Rigidbody*> bodies_;
    std::vector<ContactEvent> events_;  // the step's events, copied before any handler runs
    int64_t syncedFrame_ = -1;
};

}  // namespace phys
