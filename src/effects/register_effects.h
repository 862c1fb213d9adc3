#pragma once
namespace game {
// Registers the presentation effects' component types.
void registerEffects();
}  // namespace game
