#pragma once
namespace app {
// Registers every component type of the game and its platform layers.
void registerAllTypes();
}  // namespace app
