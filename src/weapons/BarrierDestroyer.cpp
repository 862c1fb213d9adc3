/*
 * Turns each hit into a fixed loss of health and lets the exact new value pick the part that comes
 * loose. OnHit and the bound DamageBarrier share one path, so a bullet and a scene message cost
 * the same.
 */
#include "weapons/BarrierDestroyer.h"

#include "platform/engine/Log.h"
#include "platform/engine/SetupError.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

namespace game {

void BarrierDestroyer::bind(eng::Binder<BarrierDestroyer>& b) {
    b.inherit<kits::HitReceiver>();
    b.field("health", &BarrierDestroyer::health);
    b.field("Parts", &BarrierDestroyer::Parts);
    b.method("DamageBarrier", &BarrierDestroyer::DamageBarrier);
}

int BarrierDestroyer::partForHealth(float newHealth) {
    // Exact comparisons: 90 drops part 0, 80 part 1 ... 10 part 8.
    for (int i = 0; i < kPartCount; ++i)
        if (newHealth == 90.0f - kDamagePerHit * static_cast<float>(i)) return i;
    return -1;
}

void BarrierDestroyer::DamageBarrier() {
    health -= kDamagePerHit;
    const int index = partForHealth(health);
    // From 100, the tenth hit gives 0, which matches no part, so further hits only lower the
    // number.
    if (index < 0) return;
    eng::GameObject* part =
        index < static_cast<int>(Parts.size()) ? Parts[static_cast<size_t>(index)].get() : nullptr;
    // The index is tested against the list's size first, so a short list and an empty slot end in
    // the same error. The health is already lowered by then.
    if (!part) {
        eng::setupError(*this, "has no part " + std::to_string(index));
        return;
    }
    // It falls and tumbles with its own colliders; a part that already has a body keeps it.
    if (!part->getComponent<phys::Rigidbody>()) part->addComponent<phys::Rigidbody>();
    if (index == kPartCount - 1)
        if (auto* box = getComponent<phys::BoxCollider>()) box->setEnabled(false);
}

void BarrierDestroyer::OnHit(const phys::RaycastHit& hit, const kits::Bullet& bullet) {
    DamageBarrier();
    HitReceiver::OnHit(hit, bullet);
}

}  // namespace game
