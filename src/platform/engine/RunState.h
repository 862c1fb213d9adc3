#pragma once
// State of one run of the game, owned by its engine: a new Engine is a new run, with every value
// back at its start and every instance slot empty. The game names such state as class-level
// members, in the manner of its design:
//
//   class GameManager {
//   public:
//       static inline eng::RunValue<int> GunNum{0};     // a value of the run, starting at 0
//   };
//   class GamePlay : public eng::Component {
//   public:
//       static inline eng::RunInstance<GamePlay> instance;  // the run's newest controller
//   };
//
//   GameManager::GunNum = 2;  if (GameManager::Mode == 1) ...
//   instance = this;  if (GamePlay* g = GamePlay::instance.get()) ...
//
// The static members hold nothing that changes: each is the key (by its address) and the start
// value of a slot in the live engine's RunState, where the value itself lives. Reading or writing
// one needs a live engine, like any other use of eng::engine().
#include <memory>
#include <ostream>
#include <unordered_map>
#include <utility>

#include "platform/engine/Object.h"

namespace eng {

class RunState {
public:
    RunState() = default;
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // The slot named by `key`, made from `start` on first use in this run.
    template <class T>
    T& slot(const void* key, const T& start) {
        auto it = slots_.find(key);
        if (it == slots_.end()) it = slots_.emplace(key, std::make_unique<Holder<T>>(start)).first;
        return static_cast<Holder<T>&>(*it->second).value;
    }

    // Drops every value; the next read of each starts from its start value again.
    void clear() { slots_.clear(); }

private:
    struct Slot {
        virtual ~Slot() = default;
    };
    template <class T>
    struct Holder : Slot {
        explicit Holder(const T& v) : value(v) {}
        T value;
    };
    std::unordered_map<const void*, std::unique_ptr<Slot>> slots_;
};

// The run state of the live engine (defined with the engine); the second form is null when no
// engine lives.
RunState& liveRunState();
RunState* liveRunStateIfAny();

// A value of the run for a layer that also works with no engine at all (its own tests, tools):
// with an engine it lives in the live engine's run state, without one in the process.
template <class T>
class RunSlot {
public:
    constexpr explicit RunSlot(T start = T{}) : start_(start), outside_(start) {}
    RunSlot(const RunSlot&) = delete;
    RunSlot& operator=(const RunSlot&) = delete;

    T& get() {
        if (RunState* s = liveRunStateIfAny()) return s->slot<T>(this, start_);
        return outside_;
    }

private:
    T start_;
    T outside_;
};

// A value that lives for the run and is never saved. Reads and writes go to the live engine.
template <class T>
class RunValue {
public:
    constexpr explicit RunValue(T start = T{}) : start_(std::move(start)) {}
    RunValue(const RunValue&) = delete;
    RunValue& operator=(const RunValue& other) {  // copies the value, as between plain values
        get() = other.get();
        return *this;
    }

    T& get() const { return liveRunState().slot<T>(this, start_); }
    operator T() const { return get(); }  // NOLINT: reads like the plain value it stands for
    RunValue& operator=(const T& v) {
        get() = v;
        return *this;
    }
    // What every run starts from.
    const T& start() const { return start_; }

    friend std::ostream& operator<<(std::ostream& os, const RunValue& v) { return os << v.get(); }

private:
    T start_;
};

// The run's instance of a component type, as a generation-checked handle: empty at the start of
// every run and once its target is destroyed.
template <class T>
class RunInstance {
public:
    constexpr RunInstance() = default;
    RunInstance(const RunInstance&) = delete;
    RunInstance& operator=(const RunInstance&) = delete;

    Ref<T>& ref() const { return liveRunState().slot<Ref<T>>(this, Ref<T>()); }
    T* get() const { return ref().get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    RunInstance& operator=(T* p) {
        ref() = Ref<T>(p);
        return *this;
    }
    RunInstance& operator=(std::nullptr_t) {
        ref().reset();
        return *this;
    }
    void reset() { ref().reset(); }
    bool operator==(const T* p) const { return get() == p; }
};

}  // namespace eng
