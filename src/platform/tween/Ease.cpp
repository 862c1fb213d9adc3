/*
 * Turns a tween's linear progress into eased progress with one pure function: t is clamped once,
 * then a closed formula is picked by curve.
 */
#include "platform/tween/Ease.h"

#include <cmath>

namespace tween {

namespace {
constexpr float kPi = 3.14159265358979f;
}

float evaluate(Ease ease, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // Both halves meet at t = 0.5: 2 * 0.25 from below and 1 - 2 * 0.25 from above give
            // 0.5.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            const float u = 1 - t;
            return 1 - 4 * u * u * u;
        }
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return 0.5f * (1 - std::cos(t * kPi));
        case Ease::OutBack: {
            // The usual overshoot of about 10 % before settling.
            constexpr float s = 1.70158f;
            const float u = t - 1;
            // At t = 0, u is -1 and the bracket is -(s + 1) + s = -1, so the result is 0.
            return 1 + u * u * ((s + 1) * u + s);
        }
    }
    // Reached just for a value outside the enumerators, which then runs linearly.
    return t;
}

}  // namespace tween
