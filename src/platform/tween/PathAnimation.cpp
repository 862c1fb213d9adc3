/*
 * Moves a component's object by a tween that calls back into the component. make() creates a
 * PathTween and sets it up from the fields; when its delay is over, the tween has beginPath()
 * build the path from the positions of that moment, and then each step hands the eased progress to
 * place().
 */
#include "platform/tween/PathAnimation.h"

#include "platform/engine/Log.h"

namespace tween {

class PathTween : public Tween {
public:
    // The component is also the guard, so the tween dies with it.
    PathTween(PathAnimation& owner, float duration) : Tween(duration, &owner), owner_(&owner) {}

protected:
    bool begin() override {
        PathAnimation* a = owner_.get();
        // False makes the tween kill itself before it has moved anything.
        return a && a->beginPath();
    }
    void apply(float e) override {
        if (PathAnimation* a = owner_.get()) a->place(e, backwards());
    }

private:
    eng::Ref<PathAnimation> owner_;
};

void PathAnimation::bind(eng::Binder<PathAnimation>& b) {
    b.field("waypoints", &PathAnimation::waypoints);
    b.field("positions", &PathAnimation::positions);
    b.field("duration", &PathAnimation::duration);
    b.field("pathType", &PathAnimation::pathType);
    b.field("closePath", &PathAnimation::closePath);
    b.field("orientToPath", &PathAnimation::orientToPath);
    b.field("ease", &PathAnimation::ease);
    b.field("delay", &PathAnimation::delay);
    b.field("loops", &PathAnimation::loops);
    b.field("loopType", &PathAnimation::loopType);
    b.field("autoPlay", &PathAnimation::autoPlay);
    b.field("onComplete", &PathAnimation::onComplete);
    b.method("DORestart", &PathAnimation::DORestart);
    b.method("DOPause", &PathAnimation::DOPause);
    b.method("DOPlay", &PathAnimation::DOPlay);
    b.method("DORewind", &PathAnimation::DORewind);
    b.method("DOKill", &PathAnimation::DOKill);
}

void PathAnimation::start() {
    if (autoPlay) autoPlayOnce();
}

bool PathAnimation::beginPath() {
    std::vector<eng::vec3> pts{transform().position()};
    if (!waypoints.empty()) {
        // Waypoints whose object no longer exists are left out, and the path runs on to the next
        // one.
        for (auto& w : waypoints)
            if (eng::GameObject* o = w.get()) pts.push_back(o->transform().position());
    } else {
        pts.insert(pts.end(), positions.begin(), positions.end());
    }
    path_.build(pts, pathType, closePath);
    // Happens when each point lies within a thousandth of a unit of the start, as build() then
    // keeps one point.
    if (path_.empty()) {
        eng::Log::error("PathAnimation on \"" + gameObject().name() + "\": no waypoint away from the start");
        return false;
    }
    return true;
}

void PathAnimation::place(float e, bool backwards) {
    transform().setPosition(path_.at(e));
    if (!orientToPath) return;
    // On the way back of a yoyo the progress falls, so the direction is turned round to face the
    // actual travel.
    const eng::vec3 dir = path_.direction(e) * (backwards ? -1.0f : 1.0f);
    // A zero direction defines no rotation; the object keeps the one it has.
    if (glm::length(dir) > 0) transform().setRotation(eng::lookRotation(dir));
}

Handle PathAnimation::make() {
    eng::Ref<PathAnimation> self(this);
    Handle h = TweenSystem::get().add(std::make_shared<PathTween>(*this, duration));
    // Were the finished tween killed, DORestart would make a new one whose path starts wherever
    // the object stopped.
    h.setEase(ease).setDelay(delay).setLoops(loops, loopType).setAutoKill(false);
    // Holds a Ref rather than `this`, so a component that is gone by then is noticed.
    h.onComplete([self] {
        if (PathAnimation* a = self.get()) a->onComplete.invoke();
    });
    return h;
}

}  // namespace tween
