// Bodies on colliders: mass, drag, gravity, velocities and the forces the game applies.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/physics/PhysicsInternal.h"

namespace phys {

// --- bodies ---

bool PhysicsWorld::addBody(ColliderId id, const BodyDesc& desc) {
    Record* r = impl_->find(id);
    // A collider carries one body at most, and a character none.
    if (!r || r->hasBody || r->isCharacter) return false;
    // Bullet does not simulate moving concave triangle shapes, so these can only be moved by their
    // transform.
    if (!desc.isKinematic && isConcave(r->shape)) {
        eng::Log::error("physics: a height field or mesh collider can only have a kinematic body");
        return false;
    }
    r->hasBody = true;
    r->body = desc;
    // hasBody and body are set first so that the rebuild works from the new state.
    impl_->rebuild(*r);
    return true;
}

bool PhysicsWorld::removeBody(ColliderId id) {
    Record* r = impl_->find(id);
    if (!r || !r->hasBody) return false;
    // Saves where the body has got to before it goes, so that the record does not keep an older
    // pose.
    r->pose = impl_->currentPose(*r);
    // Bullet leaves sleeping bodies asleep until something activates them, so a neighbour resting
    // on this one could otherwise stay hanging.
    impl_->wakeAround(*r);
    r->hasBody = false;
    impl_->rebuild(*r);
    return true;
}

bool PhysicsWorld::hasBody(ColliderId id) const {
    const Record* r = impl_->find(id);
    return r && r->hasBody;
}

bool PhysicsWorld::isKinematic(ColliderId id) const {
    const Record* r = impl_->find(id);
    return r && r->hasBody && r->body.isKinematic;
}

void PhysicsWorld::setKinematic(ColliderId id, bool isKinematic) {
    Record* r = impl_->find(id);
    // Asking for the current state does nothing, which avoids a needless rebuild.
    if (!r || !r->hasBody || r->body.isKinematic == isKinematic) return;
    if (!isKinematic && isConcave(r->shape)) {
        eng::Log::error("physics: a height field or mesh collider can only have a kinematic body");
        return;
    }
    // As in removeBody(), the pose is taken before the rebuild.
    r->pose = impl_->currentPose(*r);
    r->body.isKinematic = isKinematic;
    impl_->rebuild(*r);
}

float PhysicsWorld::mass(ColliderId id) const {
    const Record* r = impl_->find(id);
    // Zero means there is no body; a kinematic one still reports its stored mass.
    return r && r->hasBody ? r->body.mass : 0.0f;
}

void PhysicsWorld::setMass(ColliderId id, float mass) {
    Record* r = impl_->find(id);
    if (!r || !r->hasBody) return;
    // Bullet treats a mass of zero as immovable, so zero and negative values are raised to
    // kMinMass.
    r->body.mass = std::max(kMinMass, mass);
    // For a kinematic body the value is only recorded.
    if (r->isSimulated()) {
        btRigidBody* body = r->rigidBody();
        btVector3 inertia(0, 0, 0);
        // Bullet does not derive the inertia from the mass, so it is computed again from the
        // shape; otherwise the body would keep spinning as if it had its old mass.
        r->btShape->calculateLocalInertia(r->body.mass, inertia);
        body->setMassProps(r->body.mass, inertia);
        // Refreshes the world-space inertia from the values just set, so it has to follow
        // setMassProps().
        body->updateInertiaTensor();
        body->activate(true);
    }
}

void PhysicsWorld::setDrag(ColliderId id, float drag, float angularDrag) {
    // Only the record changes: Bullet's own damping is not touched and the body is not woken.
    // Negative values become 0.
    if (Record* r = impl_->find(id); r && r->hasBody) {
        r->body.drag = std::max(0.0f, drag);
        r->body.angularDrag = std::max(0.0f, angularDrag);
    }
}

void PhysicsWorld::setUseGravity(ColliderId id, bool useGravity) {
    Record* r = impl_->find(id);
    if (!r || !r->hasBody || r->body.useGravity == useGravity) return;
    r->body.useGravity = useGravity;
    if (!r->isSimulated()) return;
    btRigidBody* body = r->rigidBody();
    if (useGravity) {
        // The flag matters as much as the gravity value: Bullet overwrites a body's gravity when
        // the body is added or the world's gravity changes, unless this flag is set.
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(impl_->world->getGravity());
    } else {
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    // A sleeping body would otherwise stay in mid-air after gravity comes back.
    body->activate(true);
}

bool PhysicsWorld::isSleeping(ColliderId id) const {
    const Record* r = impl_->find(id);
    // A body that is merely about to fall asleep still counts as awake.
    return r && r->isSimulated() && r->object->getActivationState() == ISLAND_SLEEPING;
}

glm::vec3 PhysicsWorld::velocity(ColliderId id) const {
    const Record* r = impl_->find(id);
    // Reading needs just a Bullet body, while setVelocity() below insists on a simulated one.
    if (!r || !r->rigidBody()) return glm::vec3(0.0f);
    return toGlm(r->rigidBody()->getLinearVelocity());
}

void PhysicsWorld::setVelocity(ColliderId id, const glm::vec3& v) {
    Record* r = impl_->find(id);
    if (!r || !r->isSimulated()) return;
    r->rigidBody()->setLinearVelocity(toBt(v));
    // Bullet does not move a sleeping body, whatever its velocity, so it has to be woken.
    r->rigidBody()->activate(true);
}

glm::vec3 PhysicsWorld::angularVelocity(ColliderId id) const {
    const Record* r = impl_->find(id);
    if (!r || !r->rigidBody()) return glm::vec3(0.0f);
    return toGlm(r->rigidBody()->getAngularVelocity());
}

void PhysicsWorld::setAngularVelocity(ColliderId id, const glm::vec3& w) {
    Record* r = impl_->find(id);
    // Ignored unless the body is simulated, as in setVelocity(). The value is in radians per
    // second about world axes.
    if (!r || !r->isSimulated()) return;
    r->rigidBody()->setAngularVelocity(toBt(w));
    r->rigidBody()->activate(true);
}

namespace {

// Force and Acceleration feed the next step's force sum; Impulse and VelocityChange change the
// velocity at once. Acceleration and VelocityChange ignore the mass.
void applyLinear(btRigidBody& body, const btVector3& v, ForceMode mode, const btVector3* relPos) {
    // Bullet stores the inverse mass, where 0 means immovable; the test avoids dividing by it.
    const float mass = body.getInvMass() > 0 ? 1.0f / body.getInvMass() : 0.0f;
    const bool impulse = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
    // For a mass of 2 and v = 3, Force accelerates by 1.5 and Acceleration, scaled to 6, by 3.
    // Impulse and VelocityChange alter the speed by the same two amounts.
    const btVector3 f = (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) ? v * mass : v;
    if (impulse) {
        // relPos is the offset from the centre of mass in world axes. Applied there, the push also
        // adds spin; without it the body gains only linear motion.
        if (relPos)
            body.applyImpulse(f, *relPos);
        else
            body.applyCentralImpulse(f);
    } else {
        if (relPos)
            body.applyForce(f, *relPos);
        else
            body.applyCentralForce(f);
    }
    body.activate(true);
}

// Gap between a point and the volume of a collider (0 when the point is inside).
float distanceToVolume(const btCollisionObject& obj, const btVector3& point) {
    const btCollisionShape* shape = obj.getCollisionShape();
    // In the shape's own space the tests need no rotation, and since the transform has no scale,
    // lengths stay the same.
    const btVector3 local = obj.getWorldTransform().invXform(point);
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            // With half extents of 1, a local point (3, 0.5, 1) is outside by 2 in x only, so the
            // gap is 2.
            const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            const btVector3 d(std::max(0.0f, std::abs(local.x()) - h.x()),
                              std::max(0.0f, std::abs(local.y()) - h.y()),
                              std::max(0.0f, std::abs(local.z()) - h.z()));
            return d.length();
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return std::max(0.0f, local.length() - static_cast<const btSphereShape*>(shape)->getRadius());
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* c = static_cast<const btCapsuleShape*>(shape);
            const float hh = c->getHalfHeight();
            // The nearest point of the capsule's inner segment along Y. With half height 1 and
            // radius 0.5, a point at y = 3 is 2 from the segment, so the gap is 1.5.
            const btVector3 onAxis(0, std::clamp(local.y(), -hh, hh), 0);
            return std::max(0.0f, (local - onAxis).length() - c->getRadius());
        }
        // Other shapes use their world-aligned bounds, hence the world-space point here. The
        // bounds enclose the shape, so this gap can be smaller than the true one but not larger.
        default: {
            btVector3 lo, hi;
            shape->getAabb(obj.getWorldTransform(), lo, hi);
            const btVector3 c = point;
            const btVector3 d(std::max({0.0f, lo.x() - c.x(), c.x() - hi.x()}),
                              std::max({0.0f, lo.y() - c.y(), c.y() - hi.y()}),
                              std::max({0.0f, lo.z() - c.z(), c.z() - hi.z()}));
            return d.length();
        }
    }
}

}  // namespace

