#pragma once
// Every navigation agent of a level, moved together by one Detour crowd on one NavMesh.
//
// Agents are addressed by generation-checked ids: a removed agent's id reads as empty (zero
// vectors, false, 0) and never reaches another agent that reuses its slot.
//
// Behaviour the game relies on:
//  - positions and destinations are snapped to the mesh (nearest polygon);
//  - speed is the agent's top speed and acceleration is high, so a change acts at once;
//    speed 0 holds the agent where it is and keeps its destination;
//  - a disabled agent leaves the crowd: it does not move, other agents no longer avoid it, and a
//    destination given while disabled is refused; enabling it again puts it back where it stood,
//    without a destination;
//  - an agent that reaches its destination (or the reachable end of its path) stops there;
//  - update(dt) advances on scaled time; dt 0 moves nothing.
//
// Cost: Detour's update dominates. It grows with the avoidance work per agent, and even without
// avoidance each agent costs about a microsecond per step (path upkeep, moving on the mesh). So
// far agents get a lower AvoidanceQuality and are stepped only every few frames, with the time
// they skipped (setQualityByDistance does both, for all agents, each frame). update does not
// allocate.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/Handle.h"

class dtCrowd;
struct dtCrowdAgent;
struct dtCrowdAgentParams;

namespace nav {

class NavMesh;

struct AgentTag;
using AgentId = eng::Handle<AgentTag>;

// How much work an agent spends on not bumping into other agents. High samples many candidate
// velocities against its neighbours and the walls nearby; None only follows its path (agents
// that overlap are still pushed apart, and others still steer around it).
enum class AvoidanceQuality : uint8_t { None, Low, Medium, High };

// What each quality level costs and does; defaults in CrowdSettings::defaultTiers(). Detour keeps
// at most the six nearest neighbours (a constant of its build), so the number of neighbours an
// agent weighs is set through its range.
struct AvoidanceTier {
    int samplingDivisions = 7;  // velocity samples per ring (Detour's adaptive sampler)
    int samplingRings = 3;
    int samplingDepth = 3;           // refinement passes
    float neighbourRange = 6.0f;     // radii: agents and walls this close are considered
    bool avoidance = true;           // velocity sampling against neighbours and walls
    bool separation = true;          // keeps a little distance to neighbours
    bool optimiseVisibility = true;  // shortcuts the path where the way ahead is visible
};

struct CrowdSettings {
    int maxAgents = 10000;        // enabled agents the crowd holds at once (disabled ones are free)
    float maxAgentRadius = 1.0f;  // largest agent radius; also the cell size of the neighbour grid
    glm::vec3 placementExtents{2.0f, 4.0f, 2.0f};       // half box searched to put an agent on the mesh
    glm::vec3 destinationExtents{16.0f, 32.0f, 16.0f};  // half box searched to snap a destination
    // Per AvoidanceQuality (None, Low, Medium, High).
    std::array<AvoidanceTier, 4> tiers = defaultTiers();

    static std::array<AvoidanceTier, 4> defaultTiers();
};

struct AgentParams {
    float radius = 0.5f;
    float height = 2.0f;
    float speed = 3.5f;             // top speed, units per second
    float acceleration = 60.0f;     // units per second squared: a few frames from 0 to top speed
    float stoppingDistance = 0.0f;  // stops this close to the destination (never closer than 0.05)
    AvoidanceQuality quality = AvoidanceQuality::High;
};

// Distances from a point (the player) at which setQualityByDistance lowers the quality:
// High up to `high`, Medium up to `medium`, Low up to `low`, None beyond; agents beyond `low`
// are also stepped only every `farInterval` frames.
struct QualityBands {
    float high = 30.0f;
    float medium = 100.0f;
    float low = 300.0f;
    int farInterval = 4;
};

class Crowd {
public:
    // `mesh` must outlive the crowd.
    explicit Crowd(NavMesh& mesh, const CrowdSettings& settings = {});
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // False when Detour could not be set up (the error was logged); every call is then a no-op.
    bool ready() const { return crowd_ != nullptr; }

    // Puts an agent on the mesh near `position`. Empty id (and an error line) when there is no
    // mesh within the placement box or the crowd is full.
    AgentId addAgent(const glm::vec3& position, const AgentParams& params = {});
    void removeAgent(AgentId id);
    bool contains(AgentId id) const;

