/*
 * Moves an animal between waypoints and keeps its animator and agent speed in step with one state
 * value. The start step gathers the components and waypoints, then enters the scene's state; after
 * that the per-frame step only checks for arrival and picks the next target. The index `randomnum`
 * is the shared link: wandering and fleeing both write it, and `headForWaypoint` turns it into an
 * agent destination. State changes go through `ChangeStates`, which needs the component handles
 * fetched first. While `attack` is set, waypoint choice pauses and the damage component steers.
 */
#include "creatures/DeerAi.h"

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SetupError.h"

namespace game {

void DeerAi::bind(eng::Binder<DeerAi>& b) {
    b.field("_states", &DeerAi::_states);
    b.field("Waypoint", &DeerAi::Waypoint);
    b.field("waypoints", &DeerAi::waypoints);
    b.field("agent", &DeerAi::agent);
    b.field("anim", &DeerAi::anim);
    b.field("canScare", &DeerAi::canScare);
    b.field("attack", &DeerAi::attack);
    b.field("animalDead", &DeerAi::animalDead);
    b.method("ChangeStates", &DeerAi::ChangeStates);
    b.method("Scare", &DeerAi::Scare);
    b.method("GetWaypoints", &DeerAi::GetWaypoints);
    b.method("falseAllstates", &DeerAi::falseAllstates);
    b.method("ResumeWandering", &DeerAi::ResumeWandering);
}

void DeerAi::start() {
    instance = this;
    anim = getComponent<anim::AnimatorComponent>();
    agent = getComponent<nav::NavMeshAgent>();
    if (!anim) eng::setupError(*this, "has no Animator");
    if (!agent) eng::setupError(*this, "has no NavMeshAgent");
    GetWaypoints();
    if (waypoints.empty()) {
        eng::setupError(*this, "has no waypoints to wander between");
    } else {
        randomnum = eng::Random::range(0, static_cast<int>(waypoints.size()));
        headForWaypoint();
    }
    // Saved so that a charge that gives up can return to it, since `_states` is overwritten by
    // later changes.
    startState_ = _states;
    ChangeStates(_states);
}

void DeerAi::Flee(const eng::vec3& from) {
    if (_states == States::DEAD || !canScare) return;
    ChangeStates(States::RUN);
    // Below any real distance, so even a waypoint exactly at the danger can be chosen. The strict
    // comparison keeps the first of equals: distances 10, 40, 40 select index 1.
    float farthest = -1;
    for (size_t i = 0; i < waypoints.size(); ++i) {
        const eng::GameObject* w = waypoints[i].get();
        if (!w) continue;
        const float d = glm::length(w->transform().position() - from);
        if (d > farthest) {
            farthest = d;
            randomnum = static_cast<int>(i);
        }
    }
    headForWaypoint();
}

void DeerAi::ResumeWandering() {
    // A dead animal must not leave DEAD: the state change below would overwrite it and restart the
    // animation.
    if (animalDead) return;
    attack = false;
    ChangeStates(startState_);
    headForWaypoint();
}

void DeerAi::GetWaypoints() {
    waypoints.clear();
    eng::GameObject* parent = Waypoint.get();
    if (!parent) return;
    const eng::Transform& t = parent->transform();
    waypoints.reserve(static_cast<size_t>(t.childCount()));
    for (int i = 0; i < t.childCount(); ++i) waypoints.emplace_back(&t.child(i)->gameObject());
}

eng::GameObject* DeerAi::currentTarget() const {
    // `randomnum` starts at 0, so an empty list is caught here instead of being indexed.
    if (randomnum < 0 || randomnum >= static_cast<int>(waypoints.size())) return nullptr;
    return waypoints[static_cast<size_t>(randomnum)].get();
}

bool DeerAi::headForWaypoint() {
    eng::GameObject* w = currentTarget();
    if (!w) return false;
    // A switched-off agent refuses the destination and stays where it is, as it should.
    if (nav::NavMeshAgent* a = agent.get()) a->setDestination(w->transform().position());
    return true;
}

void DeerAi::update() {
    // During a charge the destination is the player; choosing a waypoint here would replace it.
    if (attack) return;
    eng::GameObject* w = currentTarget();
    if (!w) return;
    const eng::vec3 d = transform().position() - w->transform().position();
    // Squared lengths are compared, which avoids a square root. Height counts too, so a waypoint
    // well above the ground may never register as reached.
    if (glm::dot(d, d) < kArriveDistance * kArriveDistance) {
        // The same waypoint may come up again; within 1 unit it is simply chosen again next frame.
        randomnum = eng::Random::range(0, static_cast<int>(waypoints.size()));
        headForWaypoint();
    }
}

void DeerAi::falseAllstates() {
    anim::AnimatorComponent* a = anim.get();
    if (!a || !a->animator()) return;
    anim::Animator& an = *a->animator();
    // Every parameter as a bool, in the animator's order: triggers are reset too, float and int
    // parameters refuse the bool and keep their values.
    const int n = static_cast<int>(an.parameters().size());
    for (int i = 0; i < n; ++i) an.setBool(i, false);
}

void DeerAi::ChangeStates(States SetState) {
    // Clearing comes first, or it would wipe the parameter set below. From WALK to IDLE, "walk"
    // goes false before "idle" goes true.
    falseAllstates();
    _states = SetState;
    anim::AnimatorComponent* a = anim.get();
    nav::NavMeshAgent* ag = agent.get();
    auto speed = [ag](float s) {
        if (ag) ag->speed = s;
    };
    switch (SetState) {
        case States::IDLE:
            if (a) a->setBool("idle", true);
            speed(0.0f);
            break;
        case States::WALK:
            if (a) a->setBool("walk", true);
            speed(kWalkSpeed);
            break;
        case States::DEAD:
            if (a) a->setTrigger("dead");
            animalDead = true;
            speed(0.0f);
            // Nothing in this class enables the agent again, so the carcass stays put.
            if (ag) ag->setEnabled(false);
            break;
        case States::RUN:
            if (a) a->setTrigger("run");
            speed(kRunSpeed);
            break;
        case States::ATTACK:
            if (a) a->setBool("attack", true);
            speed(kWalkSpeed);
            break;
        default:
            break;  // not one of the five: the parameters are cleared and nothing more happens
    }
}

void DeerAi::Scare() {
    // Unlike `Flee`, this leaves the current destination alone: the animal runs on toward the
    // waypoint it already had.
    if (_states != States::DEAD && canScare) ChangeStates(States::RUN);
}

}  // namespace game
