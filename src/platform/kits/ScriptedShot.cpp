/*
 * Fires one bullet from a point towards the middle of a target and reports the first strike known
 * on return. fireBulletAt ignores the result of aimPoint, because the point is filled either way.
 * The result stays in its unfired default state when the engine is not the running one or no
 * bullet was made.
 */
#include "platform/kits/ScriptedShot.h"

#include "platform/physics/Collider.h"

namespace kits {

// Centre of the bounds of the enabled colliders on the object and below it.
bool aimPoint(eng::GameObject& target, eng::vec3& out) {
    phys::Aabb box;
    bool any = false;
    for (phys::Collider* c : target.getComponentsInChildren<phys::Collider>()) {
        if (!c->isActiveAndEnabled() || !c->id().valid()) continue;
        const phys::Aabb b = c->bounds();
        // Colliders spanning x 0 to 1 and 3 to 5 merge into 0 to 5, so the aim is x 2.5, in the
        // gap between them.
        box.min = any ? glm::min(box.min, b.min) : b.min;
        box.max = any ? glm::max(box.max, b.max) : b.max;
        any = true;
    }
    out = any ? box.center() : target.transform().position();
    return any;
}

ShotResult fireBulletAt(eng::Engine& engine, const eng::vec3& from, eng::GameObject& target,
                        const BulletSettings& settings) {
    ShotResult r;
    if (!eng::Engine::exists() || &engine != &eng::engine()) return r;  // bullets live in the running engine
    eng::vec3 at;
    aimPoint(target, at);
    Bullet* b = fireBullet(from, at - from, settings);
    if (!b) return r;
    r.fired = true;
    r.bullet = b;
    if (!b->strikes().empty()) {
        const Strike& s = b->strikes().front();
        r.struck = true;
        r.struckObject = s.object;
        r.point = s.hit.point;
        r.distance = s.hit.distance;
    }
    return r;
}

}  // namespace kits
