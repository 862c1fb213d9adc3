#pragma once
namespace game {
// Registers every component type of the creatures folder (once; later calls do nothing).
void registerCreatures();
}  // namespace game
