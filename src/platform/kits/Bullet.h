#pragma once
// The bullet kit's bullet: a shot that travels along its direction by ray casts, each frame as far
// as its speed carries it on scaled time (or along its whole range at once when its speed is 0, as
// hitscan guns fire), and strikes the colliders in its way. A travelling bullet with `gravity`
// falls as it flies: each frame's cast follows the chord of its arc, so a long shot lands low.
//
// On each struck point, in this order:
//   1. provocation: every collider whose volume is within `blastRadius` of the point (triggers
//      aside) has the operation "Attack" called on the component of type "DamageManager" on its
//      own object, once per such collider. The kit knows the game's damage manager by those two
//      names only, through the reflection registry: platform code includes no game header, and a
//      build without the game's types simply provokes nothing;
//   2. the HitReceiver on the struck collider's object (the first one, if enabled) gets OnHit;
//   3. a simulated body struck is pushed along the bullet's direction with `hitForce` (a force for
//      one physics step) at the point;
//   4. the one-argument message "ApplyDamage" goes upwards from the struck collider's object with
//      the damage (an int).
// The bullet stops at the first collider it strikes, or passes through `penetration` more.
//
// A near miss provokes too: once its flight is over, every "DamageManager" within `blastRadius`
// of the line it flew (and not provoked at a struck point already) has "Attack" called once, so
// that a shot over an animal's back or past its flank alarms it as a shot into the ground beside
// it does.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace phys {
class Collider;
}

namespace kits {

struct BulletSettings {
    int damage = 10;
    int hitForce = 100;
    float blastRadius = 0.0f;
    float speed = 0.0f;     // units per second; 0 or less strikes at once (hitscan)
    float range = 1000.0f;  // longest flight
    int penetration = 0;    // colliders passed through after the first
    float gravity = 0.0f;   // units per second squared pulling a travelling bullet down
    uint32_t layerMask = phys::kDefaultRaycastLayers;
};

// One point a bullet struck.
struct Strike {
    phys::RaycastHit hit;  // its collider pointer is only good in the frame of the strike
    eng::Ref<phys::Collider> collider;
    eng::Ref<eng::GameObject> object;
};

class Bullet : public eng::Component {
public:
    int damage = 10;
    int hitForce = 100;
    float blastRadius = 0.0f;  // provocation radius around each struck point
    float speed = 0.0f;        // units per second; 0 or less: hitscan
    float range = 1000.0f;
    int penetration = 0;
    float gravity = 0.0f;          // downward pull on a travelling bullet, units/s^2
    std::vector<int> hitLayers;    // layers it can strike; empty: all but "Ignore Raycast"
    eng::vec3 shotOrigin{0.0f};    // where it was fired from (set when fired)
    eng::vec3 direction{0, 0, 1};  // unit direction of flight (set when fired)

    static void bind(eng::Binder<Bullet>& b);
    void start() override;
    void update() override;

    // Fires from `origin` along `dir`: a hitscan bullet strikes at once and removes its object, a
    // travelling one flies from the next frame on. A bullet placed by a scene or a template that
    // nobody launched flies from its own position along its forward axis.
    void launch(const eng::vec3& origin, const eng::vec3& dir);
    void apply(const BulletSettings& s);
    BulletSettings settings() const;
    uint32_t layerMask() const;

    // The whole handling of one struck point (the steps above). Public for the weapon kit's own
    // firers, which cast their rays themselves.
    void strike(const phys::RaycastHit& hit);

    const eng::vec3& forward() const { return direction; }
    const eng::vec3& position() const { return position_; }
    bool launched() const { return launched_; }
    bool finished() const { return finished_; }
    float travelled() const { return travelled_; }
    const std::vector<Strike>& strikes() const { return strikes_; }

private:
    // Casts along the next `length` units from the current position; false once it has stopped.
    bool fly(float length);
    void finish();

    bool launched_ = false;
    bool finished_ = false;
    float travelled_ = 0.0f;
    eng::vec3 position_{0.0f};
    eng::vec3 velocity_{0.0f};
    std::vector<Strike> strikes_;
    std::vector<eng::Ref<eng::Component>> provoked_;  // damage managers its strikes provoked
};

// Makes a bullet object at `origin` and fires it along `direction`. The bullet (null without a
// running engine); a hitscan one has already struck when this returns.
Bullet* fireBullet(const eng::vec3& origin, const eng::vec3& direction, const BulletSettings& settings = {});

// How far below its line of departure a bullet of `speed` and `gravity` is after `distance` units
// of flight (no drag): what a scope's hold-over marks allow for. 0 for hitscan or no gravity.
float bulletDrop(float speed, float gravity, float distance);

// Calls "Attack" on the "DamageManager" of every collider's own object within `radius` of
// `point`, once per collider (step 1 above). Returns how many calls were made. The managers
// reached are added to `reached` when it is given.
int provokeAround(const eng::vec3& point, float radius,
                  std::vector<eng::Ref<eng::Component>>* reached = nullptr);
// Calls "Attack" once on every active "DamageManager" whose object stands within `radius` of the
// segment from `from` to `to`, leaving out those in `skip`. Returns how many calls were made.
int provokeAlong(const eng::vec3& from, const eng::vec3& to, float radius,
                 const std::vector<eng::Ref<eng::Component>>& skip = {});

}  // namespace kits
