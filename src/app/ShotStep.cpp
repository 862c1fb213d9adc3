/*
 * Checks a "fire" step's JSON, resolves its target with selectObject, fires one bullet through the
 * bullet kit and judges the result. Settings left out of the step keep the defaults of
 * BulletSettings. Every failure leaves its text in `failure` and returns false before later work
 * is done, so a malformed step fires nothing.
 */
#include "app/ShotStep.h"

#include "app/Selector.h"

#include "platform/engine/Reflection.h"
#include "platform/kits/ScriptedShot.h"

namespace app {

bool fireBulletStep(eng::Engine& engine, const eng::Json& step, std::string& failure) {
    if (!step.contains("fire") || !step["fire"].is_string())
        return failure = "fire needs an object path", false;
    const std::string path = step["fire"].get<std::string>();
    eng::vec3 from;
    std::string why;  // the step's own failure text says it better
    // The three numbers are written through &from.x, which relies on x, y and z lying next to each
    // other in the vector.
    if (!step.contains("from") || !eng::readNumbers(step["from"], &from.x, 3, why))
        return failure = "fire needs \"from\": [x, y, z]", false;
    eng::GameObject* target = selectObject(engine, path, failure);
    if (!target) return false;

    kits::BulletSettings s;
    // An absent key succeeds and leaves `out` alone; a present one is converted to the type of the
    // field it fills.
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
        // A given list replaces the default mask instead of adding to it: [9, 10] gives 512 | 1024
        // = 1536.
        s.layerMask = 0;
        for (auto& l : step["layers"]) {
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

    const kits::ShotResult r = kits::fireBulletAt(engine, from, *target, s);
    if (!r.fired) return failure = "the bullet could not be fired", false;
    // A bullet with a speed has its strike left unchecked here, so "mustHit" has an effect only at
    // speed 0.
    if (!mustHit || s.speed > 0) return true;
    if (!r.struck) return failure = "the shot at \"" + path + "\" struck nothing", false;
    eng::GameObject* hit = r.struckObject.get();
    // A null struck object fails too and is shown as "?" in the text.
    if (!hit || !hit->transform().isChildOf(target->transform()))
        return failure =
                   "the shot at \"" + path + "\" struck \"" + (hit ? engine.pathOf(*hit) : "?") + "\" first",
               false;
    return true;
}

}  // namespace app