void PhysicsWorld::addForce(ColliderId id, const glm::vec3& force, ForceMode mode) {
    Record* r = impl_->find(id);
    // Kinematic bodies and colliders without a body ignore forces.
    if (!r || !r->isSimulated()) return;
    applyLinear(*r->rigidBody(), toBt(force), mode, nullptr);
}

void PhysicsWorld::addForceAtPosition(ColliderId id, const glm::vec3& force, const glm::vec3& position,
                                      ForceMode mode) {
    Record* r = impl_->find(id);
    if (!r || !r->isSimulated()) return;
    btRigidBody& body = *r->rigidBody();
    // Bullet wants the offset from the centre of mass, not a world position.
    const btVector3 rel = toBt(position) - body.getCenterOfMassPosition();
    applyLinear(body, toBt(force), mode, &rel);
}

void PhysicsWorld::addTorque(ColliderId id, const glm::vec3& torque, ForceMode mode) {
    Record* r = impl_->find(id);
    if (!r || !r->isSimulated()) return;
    btRigidBody& body = *r->rigidBody();
    btVector3 t = toBt(torque);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // Scale by the inertia so that the change of spin does not depend on the mass.
        const btVector3 invI = body.getInvInertiaDiagLocal();
        const btMatrix3x3& basis = body.getWorldTransform().getBasis();
        // The inverse inertia is a diagonal along the body's own axes, so the torque is turned
        // into them and back afterwards.
        btVector3 local = basis.transpose() * t;
        // Dividing by the inverse multiplies by the inertia: for 0.5 and a wanted change of 3 the
        // torque is 6, which yields 3 again. An axis with inverse 0 cannot turn and gets no
        // torque.
        for (int i = 0; i < 3; ++i) local[i] = invI[i] > 0 ? local[i] / invI[i] : 0;
        t = basis * local;
    }
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange)
        body.applyTorqueImpulse(t);
    else
        body.applyTorque(t);
    body.activate(true);
}

