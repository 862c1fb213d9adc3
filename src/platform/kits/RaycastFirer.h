#pragma once
// The weapon kit's ray-cast firer: casts rays from its object along its forward axis.
//
// fire(): `projectileCount` rays, each along forward + a × up + b × right with a, b uniform in
//   [−inaccuracy, inaccuracy], `range` long. A struck body is pushed with `force` along the ray at
//   the point, the struck object and its ancestors get "Damage" with `damage`, and an impact
//   effect is placed as for the melee shot.
// meleeShot(): one ray of reach 3 along forward + r1 × up + r2 × right, r1 and r2 uniform in
//   [−0.1, 0.1]. A struck body is pushed with 500 along the ray at the hit point; the struck object
//   and its ancestors get "Damage" with 50 (a float); an effect is placed at the hit point with its
//   up axis along the surface normal: a copy of `bloodEffect` where the struck object is tagged
//   "flesh", else a copy of `meleeImpact` attached to the struck object. The firer's own
//   inaccuracy, range, force and damage do not change it.
// Both cast against the firer's layer mask.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace kits {

class RaycastFirer : public eng::Component {
public:
    static constexpr float kMeleeReach = 3.0f;
    static constexpr float kMeleeSpread = 0.1f;
    static constexpr float kMeleePush = 500.0f;
    static constexpr float kMeleeDamage = 50.0f;

    float inaccuracy = 0.02f;
    float range = 100.0f;
    float force = 100.0f;
    float damage = 20.0f;
    int projectileCount = 1;
    std::vector<int> hitLayers;              // empty: everything but "Ignore Raycast", the player and weapons
    eng::Ref<eng::GameObject> bloodEffect;   // copied where flesh is struck
    eng::Ref<eng::GameObject> meleeImpact;   // copied onto anything else a melee shot strikes
    eng::Ref<eng::GameObject> impactEffect;  // copied onto anything else fire() strikes
    float effectLifeTime = 3.0f;

    static void bind(eng::Binder<RaycastFirer>& b);

    // The number of rays that struck something.
    int fire();
    // True when the ray struck something.
    bool meleeShot();
    void MeleeShot() { meleeShot(); }
    void Fire() { fire(); }

    uint32_t layerMask() const;
    // The direction of a cast with offsets a (up) and b (right), before normalising.
    eng::vec3 castDirection(float a, float b) const;
    // The last struck point, for tests and tools.
    const phys::RaycastHit& lastHit() const { return lastHit_; }
    eng::Ref<eng::GameObject> lastEffect() const { return lastEffect_; }

private:
    bool cast(const eng::vec3& direction, float reach, float push, float amount,
              eng::GameObject* otherEffect);

    phys::RaycastHit lastHit_;
    eng::Ref<eng::GameObject> lastEffect_;
};

}  // namespace kits
