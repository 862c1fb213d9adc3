#pragma once
// What TweenAnimation and PathAnimation share: one tween, made the first time it is needed
// (autoplay on the first frame, or the first operation), kept after it completes so that
// DORestart can play it again, and the operations that scenes call by name.
#include "platform/engine/Engine.h"
#include "platform/tween/Tween.h"

namespace tween {

class SceneAnimation : public eng::Component {
public:
    // Made here, during a scene load, rather than in the middle of another system's frame step.
    void awake() override;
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

protected:
    // The tween, set up from the component's fields; an empty handle, with a set-up error
    // logged, when it cannot be made.
    virtual Handle make() = 0;
    // The first frame's autoplay: nothing when an operation came first.
    void autoPlayOnce();

private:
    bool ensure(bool paused);
    Handle tween_;
    bool made_ = false;  // a tween was made (or refused) once: autoplay has nothing left to do
};

}  // namespace tween
