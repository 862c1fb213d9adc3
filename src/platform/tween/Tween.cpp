/*
 * Steps tweens once per frame and writes eased values to their targets. The functions at the end
 * create a tween of some kind, give it to TweenSystem and return a weak Handle, through which
 * options are set before the first step. lateFrame() calls advance(), which waits out the delay,
 * lets begin() read the start values once and then calls apply() with the eased progress. Killing
 * sets a flag, and the lists are swept after the walk, so callbacks may kill or add tweens while
 * it runs.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/tween/TextReveal.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tween {

namespace {
// Summed frame steps drift by rounding; the slack keeps "0.6 s at 60 frames a second" ending on
// frame 36, as the engine's own waits do.
constexpr double kSlack = 1e-6;
}  // namespace

// ---- Tween ------------------------------------------------------------------------------------

Tween::Tween(float duration, eng::Object* guard) : duration_(duration > 0 ? duration : 0) {
    // guarded_ is kept apart from guard_ because an empty reference alone could mean either no
    // guard or a guard that has been destroyed.
    if (guard) {
        guard_ = guard;
        guarded_ = true;
    }
    scheduleFirstStep();
}

void Tween::scheduleFirstStep() {
    // Made or restarted inside a frame: that frame's time had passed already.
    if (!eng::Engine::exists()) return;
    eng::Engine& e = eng::Engine::current();
    // A tween made during frame 100 takes its first step in frame 101; lateFrame() skips it until
    // then.
    firstFrame_ = e.time().frameCount + (e.inFrame() ? 1 : 0);
}

bool Tween::guardAlive() const {
    return !guarded_ || guard_.get() != nullptr;
}

// True for the guard itself and, when the guard is a component, for the object it sits on. Killing
// by object therefore reaches tweens on its components, but killing by component does not reach
// tweens on the object.
bool Tween::guards(const eng::Object& target) const {
    const eng::Object* g = guarded_ ? guard_.get() : nullptr;
    if (!g) return false;
    if (g == &target) return true;
    auto* c = dynamic_cast<const eng::Component*>(g);
    return c && static_cast<const eng::Object*>(&c->gameObject()) == &target;
}

// elapsed_ includes the delay. With delay 1, duration 2, three yoyo loops and 4.5 s elapsed, local
// is 3.5 and cycles 1.75: loop 1 runs backwards, and its fraction 0.75 becomes 0.25.
void Tween::advance(double dt) {
    elapsed_ += dt;
    if (elapsed_ < static_cast<double>(delay) - kSlack) return;
    if (!begun_) {
        begun_ = true;
        // A refused start ends the tween without a value written or onComplete called.
        if (!begin()) {
            killed_ = true;
            return;
        }
    }
    // The slack lets a step through slightly before the delay is over; a negative time would
    // otherwise count as loop -1.
    const double local = std::max(0.0, elapsed_ - static_cast<double>(delay));
    const double d = duration_;
    // A negative loop count skips the length test and so goes on forever, except with a duration
    // of 0, which finishes on the first step. A count of 0 plays once.
    if (d <= 0 || (loops >= 0 && local >= std::max(1, loops) * d - kSlack)) {
        finish();
        return;
    }
    const double cycles = local / d;
    const double index = std::floor(cycles);
    double frac = cycles - index;
    backwards_ = loopType == LoopType::Yoyo && std::fmod(index, 2.0) >= 1.0;
    if (backwards_) frac = 1.0 - frac;
    apply(evaluate(ease, static_cast<float>(frac)));
}

void Tween::finish() {
    // Handle::kill() can come here before the first step, and apply() needs the start values that
    // begin() reads.
    if (!begun_) {
        begun_ = true;
        if (!begin()) {
            killed_ = true;
            return;
        }
    }
    // Set before the callback runs, because a restart inside it clears the flag again, and the
    // test at the end then leaves the tween alive.
    complete_ = true;
    const int played = std::max(1, loops);
    // A yoyo of an even number of loops ends back at the start.
    backwards_ = loopType == LoopType::Yoyo && played % 2 == 0;
    apply(backwards_ ? 0.0f : 1.0f);
    if (onComplete) {
        // The callback may restart or kill this tween, or make new ones.
        auto fn = onComplete;
        // A copy is called, as the callback may set a new onComplete and so destroy the function
        // that is running.
        fn();
    }
    if (complete_ && autoKill) killed_ = true;
}

// Plays again from the start values of the first run: begun_ stays set, so begin() does not read
// them anew. The delay runs again as well. Before the first run there is nothing to put back, and
// apply() is skipped.
void Tween::restart(bool pause) {
    elapsed_ = 0;
    complete_ = false;
    paused_ = pause;
    backwards_ = false;
    if (begun_) apply(evaluate(ease, 0.0f));
    scheduleFirstStep();
}

// ---- Handle -----------------------------------------------------------------------------------

Tween* Handle::get() const {
    auto t = t_.lock();
    // The system keeps its own reference until the end of the step, so the pointer stays good.
    return t && !t->killed_ && t->guardAlive() ? t.get() : nullptr;
}

bool Handle::playing() const {
    Tween* t = get();
    return t && !t->paused_ && !t->complete_;
}

bool Handle::complete() const {
    Tween* t = get();
    return t && t->complete_;
}

// On a dead handle the setters do nothing but still return it, so a chain of them needs no check
// in between.
Handle& Handle::setEase(Ease e) {
    if (Tween* t = get()) t->ease = e;
    return *this;
}
Handle& Handle::setDelay(float seconds) {
    if (Tween* t = get()) t->delay = seconds > 0 ? seconds : 0;
    return *this;
}
// A negative count repeats forever; 0 counts as one.
Handle& Handle::setLoops(int loops, LoopType type) {
    if (Tween* t = get()) {
        t->loops = loops;
        t->loopType = type;
    }
    return *this;
}
Handle& Handle::setRelative(bool relative) {
    if (Tween* t = get()) t->relative = relative;
    return *this;
}
Handle& Handle::setAutoKill(bool autoKill) {
    if (Tween* t = get()) t->autoKill = autoKill;
    return *this;
}
Handle& Handle::setUnscaled(bool unscaled) {
    if (Tween* t = get()) t->unscaled = unscaled;
    return *this;
}
Handle& Handle::onComplete(std::function<void()> fn) {
    if (Tween* t = get()) t->onComplete = std::move(fn);
    return *this;
}

void Handle::pause() {
    if (Tween* t = get()) t->paused_ = true;
}
void Handle::play() {
    if (Tween* t = get()) t->paused_ = false;
}
void Handle::restart() {
    if (Tween* t = get()) t->restart(false);
}
void Handle::rewind() {
    if (Tween* t = get()) t->restart(true);
}
// With `complete` set, the tween first jumps to its end values and calls onComplete. An endless
// tween has no end to jump to and just stops, and one that is already complete does not report
// twice.
void Handle::kill(bool complete) {
    Tween* t = get();
    if (!t) return;
    if (complete && !t->complete_ && t->loops >= 0 && t->guardAlive()) {
        // Keeps the tween in existence while finish() runs a callback that could drop it from the
        // system.
        auto keep = t_.lock();
        t->autoKill = true;
        t->finish();
    }
    // Set after finish(), so a restart from the callback cannot bring the tween back.
    t->killed_ = true;
}

// ---- TweenSystem ------------------------------------------------------------------------------

TweenSystem& TweenSystem::get() {
    return eng::engine().system<TweenSystem>();
}

Handle TweenSystem::add(std::shared_ptr<Tween> tween) {
    // Taken first, since the move below leaves `tween` empty. During the walk a new tween waits in
    // added_, where the running loop does not reach it.
    Handle h{std::weak_ptr<Tween>(tween)};
    (updating_ ? added_ : tweens_).push_back(std::move(tween));
    return h;
}

// One step for each tween that is due, by scaled or unscaled time as it asks. The order is that of
// creation.
void TweenSystem::lateFrame(eng::Engine& engine, float dt) {
    const int64_t frame = engine.time().frameCount;
    const double unscaledDt = engine.time().unscaledDeltaTime;
    updating_ = true;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween& t = *tweens_[i];
        // The callback of an earlier tween in this same walk may have killed it.
        if (t.killed_) continue;
        if (!t.guardAlive()) {
            t.killed_ = true;
            continue;
        }
        // A completed tween without autoKill stays listed, at rest, until it is restarted or
        // killed.
        if (t.paused_ || t.complete_ || frame < t.firstFrame_) continue;
        t.advance(t.unscaled ? unscaledDt : static_cast<double>(dt));
    }
    updating_ = false;
    // Removal waits until here, where no index into the list is in use. Tweens from added_ join
    // afterwards, and those killed in the meantime go in the next frame's sweep.
    std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return t->killed_; });
    for (auto& t : added_) tweens_.push_back(std::move(t));
    added_.clear();
}

void TweenSystem::shutdown(eng::Engine&) {
    // The lists hold the owning references, so handles that outlive them turn invalid.
    tweens_.clear();
    added_.clear();
}

size_t TweenSystem::count() const {
    size_t n = 0;
    // Includes the tweens that wait for the end of the walk, so one made a moment ago is counted.
    for (auto* list : {&tweens_, &added_})
        for (auto& t : *list)
            if (!t->killed_ && t->guardAlive()) ++n;
    return n;
}

int TweenSystem::killTweensOf(const eng::Object& target, bool complete) {
    int n = 0;
    for (auto* list : {&tweens_, &added_}) {
        // Handles, so that a completion callback that makes tweens cannot upset the walk.
        std::vector<Handle> hit;
        for (auto& t : *list)
            if (!t->killed_ && t->guards(target)) hit.push_back(Handle(t));
        for (Handle& h : hit) {
            h.kill(complete);
            ++n;
        }
    }
    return n;
}

// Flags both lists without end values or callbacks. The tweens leave memory in a later sweep, but
// their handles are dead at once.
void TweenSystem::killAll() {
    for (auto* list : {&tweens_, &added_})
        for (auto& t : *list) t->killed_ = true;
}

// All text tweens draw from this one sequence, so what one of them shows depends on how many
// characters the others have drawn.
uint32_t TweenSystem::scrambleRandom() {
    // splitmix64: tiny, and good enough for characters that flicker past.
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

// ---- the kinds of tween -----------------------------------------------------------------------

namespace {

// Writes the text of a UI element through a TextReveal, with the element as guard.
class TextTween : public Tween {
public:
    TextTween(TweenSystem& system, ui::Text& target, std::string end, float duration, bool rich,
              ScrambleMode mode, std::string chars)
        : Tween(duration, &target),
          system_(&system),
          target_(&target),
          end_(std::move(end)),
          rich_(rich),
          mode_(mode),
          chars_(std::move(chars)) {}

protected:
    bool begin() override {
        ui::Text* t = target_.get();
        if (!t) return false;
        // Made here and not in the constructor, so the start text is whatever the element shows
        // when the delay is over.
        reveal_.emplace(end_, t->text, rich_, mode_, chars_);
        return true;
    }
    void apply(float e) override {
        ui::Text* t = target_.get();
        if (!t || !reveal_) return;
        TweenSystem* sys = system_;  // owns this tween, so it outlives it
        // buffer_ is a member so that its memory is reused from step to step.
        reveal_->build(
            e, [sys] { return sys->scrambleRandom(); }, buffer_);
        t->text = buffer_;
    }

private:
    TweenSystem* system_;
    eng::Ref<ui::Text> target_;
    std::string end_;
    bool rich_;
    ScrambleMode mode_;
    std::string chars_;
    std::optional<TextReveal> reveal_;  // made when the tween begins
    std::string buffer_;
};

enum class Channel { LocalPosition, Position, Scale, LocalEuler };

// Animates one of four transform properties. begin() stores the start and the difference, and
// apply() adds the eased share of it, so a curve that passes 1 carries the object beyond the end
// for a moment.
class TransformTween : public Tween {
public:
    TransformTween(eng::GameObject& target, Channel channel, const eng::vec3& end, float duration, bool snap)
        : Tween(duration, &target), target_(&target), channel_(channel), end_(end), snap_(snap) {}

protected:
    bool begin() override {
        eng::GameObject* o = target_.get();
        if (!o) return false;
        eng::Transform& tr = o->transform();
        switch (channel_) {
            case Channel::LocalPosition:
                from_ = tr.localPosition();
                break;
            case Channel::Position:
                from_ = tr.position();
                break;
            case Channel::Scale:
                from_ = tr.localScale();
                break;
            case Channel::LocalEuler:
                from_ = tr.localEulerAngles();
                break;
        }
        if (relative) {
            // The end is an offset here and angles are not wrapped: a relative turn of 720 degrees
            // makes two full turns.
            delta_ = end_;
        } else {
            delta_ = end_ - from_;
            if (channel_ == Channel::LocalEuler)
                for (int i = 0; i < 3; ++i) {
                    // The shortest way round: within (-180, 180].
                    float a = std::fmod(delta_[i], 360.0f);
                    // fmod leaves a value between -360 and 360. Going from 350 to 10 gives -340,
                    // which the next line turns into +20, while exactly -180 becomes +180.
                    if (a > 180.0f) a -= 360.0f;
                    if (a <= -180.0f) a += 360.0f;
                    delta_[i] = a;
                }
        }
        return true;
    }
    void apply(float e) override {
        eng::GameObject* o = target_.get();
        if (!o) return;
        eng::vec3 v = from_ + delta_ * e;
        // Rounds each step and not just the last, so the object moves in whole units.
        if (snap_) v = glm::round(v);
        eng::Transform& tr = o->transform();
        switch (channel_) {
            case Channel::LocalPosition:
                tr.setLocalPosition(v);
                break;
            case Channel::Position:
                tr.setPosition(v);
                break;
            case Channel::Scale:
                tr.setLocalScale(v);
                break;
            case Channel::LocalEuler:
                tr.setLocalEulerAngles(v);
                break;
        }
    }

private:
    eng::Ref<eng::GameObject> target_;
    Channel channel_;
    eng::vec3 end_;
    bool snap_;
    eng::vec3 from_{0.0f};
    eng::vec3 delta_{0.0f};
};

// Works for a component with a public `color`, here the UI text and image.
template <class C>
class ColorTween : public Tween {
public:
    ColorTween(C& target, const eng::Color& end, float duration)
        : Tween(duration, &target), target_(&target), end_(end) {}

protected:
    bool begin() override {
        C* c = target_.get();
        if (!c) return false;
        from_ = c->color;
        return true;
    }
    void apply(float e) override {
        C* c = target_.get();
        if (!c) return;
        auto mix = [e](float a, float b) { return a + (b - a) * e; };
        eng::Color to = end_;
        // `relative` is read at every step, whereas the transform and float tweens settle it in
        // begin(). The sums are not limited to the range of a color.
        if (relative) to = {from_.r + end_.r, from_.g + end_.g, from_.b + end_.b, from_.a + end_.a};
        c->color = {mix(from_.r, to.r), mix(from_.g, to.g), mix(from_.b, to.b), mix(from_.a, to.a)};
    }

private:
    eng::Ref<C> target_;
    eng::Color end_;
    eng::Color from_;
};

class FloatTween : public Tween {
public:
    FloatTween(std::function<float()> get, std::function<void(float)> set, float end, float duration,
               eng::Object* guard)
        : Tween(duration, guard), get_(std::move(get)), set_(std::move(set)), end_(end) {}

protected:
    bool begin() override {
        // Without a getter the tween starts from 0.
        from_ = get_ ? get_() : 0.0f;
        to_ = relative ? from_ + end_ : end_;
        // Refusing to begin without a setter lets apply() call it unchecked.
        return static_cast<bool>(set_);
    }
    void apply(float e) override { set_(from_ + (to_ - from_) * e); }

private:
    std::function<float()> get_;
    std::function<void(float)> set_;
    float end_;
    float from_ = 0;
    float to_ = 0;
};

class CustomTween : public Tween {
public:
    CustomTween(float duration, std::function<void(float)> apply, std::function<bool()> begin,
                eng::Object* guard)
        : Tween(duration, guard), apply_(std::move(apply)), begin_(std::move(begin)) {}

protected:
    // Without apply_ the tween is refused, so apply() needs no test. A missing begin_ counts as
    // success, and one that returns false cancels the tween before its first value.
    bool begin() override { return apply_ && (!begin_ || begin_()); }
    void apply(float e) override { apply_(e); }

private:
    std::function<void(float)> apply_;
    std::function<bool()> begin_;
};

}  // namespace

// The system is passed along because the tween draws its scramble characters from it.
Handle text(ui::Text& target, std::string endText, float duration, bool richText, ScrambleMode scramble,
            std::string scrambleChars) {
    TweenSystem& sys = TweenSystem::get();
    return sys.add(std::make_shared<TextTween>(sys, target, std::move(endText), duration, richText, scramble,
                                               std::move(scrambleChars)));
}

Handle moveLocal(eng::GameObject& target, const eng::vec3& end, float duration, bool snapping) {
    return TweenSystem::get().add(
        std::make_shared<TransformTween>(target, Channel::LocalPosition, end, duration, snapping));
}

Handle move(eng::GameObject& target, const eng::vec3& end, float duration, bool snapping) {
    return TweenSystem::get().add(
        std::make_shared<TransformTween>(target, Channel::Position, end, duration, snapping));
}

// Never snaps: rounding a scale that runs from 0 to 1 would leave just the two ends.
Handle scale(eng::GameObject& target, const eng::vec3& end, float duration) {
    return TweenSystem::get().add(
        std::make_shared<TransformTween>(target, Channel::Scale, end, duration, false));
}

// Turns the shortest way on each axis unless the handle is set to relative.
Handle rotateLocal(eng::GameObject& target, const eng::vec3& endEuler, float duration) {
    return TweenSystem::get().add(
        std::make_shared<TransformTween>(target, Channel::LocalEuler, endEuler, duration, false));
}

Handle color(ui::Text& target, const eng::Color& end, float duration) {
    return TweenSystem::get().add(std::make_shared<ColorTween<ui::Text>>(target, end, duration));
}

Handle color(ui::Image& target, const eng::Color& end, float duration) {
    return TweenSystem::get().add(std::make_shared<ColorTween<ui::Image>>(target, end, duration));
}

// With a null guard nothing ends the tween early but a kill, so whatever `get` and `set` capture
// has to last as long as it does.
Handle to(std::function<float()> get, std::function<void(float)> set, float end, float duration,
          eng::Object* guard) {
    return TweenSystem::get().add(
        std::make_shared<FloatTween>(std::move(get), std::move(set), end, duration, guard));
}

// `apply` receives the eased progress itself, not a value between two ends.
Handle custom(float duration, std::function<void(float)> apply, std::function<bool()> begin,
              eng::Object* guard) {
    return TweenSystem::get().add(
        std::make_shared<CustomTween>(duration, std::move(apply), std::move(begin), guard));
}

int killTweensOf(const eng::Object& target, bool complete) {
    return TweenSystem::get().killTweensOf(target, complete);
}

}  // namespace tween
