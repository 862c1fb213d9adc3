#pragma once
// A tween set up in a scene: moves, scales, turns or colours an object, and can be restarted,
// paused and played again by name (the level buttons' pulse, for example).
//
//   {"type": "TweenAnimation", "kind": "Scale", "endValue": [1.1, 1.1, 1], "duration": 0.5,
//    "loops": -1, "loopType": "Yoyo"}
//
// The tween is made the first time it is needed (autoplay on the first frame, or the first
// operation), reads its start values when it begins, and stays after it completes so that
// DORestart can play it again from those same start values.
#include "platform/engine/Engine.h"
#include "platform/tween/Tween.h"

namespace tween {

enum class AnimationKind {
    Move,    // local position
    Scale,   // local scale
    Rotate,  // local Euler angles, degrees
    Color,   // the colour of the target's ui::Image, or else its ui::Text
};

class TweenAnimation : public eng::Component {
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

    void awake() override;
    void start() override;
    void onDestroy() override;

    // Back to the start values and playing from the beginning.
    void DORestart();
    // Holds it where it is (made paused when it did not exist yet, so autoplay does not start it).
    void DOPause();
    void DOPlay();
    // Back to the start values, paused.
    void DORewind();
    // Ends it where it is; the next operation makes a fresh one.
    void DOKill();

    Handle tween() const { return tween_; }

private:
    bool ensure(bool paused);
    Handle tween_;
    bool made_ = false;  // a tween was made (or refused) once: autoplay has nothing left to do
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
