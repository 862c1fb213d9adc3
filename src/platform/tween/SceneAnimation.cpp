/*
 * Runs one tween per component through a weak handle. When the handle is dead, ensure() calls
 * make() again, while made_ remembers the first attempt for autoplay.
 */
#include "platform/tween/SceneAnimation.h"

namespace tween {

void SceneAnimation::awake() {
    TweenSystem::get();
}

void SceneAnimation::onDestroy() {
    tween_.kill();
}

void SceneAnimation::autoPlayOnce() {
    if (!made_) ensure(false);
}

bool SceneAnimation::ensure(bool paused) {
    if (tween_.valid()) return true;
    // Set before make(), so a refused tween is not tried again by autoplay.
    made_ = true;
    Handle h = make();
    if (!h.valid()) return false;
    if (paused) h.pause();
    tween_ = h;
    return true;
}

void SceneAnimation::DORestart() {
    // A fresh tween starts at the beginning anyway; restarting it would only re-apply nothing.
    if (tween_.valid())
        tween_.restart();
    else
        ensure(false);
}

void SceneAnimation::DOPause() {
    if (ensure(true)) tween_.pause();
}

void SceneAnimation::DOPlay() {
    if (ensure(false)) tween_.play();
}

void SceneAnimation::DORewind() {
    if (tween_.valid())
        tween_.rewind();
    else
        ensure(true);
}

void SceneAnimation::DOKill() {
    tween_.kill();
    tween_ = {};
    // A kill that comes before the first frame also cancels autoplay.
    made_ = true;
}

}  // namespace tween
