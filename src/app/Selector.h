#pragma once
// Object selectors of the scenario scripts. A selector is a path, optionally followed by one
// bracketed list of terms that chooses among every object the path names:
//
//   "Canvas/TimeOverDG/Restart"        the first object at that path (inactive ones too)
//   "Levels/Level2/Animals/Wolf[1]"    the second object at that path, in scene order
//   "Deer[alive]"                      the first live deer (copies at the root share one name)
//   "[nearest alive DamageManager]"    a bracket alone looks through every object of the scene
//   "[#Enemy 2]"                       the third object tagged "Enemy"
//
// Terms, in any order: a number n (the n-th match after the filters, from 0), a component type
// name (objects carrying one), "#Tag", "alive" (active in the hierarchy, and not dead when it is
// an animal) and "nearest" (ordered by distance from the player). Paths without brackets behave
// exactly as plain paths always have.
#include <string>
#include <string_view>

#include "platform/engine/Engine.h"

namespace app {

// The object a selector names; null with `failure` set when there is none or the selector is bad.
eng::GameObject* selectObject(eng::Engine& engine, std::string_view selector, std::string& failure);

// Where "nearest" measures from: the first-person player's object, else the object tagged
// "Player", else the origin.
eng::vec3 playerPosition(eng::Engine& engine);

// True when the object is active in the hierarchy and, if it is an animal, not dead.
bool isAlive(eng::GameObject& object);

}  // namespace app
