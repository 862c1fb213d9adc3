#pragma once
// The FPS kit's character motor: walks, strafes, jumps and falls through the CharacterController on
// its object. Whoever drives it (the first-person controller, a script) sets the wanted movement
// each frame; the motor turns it into displacements on scaled time. The object that carries the
// motor is the player as the animals find it (by type).
#include "platform/engine/Engine.h"
#include "platform/engine/SetupError.h"

namespace phys {
class CharacterController;
}

namespace kits {

class CharacterMotor : public eng::Component {
public:
    float walkSpeed = 4.0f;      // units per second, forward and sideways
    float backwardSpeed = 3.0f;  // units per second when moving backwards
    float runSpeed = 7.0f;       // units per second while running forward
    float jumpSpeed = 5.0f;      // upward speed given by a jump, units per second
    float gravity = 20.0f;       // units per second squared
    float maxFallSpeed = 30.0f;
    bool canControl = true;  // false: wanted movement and jumps are ignored (it still falls)

    static void bind(eng::Binder<CharacterMotor>& b);
    void awake() override;
    void update() override;

    // This frame's wish, in the object's own horizontal frame: x right, z forward, each in [-1, 1]
    // (longer vectors are cut to length 1). Held until changed.
    void setMove(const eng::vec3& local) { move_ = local; }
    const eng::vec3& move() const { return move_; }
    void setRunning(bool r) { running_ = r; }
    bool running() const { return running_; }
    // A jump starts at the next update when the motor stands on the ground.
    void requestJump() { jump_ = true; }

    bool grounded() const;
    float verticalSpeed() const { return verticalSpeed_; }
    // World velocity of the last move.
    eng::vec3 velocity() const { return velocity_; }

private:
    phys::CharacterController* controller();

    eng::Ref<phys::CharacterController> controller_;
    eng::vec3 move_{0.0f};
    eng::vec3 velocity_{0.0f};
    float verticalSpeed_ = 0.0f;
    bool running_ = false;
    bool jump_ = false;
    eng::ReportOnce report_;
};

}  // namespace kits
