#pragma once
// The touch layer's virtual controls as the weapons read them: a name is pressed when its button
// is held or its axis of the same name reads more than 0.1 (an on-screen stick or a half-pulled
// trigger). "ThrowGrenade" is read as a plain button.
#include <string_view>

#include "platform/engine/Engine.h"

namespace kits {

inline constexpr float kAxisPressThreshold = 0.1f;

// Held this frame, as a button or as an axis above the threshold.
bool virtualPressed(const eng::Input& input, std::string_view name);

}  // namespace kits
