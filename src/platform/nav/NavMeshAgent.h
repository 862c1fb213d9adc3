#pragma once
// A navigation agent: walks its object over the scene's navigation mesh to a destination, with the
// other agents of the scene avoiding each other (one Detour crowd, moved every frame on scaled
// time after the components' update). The agent writes its position to the object's transform and
// turns the object to face its motion at angularSpeed.
//
// The component's enabled flag is the agent's: a disabled agent (or one on a switched-off object)
// stands where it is, other agents no longer avoid it, and destinations given meanwhile are
// ignored; enabled again, it carries on from its object's position without a destination.
//
// Fields may be set directly in code (agent->speed = 3): the agent picks changes up before the
// next crowd step. Moving the transform in code does not move the agent; use warp().
#include "platform/engine/Engine.h"
#include "platform/nav/Crowd.h"

namespace nav {

class NavigationSystem;

class NavMeshAgent : public eng::Component {
public:
    float speed = 3.5f;           // top speed, units per second
    float acceleration = 60.0f;   // units per second squared (high: speed changes act at once)
    float angularSpeed = 120.0f;  // degrees per second the object turns toward its motion
    float stoppingDistance = 0.0f;
    float radius = 0.5f;
    float height = 2.0f;
    // Avoidance work, 0 (none) to 3 (high). Overridden by the distance to the player when the
    // scene has an object with the navigation defaults' focus tag (the game's "Player").
    int quality = 3;
    bool updatePosition = true;  // write the agent's position to the transform
    bool updateRotation = true;  // turn the object toward its motion

    static void bind(eng::Binder<NavMeshAgent>& b);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Sets the destination (snapped to the mesh). False, and nothing changes, when the agent is
    // disabled or no mesh is near `target`.
    bool setDestination(const eng::vec3& target);
    // The snapped destination; the agent's position when it has none.
    eng::vec3 destination() const;
    bool hasDestination() const;
    // Distance still to walk along the path; 0 without a destination.
    float remainingDistance() const;
    bool pathPending() const;
    bool hasPath() const;
    // Holds the agent where it is, keeping its path, while true.
    bool isStopped() const { return stopped_; }
    void setStopped(bool stopped);
    void resetPath();
    // Puts the agent (and its object) at the mesh point nearest `position`, without a destination.
    bool warp(const eng::vec3& position);
    eng::vec3 velocity() const;
    eng::vec3 position() const;  // the agent's own position (its object's when not on a mesh)
    bool isOnNavMesh() const;

    void setSpeed(float s) { speed = s; }
    // The crowd's id of this agent (empty while it is not on a mesh).
    AgentId agentId() const { return id_; }

private:
    friend class NavigationSystem;
    AgentParams params() const;
    bool inCrowd() const { return crowd_ && crowd_->contains(id_); }

    AgentId id_;
    Crowd* crowd_ = nullptr;  // the crowd id_ belongs to
    int systemSlot_ = -1;
    bool stopped_ = false;
    bool hasPending_ = false;  // a destination given before the agent was on a mesh
    eng::vec3 pending_{0.0f};
    AgentParams applied_;  // what the crowd was last told
};

}  // namespace nav
