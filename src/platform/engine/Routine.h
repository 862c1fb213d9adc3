#pragma once
// Routines: C++20 coroutines owned by a component.
//
//   Routine wait() { co_await Seconds(1.0f); ... }
//
// A started routine runs at once up to its first wait. `Seconds` counts scaled game time, so a
// time scale of 0 holds it; `NextFrame` resumes on the next frame whatever the time scale;
// `WaitUntil` resumes on the first frame its condition holds. A routine stops when its owner's
// object is switched off or destroyed; switching the object on again does not restart it.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include "platform/engine/Handle.h"

namespace eng {

class Component;
class Scheduler;
struct MethodInfo;

struct RoutineTag;
using RoutineId = Handle<RoutineTag>;

class Routine {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        RoutineId id{};
        bool waitingFrame = false;  // in the scheduler's one-frame list, which then owns the frame
        bool stopped = false;       // stop asked for while it ran or while it waited one frame
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from a pool of fixed-size blocks, so that routines started together sit
        // together in memory and resuming thousands of them a frame stays cache friendly.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_{};
};

// co_await Seconds(x): resumes once x seconds of scaled time have passed (at the earliest on
// the next frame).
struct Seconds {
    float seconds;
    explicit Seconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// co_await NextFrame{}: resumes on the next frame, also while the time scale is 0.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    inline void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// co_await WaitUntil{[this] { return done; }}: checks the condition once per frame from the next
// frame on. The condition must be trivially destructible (capture `this`, pointers, references and
// plain numbers): GCC 12 destroys the temporaries of a co_await expression twice, which is harmless
// only for such values. Capture a pointer to anything bigger.
template <class F>
struct WaitUntil {
    static_assert(std::is_trivially_destructible_v<F>,
                  "WaitUntil: capture only pointers, references and plain values (see Routine.h)");
    F condition;
    bool await_ready() { return condition(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
template <class F>
WaitUntil(F) -> WaitUntil<F>;

// Runs the routines and delayed calls of one engine. Main thread only.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Starts `r` on `owner` and runs it to its first wait. Returns an empty id when the routine
    // finished at once.
    RoutineId start(Component* owner, Routine r);
    void stop(RoutineId id);
    void stopAll(Component* owner);
    bool running(RoutineId id) const;
    size_t routineCount() const { return states_.size(); }
    RoutineId lastStarted() const { return lastStarted_; }

    // Delayed call of a component's operation by name, in scaled seconds.
    void invoke(Component* owner, const MethodInfo* method, float seconds);
    bool isInvoking(const Component* owner, const MethodInfo* method) const;
    void cancelInvokes(const Component* owner, const MethodInfo* method);  // method null: all

    // Clock of the current frame, set by the engine before anything runs in it.
    void setClock(double scaledNow, int64_t frame) {
        now_ = scaledNow;
        frame_ = frame;
    }
    double now() const { return now_; }

    // Frame step: resumes routines whose wait is over, then runs due delayed calls.
    void runDue();

    // Used by the awaiters.
    void waitSeconds(RoutineId id, float seconds);
    void waitFrame(Routine::Handle h) {
        h.promise().waitingFrame = true;
        frameWaitersNext_.push_back(h);
    }
    void waitUntil(RoutineId id, std::function<bool()> cond);

private:
    struct State {
        Routine::Handle h{};
        Component* owner = nullptr;
    };
    struct Timed {
        double due;
        uint64_t seq;
        int64_t frame;
        RoutineId id;
    };
    struct Delayed {
        double due;
        uint64_t seq;
        int64_t frame;
        uint32_t ownerSlot, ownerGen;
        const MethodInfo* method;
    };
    State* get(RoutineId id);
    const State* get(RoutineId id) const;
    void resume(RoutineId id);
    void finish(RoutineId id);

    SlotTable<RoutineTag, State> states_;
    // Routines waiting one frame are kept by handle, so that resuming them touches only their own
    // frame; a routine stopped meanwhile is marked in its promise and its frame freed here.
    std::vector<Routine::Handle> frameWaiters_, frameWaitersNext_;
    std::vector<Timed> timed_;
    std::vector<std::pair<RoutineId, std::function<bool()>>> conditions_;
    std::vector<Delayed> delayed_;
    uint64_t seq_ = 0;
    RoutineId lastStarted_{};
    RoutineId current_{};  // the routine being resumed: stopping it is deferred to its next wait
    double now_ = 0;
    int64_t frame_ = 0;
};

template <class F>
void WaitUntil<F>::await_suspend(Routine::Handle h) {
    h.promise().scheduler->waitUntil(h.promise().id, std::function<bool()>(condition));
}

// Inline: waiting one frame is the most frequent suspension.
inline void NextFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitFrame(h);
}

}  // namespace eng
