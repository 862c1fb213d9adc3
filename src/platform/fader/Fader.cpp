#include "platform/fader/Fader.h"

#include <algorithm>
#include <climits>

#include "platform/render/RenderWorld.h"

namespace fader {

namespace {
// The engine's waits use the same slack, so a fade and a routine wait of the same length end on
// the same frame despite rounding of the summed frame steps.
constexpr double kSlack = 1e-6;
// A queue of routines that all end at once, each queueing another, must not hang a frame.
constexpr int kMaxTasksPerFrame = 256;
}  // namespace

Fader::Fader() {
    // The overlay finds the fader anew each frame, so it holds nothing that could outlive it.
    eng::engine().system<render::RenderWorld>().addOverlay(
        "fader", render::OverlayLayer::OverUI, INT_MIN, [](render::Painter& p) {
            if (const Fader* f = find(); f && f->alpha() > 0) p.fillRect(p.screen(), f->overlay());
        });
}

Fader& Fader::instance() {
    return eng::engine().system<Fader>();
}

Fader* Fader::find() {
    return eng::Engine::exists() ? eng::engine().findSystem<Fader>() : nullptr;
}

Fader& Fader::push(Task t) {
    t.queuedAt = eng::engine().time().time;
    tasks_.push_back(std::move(t));
    return *this;
}

Fader& Fader::fadeIn(float seconds) {
    Task t;
    t.kind = Kind::Fade;
    t.seconds = seconds;
    t.to = 1;
    return push(std::move(t));
}

Fader& Fader::fadeOut(float seconds) {
    Task t;
    t.kind = Kind::Fade;
    t.seconds = seconds;
    t.to = 0;
    return push(std::move(t));
}

Fader& Fader::runRoutine(eng::Component& owner, std::function<eng::Routine()> routine) {
    Task t;
    t.kind = Kind::Routine;
    t.owner = &owner;
    t.factory = std::move(routine);
    return push(std::move(t));
}

Fader& Fader::runRoutine(eng::Component& owner, std::string routineName) {
    Task t;
    t.kind = Kind::Routine;
    t.owner = &owner;
    t.name = std::move(routineName);
    return push(std::move(t));
}

void Fader::cancelAll() {
    // From inside a routine that the front task is starting: drop what is queued now once the
    // start is over, but keep anything queued after the cancel.
    if (stepping_)
        cancelFront_ = tasks_.size();
    else
        tasks_.clear();
}

bool Fader::step(eng::Engine& engine, Task& t, double now) {
    if (!t.started) {
        t.started = true;
        t.startedAt = std::max(t.queuedAt, lastEnded_);
        t.from = alpha_;
        if (t.kind == Kind::Routine) {
            eng::Component* c = t.owner.get();
            if (!c || !c->gameObject().activeInHierarchy() || c->gameObject().destroyPending()) return true;
            t.routine = t.factory ? c->startRoutine(t.factory()) : c->startRoutine(t.name);
            // Releases whatever the factory holds as soon as it has done its work.
            t.factory = nullptr;
        }
    }
    if (t.kind == Kind::Routine) return !engine.scheduler().running(t.routine);

    const double elapsed = now - t.startedAt;
    if (t.seconds <= 0 || elapsed >= static_cast<double>(t.seconds) - kSlack) {
        alpha_ = t.to;
        return true;
    }
    const float f = static_cast<float>(std::max(0.0, elapsed) / static_cast<double>(t.seconds));
    alpha_ = t.from + (t.to - t.from) * f;
    return false;
}

void Fader::lateFrame(eng::Engine& engine, float) {
    const double now = engine.time().time;
    for (int n = 0; n < kMaxTasksPerFrame && !tasks_.empty(); ++n) {
        // The routine a task starts may queue more tasks: they go to the back, and the front
        // stays where it is in the deque.
        stepping_ = true;
        const bool ended = step(engine, tasks_.front(), now);
        stepping_ = false;
        if (cancelFront_ > 0) {
            tasks_.erase(tasks_.begin(), tasks_.begin() + static_cast<std::ptrdiff_t>(cancelFront_));
            cancelFront_ = 0;
            lastEnded_ = now;
            continue;
        }
        if (!ended) break;
        tasks_.pop_front();
        lastEnded_ = now;
    }
}

void FaderSettings::bind(eng::Binder<FaderSettings>& b) {
    b.field("color", &FaderSettings::color);
}

void FaderSettings::awake() {
    Fader::instance().setColor(color);
}

}  // namespace fader
