/*
 * Registers the two animation components under the type names by which scene files ask for them.
 */
#include "platform/engine/Reflection.h"
#include "platform/tween/PathAnimation.h"
#include "platform/tween/TweenAnimation.h"

namespace tween {

void registerTypes() {
    auto& r = eng::TypeRegistry::instance();
    r.add<TweenAnimation>("TweenAnimation");
    r.add<PathAnimation>("PathAnimation");
}

}  // namespace tween
