#pragma once
// The scenario step "fire", one JSON line:
//   {"fire": "Deer/Head", "from": [0, 1.6, -30], "damage": 40, "hitForce": 100, "blastRadius": 10,
//    "speed": 0, "range": 1000, "penetration": 0, "layers": [9, 10], "mustHit": true}
// Only "fire" and "from" are required. With "mustHit" (the default) a hitscan shot fails the step
// unless its first strike is on the target or below it. The shot is the bullet kit's scripted one
// (kits::fireBulletAt).
#include <string>

#include "platform/engine/Engine.h"

namespace app {

bool fireBulletStep(eng::Engine& engine, const eng::Json& step, std::string& failure);

}  // namespace app
