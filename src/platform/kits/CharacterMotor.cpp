/*
 * Turns the stored wish into one CharacterController move per update. The setters only store:
 * movement and running hold until changed, while a jump request is used up by the next update that
 * has time to spend. Vertical speed is carried from frame to frame, and the collision flags of
 * each move correct it for the next.
 */
#include "platform/kits/CharacterMotor.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/physics/CharacterController.h"

namespace kits {

namespace {
// Keeps a standing character pressed onto the ground, so that walking down a slope stays grounded.
constexpr float kGroundStick = 2.0f;
}  // namespace

void CharacterMotor::bind(eng::Binder<CharacterMotor>& b) {
    b.field("walkSpeed", &CharacterMotor::walkSpeed);
    b.field("backwardSpeed", &CharacterMotor::backwardSpeed);
    b.field("runSpeed", &CharacterMotor::runSpeed);
    b.field("jumpSpeed", &CharacterMotor::jumpSpeed);
    b.field("gravity", &CharacterMotor::gravity);
    b.field("maxFallSpeed", &CharacterMotor::maxFallSpeed);
    b.field("canControl", &CharacterMotor::canControl);
}

void CharacterMotor::awake() {
    controller_ = getComponent<phys::CharacterController>();
}

phys::CharacterController* CharacterMotor::controller() {
    // Looked up again when the handle is empty, so a controller added after awake is still found.
    if (!controller_) controller_ = getComponent<phys::CharacterController>();
    return controller_.get();
}

bool CharacterMotor::grounded() const {
    const phys::CharacterController* c = controller_.get();
    return c && c->isGrounded();
}

void CharacterMotor::update() {
    phys::CharacterController* cc = controller();
    if (!cc) {
        report_.setupError(*this, "needs a CharacterController");
        return;
    }
    const float dt = eng::Time::deltaTime();
    // Returns before jump_ is cleared, so a jump asked for while time stands still is kept.
    if (dt <= 0) return;

    eng::vec3 wish = canControl ? eng::vec3(move_.x, 0.0f, move_.z) : eng::vec3(0.0f);
    const float len = glm::length(wish);
    if (len > 1.0f) wish /= len;
    float speed = walkSpeed;
    // Any backward part selects the backward speed, even on a diagonal. Running needs a forward
    // part, so pure strafing stays at walkSpeed.
    if (wish.z < 0)
        speed = backwardSpeed;
    else if (running_ && wish.z > 0)
        speed = runSpeed;
    // Only the turn about the up axis steers: the camera's pitch lives on a child.
    const eng::vec3 fwd = transform().forward();
    eng::vec3 flatForward(fwd.x, 0.0f, fwd.z);
    flatForward = glm::length(flatForward) > 1e-5f ? glm::normalize(flatForward) : eng::vec3(0, 0, 1);
    const eng::vec3 flatRight(flatForward.z, 0.0f, -flatForward.x);
    const eng::vec3 horizontal = (flatRight * wish.x + flatForward * wish.z) * speed;

    const bool onGround = cc->isGrounded();
    if (onGround && verticalSpeed_ < 0) verticalSpeed_ = -kGroundStick;
    if (jump_ && onGround && canControl) verticalSpeed_ = jumpSpeed;
    // Cleared whether or not it was used: a press in mid-air is not saved for the landing.
    jump_ = false;
    // Gravity acts on a fresh jump too: 5 with gravity 20 and a step of 0.02 s moves at 4.6.
    verticalSpeed_ = std::max(verticalSpeed_ - gravity * dt, -maxFallSpeed);

    const uint32_t flags = cc->move((horizontal + eng::vec3(0, verticalSpeed_, 0)) * dt);
    // A ceiling ends the rise at once; otherwise the character would hang there until gravity had
    // used up the speed.
    if ((flags & phys::CollisionAbove) && verticalSpeed_ > 0) verticalSpeed_ = 0;
    if ((flags & phys::CollisionBelow) && verticalSpeed_ < 0) verticalSpeed_ = -kGroundStick;
    velocity_ = cc->velocity();
}

}  // namespace kits
