/*
 * Runs the state machine of one animated object over a shared, read-only controller. The setters
 * only store parameter values; nothing reacts to them until update() tests the transitions. State
 * changes, whether from play(), a transition or the constructor, go through enter(), which resets
 * the clock and starts or cancels a cross-fade. update() then moves the current state and any
 * fading state forward, and posing code reads the result through clipTime() and crossFade(). A
 * state_ of -1 means there is no controller, which is what the read methods check.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace anim {

namespace {

// Negative, infinite and NaN steps advance nothing.
float sanitizeStep(float dt) {
    // NaN fails dt > 0, so only infinity needs the separate test.
    return (dt > 0 && std::isfinite(dt)) ? dt : 0.0f;
}

float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) : ctrl_(std::move(controller)) {
    if (!ctrl_) return;
    // Sized once to match the declarations, so an index into the controller's parameters is also
    // an index into params_.
    params_.resize(ctrl_->parameters().size());
    resetParameters();
    // update() uses state_ as an index without checking it, so a controller must supply a valid
    // default state.
    enter(ctrl_->defaultState(), 0);
}

std::span<const Parameter> Animator::parameters() const {
    if (!ctrl_) return {};
    return ctrl_->parameters();
}

int32_t Animator::parameterIndex(std::string_view name) const {
    return ctrl_ ? ctrl_->findParameter(name) : -1;
}

bool Animator::kindAt(int32_t index, ParamKind kind) const {
    // An unknown name arrives as -1 and is refused here. Without a controller params_ is empty, so
    // the size test fails before ctrl_ is touched.
    return index >= 0 && static_cast<size_t>(index) < params_.size() &&
           ctrl_->parameters()[index].kind == kind;
}

bool Animator::setBool(int32_t index, bool value) {
    if (!kindAt(index, ParamKind::Bool) && !kindAt(index, ParamKind::Trigger)) return false;
    params_[index].i = value ? 1 : 0;
    return true;
}

bool Animator::getBool(int32_t index) const {
    if (!kindAt(index, ParamKind::Bool) && !kindAt(index, ParamKind::Trigger)) return false;
    return params_[index].i != 0;
}

bool Animator::setTrigger(int32_t index) {
    if (!kindAt(index, ParamKind::Trigger)) return false;
    params_[index].i = 1;
    return true;
}

bool Animator::resetTrigger(int32_t index) {
    if (!kindAt(index, ParamKind::Trigger)) return false;
    params_[index].i = 0;
    return true;
}

bool Animator::setFloat(int32_t index, float value) {
    if (!kindAt(index, ParamKind::Float)) return false;
    // Stored as given; a NaN makes both Greater and Less conditions fail.
    params_[index].f = value;
    return true;
}

float Animator::getFloat(int32_t index) const {
    return kindAt(index, ParamKind::Float) ? params_[index].f : 0.0f;
}

bool Animator::setInteger(int32_t index, int32_t value) {
    if (!kindAt(index, ParamKind::Int)) return false;
    params_[index].i = value;
    return true;
}

int32_t Animator::getInteger(int32_t index) const {
    return kindAt(index, ParamKind::Int) ? params_[index].i : 0;
}

void Animator::resetParameters() {
    if (!ctrl_) return;
    auto decl = ctrl_->parameters();
    for (size_t i = 0; i < params_.size(); ++i) {
        const Parameter& p = decl[i];
        Value& v = params_[i];
        switch (p.kind) {
            case ParamKind::Bool:
            case ParamKind::Trigger:
                // The order is {f, i}. A trigger whose default is true starts out set, and
                // resetting sets it again.
                v = {0.0f, p.defaultBool ? 1 : 0};
                break;
            case ParamKind::Float:
                v = {p.defaultFloat, 0};
                break;
            case ParamKind::Int:
                v = {0.0f, p.defaultInt};
                break;
        }
    }
}

bool Animator::play(int32_t state) {
    if (!ctrl_ || state < 0 || static_cast<size_t>(state) >= ctrl_->states().size()) return false;
    // A blend of 0 makes enter() drop any fade in progress.
    enter(state, 0);
    return true;
}

int32_t Animator::stateIndex(std::string_view name) const {
    return ctrl_ ? ctrl_->findState(name) : -1;
}

std::string_view Animator::currentStateName() const {
    if (state_ < 0) return {};
    return ctrl_->states()[state_].name;
}

float Animator::normalizedTime() const {
    if (state_ < 0) return 0;
    // With a length of 2, three finished loops and 0.5 seconds into the next, this gives 3 + 0.25
    // = 3.25. For a non-looping state loops_ stays 0 and the fraction itself grows past 1.
    return static_cast<float>(loops_) + stateTime_ / ctrl_->states()[state_].length;
}

float Animator::clipTime() const {
    if (state_ < 0) return 0;
    const AnimState& s = ctrl_->states()[state_];
    return s.loop ? stateTime_ : std::min(stateTime_, s.length);
}

std::optional<float> Animator::stateLength(std::string_view stateName) const {
    int32_t i = stateIndex(stateName);
    if (i < 0) return std::nullopt;
    const AnimState& s = ctrl_->states()[i];
    // Converts clip seconds to playing seconds: a length of 3 at speed 1.5 takes 2 seconds.
    return s.length / s.speed;
}

CrossFadeInfo Animator::crossFade() const {
    CrossFadeInfo info;
    if (state_ < 0) return info;
    info.toState = state_;
    info.toName = ctrl_->states()[state_].name;
    // Without a fade the target is still filled in and weight keeps its default of 1, so a caller
    // can pose toState either way.
    if (fromState_ < 0) return info;
    const AnimState& from = ctrl_->states()[fromState_];
    info.active = true;
    info.fromState = fromState_;
    info.fromName = from.name;
    // The division is sound because enter() sets fromState_ only together with a blend above 0,
    // and update() clears both at the end of the fade.
    info.weight = clamp01(fadeElapsed_ / fadeDuration_);
    info.fromClipTime = from.loop ? fromTime_ : std::min(fromTime_, from.length);
    info.duration = fadeDuration_;
    return info;
}

bool Animator::exitTimeReached(const Transition& t) const {
    if (!t.hasExitTime) return true;
    // Exit times are measured on the current state, for any-state transitions too. For a looping
    // state of length 2, an exit time of 0.75 holds from 1.5 seconds to the end of each loop.
    const AnimState& s = ctrl_->states()[state_];
    // A looping state below exit time 1 may leave in every loop once past that fraction.
    if (s.loop && t.exitTime < 1) return stateTime_ / s.length >= t.exitTime;
    // Counts whole loops: an exit time of 2.5 is reached halfway through the third pass. A
    // non-looping state gets past 1 because its time is not clamped.
    return normalizedTime() >= t.exitTime;
}

bool Animator::conditionsHold(const Transition& t) const {
    // All conditions must hold. With none the result is true, so a transition that also lacks an
    // exit time fires at the first update that reaches it.
    auto conds = ctrl_->conditions().subspan(t.firstCondition, t.conditionCount);
    for (const Condition& c : conds) {
        const Value& v = params_[c.parameter];
        bool ok = false;
        switch (c.test) {
            case ConditionTest::True:
            case ConditionTest::Set:
                ok = v.i != 0;
                break;
            case ConditionTest::False:
                ok = v.i == 0;
                break;
            case ConditionTest::Greater:
                // The declared kind decides which slot is compared, since Value keeps floats and
                // integers apart. The comparison is strict: with a threshold of 3, an integer 3
                // fails and 4 passes.
                ok = ctrl_->parameters()[c.parameter].kind == ParamKind::Float ? v.f > c.floatValue
                                                                               : v.i > c.intValue;
                break;
            case ConditionTest::Less:
                ok = ctrl_->parameters()[c.parameter].kind == ParamKind::Float ? v.f < c.floatValue
                                                                               : v.i < c.intValue;
                break;
            case ConditionTest::Equals:
                ok = v.i == c.intValue;
                break;
            case ConditionTest::NotEquals:
                ok = v.i != c.intValue;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::take(const Transition& t) {
    // The transition consumes the triggers it tested; bools keep their values.
    auto conds = ctrl_->conditions().subspan(t.firstCondition, t.conditionCount);
    // Only triggers tested by the transition taken are cleared; others stay set and can fire a
    // transition in a later update.
    for (const Condition& c : conds)
        if (c.test == ConditionTest::Set) params_[c.parameter].i = 0;
    enter(t.to, t.blend);
}

void Animator::enter(int32_t state, float blend) {
    // The state being left becomes the from-state. If a fade was already running, its older
    // from-state is dropped, so at most two states ever blend. The old time is copied before the
    // reset below, which also lets a state fade into itself.
    if (blend > 0 && state_ >= 0) {
        fromState_ = state_;
        fromTime_ = stateTime_;
        fadeDuration_ = blend;
        fadeElapsed_ = 0;
    } else {
        fromState_ = -1;
        fadeDuration_ = fadeElapsed_ = 0;
    }
    state_ = state;
    stateTime_ = 0;
    timeInState_ = 0;
    // Loops start again from 0, so exit times above 1 count from this entry.
    loops_ = 0;
}

void Animator::takeFirstReadyTransition() {
    for (const Transition& t : ctrl_->anyStateTransitions()) {
        // Without this test, an any-state transition whose conditions stay true would restart its
        // own target at every update.
        if (t.to == state_ && !t.toSelf) continue;
        // Returning at once limits an update to one transition; after take() the current state is
        // a different one and the remaining tests would measure against it.
        if (exitTimeReached(t) && conditionsHold(t)) return take(t);
    }
    for (const Transition& t : ctrl_->transitionsFrom(state_))
        if (exitTimeReached(t) && conditionsHold(t)) return take(t);
}

void Animator::update(float dt) {
    if (!ctrl_) return;
    // A step turned into 0 still clears the IK goals and may still take a transition; only time
    // stands still.
    dt = sanitizeStep(dt);
    if (ikDirty_) clearIkGoals();
    // Tested before time advances, so exit times see the time reached by the previous update, and
    // a newly entered state already receives this dt.
    takeFirstReadyTransition();

    auto states = ctrl_->states();
    // Must be looked up after the transition step, which may have changed state_.
    const AnimState& s = states[state_];
    timeInState_ += dt;
    // Clip time runs at the state's speed, while timeInState_ above counts the plain step.
    stateTime_ += dt * s.speed;
    if (s.loop && stateTime_ >= s.length) {
        // Loops saturate rather than overflow on an absurd step.
        const double wraps = std::floor(static_cast<double>(stateTime_) / s.length);
        // One step may cover several passes: with a length of 2 and stateTime_ at 5, floor(2.5)
        // adds 2 loops and fmod leaves 1 second.
        loops_ = static_cast<int32_t>(std::min<double>(loops_ + wraps, INT32_MAX));
        stateTime_ = std::fmod(stateTime_, s.length);
        // Rounding can leave the remainder a hair outside [0, length).
        if (stateTime_ < 0 || stateTime_ >= s.length) stateTime_ = 0;
    }
    if (fromState_ >= 0) {
        // The fade runs on unscaled time and starts in the same update as its transition: a blend
        // of 0.25 with a step of 0.1 already stands at weight 0.4. A step at least as long as the
        // blend ends it at once.
        fadeElapsed_ += dt;
        if (fadeElapsed_ >= fadeDuration_) {
            fromState_ = -1;
            fadeElapsed_ = fadeDuration_ = 0;
        } else {
            const AnimState& f = states[fromState_];
            fromTime_ += dt * f.speed;
            // Loops of the from-state are not counted, as only its clip time is read. A
            // non-looping one may run past its length; crossFade() holds it at the end.
            if (f.loop && fromTime_ >= f.length) fromTime_ = std::fmod(fromTime_, f.length);
        }
    }
}

void Animator::setIkPosition(IkGoal goal, const glm::vec3& position) {
    ik_[static_cast<size_t>(goal)].position = position;
    ikDirty_ = true;
}

void Animator::setIkRotation(IkGoal goal, const glm::quat& rotation) {
    ik_[static_cast<size_t>(goal)].rotation = rotation;
    ikDirty_ = true;
}

void Animator::setIkPositionWeight(IkGoal goal, float weight) {
    // Any non-finite weight becomes 0, positive infinity included, which leaves the limb to the
    // animation.
    ik_[static_cast<size_t>(goal)].positionWeight = std::isfinite(weight) ? clamp01(weight) : 0.0f;
    ikDirty_ = true;
}

void Animator::setIkRotationWeight(IkGoal goal, float weight) {
    ik_[static_cast<size_t>(goal)].rotationWeight = std::isfinite(weight) ? clamp01(weight) : 0.0f;
    ikDirty_ = true;
}

void Animator::clearIkGoals() {
    // Puts weights, positions and rotations back to their defaults. The flag lets update() skip
    // this fill when no goal was set since the last clear.
    ik_.fill(IkGoalState{});
    ikDirty_ = false;
}

}  // namespace anim
