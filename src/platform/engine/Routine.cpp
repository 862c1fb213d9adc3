#include "platform/engine/Routine.h"

#include <algorithm>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"

namespace eng {

namespace {
// Waits registered in a frame never come due in that same frame; the small slack keeps
// "1 second at 60 frames a second" on frame 60 despite rounding of the summed steps.
constexpr double kTimeSlack = 1e-6;

template <class T>
bool earlierFirst(const T& a, const T& b) {
    // std heap helpers build a max-heap; invert so the earliest (then the oldest) is on top.
    if (a.due != b.due) return a.due > b.due;
    return a.seq > b.seq;
}

// Size classes of 64 bytes up to 1 KiB, carved from 64 KiB slabs that are never returned (a game
// keeps about the same number of routines alive all the time). Main thread only.
class FramePool {
public:
    static constexpr std::size_t kGranule = 64;
    static constexpr std::size_t kMax = 1024;
    void* get(std::size_t size) {
        if (size > kMax) return ::operator new(size);
        const std::size_t c = (size + kGranule - 1) / kGranule;
        Free*& head = free_[c];
        if (!head) refill(c);
        Free* f = head;
        head = f->next;
        return f;
    }
    void put(void* p, std::size_t size) {
        if (size > kMax) return ::operator delete(p);
        const std::size_t c = (size + kGranule - 1) / kGranule;
        auto* f = static_cast<Free*>(p);
        f->next = free_[c];
        free_[c] = f;
    }

private:
    struct Free {
        Free* next;
    };
    void refill(std::size_t c) {
        const std::size_t block = c * kGranule;
        const std::size_t count = std::max<std::size_t>(1, 65536 / block);
        auto* slab = static_cast<char*>(::operator new (block* count, std::align_val_t{kGranule}));
        // Threaded back to front so that blocks are handed out in address order.
        for (std::size_t i = count; i-- > 0;) {
            auto* f = reinterpret_cast<Free*>(slab + i * block);
            f->next = free_[c];
            free_[c] = f;
        }
    }
    Free* free_[kMax / kGranule + 1] = {};
};
FramePool& framePool() {
    static FramePool* pool = new FramePool;  // outlives every routine, also at exit
    return *pool;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    return framePool().get(size);
}
void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    framePool().put(p, size);
}

void Routine::promise_type::unhandled_exception() {
    // The game never throws across the engine boundary; a routine that does is ended here.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::error("routine ended by an exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

void Seconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitSeconds(h.promise().id, seconds);
}

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    // Frames of stopped routines still in a one-frame list belong to the list.
    for (auto* list : {&frameWaiters_, &frameWaitersNext_})
        for (Routine::Handle h : *list)
            if (h.promise().stopped) h.destroy();
    states_.forEach([](RoutineId, State& s) {
        if (s.h) s.h.destroy();
    });
}

Scheduler::State* Scheduler::get(RoutineId id) {
    return states_.get(id);
}

const Scheduler::State* Scheduler::get(RoutineId id) const {
    return states_.get(id);
}

RoutineId Scheduler::start(Component* owner, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return {};
    const RoutineId id = states_.add(State{h, owner});
    if (owner) owner->routines_.push_back(id);
    h.promise().scheduler = this;
    h.promise().id = id;
    resume(id);
    lastStarted_ = get(id) ? id : RoutineId{};
    return lastStarted_;
}

void Scheduler::resume(RoutineId id) {
    State* s = get(id);
    if (!s) return;
    Routine::Handle h = s->h;
    if (h.promise().stopped) return;
    const RoutineId outer = current_;  // a routine may start another, which runs at once
    current_ = id;
    h.resume();
    current_ = outer;
    if (get(id) && (h.done() || h.promise().stopped)) finish(id);
}

void Scheduler::finish(RoutineId id) {
    State* s = get(id);
    if (!s) return;
    Routine::Handle h = s->h;
    if (id == current_) {
        // Stopped from inside itself: the frame is destroyed once it suspends.
        h.promise().stopped = true;
        return;
    }
    if (Component* owner = s->owner) {
        auto& list = owner->routines_;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == id) {
                list[i] = list.back();
                list.pop_back();
                break;
            }
    }
    states_.remove(id);
    if (!h) return;
    if (h.promise().waitingFrame && !h.done())
        h.promise().stopped = true;  // the one-frame list frees it
    else
        h.destroy();
}

