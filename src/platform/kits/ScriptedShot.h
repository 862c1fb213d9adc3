#pragma once
// A scripted shot for tests and scenario scripts (the app's "fire" step): a bullet fired from a point
// at an object.
#include <string>

#include "platform/engine/Engine.h"
#include "platform/kits/Bullet.h"

namespace kits {

struct ShotResult {
    bool fired = false;
    bool struck = false;                     // it hit something (a hitscan shot knows at once)
    eng::Ref<eng::GameObject> struckObject;  // the first object struck
    eng::vec3 point{0.0f};
    float distance = 0.0f;
    eng::Ref<Bullet> bullet;
};

// Aims at the centre of the target's colliders (its own and its children's; its position when it
// has none) and fires. The shot may strike something in front of the target: see struckObject.
// The centre of the bounds of the enabled colliders on the object and below it, in `out`; false
// (and the object's position) when it has none.
bool aimPoint(eng::GameObject& target, eng::vec3& out);

ShotResult fireBulletAt(eng::Engine& engine, const eng::vec3& from, eng::GameObject& target,
                        const BulletSettings& settings = {});

}  // namespace kits
