/*
 * Turns a bullet strike into a damage call on the target's manager, followed by sound and effect.
 * The manager is looked up at most once, by start or by the first hit, whichever comes first;
 * without one the strike is still heard and seen.
 */
#include "weapons/Hit_Body.h"

#include <climits>
#include <cmath>

#include "platform/kits/Bullet.h"

namespace game {

void Hit_Body::bind(eng::Binder<Hit_Body>& b) {
    b.inherit<kits::HitReceiver>();
    b.field("Suffix", &Hit_Body::Suffix);
    b.field("DamageMult", &Hit_Body::DamageMult);
    b.field("damageManage", &Hit_Body::damageManage);
}

void Hit_Body::resolveManager() {
    if (resolved_) return;
    // Set before the lookup, so a search that finds nothing is not repeated at every hit.
    resolved_ = true;
    if (damageManage) return;
    if (eng::GameObject* root = rootObject.get()) damageManage = root->getComponent<DamageManager>();
}

void Hit_Body::start() {
    resolveManager();
}

int Hit_Body::scaledDamage(float mult, int damage) {
    // The product in single precision, as the multiplier is kept: 0.7 × 10 makes 7, not 6.
    const float product = mult * static_cast<float>(damage);
    const double d = std::trunc(static_cast<double>(product));
    // Casting NaN or a value outside the int range to int is undefined behaviour, so these cases
    // leave first. The tests are made in double, which holds both int limits exactly.
    if (std::isnan(d)) return 0;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

void Hit_Body::OnHit(const phys::RaycastHit& hit, const kits::Bullet& bullet) {
    // A bullet may strike before the zone's first frame (the frame it was placed).
    resolveManager();
    const eng::vec3 origin = bullet.shotOrigin;
    const eng::vec3 point = hit.point;
    if (DamageManager* m = damageManage.get()) {
        const int damage = scaledDamage(DamageMult, bullet.damage);
        const eng::vec3 velosity = bullet.forward() * static_cast<float>(bullet.hitForce);
        const float distance = glm::length(point - origin);
        m->ApplyDamage(damage, velosity, distance, Suffix);
    }
    playHitSound(point);
    showHitEffect(hit, bullet);
}

}  // namespace game
