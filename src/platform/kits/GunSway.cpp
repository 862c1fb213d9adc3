/*
 * Moves the gun holder around its rest pose from four sources: shot kick, reload drop, look sway
 * and walking bob. start() records the rest pose, and lateUpdate() eases each source separately,
 * then writes their sum. It learns of shots by comparing the active gun's shot counter with the
 * last value seen, so the gun needs no link back to it.
 */
#include "platform/kits/GunSway.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/kits/Gun.h"

namespace kits {

void GunSway::bind(eng::Binder<GunSway>& b) {
    b.field("sway", &GunSway::sway);
    b.field("maxSway", &GunSway::maxSway);
    b.field("bob", &GunSway::bob);
    b.field("bobRate", &GunSway::bobRate);
    b.field("kick", &GunSway::kick);
    b.field("kickAngle", &GunSway::kickAngle);
    b.field("recover", &GunSway::recover);
    b.field("reloadDrop", &GunSway::reloadDrop);
    b.field("reloadTilt", &GunSway::reloadTilt);
    b.field("aimedShare", &GunSway::aimedShare);
}

void GunSway::start() {
    restPosition_ = transform().localPosition();
    restRotation_ = transform().localRotation();
    lastWorld_ = transform().position();
}

// Looks at direct children only and takes the first that is active with its Gun enabled.
Gun* GunSway::activeGun() const {
    for (eng::Transform* child : transform().children()) {
        eng::GameObject& o = child->gameObject();
        if (!o.activeInHierarchy()) continue;
        if (Gun* g = o.getComponent<Gun>(); g && g->enabled()) return g;
    }
    return nullptr;
}

void GunSway::lateUpdate() {
    const float dt = eng::Time::deltaTime();
    // Also keeps the speed calculation below from dividing by zero.
    if (dt <= 0) return;  // paused: hold still
    const Gun* gun = activeGun();
    const float share = gun && gun->aiming() ? aimedShare : 1.0f;

    // A shot: the kick is added at once and settles back over a few frames.
    if (gun != lastGun_) {
        lastGun_ = gun;
        // A newly shown gun only sets the baseline, so shots it fired earlier give no kick now.
        lastShots_ = gun ? gun->shotsFired() : 0;
    } else if (gun && gun->shotsFired() > lastShots_) {
        const int shots = gun->shotsFired() - lastShots_;
        lastShots_ = gun->shotsFired();
        // Rapid fire stacks up to three shots' worth of kick and no further.
        kickBack_ = std::min(kickBack_ + kick * shots, kick * 3);
        kickUp_ = std::min(kickUp_ + kickAngle * shots, kickAngle * 3);
    }
    // The exponential makes settling independent of frame rate: with recover at 10, a 0.02 s frame
    // removes about 18 percent.
    const float settle = 1.0f - std::exp(-recover * dt);
    kickBack_ -= kickBack_ * settle;
    kickUp_ -= kickUp_ * settle;

    // Reloading: down and rolled over, eased in and out.
    const float dropTarget = gun && gun->reloading() ? 1.0f : 0.0f;
    drop_ += (dropTarget - drop_) * (1.0f - std::exp(-8.0f * dt));

    // Look: the gun trails the turn a little.
    eng::Input& in = eng::engine().input();
    // Negated so the gun lags behind the turn; the clamp stops a fast flick from throwing it out
    // of place.
    const eng::vec3 swayTarget =
        glm::clamp(eng::vec3(-in.getAxis("Mouse X"), -in.getAxis("Mouse Y"), 0.0f) * sway * share,
                   eng::vec3(-maxSway), eng::vec3(maxSway));
    swayNow_ += (swayTarget - swayNow_) * (1.0f - std::exp(-10.0f * dt));

    // Walking: the holder's own ground speed drives the step.
    const eng::vec3 world = transform().position();
    eng::vec3 moved = (world - lastWorld_) / dt;
    lastWorld_ = world;
    moved.y = 0;
    // Full bob is reached at 5 units per second, so 2.5 gives half. Vertical movement was dropped
    // above, so falling causes none.
    const float speed = std::min(glm::length(moved) / 5.0f, 1.0f);
    walk_ += (speed - walk_) * (1.0f - std::exp(-6.0f * dt));
    // Wrapped at a full turn to keep the phase small and precise over a long walk.
    stepPhase_ = std::fmod(stepPhase_ + bobRate * walk_ * dt * 6.2831853f, 6.2831853f);
    // The absolute sine dips twice per cycle while the cosine swings sideways once, giving one dip
    // for each footstep.
    const float bobY = -std::fabs(std::sin(stepPhase_)) * bob * walk_ * share;
    const float bobX = std::cos(stepPhase_) * bob * 0.5f * walk_ * share;

    offset_ = eng::vec3(swayNow_.x + bobX, swayNow_.y + bobY - reloadDrop * drop_, -kickBack_);
    pitch_ = kickUp_;
    roll_ = reloadTilt * drop_;
    // Built from the stored rest pose, not the current one, so offsets never accumulate.
    transform().setLocalPosition(restPosition_ + offset_);
    transform().setLocalRotation(restRotation_ * eng::eulerToQuat(eng::vec3(-pitch_, 0.0f, roll_)));
}

}  // namespace kits
