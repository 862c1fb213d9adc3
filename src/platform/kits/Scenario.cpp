/*
 * Runs a scripted "fire" step: it reads the shot from JSON, fires one bullet at the named object
 * and turns the outcome into pass or fail. fireBulletStep checks all the fields it uses before it
 * fires, so a malformed step leaves the scene alone, and wherever it returns false it has put the
 * reason in the failure text. The shot goes through fireBulletAt, which aims with aimPoint and
 * reports only a strike that the bullet already holds when fireBullet returns.
 */
#include "platform/kits/Scenario.h"

#include "platform/engine/Reflection.h"
#include "platform/physics/Collider.h"

namespace kits {

namespace {

// Centre of the bounds of the enabled colliders on the object and below it.
bool aimPoint(eng::GameObject& target, eng::vec3& out) {
    phys::Aabb box;
    bool any = false;
    for (phys::Collider* c : target.getComponentsInChildren<phys::Collider>()) {
        if (!c->isActiveAndEnabled() || !c->id().valid()) continue;
        const phys::Aabb b = c->bounds();
        // The first collider sets the box and later ones widen it, so the box's default corners
        // never enter the result.
        box.min = any ? glm::min(box.min, b.min) : b.min;
        box.max = any ? glm::max(box.max, b.max) : b.max;
        any = true;
    }
    out = any ? box.center() : target.transform().position();
    return any;
}

}  // namespace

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
    // A bullet that needs time to travel may have no strike yet, so struck being false does not
    // prove a miss.
    if (!b->strikes().empty()) {
        const Strike& s = b->strikes().front();
        r.struck = true;
        r.struckObject = s.object;
        r.point = s.hit.point;
        r.distance = s.hit.distance;
    }
    return r;
}

bool fireBulletStep(eng::Engine& engine, const eng::Json& step, std::string& failure) {
    // The comma expression stores the text first and then returns false; the same form is used for
    // the failures below.
    if (!step.contains("fire") || !step["fire"].is_string())
        return failure = "fire needs an object path", false;
    const std::string path = step["fire"].get<std::string>();
    eng::vec3 from;
    std::string why;  // the step's own failure text says it better
    if (!step.contains("from") || !eng::readNumbers(step["from"], &from.x, 3, why))
        return failure = "fire needs \"from\": [x, y, z]", false;
    eng::GameObject* target = engine.findByPath(path);
    if (!target) return failure = "no object at \"" + path + "\"", false;

    BulletSettings s;
    // An absent key keeps the default from BulletSettings. A present one must be a number and is
    // converted to the type of the field it fills.
    auto num = [&](const char* key, auto& out) {
        if (!step.contains(key)) return true;
        if (!step[key].is_number()) return failure = std::string("\"") + key + "\" must be a number", false;
        out = step[key].get<std::remove_reference_t<decltype(out)>>();
        return true;
    };
    if (!num("damage", s.damage) || !num("hitForce", s.hitForce) || !num("blastRadius", s.blastRadius) ||
        !num("speed", s.speed) || !num("range", s.range) || !num("penetration", s.penetration))
        return false;
    if (step.contains("layers")) {
        if (!step["layers"].is_array()) return failure = "\"layers\" must be a list of layer numbers", false;
        // The list replaces the default mask instead of adding to it: layers 0 and 8 give 1 + 256
        // = 257, and an empty list leaves 0.
        s.layerMask = 0;
        for (auto& l : step["layers"]) {
            // The type is tested first because reading 2.5 as an int would quietly give 2. The
            // range keeps the shift within 32 bits.
            if (!l.is_number_integer() || l.get<int>() < 0 || l.get<int>() > 31)
                return failure = "\"layers\" must be a list of layer numbers 0..31", false;
            s.layerMask |= 1u << l.get<int>();
        }
    }
    bool mustHit = true;
    if (step.contains("mustHit")) {
        if (!step["mustHit"].is_boolean()) return failure = "\"mustHit\" must be true or false", false;
        mustHit = step["mustHit"].get<bool>();
    }

    const ShotResult r = fireBulletAt(engine, from, *target, s);
    if (!r.fired) return failure = "the bullet could not be fired", false;
    // A bullet with a speed above 0 is not judged here, since its strike may come later.
    if (!mustHit || s.speed > 0) return true;
    if (!r.struck) return failure = "the shot at \"" + path + "\" struck nothing", false;
    eng::GameObject* hit = r.struckObject.get();
    // A hit on a part below the target passes too. Anything else fails and is named by its path,
    // or by "?" when the object is already gone.
    if (!hit || !hit->transform().isChildOf(target->transform()))
        return failure =
                   "the shot at \"" + path + "\" struck \"" + (hit ? engine.pathOf(*hit) : "?") + "\" first",
               false;
    return true;
}

}  // namespace kits
