#pragma once
// A simple wandering creature on a character controller. Every few hundred frames it picks a
// random point of the map and either runs toward it or stands idle; it turns toward the point
// smoothly, smooths its running direction, and falls under its own gravity when off the ground.
//
// The decision timer counts frames, not seconds: `timethink` frames after a decision (100 to
// 499) the next one comes. The point is (x, 0, z) with whole x and z in [-200, 199], taken at
// the enemy's own height each frame. The vertical speed `fallvelocity` grows by -90 ×
// GravityMult per second while the ground check fails and is never reset: on the ground the
// controller's collision holds the enemy up. The vertical move is scaled by `Speed` too.
//
// Set-up: `Myself` (its own object unless set) carries the "Animation" with `RunPose` and
// `IdlePose`; its own object carries the CharacterController. Without either it is a set-up
// error: one error line, and the frame's steps stop where they need the missing part (without
// its animation an enemy still turns but no longer moves).
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/SetupError.h"

namespace anim {
class AnimationComponent;
}
namespace phys {
class CharacterController;
}

namespace game {

class Enemy : public eng::Component {
public:
    static constexpr float kTurnRate = 5.0f;             // blend weight per second toward the wanted facing
    static constexpr float kGravity = 90.0f;             // fall speed factor gained per second in the air
    static constexpr float kCrossFade = 0.3f;            // seconds
    static constexpr float kGroundRayExtra = 0.1f;       // added to DistanceToGround
    static constexpr int kMapMin = -200, kMapMax = 200;  // whole coordinates in [min, max)
    static constexpr int kThinkMin = 100, kThinkMax = 500;  // frames in [min, max)

    float GravityMult = 1;
    float Slip = 10;                   // per second: how fast the running direction follows the wanted one
    eng::Ref<eng::GameObject> Myself;  // carries the Animation; its own object when unset
    float Speed = 3;                   // units per second
    eng::vec3 targetPosition{0.0f};    // world point it heads for
    int timethink = 0;                 // frames until the next decision
    std::string RunPose = "Run";
    std::string IdlePose = "Idle";
    float DistanceToGround = 0.1f;  // reach of the ground ray below the collider's centre, less 0.1

    static void bind(eng::Binder<Enemy>& b);

    void start() override;
    void update() override;

    bool GroundChecking();

    // Read by tests.
    int currentState() const { return state; }
    float fallVelocity() const { return fallvelocity; }
    const eng::vec3& direction() const { return moveDirection; }
    bool grounded() const { return isGrounded; }

private:
    float fallvelocity = 0;
    eng::vec3 moveDirection{0.0f};
    int state = 0;  // 0 running toward the target, 1 idle
    eng::Ref<phys::CharacterController> characterController;
    bool isGrounded = false;

    anim::AnimationComponent* animation();
    void setUpError(const std::string& what);
    eng::ReportOnce report_;
};

}  // namespace game
