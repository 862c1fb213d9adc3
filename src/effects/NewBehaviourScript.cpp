/*
 * Supplies the empty binding of a component that exposes no fields.
 */
#include "effects/NewBehaviourScript.h"

namespace game {

void NewBehaviourScript::bind(eng::Binder<NewBehaviourScript>&) {}

}  // namespace game
