#pragma once
// The screen fader: one shared full-screen overlay of one colour (black unless set) and a queue
// of tasks that it runs strictly one after another:
//
//   fader::Fader::instance().fadeIn(1).runRoutine(*this, [this] { return levelscreen(); }).fadeOut(1);
//
//   fadeIn(s)      covers the screen: the alpha goes from where it is to 1 over s seconds
//   runRoutine     starts a routine on a component and waits until it has ended; the task ends
//                  at once when the component is gone or its object is switched off, and when
//                  the routine is stopped because its object was switched off meanwhile
//   fadeOut(s)     uncovers the screen: the alpha goes from where it is to 0 over s seconds
//
// A task queued while others run or wait simply waits its turn, so two chains queued one during
// the other play one after the other. Fades are linear on scaled game time: a time scale of 0
// holds them, as it holds routines.
//
// Timing, on the frame loop (the fader runs in the late-systems step, after routines):
// - When a task ends, the next one starts in the same fader step, so there is no idle frame
//   between tasks. A routine that ends in a frame's routine step is seen in that frame's fader
//   step, and the next task starts there.
// - A fade's clock starts at the later of the moment it was queued and the moment the task
//   before it ended, both in scaled seconds. Queued at time T with nothing ahead of it, a fade of
//   d seconds reaches its end on the first frame whose time is T + d (the frame that a routine's
//   `co_await Seconds(d)` started at T would resume on).
// - A routine task starts the routine in the fader step, so its waits count from the time of
//   that frame: cover(1) queued at 0, then a routine that waits 1 second, fires at 2 s, and an
//   uncover(1) after it is complete at 3 s.
//
// The fader registers its overlay with the render world when it is made: a full-screen quad of
// overlay() while its alpha is above 0, under every other overlay drawn over the UI.
#include <deque>
#include <functional>
#include <string>

#include "platform/engine/Engine.h"

namespace fader {

class Fader : public eng::Subsystem {
public:
    Fader();  // in the live engine, whose render world draws it

    // The shared fader of the running engine, made on first use. It lives as long as the
    // engine, across scene loads.
    static Fader& instance();
    // The shared fader if one was made (for its overlay, which must not make one).
    static Fader* find();

    Fader& fadeIn(float seconds);
    Fader& runRoutine(eng::Component& owner, std::function<eng::Routine()> routine);
    // A routine bound by name on the owner's type (Binder::method).
    Fader& runRoutine(eng::Component& owner, std::string routineName);
    Fader& fadeOut(float seconds);

    // Drops every task, the running one included (its routine keeps running); the alpha stays
    // where it is.
    void cancelAll();

    const eng::Color& color() const { return color_; }
    void setColor(const eng::Color& c) { color_ = c; }
    // Coverage of the screen, 0 (clear) to 1 (covered).
    float alpha() const { return alpha_; }
    // The colour to draw, its alpha multiplied by the coverage.
    eng::Color overlay() const { return {color_.r, color_.g, color_.b, color_.a * alpha_}; }

    // Tasks queued or running.
    size_t pending() const { return tasks_.size(); }
    bool busy() const { return !tasks_.empty(); }

    void lateFrame(eng::Engine& engine, float dt) override;

private:
    enum class Kind { Fade, Routine };
    struct Task {
        Kind kind = Kind::Fade;
        double queuedAt = 0;
        // Fade
        float seconds = 0;
        float to = 0;
        // Routine
        eng::Ref<eng::Component> owner;
        std::function<eng::Routine()> factory;
        std::string name;
        // Running state
        bool started = false;
        double startedAt = 0;
        float from = 0;
        eng::RoutineId routine;
    };
    Fader& push(Task t);
    // Starts or advances the front task; true when it has ended.
    bool step(eng::Engine& engine, Task& t, double now);

    std::deque<Task> tasks_;  // a deque: queueing while the front task starts keeps it in place
    bool stepping_ = false;
    size_t cancelFront_ = 0;     // tasks dropped by a cancel made while the front task was starting
    double lastEnded_ = -1e300;  // scaled time at which the last task ended
    eng::Color color_{0, 0, 0, 1};
    float alpha_ = 0;
};

// A scene's choice of fader colour: sets the shared fader's colour when the object wakes.
class FaderSettings : public eng::Component {
public:
    eng::Color color{0, 0, 0, 1};

    static void bind(eng::Binder<FaderSettings>& b);
    void awake() override;
};

void registerTypes();

}  // namespace fader
