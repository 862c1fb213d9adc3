#pragma once
// A huntable animal's behaviour: it wanders between the children of its `Waypoint` object on the
// navigation mesh, choosing the next one at random whenever it comes within 1 unit of the current
// one, and a five-state machine sets its animator parameters and walking speed. Scared or provoked
// it runs for the rest of the mission; killed, its agent is switched off. The DamageManager on the
// same object drives DEAD and RUN and reads and writes `attack` and `animalDead`.
#include <vector>

#include "creatures/States.h"
#include "platform/anim/AnimComponents.h"
#include "platform/engine/Engine.h"
#include "platform/nav/NavMeshAgent.h"

namespace game {

class DeerAi : public eng::Component {
public:
    static constexpr float kArriveDistance = 1.0f;
    static constexpr float kWalkSpeed = 1.5f;
    static constexpr float kRunSpeed = 3.0f;

    States _states = States::IDLE;  // the starting state (scene), then the current one
    // The behaviour that started last in the scene. Kept as the game has it; the damage component
    // acts on its own animal's behaviour instead.
    static inline eng::RunInstance<DeerAi> instance;
    eng::Ref<eng::GameObject> Waypoint;                // parent whose direct children are the waypoints
    std::vector<eng::Ref<eng::GameObject>> waypoints;  // the children of Waypoint, from the first frame
    eng::Ref<nav::NavMeshAgent> agent;                 // the agent on this object (first frame)
    eng::Ref<anim::AnimatorComponent> anim;            // the animator on this object (first frame)
    bool canScare = false;                             // "Scare" makes it run
    bool attack = false;                               // set by a charge: it stops choosing waypoints
    bool animalDead = false;                           // set by ChangeStates(DEAD)

    static void bind(eng::Binder<DeerAi>& b);

    void start() override;
    void update() override;

    void ChangeStates(States SetState);
    void Scare();
    void GetWaypoints();
    void falseAllstates();
    // After a charge that gave up: back to the state the scene started it in, wandering between
    // its waypoints again.
    void ResumeWandering();
    // Alarmed by danger at `from` (a shot close by): when it may be scared, it runs as "Scare"
    // makes it, heading for the waypoint farthest from the danger.
    void Flee(const eng::vec3& from);

    int currentWaypoint() const { return randomnum; }

private:
    // Heads for waypoint `randomnum`; false when there is none.
    bool headForWaypoint();

    // The current waypoint's object; null when there is none (or it is gone).
    eng::GameObject* currentTarget() const;

    int randomnum = 0;
    States startState_ = States::IDLE;  // the scene's starting state
};

}  // namespace game
