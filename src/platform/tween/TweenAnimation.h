#pragma once
// A tween set up in a scene: moves, scales, turns or colours an object, and can be restarted,
// paused and played again by name (the level buttons' pulse, for example).
//
//   {"type": "TweenAnimation", "kind": "Scale", "endValue": [1.1, 1.1, 1], "duration": 0.5,
//    "loops": -1, "loopType": "Yoyo"}
//
// The tween is made the first time it is needed (see SceneAnimation.h), reads its start values
// when it begins, and DORestart plays it again from those same start values.
#include "platform/engine/Engine.h"
#include "platform/tween/SceneAnimation.h"
#include "platform/tween/Tween.h"

namespace tween {

enum class AnimationKind {
    Move,    // local position
    Scale,   // local scale
    Rotate,  // local Euler angles, degrees
    Color,   // the colour of the target's ui::Image, or else its ui::Text
};

class TweenAnimation : public SceneAnimation {
public:
    AnimationKind kind = AnimationKind::Move;
    eng::Ref<eng::GameObject> target;  // the object animated; empty: this one
    eng::vec3 endValue{0.0f};          // Move, Scale, Rotate: the end value (an offset when relative)
    eng::Color endColor{1, 1, 1, 1};   // Color: the end colour
    bool relative = false;             // "move by" rather than "move to"
    bool snapping = false;             // Move: whole units only
    float duration = 1;                // seconds of one loop
    float delay = 0;                   // seconds before it begins
    Ease ease = kDefaultEase;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    bool autoPlay = true;   // plays on its first frame unless an operation came first
    bool unscaled = false;  // runs on unscaled time
    eng::Event onComplete;  // fired each time it completes

    static void bind(eng::Binder<TweenAnimation>& b);

    void start() override;

protected:
    Handle make() override;
};

}  // namespace tween

template <>
struct eng::EnumNames<tween::AnimationKind> {
    static constexpr bool available = true;
    static std::vector<std::pair<tween::AnimationKind, const char*>> list() {
        using K = tween::AnimationKind;
        return {{K::Move, "Move"}, {K::Scale, "Scale"}, {K::Rotate, "Rotate"}, {K::Color, "Color"}};
    }
};
