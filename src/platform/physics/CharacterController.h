#pragma once
// An upright capsule moved by displacements (move), sliding along what it meets, climbing ledges
// up to stepOffset and treating ground steeper than slopeLimit as a wall. It counts as a collider:
// ray casts and overlaps see it, and it enters triggers. Nothing pushes it.
//
// Its position is its object's position (the capsule sits at `center` from it); moving the
// transform in code teleports it.
#include "platform/physics/Collider.h"

namespace phys {

class CharacterController : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;       // full height, caps included
    float slopeLimit = 45.0f;  // degrees
    float stepOffset = 0.3f;
    float skinWidth = 0.02f;
    float minMoveDistance = 0.0f;

    static void bind(eng::Binder<CharacterController>& b);

    // Moves by `displacement` (world units, not per second) and writes the new position to the
    // transform. Returns the CollisionFlags of the move (Sides, Above, Below).
    uint32_t move(const eng::vec3& displacement);
    // Moves by speed × deltaTime along the ground plane and lets gravity act (the simple mover).
    bool simpleMove(const eng::vec3& speed);
    bool isGrounded() const;
    uint32_t collisionFlags() const;
    // The velocity of the last move (its displacement over the frame's scaled time).
    eng::vec3 velocity() const { return velocity_; }

    // Applies changed radius, height, center, slope limit and step offset (no scale: a
    // character is as big as its fields say).
    void refresh() override;

    bool describe(Shape& shape, eng::vec3& shapeCenter, eng::vec3& scale, std::string& err) const override;
    bool appendTriangles(std::vector<eng::vec3>&, std::vector<uint32_t>&) const override { return false; }

protected:
    ColliderId create(PhysicsWorld& world) override;

private:
    eng::vec3 velocity_{0.0f};
    float fallSpeed_ = 0.0f;  // simpleMove's own gravity
};

}  // namespace phys
