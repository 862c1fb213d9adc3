#pragma once
// The loading routine every screen and the mission controller share: it replaces the current
// scene by `sceneName`, loaded in the background with activation held, and lets the new scene
// activate on the first frame its progress reads exactly 0.9. While it waits it turns the
// optional spinner by 10 degrees a frame (not a second) about the spinner's own negative forward
// axis, starting on the routine's first step. No progress figure is shown anywhere.
//
// The caller owns the routine and starts it on itself, after whatever it does first (a cue, the
// loading overlay):
//
//   Loading->setActive(true);
//   startRoutine(game::loadingcircles("GamePlay_1", loadingcircle));
//
// The routine ends when the load reports done; normally its owner goes with the old scene first.
#include <string>

#include "platform/engine/Engine.h"

namespace game {

inline constexpr float kSpinnerDegreesPerFrame = 10.0f;
// The progress a held background load stops at; activation is allowed when it reads this.
inline constexpr float kHeldLoadProgress = 0.9f;

eng::Routine loadingcircles(std::string sceneName, eng::Ref<eng::GameObject> spinner = {});

}  // namespace game
