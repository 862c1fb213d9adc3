#pragma once
// Easing curves: map the linear progress t in [0, 1] of a tween to the eased progress. Every
// curve keeps 0 at 0 and 1 at 1; the "back" curves overshoot in between.
#include <vector>

#include "platform/engine/Reflection.h"

namespace tween {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,  // the default of every tween
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    OutBack,
};

constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for t; t is clamped to [0, 1] first.
float evaluate(Ease ease, float t);

}  // namespace tween

template <>
struct eng::EnumNames<tween::Ease> {
    static constexpr bool available = true;
    static std::vector<std::pair<tween::Ease, const char*>> list() {
        using E = tween::Ease;
        return {{E::Linear, "Linear"},         {E::InQuad, "InQuad"},   {E::OutQuad, "OutQuad"},
                {E::InOutQuad, "InOutQuad"},   {E::InCubic, "InCubic"}, {E::OutCubic, "OutCubic"},
                {E::InOutCubic, "InOutCubic"}, {E::InSine, "InSine"},   {E::OutSine, "OutSine"},
                {E::InOutSine, "InOutSine"},   {E::OutBack, "OutBack"}};
    }
};