void PhysicsWorld::addExplosionForce(ColliderId id, float force, const glm::vec3& centre, float radius,
                                     float upwardsModifier, ForceMode mode) {
    Record* r = impl_->find(id);
    if (!r || !r->isSimulated() || !r->inWorld) return;
    btRigidBody& body = *r->rigidBody();
    const btVector3 c = toBt(centre);
    // Measured to the volume rather than the centre, so a large body is affected as soon as its
    // near side is within reach.
    const float gap = distanceToVolume(body, c);
    float scaleBy = 1.0f;
    // A radius of zero or less means no limit and no falloff.
    if (radius > 0) {
        if (gap > radius) return;
        // Linear falloff: with radius 10, a gap of 4 leaves 0.6 of the force, a gap of 10 leaves
        // none, and a centre inside the volume gives all of it.
        scaleBy = 1.0f - gap / radius;
    }
    // Lowering the apparent origin tilts the push upwards. The falloff is unaffected because it
    // was taken from the real centre.
    const btVector3 from = c - btVector3(0, upwardsModifier, 0);
    btVector3 dir = body.getCenterOfMassPosition() - from;
    // With the origin on the centre of mass there is no direction to normalize, so the push goes
    // straight up.
    if (dir.length2() < 1e-12f) dir = btVector3(0, 1, 0);
    dir.normalize();
    // Acts at the centre of mass, so the explosion itself adds no spin.
    applyLinear(body, dir * (force * scaleBy), mode, nullptr);
}

}  // namespace phys