    // False (nothing changes) when the agent is disabled or no mesh is near `target`.
    bool setDestination(AgentId id, const glm::vec3& target);
    // Drops the destination; the agent slows to a stop.
    void resetPath(AgentId id);
    void setSpeed(AgentId id, float speed);
    void setEnabled(AgentId id, bool enabled);
    // Moves the agent to the mesh point nearest `position` and drops its destination.
    bool warp(AgentId id, const glm::vec3& position);
    void setAvoidanceQuality(AgentId id, AvoidanceQuality quality);
    // Steps the agent on one frame in `frames` (1..8) with the time of all of them, so it covers
    // the same ground in jumps. For far agents without avoidance (the sampler would see the scaled
    // speed); 1, the default, is every frame. An agent waiting for its path search is stepped
    // every frame until the path is there.
    void setUpdateInterval(AgentId id, int frames);
    // Every enabled agent's quality and update interval from its distance to `point`
    // (straight-line, 3D), overriding what was set per agent. Cheap enough for each frame: only
    // agents whose band changes are touched.
    void setQualityByDistance(const glm::vec3& point, const QualityBands& bands = {});

    float speed(AgentId id) const;
    bool enabled(AgentId id) const;
    AvoidanceQuality avoidanceQuality(AgentId id) const;
    int updateInterval(AgentId id) const;
    glm::vec3 position(AgentId id) const;
    glm::vec3 velocity(AgentId id) const;
    glm::vec3 destination(AgentId id) const;  // the snapped destination; the position when none
    bool hasDestination(AgentId id) const;
    // A destination is set and a path to it is being followed (not waiting for the path search).
    bool hasPath(AgentId id) const;
    bool pathPending(AgentId id) const;
    // The destination cannot be reached; the agent heads for the nearest reachable point.
    bool pathPartial(AgentId id) const;
    // Distance still to walk: along the path (straight to the destination when the path is
    // straight), straight to the destination while the path is searched, to the stopping point
    // once arrived; 0 without a destination.
    float remainingDistance(AgentId id) const;

    void update(float dt);

    int agentCount() const { return agentCount_; }
    int activeAgentCount() const { return activeCount_; }
    int capacity() const { return capacity_; }
    const CrowdSettings& settings() const { return settings_; }
    dtCrowd& detour() { return *crowd_; }

private:
    struct Slot {
        bool enabled = true;
        bool hasDestination = false;
        bool arrived = false;
        bool finalApproach = false;  // the end is in sight and close: no avoidance (see update)
        uint8_t interval = 1;        // stepped every this many frames
        float pendingDt = 0.0f;      // time skipped since its last step
        int crowdIndex = -1;
        AgentParams params;
        glm::vec3 parked{0.0f};  // position while disabled
        glm::vec3 destination{0.0f};
        glm::vec3 pathEnd{0.0f};  // where the agent stopped on arrival
    };

    Slot* slot(AgentId id);
    const Slot* slot(AgentId id) const;
    const dtCrowdAgent* agentOf(const Slot& s) const;
    void fillParams(const Slot& s, dtCrowdAgentParams& out) const;
    void applyParams(const Slot& s);
    bool join(Slot& s, uint32_t slotIndex, const glm::vec3& position);
    void leave(Slot& s);
    void stopAt(Slot& s, dtCrowdAgent& agent);
    void setFinalApproach(Slot& s, bool on);
    void beginStep(float dt);
    void endStep();

    NavMesh& mesh_;
    CrowdSettings settings_;
    dtCrowd* crowd_ = nullptr;
    int capacity_ = 0;
    int agentCount_ = 0;
    int activeCount_ = 0;
    eng::SlotTable<AgentTag, Slot> slots_;
    std::vector<uint32_t> slotOfCrowdIndex_;  // crowd agent index -> slot
    int crowdHighWater_ = 0;                  // crowd indices below this may be active
    uint64_t frame_ = 0;
    // Scratch, sized once: agents skipping this step, agents stepped with scaled time, and the
    // straight path of remainingDistance.
    std::vector<int> asleep_;
    std::vector<std::pair<int, float>> scaled_;
    mutable std::vector<float> straight_;
};

}  // namespace nav
