/*
 * Turns one call into ray casts that push, damage and mark what they strike. Both kinds of shot
 * draw two random offsets, build a direction from them and go through the same cast, which is told
 * the reach, push, damage and effect to use. A hit overwrites the stored last hit and last effect,
 * while a miss leaves both as they were. Damage goes out before the effect is placed, so the
 * effect step has to cope with a struck object that the damage has just removed.
 */
#include "platform/kits/RaycastFirer.h"

#include <algorithm>

#include "platform/engine/Random.h"
#include "platform/kits/ShotLayers.h"
#include "platform/physics/Rigidbody.h"

namespace kits {

namespace {

// Rotation that takes the up axis onto `normal`.
eng::quat upAlong(const eng::vec3& normal) {
    const float l = glm::length(normal);
    // A normal too short to give a direction leaves the effect unturned instead of dividing by
    // zero.
    if (l < 1e-6f) return eng::quat(1, 0, 0, 0);
    return glm::rotation(eng::vec3(0, 1, 0), normal / l);
}

}  // namespace

void RaycastFirer::bind(eng::Binder<RaycastFirer>& b) {
    b.field("inaccuracy", &RaycastFirer::inaccuracy);
    b.field("range", &RaycastFirer::range);
    b.field("force", &RaycastFirer::force);
    b.field("damage", &RaycastFirer::damage);
    b.field("projectileCount", &RaycastFirer::projectileCount);
    b.field("hitLayers", &RaycastFirer::hitLayers);
    b.field("bloodEffect", &RaycastFirer::bloodEffect);
    b.field("meleeImpact", &RaycastFirer::meleeImpact);
    b.field("impactEffect", &RaycastFirer::impactEffect);
    b.field("effectLifeTime", &RaycastFirer::effectLifeTime);
    b.method("MeleeShot", &RaycastFirer::MeleeShot);
    b.method("Fire", &RaycastFirer::Fire);
}

uint32_t RaycastFirer::layerMask() const {
    return shotLayerMask(hitLayers);
}

eng::vec3 RaycastFirer::castDirection(float a, float b) const {
    const eng::Transform& t = transform();
    // One offset of 0.02 tilts the ray by about 1.1 degrees. The two offsets fill a square, so a
    // shot into its corner strays about 1.4 times as far.
    return t.forward() + a * t.up() + b * t.right();
}

int RaycastFirer::fire() {
    int struck = 0;
    const eng::Ref<RaycastFirer> self(this);
    for (int i = 0; i < projectileCount; ++i) {
        const float a = eng::Random::range(-inaccuracy, inaccuracy);
        const float b = eng::Random::range(-inaccuracy, inaccuracy);
        if (cast(castDirection(a, b), range, force, damage, impactEffect.get())) ++struck;
        // The damage sent by a ray may remove this firer, so the loop stops before it reads the
        // firer's fields again.
        if (!self) break;
    }
    return struck;
}

bool RaycastFirer::meleeShot() {
    const float r1 = eng::Random::range(-kMeleeSpread, kMeleeSpread);
    const float r2 = eng::Random::range(-kMeleeSpread, kMeleeSpread);
    return cast(castDirection(r1, r2), kMeleeReach, kMeleePush, kMeleeDamage, meleeImpact.get());
}

bool RaycastFirer::cast(const eng::vec3& direction, float reach, float push, float amount,
                        eng::GameObject* otherEffect) {
    const float len = glm::length(direction);
    if (len < 1e-6f) return false;
    // Normalised so that the offsets, which lengthen the vector, stretch neither the reach nor the
    // push.
    const eng::vec3 dir = direction / len;
    phys::RaycastHit hit;
    if (!phys::Physics::raycast(transform().position(), dir, reach, layerMask(), hit)) return false;
    lastHit_ = hit;
    // Cleared at once, so that a hit that places no effect does not still report the one before.
    lastEffect_.reset();
    // Everything below is held by handle: a "Damage" answer may switch off or remove what was struck.
    const eng::Ref<eng::GameObject> struck(hit.gameObject());
    const eng::Ref<eng::GameObject> blood(bloodEffect);
    const eng::Ref<eng::GameObject> other(otherEffect);

    // The push comes before the damage message, while the struck body is still there to take it.
    if (phys::Rigidbody* rb = hit.rigidbody(); rb && !rb->isKinematic)
        rb->addForceAtPosition(dir * push, hit.point, phys::ForceMode::Force);
    static const eng::MessageName kDamage("Damage");
    if (eng::GameObject* o = struck.get()) o->sendMessageUpwards(kDamage, amount);

    eng::GameObject* o = struck.get();
    // Looked up after the message: an object that is gone by now counts as not flesh and gets the
    // other effect, unattached.
    const bool flesh = o && o->compareTag("flesh");
    eng::GameObject* source = flesh ? blood.get() : other.get();
    if (!source) return true;
    eng::Engine& engine = gameObject().engine();
    eng::GameObject* fx = engine.instantiate(*source, hit.point, upAlong(hit.normal));
    if (!fx) return true;
    fx->setActive(true);
    // Blood stays free in the world. Other effects follow what they struck, unless that object is
    // already due to be destroyed.
    if (!flesh && o && !o->destroyPending()) fx->transform().setParent(&o->transform(), true);
    // With a life time of 0 or less no removal is scheduled here.
    if (effectLifeTime > 0) engine.destroy(fx, effectLifeTime);
    lastEffect_ = fx;
    return true;
}

}  // namespace kits