void Scheduler::stop(RoutineId id) {
    finish(id);
}

void Scheduler::stopAll(Component* owner) {
    if (!owner || owner->routines_.empty()) return;
    const std::vector<RoutineId> ids = owner->routines_;  // finish() edits the list
    for (RoutineId id : ids) finish(id);
}

bool Scheduler::running(RoutineId id) const {
    const State* s = get(id);
    return s && !s->h.promise().stopped;
}

void Scheduler::waitSeconds(RoutineId id, float seconds) {
    timed_.push_back(Timed{now_ + static_cast<double>(seconds), seq_++, frame_, id});
    std::push_heap(timed_.begin(), timed_.end(), earlierFirst<Timed>);
}

void Scheduler::waitUntil(RoutineId id, std::function<bool()> cond) {
    conditions_.emplace_back(id, std::move(cond));
}

void Scheduler::invoke(Component* owner, const MethodInfo* method, float seconds) {
    delayed_.push_back(Delayed{now_ + static_cast<double>(seconds), seq_++, frame_, owner->slotIndex(),
                               owner->slotGeneration(), method});
    std::push_heap(delayed_.begin(), delayed_.end(), earlierFirst<Delayed>);
}

bool Scheduler::isInvoking(const Component* owner, const MethodInfo* method) const {
    for (auto& d : delayed_)
        if (d.ownerSlot == owner->slotIndex() && d.ownerGen == owner->slotGeneration() &&
            (!method || d.method == method))
            return true;
    return false;
}

void Scheduler::cancelInvokes(const Component* owner, const MethodInfo* method) {
    std::erase_if(delayed_, [&](const Delayed& d) {
        return d.ownerSlot == owner->slotIndex() && d.ownerGen == owner->slotGeneration() &&
               (!method || d.method == method);
    });
    std::make_heap(delayed_.begin(), delayed_.end(), earlierFirst<Delayed>);
}

void Scheduler::runDue() {
    // Routines waiting one frame: the ones registered before this frame's step.
    frameWaiters_.swap(frameWaitersNext_);
    for (Routine::Handle h : frameWaiters_) {
        // The hot path of "wait one frame": only the routine's own frame is touched.
        Routine::promise_type& p = h.promise();
        p.waitingFrame = false;
        if (p.stopped) {
            h.destroy();  // stopped while it waited; its slot is already free
            continue;
        }
        current_ = p.id;
        h.resume();
        current_ = RoutineId{};
        if (h.done() || p.stopped) finish(p.id);
    }
    frameWaiters_.clear();

    if (!conditions_.empty()) {
        auto conds = std::move(conditions_);
        conditions_.clear();
        for (auto& [id, cond] : conds) {
            if (!get(id)) continue;
            if (cond && cond())
                resume(id);
            else
                conditions_.emplace_back(id, std::move(cond));
        }
    }

    // Waits and calls registered during this frame are kept for a later one.
    std::vector<Timed> heldTimed;
    while (!timed_.empty() && timed_.front().due <= now_ + kTimeSlack) {
        Timed t = timed_.front();
        std::pop_heap(timed_.begin(), timed_.end(), earlierFirst<Timed>);
        timed_.pop_back();
        if (t.frame >= frame_)
            heldTimed.push_back(t);
        else
            resume(t.id);
    }
    for (auto& t : heldTimed) {
        timed_.push_back(t);
        std::push_heap(timed_.begin(), timed_.end(), earlierFirst<Timed>);
    }

    std::vector<Delayed> heldDelayed;
    while (!delayed_.empty() && delayed_.front().due <= now_ + kTimeSlack) {
        Delayed d = delayed_.front();
        std::pop_heap(delayed_.begin(), delayed_.end(), earlierFirst<Delayed>);
        delayed_.pop_back();
        if (d.frame >= frame_) {
            heldDelayed.push_back(d);
            continue;
        }
        auto* owner = static_cast<Component*>(Object::resolve(d.ownerSlot, d.ownerGen));
        if (!owner) continue;  // the component is gone: the call is dropped
        std::string err;
        if (!d.method->call(owner, Value(), err)) Log::error(err);
    }
    for (auto& d : heldDelayed) {
        delayed_.push_back(d);
        std::push_heap(delayed_.begin(), delayed_.end(), earlierFirst<Delayed>);
    }
}

}  // namespace eng
