/*
 * Adds NavMeshAgent to the shared type registry, keyed by its name.
 */
#include "platform/nav/NavComponents.h"

namespace nav {

void registerTypes() {
    eng::TypeRegistry::instance().add<NavMeshAgent>("NavMeshAgent");
}

}  // namespace nav
