#pragma once
// The weapon kit's grenade thrower. Its object is switched on for a throw; it answers
// "throwstuff": it spends one grenade from the weapon selector's count, plays the "throwAnim" state
// of the Animator on its object, and `releaseDelay` seconds later launches a copy of `grenade`
// from `throwPoint` (its own object when empty) along that point's forward axis. Without a grenade
// left it does nothing. The copy is a new root of the scene, so switching the thrower off after
// the throw leaves the flying grenade alone.
#include "platform/engine/Engine.h"

namespace kits {

class WeaponSelector;

class GrenadeThrower : public eng::Component {
public:
    static constexpr const char* kThrowState = "throwAnim";

    eng::Ref<WeaponSelector> selector;  // empty: the first active one in the scene
    eng::Ref<eng::GameObject> grenade;  // the template thrown (carries a Rigidbody and a Grenade)
    eng::Ref<eng::GameObject> throwPoint;
    float throwSpeed = 14.0f;   // units per second along the throw point's forward axis
    float upwardSpeed = 3.0f;   // units per second added along the world up axis
    float releaseDelay = 0.3f;  // seconds into the throw animation when the grenade leaves the hand

    static void bind(eng::Binder<GrenadeThrower>& b);
    void throwstuff();

    // Throws a copy now (the release step on its own). Null without a template.
    eng::GameObject* launch();
    int thrown() const { return thrown_; }

private:
    eng::Routine release();
    int thrown_ = 0;
};

// A thrown grenade: `fuse` seconds after its first frame (or at once on "Damage", or on its first
// collision when `explodeOnImpact`), it places a copy of `explosion` where it is and removes
// itself. It explodes once.
class Grenade : public eng::Component {
public:
    float fuse = 2.5f;
    bool explodeOnImpact = false;
    eng::Ref<eng::GameObject> explosion;  // the template placed (carries the explosion effect)

    static void bind(eng::Binder<Grenade>& b);
    void start() override;
    void onCollisionEnter(const phys::Collision& collision) override;

    void Damage(float amount);
    void Explode();
    bool exploded() const { return exploded_; }

private:
    eng::Routine countdown();
    bool exploded_ = false;
};

// Places a copy of `explosion` at `position`, switched on; null without a template.
eng::GameObject* spawnExplosion(const eng::GameObject* explosion, const eng::vec3& position);

}  // namespace kits
