#pragma once
namespace game {
// Registers the missions' component types.
void registerMissions();
}  // namespace game
