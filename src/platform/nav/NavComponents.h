#pragma once
// Every component of the navigation area, and their registration.
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"

namespace nav {

// Registers NavMeshAgent. Later calls do nothing.
void registerTypes();

}  // namespace nav
