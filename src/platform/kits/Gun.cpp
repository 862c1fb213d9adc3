/*
 * Turns the fire, aim, reload and melee controls into shots, zoom and timed routines. update()
 * runs each frame: it ends the fire effect, passes the magazine count to the selector, moves the
 * zoom, and then decides whether the trigger counts. Reloads and strikes run as routines that
 * raise reloading_ or melee_ for their duration, and those flags block shots and each other.
 * onDisable() clears this state by hand, because a stopped routine never reaches the lines that
 * would.
 */
#include "platform/kits/Gun.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Random.h"
#include "platform/kits/PlayHold.h"
#include "platform/kits/ShotLayers.h"
#include "platform/kits/VirtualInput.h"
#include "platform/kits/WeaponSelector.h"
#include "platform/render/Camera.h"

namespace kits {

void Gun::bind(eng::Binder<Gun>& b) {
    b.field("damage", &Gun::damage);
    b.field("hitForce", &Gun::hitForce);
    b.field("blastRadius", &Gun::blastRadius);
    b.field("range", &Gun::range);
    b.field("bulletSpeed", &Gun::bulletSpeed);
    b.field("bulletGravity", &Gun::bulletGravity);
    b.field("penetration", &Gun::penetration);
    b.field("spread", &Gun::spread);
    b.field("hitLayers", &Gun::hitLayers);
    b.field("projectiles", &Gun::projectiles);
    b.field("fireRate", &Gun::fireRate);
    b.field("automatic", &Gun::automatic);
    b.field("magazineSize", &Gun::magazineSize);
    b.field("ammoInMagazine", &Gun::ammoInMagazine);
    b.field("reserveAmmo", &Gun::reserveAmmo);
    b.field("reloadTime", &Gun::reloadTime);
    b.field("normalCamera", &Gun::normalCamera);
    b.field("normalFOV", &Gun::normalFOV);
    b.field("zoomFOV", &Gun::zoomFOV);
    b.field("zoomSpeed", &Gun::zoomSpeed);
    b.field("meleeAttachment", &Gun::meleeAttachment);
    b.field("fireEffect", &Gun::fireEffect);
    b.field("fireEffectTime", &Gun::fireEffectTime);
    b.field("audioSource", &Gun::audioSource);
    b.field("fireSound", &Gun::fireSound);
    b.field("reloadSound", &Gun::reloadSound);
    b.field("shotEffects", &Gun::shotEffects);
    b.method("Fire", &Gun::Fire);
    b.method("Reload", &Gun::Reload);
    b.method("MeleeStrike", &Gun::MeleeStrike);
    b.method("doRetract", &Gun::doRetract);
    b.method("doNormal", &Gun::doNormal);
    b.method("reloadRoutine", &Gun::reloadRoutine);
    b.method("meleeRoutine", &Gun::meleeRoutine);
}

uint32_t Gun::layerMask() const {
    return shotLayerMask(hitLayers);
}

// Built afresh for each shot, so a changed field takes effect with the next one; all projectiles
// of a shot share one copy.
BulletSettings Gun::bulletSettings() const {
    BulletSettings s;
    s.damage = damage;
    s.hitForce = hitForce;
    s.blastRadius = blastRadius;
    s.speed = bulletSpeed;
    s.gravity = bulletGravity;
    s.range = range;
    s.penetration = penetration;
    s.layerMask = layerMask();
    return s;
}

void Gun::update() {
    const float dt = eng::Time::deltaTime();
    const double now = eng::engine().time().time;
    eng::Input& in = gameObject().engine().input();

    // A negative effectUntil_ means no effect is showing. The effect goes off on the first frame
    // at or past its end time, so it can outlast fireEffectTime by part of a frame.
    if (effectUntil_ >= 0 && now >= effectUntil_) {
        effectUntil_ = -1;
        if (eng::GameObject* fx = fireEffect.get()) fx->setActive(false);
    }

    // The selector on the player shows what is left in the magazine.
    if (auto* selector = gameObject().getComponentInParent<WeaponSelector>())
        selector->currentAmmo = ammoInMagazine;

    const bool wasAiming = aiming_;
    // A melee strike forces the aim off; if the button is still held when the strike ends, the
    // zoom starts again by itself. The overlay is told only when the state changes.
    aiming_ = !melee_ && virtualPressed(in, "Aim");
    if (aiming_ != wasAiming) showAimOverlay(aiming_);
    updateZoom(dt);

    const bool pressed = virtualPressed(in, "Fire1");
    // Placed after the aim and zoom, which keep running while play is held, and before reload,
    // melee and fire, which do not.
    if (weaponsHeld()) {
        // Paused, a dialog or an ad: the pull is spent, not kept for when play goes on.
        triggerSpent_ = pressed;
        firePressedBefore_ = pressed;
        return;
    }
    if (!pressed) triggerSpent_ = false;

    if (in.getButtonDown("Reload") || in.getKeyDown(eng::Key::R)) Reload();
    if (in.getButtonDown("Melee")) MeleeStrike();

    // An automatic gun fires for as long as the button is down; otherwise only the frame where it
    // goes down counts.
    const bool trigger = !triggerSpent_ && (automatic ? pressed : pressed && !firePressedBefore_);
    // Stored before the checks below, so a single-shot press made during the cooldown, a reload or
    // a strike is lost, not fired later.
    firePressedBefore_ = pressed;
    if (!trigger || melee_ || reloading_ || now < nextShotTime_) return;
    if (ammoInMagazine <= 0) {
        Reload();
        return;
    }
    Fire();
}

bool Gun::Fire() {
    if (reloading_ || melee_ || ammoInMagazine <= 0) return false;
    const double now = eng::engine().time().time;
    // The rate limit is only recorded here; update() is what waits for it, so a direct call to
    // Fire() ignores it. At fireRate 5 the next shot from the controls comes 0.2 s later; a rate
    // of zero or less sets no wait.
    nextShotTime_ = now + (fireRate > 0 ? 1.0 / fireRate : 0.0);
    --ammoInMagazine;
    ++shots_;

    const eng::Transform& from = normalCamera ? normalCamera->transform() : transform();
    const BulletSettings s = bulletSettings();
    for (int i = 0; i < std::max(projectiles, 1); ++i) {
        // Offsets are added to a unit forward vector, so spread acts as a slope: 0.05 deviates by
        // at most about 2.9 degrees on each axis. Each projectile draws its own offsets.
        eng::vec3 dir = from.forward();
        if (spread > 0)
            dir += from.up() * eng::Random::range(-spread, spread) +
                   from.right() * eng::Random::range(-spread, spread);
        fireBullet(from.position(), dir, s);
    }

    if (audio::AudioSource* src = audioSource.get(); src && fireSound) src->playOneShot(fireSound);
    if (eng::GameObject* fx = fireEffect.get()) {
        // Off and on again, so that the effect's components see a fresh enable for every shot.
        fx->setActive(false);
        fx->setActive(true);
        effectUntil_ = now + fireEffectTime;
    }
    static const eng::MessageName kPlay("Play");
    for (const eng::Ref<eng::GameObject>& e : shotEffects)
        if (eng::GameObject* o = e.get()) o->sendMessage(kPlay);
    return true;
}

void Gun::Reload() {
    // Only a reserve of exactly 0 refuses the reload, since a negative one is unlimited.
    if (reloading_ || melee_ || ammoInMagazine >= magazineSize || reserveAmmo == 0) return;
    startRoutine(reloadRoutine());
}

eng::Routine Gun::reloadRoutine() {
    reloading_ = true;
    if (audio::AudioSource* src = audioSource.get(); src && reloadSound) src->playOneShot(reloadSound);
    co_await eng::Seconds(reloadTime);
    // Worked out after the wait, from the counts at that moment. With 12 of 30 rounds loaded and
    // 10 in reserve, 18 are wanted, 10 are taken, and the gun ends with 22 and an empty reserve.
    const int wanted = std::max(magazineSize - ammoInMagazine, 0);
    const int taken = reserveAmmo < 0 ? wanted : std::min(wanted, reserveAmmo);
    ammoInMagazine += taken;
    if (reserveAmmo > 0) reserveAmmo -= taken;
    reloading_ = false;
}

void Gun::MeleeStrike() {
    if (melee_ || !meleeAttachment) return;
    startRoutine(meleeRoutine());
}

eng::Routine Gun::meleeRoutine() {
    eng::GameObject* attachment = meleeAttachment.get();
    if (!attachment) co_return;
    melee_ = true;
    attachment->setActive(true);
    static const eng::MessageName kMelee("melee");
    attachment->broadcastMessage(kMelee);
    float length = 0.0f;
    // Fetched again after the broadcast, and once more after the wait, because the attachment may
    // have been destroyed in between. Without an animation or clip the length stays 0.
    if (eng::GameObject* a = meleeAttachment.get())
        if (auto* animation = a->getComponent<anim::AnimationComponent>())
            length = animation->clipLength(animation->defaultClip()).value_or(0.0f);
    co_await eng::Seconds(length);
    if (eng::GameObject* a = meleeAttachment.get()) a->setActive(false);
    melee_ = false;
}

void Gun::updateZoom(float dt) {
    render::Camera* cam = normalCamera.get();
    if (!cam) return;
    const float target = aiming_ ? zoomFOV : normalFOV;
    // Capped at 1 so a long frame cannot overshoot. Going from 60 to 30 at zoomSpeed 10 and a 0.02
    // s frame, the share is 0.2 and the view narrows to 54, then 49.2.
    const float t = std::clamp(zoomSpeed * dt, 0.0f, 1.0f);
    float fov = cam->fieldOfView + (target - cam->fieldOfView) * t;
    // Easing alone only creeps toward the target; snapping the last hundredth lets the exact
    // comparison with normalFOV below clear zoomed_.
    if (std::abs(target - fov) < 0.01f) fov = target;
    cam->fieldOfView = fov;
    zoomed_ = fov != normalFOV;
}

void Gun::showAimOverlay(bool on) {
    if (auto* selector = gameObject().getComponentInParent<WeaponSelector>()) {
        if (on)
            selector->showAim();
        else
            selector->hideAim();
    }
}

// Jumps straight to the normal view instead of easing, since a gun being put away gets no more
// updates to finish it. The overlay is hidden before aiming_ is cleared, as that flag tells
// whether it was shown.
void Gun::endZoom() {
    if (aiming_) showAimOverlay(false);
    aiming_ = false;
    zoomed_ = false;
    if (render::Camera* cam = normalCamera.get()) cam->fieldOfView = normalFOV;
}

void Gun::onDisable() {
    // Routines stop with the object: a reload or a strike in progress is abandoned.
    reloading_ = false;
    if (melee_) {
        melee_ = false;
        if (eng::GameObject* a = meleeAttachment.get()) a->setActive(false);
    }
    firePressedBefore_ = false;
    triggerSpent_ = false;
    if (effectUntil_ >= 0) {
        effectUntil_ = -1;
        if (eng::GameObject* fx = fireEffect.get()) fx->setActive(false);
    }
    // zoomed_ covers a gun switched off after the aim was released but before the view had eased
    // back.
    if (aiming_ || zoomed_) endZoom();
}

void Gun::doRetract() {
    if (aiming_ || zoomed_) endZoom();
}

// Treats the trigger as already down, so a button held while the weapon comes back does not fire a
// single-shot gun until it is pressed again. Automatic guns do not look at this flag.
void Gun::doNormal() {
    firePressedBefore_ = true;
}

}  // namespace kits
