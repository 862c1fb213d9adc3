/*
 * Turns the settings bound from a scene into a running tween. start() only asks for automatic
 * playback. make() does the real work: it settles which object to animate, builds the tween that
 * fits kind, then puts the shared settings and the completion event on the handle it returns.
 */
#include "platform/tween/TweenAnimation.h"

#include "platform/engine/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tween {

void TweenAnimation::bind(eng::Binder<TweenAnimation>& b) {
    b.field("kind", &TweenAnimation::kind);
    b.field("target", &TweenAnimation::target);
    b.field("endValue", &TweenAnimation::endValue);
    b.field("endColor", &TweenAnimation::endColor);
    b.field("relative", &TweenAnimation::relative);
    b.field("snapping", &TweenAnimation::snapping);
    b.field("duration", &TweenAnimation::duration);
    b.field("delay", &TweenAnimation::delay);
    b.field("ease", &TweenAnimation::ease);
    b.field("loops", &TweenAnimation::loops);
    b.field("loopType", &TweenAnimation::loopType);
    b.field("autoPlay", &TweenAnimation::autoPlay);
    b.field("unscaled", &TweenAnimation::unscaled);
    b.field("onComplete", &TweenAnimation::onComplete);
    b.method("DORestart", &TweenAnimation::DORestart);
    b.method("DOPause", &TweenAnimation::DOPause);
    b.method("DOPlay", &TweenAnimation::DOPlay);
    b.method("DORewind", &TweenAnimation::DORewind);
    b.method("DOKill", &TweenAnimation::DOKill);
}

void TweenAnimation::start() {
    if (autoPlay) autoPlayOnce();
}

Handle TweenAnimation::make() {
    // A nonzero slot with a dead reference means a target was assigned and has since been
    // destroyed. Without this test the fallback below would animate this component's own object
    // instead.
    if (target.slot() != 0 && !target) {
        eng::Log::error("TweenAnimation on \"" + gameObject().name() + "\": its target is gone");
        return {};
    }
    eng::GameObject* obj = target ? target.get() : &gameObject();
    Handle h;
    switch (kind) {
        case AnimationKind::Move:
            h = moveLocal(*obj, endValue, duration, snapping);
            break;
        case AnimationKind::Scale:
            h = scale(*obj, endValue, duration);
            break;
        case AnimationKind::Rotate:
            h = rotateLocal(*obj, endValue, duration);
            break;
        case AnimationKind::Color:
            // An object with both an image and a text has only its image coloured.
            if (auto* image = obj->getComponent<ui::Image>())
                h = color(*image, endColor, duration);
            else if (auto* text = obj->getComponent<ui::Text>())
                h = color(*text, endColor, duration);
            else {
                eng::Log::error("TweenAnimation on \"" + gameObject().name() + "\": \"" + obj->name() +
                                "\" has no image or text to colour");
                return {};
            }
            break;
    }
    eng::Ref<TweenAnimation> self(this);
    // With autoKill off the finished tween stays in the system, so its handle can still restart
    // it.
    h.setEase(ease).setDelay(delay).setLoops(loops, loopType).setRelative(relative).setAutoKill(false);
    // The target may be another object, so the tween can outlive this component. The callback
    // therefore holds a checked reference, not a bare this, and does nothing once the component is
    // gone.
    h.setUnscaled(unscaled).onComplete([self] {
        if (TweenAnimation* a = self.get()) a->onComplete.invoke();
    });
    return h;
}

}  // namespace tween
