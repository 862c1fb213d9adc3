#pragma once
// The part of the screen that controls and texts keep to: the screen inset on every side by a
// margin of 2% of its shorter side, clear of rounded corners, notches and a TV's overscan.
#include <algorithm>

#include "platform/ui/Rect.h"

namespace ui {

inline constexpr float kSafeAreaMargin = 0.02f;  // of the screen's shorter side

inline Rect safeArea(float screenWidth, float screenHeight) {
    const float m = kSafeAreaMargin * std::min(screenWidth, screenHeight);
    return {m, m, std::max(0.0f, screenWidth - 2 * m), std::max(0.0f, screenHeight - 2 * m)};
}

}  // namespace ui
