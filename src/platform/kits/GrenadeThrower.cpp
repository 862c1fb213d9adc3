/*
 * Spends a grenade from the weapon selector's count, then launches a copy of the template with its
 * own velocity; from there the copy runs its own life. The throw goes from throwstuff() through
 * the optional wait in release() to launch(). On the thrown copy, the fuse, a collision and damage
 * all end in Explode(), where one flag lets only the first of them through.
 */
#include "platform/kits/GrenadeThrower.h"

#include "platform/anim/AnimComponents.h"
#include "platform/engine/Log.h"
#include "platform/engine/SetupError.h"
#include "platform/kits/WeaponSelector.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace kits {

void GrenadeThrower::bind(eng::Binder<GrenadeThrower>& b) {
    b.field("selector", &GrenadeThrower::selector);
    b.field("grenade", &GrenadeThrower::grenade);
    b.field("throwPoint", &GrenadeThrower::throwPoint);
    b.field("throwSpeed", &GrenadeThrower::throwSpeed);
    b.field("upwardSpeed", &GrenadeThrower::upwardSpeed);
    b.field("releaseDelay", &GrenadeThrower::releaseDelay);
    b.method("throwstuff", &GrenadeThrower::throwstuff);
    b.method("release", &GrenadeThrower::release);
}

void GrenadeThrower::throwstuff() {
    WeaponSelector* inv = selector ? selector.get() : eng::findObjectOfType<WeaponSelector>();
    if (!inv) {
        eng::setupError(*this, "finds no weapon selector");
        return;
    }
    // The count is checked before the animation, so an empty selector gives no throw gesture
    // either.
    if (inv->grenade < 1) return;
    inv->grenade -= 1;
    if (auto* a = getComponent<anim::AnimatorComponent>()) a->play(kThrowState);
    // With a delay of zero or less the grenade leaves within this same call, without a routine.
    if (releaseDelay > 0)
        startRoutine(release());
    else
        launch();
}

eng::Routine GrenadeThrower::release() {
    co_await eng::Seconds(releaseDelay);
    launch();
}

eng::GameObject* GrenadeThrower::launch() {
    eng::GameObject* source = grenade.get();
    if (!source) {
        eng::setupError(*this, "has no grenade to throw");
        return nullptr;
    }
    const eng::Transform& from = throwPoint ? throwPoint->transform() : transform();
    eng::GameObject* g = gameObject().engine().instantiate(*source, from.position(), from.rotation());
    if (!g) return nullptr;
    // The template may be kept switched off in the scene; the copy has to be switched on.
    g->setActive(true);
    // World up is added after aiming: a level throw at 14 with 3 upward starts at about 14.3 units
    // per second.
    if (auto* rb = g->getComponent<phys::Rigidbody>())
        rb->setVelocity(from.forward() * throwSpeed + eng::vec3(0, upwardSpeed, 0));
    ++thrown_;
    return g;
}

// ---- Grenade ----------------------------------------------------------------------------------

eng::GameObject* spawnExplosion(const eng::GameObject* explosion, const eng::vec3& position) {
    if (!explosion || !eng::Engine::exists()) return nullptr;
    eng::GameObject* e = eng::engine().instantiate(*explosion, position, eng::quat(1, 0, 0, 0));
    if (e) e->setActive(true);
    return e;
}

void Grenade::bind(eng::Binder<Grenade>& b) {
    b.field("fuse", &Grenade::fuse);
    b.field("explodeOnImpact", &Grenade::explodeOnImpact);
    b.field("explosion", &Grenade::explosion);
    b.method("Damage", &Grenade::Damage);
    b.method("Explode", &Grenade::Explode);
    b.method("countdown", &Grenade::countdown);
}

void Grenade::start() {
    startRoutine(countdown());
}

eng::Routine Grenade::countdown() {
    co_await eng::Seconds(fuse);
    Explode();
}

void Grenade::onCollisionEnter(const phys::Collision&) {
    if (explodeOnImpact) Explode();
}

void Grenade::Damage(float) {
    Explode();
}

void Grenade::Explode() {
    if (exploded_) return;
    // Set before the explosion is placed, so damage coming back to this grenade from it cannot
    // start a second one.
    exploded_ = true;
    spawnExplosion(explosion.get(), transform().position());
    eng::destroy(&gameObject());
}

}  // namespace kits
