/*
 * Runs a body in one of two modes. With a collider that has a world id, motion and forces go to
 * the PhysicsWorld under that id; without one, the body is a point mass that integrates its own
 * linear velocity and has no spin. attach and detach switch between the modes and carry the linear
 * velocity across, so a simulated body doesn't stop when its collider goes away. The public fields
 * hold the settings in both modes, and desc builds the world body from them on each attach.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"

namespace phys {

namespace {
PhysicsWorld& worldOf(const eng::Component& c) {
    return c.gameObject().engine().system<PhysicsSystem>().world();
}
// Mass is a divisor in addForce, so a zero or negative field value counts as 0.0001 instead of
// giving an infinite or reversed push.
constexpr float kMinMass = 1e-4f;
}  // namespace

void Rigidbody::bind(eng::Binder<Rigidbody>& b) {
    b.field("mass", &Rigidbody::mass);
    b.field("drag", &Rigidbody::drag);
    b.field("angularDrag", &Rigidbody::angularDrag);
    b.field("useGravity", &Rigidbody::useGravity);
    b.field("isKinematic", &Rigidbody::isKinematic);
    b.field("continuous", &Rigidbody::continuous);
}

BodyDesc Rigidbody::desc() const {
    BodyDesc d;
    d.mass = std::max(mass, kMinMass);
    d.drag = std::max(drag, 0.0f);
    d.angularDrag = std::max(angularDrag, 0.0f);
    d.useGravity = useGravity;
    d.isKinematic = isKinematic;
    d.continuous = continuous;
    return d;
}

void Rigidbody::onEnable() {
    PhysicsSystem& sys = gameObject().engine().system<PhysicsSystem>();
    sys.add(this);
    if (collider_) return;
    for (Collider* c : gameObject().getComponents<Collider>()) {
        // A character controller is itself a Collider and turns up in this list, hence the cast.
        // If attach refuses a candidate, the loop goes on to the next one.
        if (!c->isActiveAndEnabled() || c->body_ || dynamic_cast<CharacterController*>(c)) continue;
        if (attach(*c)) break;
    }
}

void Rigidbody::onDisable() {
    if (!eng::Engine::exists()) return;
    detach();
    gameObject().engine().system<PhysicsSystem>().remove(this);
}

void Rigidbody::onDestroy() {
    detach();
}

// Both links, collider_ here and body_ there, are set only after the world has accepted the body,
// so a refusal leaves the two components unlinked and the free velocity intact.
bool Rigidbody::attach(Collider& c) {
    if (!c.id_ || c.body_ || dynamic_cast<CharacterController*>(&c)) return false;
    PhysicsWorld& w = worldOf(*this);
    if (!w.addBody(c.id_, desc())) {
        eng::Log::error("\"" + gameObject().engine().pathOf(gameObject()) + "\": Rigidbody: the " +
                        c.typeInfo().name + " cannot carry a " + (isKinematic ? "" : "simulated ") + "body");
        return false;
    }
    collider_ = &c;
    c.body_ = this;
    // A body that was falling freely keeps its speed.
    if (freeVelocity_ != eng::vec3(0.0f) && !isKinematic) w.setVelocity(c.id_, freeVelocity_);
    // Cleared for a kinematic body too: detach doesn't overwrite the value in that case, so an old
    // falling speed would otherwise come back later.
    freeVelocity_ = eng::vec3(0.0f);
    return true;
}

// May be called repeatedly, as onDisable and onDestroy both do: with no collider linked it does
// nothing more. The links are cut even when the engine is gone, but the world is then left alone.
void Rigidbody::detach() {
    Collider* c = collider_.get();
    collider_.reset();
    if (!c) return;
    c->body_.reset();
    if (c->id_ && eng::Engine::exists()) {
        PhysicsWorld& w = worldOf(*this);
        // Has to be read before removeBody, while the world still holds the body's velocity.
        if (!isKinematic) freeVelocity_ = w.velocity(c->id_);
        w.removeBody(c->id_);
    }
}

// Velocity is updated first and the position then moves with the new value: from rest, gravity of
// -9.81 and a dt of 0.02 give -0.196 and a move of about -0.0039. Drag divides, so even a huge
// drag * dt slows the body towards zero and can't reverse it. The gathered acceleration is cleared
// afterwards because it counts for one step.
void Rigidbody::integrateFree(float dt, const eng::vec3& gravity) {
    if (isKinematic) {
        freeVelocity_ = freeAcceleration_ = eng::vec3(0.0f);
        return;
    }
    eng::vec3 a = freeAcceleration_;
    if (useGravity) a += gravity;
    freeVelocity_ += a * dt;
    if (drag > 0) freeVelocity_ /= 1.0f + drag * dt;
    freeAcceleration_ = eng::vec3(0.0f);
    transform().setPosition(transform().position() + freeVelocity_ * dt);
}

eng::vec3 Rigidbody::velocity() const {
    if (Collider* c = collider_.get(); c && c->id_) return worldOf(*this).velocity(c->id_);
    return freeVelocity_;
}

void Rigidbody::setVelocity(const eng::vec3& v) {
    if (Collider* c = collider_.get(); c && c->id_)
        worldOf(*this).setVelocity(c->id_, v);
    else
        freeVelocity_ = v;
}

eng::vec3 Rigidbody::angularVelocity() const {
    if (Collider* c = collider_.get(); c && c->id_) return worldOf(*this).angularVelocity(c->id_);
    return eng::vec3(0.0f);
}

void Rigidbody::setAngularVelocity(const eng::vec3& w) {
    if (Collider* c = collider_.get(); c && c->id_) worldOf(*this).setAngularVelocity(c->id_, w);
}

bool Rigidbody::isSleeping() const {
    if (Collider* c = collider_.get(); c && c->id_) return worldOf(*this).isSleeping(c->id_);
    return false;
}

void Rigidbody::setMass(float m) {
    // The field keeps the value as given; only the copy sent to the world is raised to the
    // minimum.
    mass = m;
    if (Collider* c = collider_.get(); c && c->id_) worldOf(*this).setMass(c->id_, std::max(m, kMinMass));
}

void Rigidbody::setDrag(float d) {
    drag = d;
    if (Collider* c = collider_.get(); c && c->id_)
        worldOf(*this).setDrag(c->id_, std::max(drag, 0.0f), angularDrag);
}

void Rigidbody::setAngularDrag(float d) {
    angularDrag = d;
    if (Collider* c = collider_.get(); c && c->id_)
        worldOf(*this).setDrag(c->id_, drag, std::max(angularDrag, 0.0f));
}

void Rigidbody::setUseGravity(bool g) {
    useGravity = g;
    if (Collider* c = collider_.get(); c && c->id_) worldOf(*this).setUseGravity(c->id_, g);
}

void Rigidbody::setIsKinematic(bool k) {
    if (isKinematic == k) return;
    isKinematic = k;
    Collider* c = collider_.get();
    if (!c || !c->id_) return;
    PhysicsWorld& w = worldOf(*this);
    if (!k && !w.hasBody(c->id_)) return;
    w.setKinematic(c->id_, k);
    // The world has the last word, so its state is read back and the field follows it when the
    // switch was refused.
    if (w.isKinematic(c->id_) != k) {
        // The shape cannot be simulated (concave): it stays kinematic, and says so.
        isKinematic = w.isKinematic(c->id_);
        eng::Log::error("\"" + gameObject().engine().pathOf(gameObject()) + "\": Rigidbody: the " +
                        c->typeInfo().name + " cannot carry a simulated body");
    }
}

void Rigidbody::addForce(const eng::vec3& force, ForceMode mode) {
    if (isKinematic) return;
    if (Collider* c = collider_.get(); c && c->id_) {
        worldOf(*this).addForce(c->id_, force, mode);
        return;
    }
    // For a free body of mass 2, a push of 10 as Force adds 5 to the acceleration, which becomes a
    // speed of 0.1 over a 0.02 step; as Impulse it adds 5 to the velocity at once. Acceleration
    // and VelocityChange skip the mass.
    const float m = std::max(mass, kMinMass);
    switch (mode) {
        case ForceMode::Force:
            freeAcceleration_ += force / m;
            break;
        case ForceMode::Acceleration:
            freeAcceleration_ += force;
            break;
        case ForceMode::Impulse:
            freeVelocity_ += force / m;
            break;
        case ForceMode::VelocityChange:
            freeVelocity_ += force;
            break;
    }
}

void Rigidbody::addForceAtPosition(const eng::vec3& force, const eng::vec3& position, ForceMode mode) {
    if (isKinematic) return;
    if (Collider* c = collider_.get(); c && c->id_) {
        worldOf(*this).addForceAtPosition(c->id_, force, position, mode);
        return;
    }
    addForce(force, mode);  // a point mass has no lever arm
}

void Rigidbody::addTorque(const eng::vec3& torque, ForceMode mode) {
    if (isKinematic) return;
    if (Collider* c = collider_.get(); c && c->id_) worldOf(*this).addTorque(c->id_, torque, mode);
}

void Rigidbody::addExplosionForce(float force, const eng::vec3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (isKinematic) return;
    if (Collider* c = collider_.get(); c && c->id_) {
        worldOf(*this).addExplosionForce(c->id_, force, centre, radius, upwardsModifier, mode);
        return;
    }
    // A free body: the same rule measured from its position.
    const eng::vec3 pos = transform().position();
    // The lowered point sets the direction only; the fade uses the distance to the real centre.
    // With the centre at the origin, a lift of 1, a radius of 6 and the body at (3, 0, 0), the
    // fade is 0.5 and the push points along (3, 1, 0).
    const eng::vec3 from = centre - eng::vec3(0, upwardsModifier, 0);
    const float dist = glm::length(pos - centre);
    if (radius > 0 && dist > radius) return;
    const float fade = radius > 0 ? 1.0f - dist / radius : 1.0f;
    eng::vec3 dir = pos - from;
    const float len = glm::length(dir);
    // A body exactly on the lowered point has no direction to normalize, so it is pushed straight
    // up.
    dir = len > 1e-6f ? dir / len : eng::vec3(0, 1, 0);
    addForce(dir * (force * fade), mode);
}

}  // namespace phys
