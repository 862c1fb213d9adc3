/*
 * Plays one animator state on each enable, through the Animator that awake looked up, and counts
 * the calls that report success.
 */
#include "weapons/GunFire.h"

#include "platform/anim/AnimComponents.h"
#include "platform/engine/Log.h"
#include "platform/engine/SetupError.h"

namespace game {

void GunFire::bind(eng::Binder<GunFire>&) {}

void GunFire::awake() {
    anim = getComponent<anim::AnimatorComponent>();
}

void GunFire::onEnable() {
    anim::AnimatorComponent* a = anim.get();
    if (!a) {
        eng::setupError(*this, "has no Animator");
        return;
    }
    if (a->play(kState)) ++plays_;
}

}  // namespace game
