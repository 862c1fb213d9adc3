/*
 * Adds this folder's component types to the engine's type registry, each under its class name.
 */
#include "state/InApp.h"
#include "state/SoundCall.h"
#include "state/register_state.h"

namespace game {

void registerState() {
    auto& r = eng::TypeRegistry::instance();
    r.add<InApp>("InApp");
    r.add<Inventory>("Inventory");
    r.add<SoundCall>("SoundCall");
}

}  // namespace game
