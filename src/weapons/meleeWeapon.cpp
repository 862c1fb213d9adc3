/*
 * Carries out a melee strike in two stages: the sound and clip start at once, and a routine takes
 * the hit after a delay. Both stages use the component references that awake looks up. awake
 * itself reports nothing, so a reference left empty surfaces as a set-up error at the stage that
 * needs it.
 */
#include "weapons/meleeWeapon.h"

#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SetupError.h"
#include "platform/kits/RaycastFirer.h"

namespace game {

void meleeWeapon::bind(eng::Binder<meleeWeapon>& b) {
    b.field("attackSound", &meleeWeapon::attackSound);
    b.field("myAudioSource", &meleeWeapon::myAudioSource);
    b.field("attackAnims", &meleeWeapon::attackAnims);
    b.field("rayfirer", &meleeWeapon::rayfirer);
    b.field("firedelay", &meleeWeapon::firedelay);
    b.method("melee", &meleeWeapon::melee);
    b.method("firedelayed", &meleeWeapon::firedelayed);
}

void meleeWeapon::awake() {
    myanimation = getComponent<anim::AnimationComponent>();
    if (eng::GameObject* r = rayfirer.get()) weaponfirer = r->getComponent<kits::RaycastFirer>();
}

void meleeWeapon::melee() {
    anim::AnimationComponent* a = myanimation.get();
    // A missing Animation component passes this check, so such a strike still plays its sound
    // before the error below.
    if (a && a->isPlaying()) return;
    // The clip is drawn before the sound; an empty list only stops the strike after the sound.
    const int count = static_cast<int>(attackAnims.size());
    const int index = count > 0 ? eng::Random::range(0, count) : -1;

    if (audio::AudioSource* src = myAudioSource.get()) {
        src->setClip(attackSound);
        // Varies the pitch from strike to strike; a draw of 0.5 gives 0.95.
        src->setPitch(0.9f + 0.1f * eng::Random::value());
        src->play();
    } else {
        eng::setupError(*this, "myAudioSource is not set");
        return;
    }
    if (index < 0) {
        eng::setupError(*this, "attackAnims is empty");
        return;
    }
    if (!a) {
        eng::setupError(*this, "there is no Animation component");
        return;
    }
    a->play(attackAnims[static_cast<size_t>(index)]);
    startRoutine(firedelayed(firedelay));
}

eng::Routine meleeWeapon::firedelayed(float waitTime) {
    co_await eng::Seconds(waitTime);
    // Looked at only when the hit is due, so a missing firer is reported after the sound and clip
    // have started.
    if (kits::RaycastFirer* f = weaponfirer.get())
        f->meleeShot();
    else
        eng::setupError(*this, "rayfirer carries no RaycastFirer");
}

}  // namespace game
