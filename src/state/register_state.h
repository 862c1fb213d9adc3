/*
 * Declares the call that puts the state components in the registry.
 */
#pragma once
namespace game {
void registerState();
}
