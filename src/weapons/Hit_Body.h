#pragma once
// The game's hit receiver for the body zones of animals and other targets: a bullet striking a
// collider on the zone's object becomes one ApplyDamage on the target's damage manager, with the
// bullet's damage scaled by the zone's multiplier, the push along the bullet, the shot distance
// and the zone's number; then the kit's base plays the hit sound and shows the hit effect.
#include "creatures/DamageManager.h"
#include "platform/kits/HitReceiver.h"

namespace game {

class Hit_Body : public kits::HitReceiver {
public:
    int Suffix = 0;                        // the zone's number (2: the head, five times the points)
    float DamageMult = 1.0f;               // damage multiplier of the zone
    eng::Ref<DamageManager> damageManage;  // the target's; the root object's when left empty

    static void bind(eng::Binder<Hit_Body>& b);

    void start() override;
    void OnHit(const phys::RaycastHit& hit, const kits::Bullet& bullet) override;

    // DamageMult × damage, truncated toward zero (saturated at the ends of the int range).
    static int scaledDamage(float mult, int damage);

private:
    void resolveManager();
    bool resolved_ = false;
};

}  // namespace game
