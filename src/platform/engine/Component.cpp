/*
 * Passes a component's requests on to the engine its object belongs to: routines and delayed calls
 * go to the scheduler, changes of the enabled flag to the engine itself. An operation given by
 * name is first looked up in the component's TypeInfo, so without a type the name is simply not
 * found. Requests that cannot be met are logged and give back an empty id.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }

void Component::setEnabled(bool enabled) {
    // Setting the value it already has ends here, so the engine hears only of real changes.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (object_) object_->engine().componentEnabledChanged(*this);
}

RoutineId Component::startRoutine(Routine r) {
    // Only the object's activity is tested, not enabled_, so a disabled component on an active
    // object passes.
    if (!object_ || !object_->activeInHierarchy()) {
        Log::error("routine not started: the object \"" + (object_ ? object_->name() : std::string("?")) +
                   "\" is not active");
        return {};
    }
    return object_->engine().scheduler().start(this, std::move(r));
}

RoutineId Component::startRoutine(std::string_view name, const Value& arg) {
    const MethodInfo* m = type_ ? type_->method(name) : nullptr;
    if (!m || !m->routine) {
        Log::error("routine \"" + std::string(name) + "\" not found on " + (type_ ? type_->name : "?"));
        return {};
    }
    // The bound operation starts the routine itself.
    std::string err;
    Scheduler& sched = object_->engine().scheduler();
    // The bound call reports only success or failure, so the new id is found by comparing the last
    // started one before and after. Unchanged means nothing was started, and the result is an
    // empty id.
    const RoutineId before = sched.lastStarted();
    if (!m->call(this, arg, err)) {
        Log::error(err);
        return {};
    }
    const RoutineId after = sched.lastStarted();
    return after == before ? RoutineId{} : after;
}

void Component::stopRoutine(RoutineId id) {
    if (object_) object_->engine().scheduler().stop(id);
}

void Component::stopAllRoutines() {
    if (object_) object_->engine().scheduler().stopAll(this);
}

void Component::invoke(std::string_view method, float seconds) {
    const MethodInfo* m = type_ ? type_->method(method) : nullptr;
    // The scheduler is handed no argument for the later call, so only operations of arity 0
    // qualify.
    if (!m || m->arity != 0) {
        Log::error("delayed call \"" + std::string(method) + "\": no such operation without arguments on " +
                   (type_ ? type_->name : std::string("?")));
        return;
    }
    object_->engine().scheduler().invoke(this, m, seconds);
}

bool Component::isInvoking(std::string_view method) const {
    const MethodInfo* m = type_ ? type_->method(method) : nullptr;
    return m && object_->engine().scheduler().isInvoking(this, m);
}

void Component::cancelInvoke(std::string_view method) {
    if (const MethodInfo* m = type_ ? type_->method(method) : nullptr)
        object_->engine().scheduler().cancelInvokes(this, m);
}

void Component::cancelInvoke() { object_->engine().scheduler().cancelInvokes(this, nullptr); }

}  // namespace eng
