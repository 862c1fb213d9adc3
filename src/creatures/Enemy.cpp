/*
 * Runs a creature through a fixed order of steps each frame: choose a target and state, probe the
 * ground, turn, fade the animation and set the horizontal direction, then move the controller and
 * update the fall speed. start() has to run first, since it caches the controller that both the
 * ground probe and the move use. The decision leaves its result in members that the later steps
 * read, while moveDirection and fallvelocity carry over into the next frame.
 */
#include "creatures/Enemy.h"

#include "platform/anim/AnimComponents.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SetupError.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace game {

void Enemy::bind(eng::Binder<Enemy>& b) {
    b.field("GravityMult", &Enemy::GravityMult);
    b.field("Slip", &Enemy::Slip);
    b.field("Myself", &Enemy::Myself);
    b.field("Speed", &Enemy::Speed);
    b.field("targetPosition", &Enemy::targetPosition);
    b.field("timethink", &Enemy::timethink);
    b.field("RunPose", &Enemy::RunPose);
    b.field("IdlePose", &Enemy::IdlePose);
    b.field("DistanceToGround", &Enemy::DistanceToGround);
    b.method("GroundChecking", &Enemy::GroundChecking);
}

void Enemy::setUpError(const std::string& what) {
    report_.setupError(*this, what);  // once, not every frame
}

// Looks the component up on each call, so a changed Myself takes effect at once. Returns null
// after reporting, which callers must test.
anim::AnimationComponent* Enemy::animation() {
    eng::GameObject* m = Myself.get();
    auto* a = m ? m->getComponent<anim::AnimationComponent>() : nullptr;
    if (!a) setUpError("Myself has no Animation");
    return a;
}

void Enemy::start() {
    // Comes before animation(), which reads Myself.
    if (!Myself) Myself = &gameObject();
    characterController = getComponent<phys::CharacterController>();
    if (!characterController) setUpError("no CharacterController on its object");
    if (auto* a = animation()) a->playQueued(IdlePose);
}

void Enemy::update() {
    const float dt = eng::Time::deltaTime();

    if (timethink > 0) {
        // After a draw of 100, the next 100 frames count down to 0 and the frame after them
        // decides.
        --timethink;
    } else {
        const int x = eng::Random::range(kMapMin, kMapMax);
        const int z = eng::Random::range(kMapMin, kMapMax);
        targetPosition = eng::vec3(static_cast<float>(x), 0.0f, static_cast<float>(z));
        timethink = eng::Random::range(kThinkMin, kThinkMax);
        state = eng::Random::range(0, 2);
    }

    isGrounded = GroundChecking();

    eng::Transform& t = transform();
    const eng::vec3 pos = t.position();
    // Levels the target with the creature, so distance and facing are purely horizontal and it
    // never tilts toward the point.
    targetPosition.y = pos.y;
    const eng::vec3 toTarget = targetPosition - pos;
    const float dist = glm::length(toTarget);
    // Dividing by a length near zero would put NaN or huge values into the direction.
    const eng::vec3 dir = dist < 0.00001f ? eng::vec3(0.0f) : toTarget / dist;

    // Standing on its target it has no direction to face: it keeps the facing it has.
    if (dist >= 0.00001f) t.setRotation(eng::nlerp(t.rotation(), eng::lookRotation(dir), kTurnRate * dt));

    anim::AnimationComponent* a = animation();
    if (!a) return;
    if (state == 0) {
        a->crossFade(RunPose, kCrossFade);
        // With Slip 10 and a frame of 0.02 s this closes 0.2 of the gap. The clamp stops a long
        // frame from overshooting the wanted direction.
        moveDirection += (dir - moveDirection) * eng::clamp01(Slip * dt);
    } else {
        a->crossFade(IdlePose, kCrossFade);
        moveDirection = eng::vec3(0.0f);
    }

    phys::CharacterController* cc = characterController.get();
    if (!cc) return;
    // Replaces whatever the blend above did to y, so only x and z are smoothed.
    moveDirection.y = fallvelocity;
    cc->move(
        eng::vec3(moveDirection.x * Speed * dt, fallvelocity * Speed * dt, moveDirection.z * Speed * dt));

    // Changed after the move, so it acts from the next frame on: 0.02 s at GravityMult 1 lowers it
    // by 1.8.
    if (!isGrounded) fallvelocity -= kGravity * GravityMult * dt;
}

bool Enemy::GroundChecking() {
    auto* c = getComponent<phys::Collider>();  // the character controller counts as one
    if (!c) return false;
    if (auto* cc = characterController.get(); cc && cc->isGrounded()) return true;
    const phys::Aabb b = c->bounds();
    return phys::Physics::raycast(b.center(), eng::vec3(0, -1, 0), DistanceToGround + kGroundRayExtra);
}

}  // namespace game
