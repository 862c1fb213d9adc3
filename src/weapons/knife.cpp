/*
 * Runs a melee weapon with two stances, A and B, each with its own attack clips. onstart readies
 * it: it silences sound and animation, loads the ray-cast firer with this weapon's numbers and
 * finds the inventory, without which update does nothing but report. Each frame update eases the
 * cameras, looks for a grenade press, moves the model and only then passes presses to doswitch and
 * fire. Hits and throws finish later in coroutines; isA, retract and the playing animation are the
 * state these methods share.
 */
#include "weapons/knife.h"

#include <algorithm>

#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/kits/GrenadeThrower.h"
#include "platform/kits/PlayerController.h"
#include "platform/kits/RaycastFirer.h"
#include "platform/kits/PlayHold.h"
#include "platform/kits/VirtualInput.h"
#include "platform/kits/WeaponSelector.h"
#include "platform/render/Camera.h"

namespace game {

void knife::bind(eng::Binder<knife>& b) {
    b.field("normalposition", &knife::normalposition);
    b.field("speed", &knife::speed);
    b.field("player", &knife::player);
    b.field("myAudioSource", &knife::myAudioSource);
    b.field("fireAudioSource", &knife::fireAudioSource);
    b.field("fireSounds", &knife::fireSounds);
    b.field("readySound", &knife::readySound);
    b.field("fireAnimsA", &knife::fireAnimsA);
    b.field("fireAnimsB", &knife::fireAnimsB);
    b.field("hideA", &knife::hideA);
    b.field("hideB", &knife::hideB);
    b.field("readytoA", &knife::readytoA);
    b.field("switchA", &knife::switchA);
    b.field("switchB", &knife::switchB);
    b.field("normalFOV", &knife::normalFOV);
    b.field("weaponnormalFOV", &knife::weaponnormalFOV);
    b.field("inaccuracy", &knife::inaccuracy);
    b.field("force", &knife::force);
    b.field("damage", &knife::damage);
    b.field("range", &knife::range);
    b.field("retractPos", &knife::retractPos);
    b.field("rayfirer", &knife::rayfirer);
    b.field("grenadethrower", &knife::grenadethrower);
    b.field("runXrotation", &knife::runXrotation);
    b.field("runYrotation", &knife::runYrotation);
    b.field("runposition", &knife::runposition);
    b.field("weaponcamera", &knife::weaponcamera);
    b.method("onstart", &knife::onstart);
    b.method("fire", &knife::fire);
    b.method("firedelayed", &knife::firedelayed);
    b.method("doswitch", &knife::doswitch);
    b.method("setThrowGrenade", &knife::setThrowGrenade);
    b.method("doRetract", &knife::doRetract);
    b.method("doNormal", &knife::doNormal);
}

bool knife::setupError(const char* what) {
    return report_.setupError(*this, what);
}

// A playing clip is the lock that keeps swings, switches and throws apart, with no timer of its
// own. A missing Animation component counts as not busy, so fire and doswitch test for it
// themselves.
bool knife::busy() const {
    const anim::AnimationComponent* a = myanimation.get();
    return a && a->isPlaying();
}

// Any of these may come up empty without an error here: onstart looks for the firer again and
// reports a missing animation, and update reports a missing controller.
void knife::awake() {
    if (eng::GameObject* r = rayfirer.get()) weaponfirer = r->getComponent<kits::RaycastFirer>();
    if (eng::GameObject* p = player.get()) playercontrol = p->getComponent<kits::PlayerController>();
    myanimation = getComponent<anim::AnimationComponent>();
}

void knife::start() {
    if (anim::AnimationComponent* a = myanimation.get()) a->stop();
    onstart();
}

// Runs at the first start and again from doNormal, so it has to work on a knife already in use.
// The first missing piece ends it, and the steps after that are skipped, the ready sound and clip
// among them.
void knife::onstart() {
    audio::AudioSource* ready = myAudioSource.get();
    audio::AudioSource* fireSrc = fireAudioSource.get();
    // setupError returns a bool; the cast to void lets a void method report and return in one
    // statement.
    if (!ready) return void(setupError("myAudioSource is not set"));
    ready->stop();
    if (!fireSrc) return void(setupError("fireAudioSource is not set"));
    fireSrc->stop();

    retract = false;
    anim::AnimationComponent* a = myanimation.get();
    if (!a) return void(setupError("there is no Animation component on the knife"));
    a->stop();

    if (!weaponfirer) {
        eng::GameObject* r = rayfirer.get();
        if (!r) return void(setupError("rayfirer is not set"));
        weaponfirer = r->getComponent<kits::RaycastFirer>();
        if (!weaponfirer) return void(setupError("rayfirer carries no RaycastFirer"));
    }
    kits::RaycastFirer* f = weaponfirer.get();
    // The firer keeps its own copies of these numbers, so a change to the knife's fields reaches
    // it only at the next onstart.
    f->inaccuracy = inaccuracy;
    f->range = range;
    f->force = force;
    f->damage = damage;
    f->projectileCount = 1;

    if (!inventory) {
        eng::GameObject* p = player.get();
        if (!p) return void(setupError("player is not set"));
        inventory = p->getComponent<kits::WeaponSelector>();
        if (!inventory) return void(setupError("player carries no WeaponSelector"));
        // Only when the selector is first found: later readies keep the table as it is.
        inventory->initAmmo(-1);
    }
    inventory->hideAim();

    ready->setClip(readySound);
    ready->setLoop(false);
    ready->play();

    a->play(readytoA);
    // Readying ends in stance A, whichever stance was in use before, to match the clip just
    // started.
    isA = true;
}

void knife::update() {
    const float dt = eng::Time::deltaTime();
    const float step = speed * dt;

    kits::WeaponSelector* inv = inventory.get();
    if (!inv) return void(setupError("no weapon selector found on player"));
    // Written every frame, so a count left by another weapon does not stay while the knife is in
    // use.
    inv->currentAmmo = 0;

    render::Camera* mainCam = render::Camera::main();
    if (!mainCam) return void(setupError("there is no main camera"));
    // The share of the remaining gap closed in this frame: at 0.02 seconds it is 0.04, so a gap of
    // 10 degrees shrinks by 0.4. The clamp keeps a frame longer than half a second from
    // overshooting.
    const float t = eng::clamp01(2.0f * dt);
    mainCam->fieldOfView += (normalFOV - mainCam->fieldOfView) * t;
    render::Camera* weaponCam = weaponcamera.get();
    if (!weaponCam) return void(setupError("weaponcamera is not set"));
    weaponCam->fieldOfView += (weaponnormalFOV - weaponCam->fieldOfView) * t;

    eng::Input& in = gameObject().engine().input();
    // Paused, a dialog or an ad: no throw, swing or switch, and a press meanwhile is spent.
    const bool held = kits::weaponsHeld();
    const bool grenadePressed = in.getButton("ThrowGrenade");
    // During normal play a button that is down leaves the flag as it was, so a press begun in a
    // pause does not throw when play resumes; letting go clears it.
    if (held || !grenadePressed) grenadeSpent_ = held && grenadePressed;
    const float sinceLoad = eng::Time::timeSinceLevelLoad();
    if (!held && grenadePressed && !grenadeSpent_ && !busy() && inv->grenade >= 1 &&
        sinceLoad > inv->lastGrenadeThrowTime + kGrenadeSpacing) {
        // Stamped before the routine starts, so the spacing counts from the press and the next
        // frame cannot start a second throw.
        inv->lastGrenadeThrowTime = sinceLoad;
        startRoutine(setThrowGrenade());
    }

    eng::Transform& tr = transform();
    if (retract) {
        // Lowering goes at twice the pace of the other moves. wantedrotation is not set here, so
        // the turn chosen before the throw goes on.
        tr.setLocalPosition(eng::moveTowards(tr.localPosition(), retractPos, 2.0f * step));
    } else {
        kits::PlayerController* pc = playercontrol.get();
        if (!pc) return void(setupError("player carries no PlayerController"));
        if (pc->running) {
            tr.setLocalPosition(eng::moveTowards(tr.localPosition(), runposition, step));
            // Only the target is chosen here; the blend below does the turning for all three
            // cases.
            wantedrotation = eng::vec3(runXrotation, runYrotation, 0.0f);
        } else {
            wantedrotation = eng::vec3(0.0f);
            tr.setLocalPosition(eng::moveTowards(tr.localPosition(), normalposition, step));
        }
    }
    // Each frame closes a share of the turn that is left, so the motion slows as it nears the
    // target. The clamp stops a long frame from turning past it.
    tr.setLocalRotation(
        eng::nlerp(tr.localRotation(), eng::eulerToQuat(wantedrotation), eng::clamp01(3.0f * step)));

    // Returns only after the motion above, so a hold blocks switches and swings without freezing
    // the model or the cameras by itself.
    if (held) return;
    // The switch goes first: when both are pressed in one frame, the clip it starts makes fire
    // return at its busy test.
    if (kits::virtualPressed(in, "Aim")) doswitch();
    if (kits::virtualPressed(in, "Fire1")) fire();
}

void knife::fire() {
    if (busy()) return;
    audio::AudioSource* src = fireAudioSource.get();
    if (!src) return void(setupError("fireAudioSource is not set"));
    if (fireSounds.empty()) return void(setupError("fireSounds is empty"));
    // The upper bound is left out, so three sounds give an index of 0, 1 or 2. The empty list was
    // refused above, as there would be nothing to pick.
    src->setClip(fireSounds[static_cast<size_t>(eng::Random::range(0, static_cast<int>(fireSounds.size())))]);
    src->setPitch(0.98f + 0.1f * eng::Random::value());
    src->play();

    const std::vector<std::string>& anims = isA ? fireAnimsA : fireAnimsB;
    if (anims.empty()) return void(setupError(isA ? "fireAnimsA is empty" : "fireAnimsB is empty"));
    anim::AnimationComponent* a = myanimation.get();
    if (!a) return void(setupError("there is no Animation component on the knife"));
    const std::string& clip =
        anims[static_cast<size_t>(eng::Random::range(0, static_cast<int>(anims.size())))];
    if (!a->setDefaultClip(clip)) return void(setupError("an attack clip is not in the clip set"));
    a->play();

    // The hit is a separate routine, so the blow lands kHitDelay seconds into the swing and fire
    // returns at once.
    startRoutine(firedelayed(kHitDelay));
}

eng::Routine knife::firedelayed(float waitTime) {
    co_await eng::Seconds(waitTime);
    // Looked up after the wait, since the firer may have gone during the delay.
    if (kits::RaycastFirer* f = weaponfirer.get())
        f->meleeShot();
    else
        setupError("there is no ray-cast firer for the hit");
}

void knife::doswitch() {
    if (busy()) return;
    anim::AnimationComponent* a = myanimation.get();
    if (!a) return void(setupError("there is no Animation component on the knife"));
    // Set A switches into B and back.
    if (!a->setDefaultClip(isA ? switchB : switchA))
        return void(setupError(isA ? "switchB is not in the clip set" : "switchA is not in the clip set"));
    a->play();
    // Flipped as the clip starts, since the busy test already keeps swings out until it ends. It
    // also comes before the audio check, so a missing source cannot leave the stance out of step
    // with the animation.
    isA = !isA;
    audio::AudioSource* src = myAudioSource.get();
    if (!src) return void(setupError("myAudioSource is not set"));
    src->setClip(readySound);
    src->setLoop(false);
    src->setVolume(1.0f);
    src->play();
}

eng::Routine knife::setThrowGrenade() {
    // From here update draws the knife towards retractPos, until the flag is cleared after the
    // wait.
    retract = true;
    eng::GameObject* thrower = grenadethrower.get();
    if (!thrower) {
        setupError("grenadethrower is not set");
        co_return;
    }
    thrower->setActive(true);
    static const eng::MessageName kThrow("throwstuff");
    thrower->broadcastMessage(kThrow);

    std::optional<float> length;
    // Read again because the broadcast may have removed the thrower. An Animator on the thrower
    // itself is taken before one on a child.
    if (eng::GameObject* g = grenadethrower.get()) {
        auto* animator = g->getComponent<anim::AnimatorComponent>();
        if (!animator) animator = g->getComponentInChildren<anim::AnimatorComponent>(true);
        if (animator) length = animator->stateLength(kits::GrenadeThrower::kThrowState);
    }
    if (!length) {
        setupError("the grenade thrower has no \"throwAnim\" state");
        co_return;
    }
    // The wait comes from the state's own length, so a longer or shorter throw animation needs no
    // change here.
    co_await eng::Seconds(*length);
    retract = false;
    if (eng::GameObject* g = grenadethrower.get()) g->setActive(false);
}

// Plays the hide clip of the current stance and leaves `retract` alone; that flag belongs to the
// grenade throw.
void knife::doRetract() {
    anim::AnimationComponent* a = myanimation.get();
    if (!a) return void(setupError("there is no Animation component on the knife"));
    a->play(isA ? hideA : hideB);
}

void knife::doNormal() {
    // onstart clears this too, but only after its two audio checks; clearing it here brings the
    // knife back up even if one of them fails.
    retract = false;
    onstart();
}

}  // namespace game
