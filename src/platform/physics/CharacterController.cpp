/*
 * Carries a capsule character between its object's transform and the physics world. create hands
 * the fields over as a description, and move then pushes transform changes into the world, lets it
 * resolve the motion and writes the result back. simpleMove builds on move, adding its own fall
 * speed.
 */
#include "platform/physics/CharacterController.h"

#include <glm/geometric.hpp>

#include "platform/physics/PhysicsSystem.h"

namespace phys {

void CharacterController::bind(eng::Binder<CharacterController>& b) {
    b.inherit<Collider>();
    b.field("radius", &CharacterController::radius);
    b.field("height", &CharacterController::height);
    b.field("slopeLimit", &CharacterController::slopeLimit);
    b.field("stepOffset", &CharacterController::stepOffset);
    b.field("skinWidth", &CharacterController::skinWidth);
    b.field("minMoveDistance", &CharacterController::minMoveDistance);
}

bool CharacterController::describe(Shape& shape, eng::vec3& shapeCenter, eng::vec3& scale,
                                   std::string& err) const {
    if (!(radius > 0)) return err = "radius must be positive", false;
    // Height includes the caps, so radius 0.5 with height 0.6 gives 1.0, a sphere.
    shape = CapsuleShape{radius, std::max(height, 2 * radius)};
    shapeCenter = center;
    scale = eng::vec3(1.0f);
    return true;
}

ColliderId CharacterController::create(PhysicsWorld& world) {
    if (!(radius > 0)) {
        reportSetUpError("radius must be positive");
        return {};
    }
    CharacterDesc d;
    d.radius = radius;
    d.height = height;
    d.center = center;
    d.slopeLimit = slopeLimit;
    d.stepOffset = stepOffset;
    d.skinWidth = skinWidth;
    d.minMoveDistance = minMoveDistance;
    d.layer = layer();
    d.userData = userData();
    d.position = transform().position();
    return world.createCharacter(d);
}

// Without an id, as when create refused the radius, an active component tries enabling again.
// skinWidth and minMoveDistance are not passed on here.
void CharacterController::refresh() {
    if (!id_) {
        if (isActiveAndEnabled()) onEnable();
        return;
    }
    PhysicsWorld& w = gameObject().engine().system<PhysicsSystem>().world();
    w.setCharacterGeometry(id_, radius, height, center);
    w.setCharacterLimits(id_, slopeLimit, stepOffset);
}

uint32_t CharacterController::move(const eng::vec3& displacement) {
    if (!id_ || !isActiveAndEnabled()) return CollisionNone;
    PhysicsWorld& w = gameObject().engine().system<PhysicsSystem>().world();
    // A transform moved in code since the last move is a teleport.
    const eng::vec3 here = transform().position();
    // The comparison is exact, so any outside change of position, however small, moves the world's
    // capsule first.
    if (here != syncedPosition_) w.setPose(id_, Pose{here, eng::quat(1, 0, 0, 0)});
    const uint32_t flags = w.move(id_, displacement);
    const eng::vec3 now = w.pose(id_).position;
    transform().setPosition(now);
    // Read back rather than copied from now, since a parent's transform can round the value and
    // the next move would take that for a teleport.
    syncedPosition_ = transform().position();
    const float dt = eng::Time::deltaTime();
    // Measured from here, so a teleport adds nothing; 0.1 units in 0.02 s gives 5, and a paused
    // frame gives zero.
    velocity_ = dt > 0 ? (now - here) / dt : eng::vec3(0.0f);
    return flags;
}

bool CharacterController::simpleMove(const eng::vec3& speed) {
    const float dt = eng::Time::deltaTime();
    const eng::vec3 g = gameObject().engine().system<PhysicsSystem>().world().gravity();
    // speed.y is ignored. With gravity -10 and dt 0.02, fall speed goes -0.2, -0.4 while airborne,
    // and back to 0 once grounded.
    fallSpeed_ = isGrounded() ? 0.0f : fallSpeed_ + g.y * dt;
    move(eng::vec3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
    return isGrounded();
}

bool CharacterController::isGrounded() const {
    return id_ && gameObject().engine().system<PhysicsSystem>().world().isGrounded(id_);
}

uint32_t CharacterController::collisionFlags() const {
    return id_ ? gameObject().engine().system<PhysicsSystem>().world().collisionFlags(id_) : CollisionNone;
}

}  // namespace phys
