/*
 * Damage is the single path for both props: ApplyDamage converts its int and forwards to it, and
 * the names given in bind let message senders reach either method.
 */
#include "platform/kits/Breakables.h"

#include "platform/kits/GrenadeThrower.h"

namespace kits {

void Crate::bind(eng::Binder<Crate>& b) {
    b.field("hp", &Crate::hp);
    b.field("brokenVersion", &Crate::brokenVersion);
    b.method("Damage", &Crate::Damage);
    b.method("ApplyDamage", &Crate::ApplyDamage);
}

void Crate::Damage(float amount) {
    // Written as a negated test so that a NaN is turned away together with zero and negative
    // amounts.
    if (broken_ || !(amount > 0)) return;
    hp -= amount;
    if (hp > 0) return;
    // Set before the copy is made, so a later Damage call cannot spawn a second one.
    broken_ = true;
    if (eng::GameObject* src = brokenVersion.get()) {
        eng::GameObject* b =
            gameObject().engine().instantiate(*src, transform().position(), transform().rotation());
        if (b) b->setActive(true);
    }
    eng::destroy(&gameObject());
}

void Explosive::bind(eng::Binder<Explosive>& b) {
    b.field("hp", &Explosive::hp);
    b.field("explosion", &Explosive::explosion);
    b.method("Damage", &Explosive::Damage);
    b.method("ApplyDamage", &Explosive::ApplyDamage);
}

void Explosive::Damage(float amount) {
    if (exploded_ || !(amount > 0)) return;
    hp -= amount;
    if (hp > 0) return;
    exploded_ = true;
    spawnExplosion(explosion.get(), transform().position());
    eng::destroy(&gameObject());
}

}  // namespace kits
