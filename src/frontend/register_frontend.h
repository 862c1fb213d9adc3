#pragma once
namespace game {
// Registers the front end's component types.
void registerFrontend();
}  // namespace game
