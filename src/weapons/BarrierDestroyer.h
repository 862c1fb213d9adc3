#pragma once
// A breakable barrier of nine loose parts. Each hit lowers its health by 10; at health 90, 80 ...
// 10 one more part (Parts[0] to Parts[8]) is given a physics body and falls away, and at 10 the
// box collider on the barrier's own object is switched off as well. Health that is not a multiple
// of 10 never matches, and no part falls.
//
// Hits arrive as DamageBarrier() (bound by name for scene events and messages) or from the bullet
// kit: the barrier is a hit receiver, so a bullet striking the barrier's own box collider counts
// as one hit and plays the hit sound and effect. Once that collider is off, bullets strike the
// loose parts, which have no receiver, and the barrier hears of no more hits from them.
#include <vector>

#include "platform/kits/HitReceiver.h"

namespace game {

class BarrierDestroyer : public kits::HitReceiver {
public:
    static constexpr float kDamagePerHit = 10.0f;
    static constexpr int kPartCount = 9;

    float health = 100.0f;                         // lowered by 10 per hit
    std::vector<eng::Ref<eng::GameObject>> Parts;  // the nine loose parts, without physics bodies

    static void bind(eng::Binder<BarrierDestroyer>& b);

    void DamageBarrier();
    void OnHit(const phys::RaycastHit& hit, const kits::Bullet& bullet) override;

    // The part that falls at `newHealth` (0 for 90 ... 8 for 10), or -1 when nothing falls.
    static int partForHealth(float newHealth);
};

}  // namespace game
