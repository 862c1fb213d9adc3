#pragma once
namespace game {
// Registers every component type of the weapons folder (once; later calls do nothing).
void registerWeapons();
}  // namespace game
