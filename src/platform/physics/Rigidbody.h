#pragma once
// A rigid body: gives the first collider on its object mass and motion. Simulated bodies are moved
// by the physics steps and write their pose back to the transform after each one; kinematic bodies
// follow their transform and push simulated ones aside.
//
// One body drives one collider (the first enabled, non-character collider on the same object);
// further colliders on the object and colliders on its children follow the transform. A body
// added at run time (addComponent<Rigidbody>()) takes over the object's collider at once. A body
// on an object without a collider falls freely, meeting nothing, as in other engines.
//
// Height-field and mesh colliders can only carry kinematic bodies (concave shapes have no mass);
// a MeshCollider marked convex can be simulated.
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"

namespace phys {

class Collider;

class Rigidbody : public eng::Component {
public:
    float mass = 1.0f;          // kg
    float drag = 0.0f;          // linear damping per second
    float angularDrag = 0.05f;  // spin damping per second
    bool useGravity = true;
    bool isKinematic = false;  // moved by its transform only
    bool continuous = false;   // swept collision against static colliders, for fast small bodies

    static void bind(eng::Binder<Rigidbody>& b);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // The collider it drives; null when the object has none (the body then falls freely).
    Collider* collider() const { return collider_.get(); }

    eng::vec3 velocity() const;
    void setVelocity(const eng::vec3& v);
    eng::vec3 angularVelocity() const;  // radians per second
    void setAngularVelocity(const eng::vec3& w);
    bool isSleeping() const;

    void setMass(float m);
    void setDrag(float d);
    void setAngularDrag(float d);
    void setUseGravity(bool g);
    void setIsKinematic(bool k);

    // Forces act on simulated bodies; Force and Acceleration last for the next physics step.
    void addForce(const eng::vec3& force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const eng::vec3& force, const eng::vec3& position,
                            ForceMode mode = ForceMode::Force);
    void addTorque(const eng::vec3& torque, ForceMode mode = ForceMode::Force);
    // Push away from `centre`, taken `upwardsModifier` units lower so that the body is lifted,
    // fading from full strength at the centre to nothing at `radius` (0: no fall-off).
    void addExplosionForce(float force, const eng::vec3& centre, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

private:
    friend class PhysicsSystem;
    friend class Collider;
    BodyDesc desc() const;
    // Takes over `c` when it has no body yet; true when it did.
    bool attach(Collider& c);
    void detach();
    void integrateFree(float dt, const eng::vec3& gravity);

    eng::Ref<Collider> collider_;
    int systemSlot_ = -1;
    // Motion of a body without a collider, integrated by the system.
    eng::vec3 freeVelocity_{0.0f};
    eng::vec3 freeAcceleration_{0.0f};  // this step's Force and Acceleration, in m/s²
};

}  // namespace phys
