/*
 * Moves a crowd of agents over a nav mesh through one Detour crowd, and adds arrival, parking of
 * disabled agents, quality tiers and reduced stepping rates. An agent's slot outlives its stay in
 * the Detour crowd: join gives the slot a crowd index and leave takes it back, while
 * slotOfCrowdIndex_ maps the other way for the per-frame loops. Changes to speed, quality or final
 * approach are written to the slot first and then pushed to Detour by applyParams. update runs
 * beginStep, Detour's step and endStep in that order, then stops agents that are close enough to
 * the end of their path.
 */
#include "platform/nav/Crowd.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>

#include <fmt/format.h>

#include "platform/engine/Log.h"
#include "platform/nav/NavMesh.h"

namespace nav {

namespace {

// Marks a crowd index that no agent holds; the per-frame loops skip such entries.
constexpr uint32_t kNoSlot = UINT32_MAX;
// Agents stop this close to their destination at the least: Detour slows an agent in proportion
// to the distance left, so without a floor the last centimetres take seconds.
constexpr float kMinStoppingDistance = 0.05f;
// Straight-path points for remainingDistance; a crowd corridor holds at most 256 polygons.
constexpr int kMaxStraightPath = 512;

glm::vec3 toVec(const float* v) {
    return {v[0], v[1], v[2]};
}

// Shared by update, setDestination and pathPartial, so that they agree on what counts as being
// there: a stopping distance of 0 gives 0.05, one of 1.5 stays 1.5.
float stopThreshold(const AgentParams& p) {
    return std::max(p.stoppingDistance, kMinStoppingDistance);
}

// The agent waits for its path: requested, queued or being searched.
bool searchingPath(const dtCrowdAgent& a) {
    return a.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           a.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           a.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Length of the way from `from` through `count` points (three floats each).
float pathLength(const glm::vec3& from, const float* points, int count) {
    // From (0,0,0) through (3,0,0) and (3,0,4) this gives 3 + 4 = 7. A first point equal to `from`
    // adds nothing, so paths that list their own start can be passed as they are.
    float d = 0.0f;
    glm::vec3 at = from;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 p = toVec(points + 3 * i);
        d += glm::distance(at, p);
        at = p;
    }
    return d;
}

}  // namespace

std::array<AvoidanceTier, 4> CrowdSettings::defaultTiers() {
    std::array<AvoidanceTier, 4> t;
    // None: follows its path only; a small range keeps the (unused) wall and neighbour look-ups cheap.
    t[0] = {5, 2, 1, 3.0f, false, false, false};
    // Low: a coarse velocity sample over a short range, no separation, no path shortcuts (the
    // shortcut test is a ray cast per agent and step, a fifth of an agent's cost).
    t[1] = {5, 2, 1, 4.0f, true, false, false};
    // Medium: Detour's "good" sampling.
    t[2] = {7, 2, 2, 8.0f, true, true, true};
    // High: Detour's finest preset with the usual range of 12 radii.
    t[3] = {7, 3, 3, 12.0f, true, true, true};
    return t;
}

Crowd::Crowd(NavMesh& mesh, const CrowdSettings& settings) : mesh_(mesh), settings_(settings) {
    // The neighbour grid holds agent indices in 16 bits.
    capacity_ = std::clamp(settings_.maxAgents, 1, 65535);
    settings_.maxAgents = capacity_;
    settings_.maxAgentRadius = std::max(settings_.maxAgentRadius, 0.05f);
    crowd_ = dtAllocCrowd();
    // On failure crowd_ stays null and no agent can be added, so later calls by id find no slot
    // and the loops have nothing to visit.
    if (!crowd_ || !crowd_->init(capacity_, settings_.maxAgentRadius, &mesh_.detour())) {
        eng::Log::error(fmt::format("Nav crowd for {} agents could not be created", capacity_));
        dtFreeCrowd(crowd_);
        crowd_ = nullptr;
        return;
    }
    for (int q = 0; q < 4; ++q) {
        const AvoidanceTier& tier = settings_.tiers[static_cast<size_t>(q)];
        // Starts from Detour's own values, so only the three sampling numbers differ per tier. The
        // index q is the numeric AvoidanceQuality, which fillParams later passes as
        // obstacleAvoidanceType.
        dtObstacleAvoidanceParams p = *crowd_->getObstacleAvoidanceParams(q);
        // Detour's sampling pattern has fixed room for 32 divisions and 4 rings, hence the upper
        // limits here and on the next line.
        p.adaptiveDivs = static_cast<unsigned char>(std::clamp(tier.samplingDivisions, 1, 32));
        p.adaptiveRings = static_cast<unsigned char>(std::clamp(tier.samplingRings, 1, 4));
        p.adaptiveDepth = static_cast<unsigned char>(std::clamp(tier.samplingDepth, 1, 8));
        crowd_->setObstacleAvoidanceParams(q, &p);
    }
    slots_.reserve(static_cast<size_t>(capacity_));
    slotOfCrowdIndex_.assign(static_cast<size_t>(capacity_), kNoSlot);
    straight_.resize(3 * kMaxStraightPath);
    asleep_.reserve(static_cast<size_t>(capacity_));
    scaled_.reserve(static_cast<size_t>(capacity_));
}

Crowd::~Crowd() {
    dtFreeCrowd(crowd_);
}

Crowd::Slot* Crowd::slot(AgentId id) {
    return slots_.get(id);
}

const Crowd::Slot* Crowd::slot(AgentId id) const {
    return const_cast<Crowd*>(this)->slot(id);
}

// Null means that the agent is disabled; its position is then in `parked`.
const dtCrowdAgent* Crowd::agentOf(const Slot& s) const {
    return s.crowdIndex >= 0 ? crowd_->getAgent(s.crowdIndex) : nullptr;
}

void Crowd::fillParams(const Slot& s, dtCrowdAgentParams& out) const {
    const AvoidanceTier& tier = settings_.tiers[static_cast<size_t>(s.params.quality)];
    const float radius = s.params.radius;
    // Clears the fields that are not set below, since both callers pass an uninitialised struct.
    std::memset(&out, 0, sizeof out);
    out.radius = radius;
    out.height = s.params.height;
    out.maxAcceleration = s.params.acceleration;
    out.maxSpeed = s.params.speed;
    // Detour refreshes an agent's wall outline every quarter of this range, so keep it from zero.
    out.collisionQueryRange = std::max(radius, 0.1f) * std::max(tier.neighbourRange, 1.0f);
    // With a radius of 0.5, High looks 0.5 * 12 = 6 units around for neighbours and walls, and
    // path shortcuts reach 15 units. The floor of 0.1 keeps both ranges above zero for an agent of
    // radius 0.
    out.pathOptimizationRange = std::max(radius, 0.1f) * 30.0f;
    out.separationWeight = tier.separation ? 2.0f : 0.0f;
    out.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
    // Final approach overrides the tier, so every later applyParams, for instance after a speed
    // change, keeps avoidance off until the flag is cleared.
    if (tier.avoidance && !s.finalApproach) out.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    if (tier.separation) out.updateFlags |= DT_CROWD_SEPARATION;
    if (tier.optimiseVisibility) out.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    out.obstacleAvoidanceType = static_cast<unsigned char>(s.params.quality);
    out.queryFilterType = 0;
}

void Crowd::applyParams(const Slot& s) {
    // A disabled agent has nothing to update in Detour. Its changed parameters wait in the slot
    // until join reads them.
    if (s.crowdIndex < 0) return;
    dtCrowdAgentParams p;
    fillParams(s, p);
    crowd_->updateAgentParameters(s.crowdIndex, &p);
}

bool Crowd::join(Slot& s, uint32_t slotIndex, const glm::vec3& position) {
    dtCrowdAgentParams p;
    fillParams(s, p);
    const float pos[3] = {position.x, position.y, position.z};
    // The caller passes a position already on the mesh. On failure the slot is left untouched, so
    // the caller can drop it or keep it parked.
    const int index = activeCount_ < capacity_ ? crowd_->addAgent(pos, &p) : -1;
    if (index < 0) return false;
    s.crowdIndex = index;
    // Time skipped before the agent left must not be made up after it comes back.
    s.pendingDt = 0.0f;
    slotOfCrowdIndex_[static_cast<size_t>(index)] = slotIndex;
    // Never lowered again. Detour hands out the lowest free index, so this stays at the largest
    // number of agents that were active at once, and the loops need not run to the full capacity.
    crowdHighWater_ = std::max(crowdHighWater_, index + 1);
    ++activeCount_;
    return true;
}

void Crowd::leave(Slot& s) {
    if (s.crowdIndex < 0) return;
    // The position has to be read before removeAgent, and the index is needed for the map before
    // it is cleared. `enabled` is left to the caller, because warp also leaves and joins at once.
    s.parked = toVec(crowd_->getAgent(s.crowdIndex)->npos);
    crowd_->removeAgent(s.crowdIndex);
    slotOfCrowdIndex_[static_cast<size_t>(s.crowdIndex)] = kNoSlot;
    s.crowdIndex = -1;
    --activeCount_;
    s.hasDestination = false;
    s.arrived = false;
    s.finalApproach = false;
}

void Crowd::setFinalApproach(Slot& s, bool on) {
    if (s.finalApproach == on) return;
    s.finalApproach = on;
    applyParams(s);
}

AgentId Crowd::addAgent(const glm::vec3& position, const AgentParams& params) {
    if (!crowd_) return {};
    const auto snapped = mesh_.nearestPoint(position, settings_.placementExtents);
    if (!snapped) {
        eng::Log::error(fmt::format("Nav agent not placed: no nav mesh near ({}, {}, {})", position.x,
                                    position.y, position.z));
        return {};
    }
    // Compares active agents only: disabled ones keep their slot but take no place in the crowd.
    if (activeCount_ >= capacity_) {
        eng::Log::error(fmt::format("Nav agent not placed: the crowd is full ({} agents)", capacity_));
        return {};
    }
    const AgentId id = slots_.add(Slot{});
    Slot& s = *slots_.get(id);
    s.params = params;
    // The neighbour grid was sized for maxAgentRadius, so a larger agent is cut down to it.
    s.params.radius = std::clamp(params.radius, 0.0f, settings_.maxAgentRadius);
    s.params.height = std::max(params.height, 0.01f);
    s.params.speed = std::max(params.speed, 0.0f);
    s.params.acceleration = std::max(params.acceleration, 0.0f);
    if (!join(s, id.index, *snapped)) {  // Detour refused; cannot happen below capacity, but never leak the slot
        slots_.remove(id);
        eng::Log::error("Nav agent not placed: the crowd refused it");
        return {};
    }
    ++agentCount_;
    return id;
}

void Crowd::removeAgent(AgentId id) {
    Slot* s = slot(id);
    if (!s) return;
    // Does nothing for a disabled agent, so activeCount_ drops only if the agent was counted
    // there, while agentCount_ drops either way.
    leave(*s);
    slots_.remove(id);
    --agentCount_;
}

bool Crowd::contains(AgentId id) const {
    return slot(id) != nullptr;
}

bool Crowd::setDestination(AgentId id, const glm::vec3& target) {
    Slot* s = slot(id);
    if (!s || s->crowdIndex < 0) return false;
    glm::vec3 snapped;
    const auto ref =
        static_cast<dtPolyRef>(mesh_.nearestPolygon(target, settings_.destinationExtents, snapped));
    if (ref == 0) return false;
    const float nearest[3] = {snapped.x, snapped.y, snapped.z};
    // Callers set the same destination every frame; a new request would restart the path search.
    if (s->hasDestination && snapped == s->destination) {
        const dtCrowdAgent& a = *agentOf(*s);
        // A search under way or a path being followed is kept. A failed one falls through, so
        // repeating the call tries again.
        if (!s->arrived && a.targetState != DT_CROWDAGENT_TARGET_FAILED) return true;
        const float dx = a.npos[0] - s->pathEnd.x, dz = a.npos[2] - s->pathEnd.z;
        // With the minimum threshold of 0.05, an agent pushed 0.04 away stays put (0.0016 <=
        // 0.0025), and one pushed 0.1 away gets a new request. Height is left out, as in the
        // arrival test of update.
        const float limit = stopThreshold(s->params);
        // Still where it stopped; asked again after being pushed away, it walks back.
        if (s->arrived && dx * dx + dz * dz <= limit * limit) return true;
    }
    // The slot changes only after Detour has accepted the request, so a refusal leaves the old
    // destination in force.
    if (!crowd_->requestMoveTarget(s->crowdIndex, ref, nearest)) return false;
    s->destination = snapped;
    s->hasDestination = true;
    s->arrived = false;
    setFinalApproach(*s, false);
    return true;
}

void Crowd::resetPath(AgentId id) {
    Slot* s = slot(id);
    if (!s || s->crowdIndex < 0) return;
    crowd_->resetMoveTarget(s->crowdIndex);
    s->hasDestination = false;
    s->arrived = false;
    setFinalApproach(*s, false);
}

void Crowd::setSpeed(AgentId id, float speed) {
    Slot* s = slot(id);
    if (!s) return;
    // NaN and infinity become 0, which holds the agent in place instead of spreading through
    // Detour's velocity sums.
    speed = std::isfinite(speed) ? std::max(speed, 0.0f) : 0.0f;
    if (s->params.speed == speed) return;
    s->params.speed = speed;
    applyParams(*s);
}

void Crowd::setEnabled(AgentId id, bool on) {
    Slot* s = slot(id);
    if (!s || s->enabled == on) return;
    if (!on) {
        leave(*s);
        s->enabled = false;
        return;
    }
    // The place was given up on disabling and others may have filled the crowd since. The agent
    // then stays disabled at its parked position, and the call can be repeated.
    if (!join(*s, id.index, s->parked)) {
        eng::Log::error(fmt::format("Nav agent not enabled: the crowd is full ({} agents)", capacity_));
        return;
    }
    s->enabled = true;
}

bool Crowd::warp(AgentId id, const glm::vec3& position) {
    Slot* s = slot(id);
    if (!s) return false;
    const auto snapped = mesh_.nearestPoint(position, settings_.placementExtents);
    if (!snapped) return false;
    // A disabled agent is only moved in its slot; it appears at the new place when it is enabled.
    if (s->crowdIndex < 0) {
        s->parked = *snapped;
        return true;
    }
    leave(*s);
    if (!join(*s, id.index, *snapped)) {  // its own place was just freed, so this holds
        s->parked = *snapped;
        s->enabled = false;
        return false;
    }
    return true;
}

void Crowd::setAvoidanceQuality(AgentId id, AvoidanceQuality quality) {
    Slot* s = slot(id);
    // The quality indexes the four tiers, so a value beyond High is refused before it is stored.
    if (!s || quality > AvoidanceQuality::High || s->params.quality == quality) return;
    s->params.quality = quality;
    applyParams(*s);
}

void Crowd::setUpdateInterval(AgentId id, int frames) {
    if (Slot* s = slot(id)) s->interval = static_cast<uint8_t>(std::clamp(frames, 1, 8));
}

void Crowd::setQualityByDistance(const glm::vec3& point, const QualityBands& bands) {
    if (!crowd_) return;
    // Squared distances avoid a root per agent. The limits are inclusive and tested from the
    // nearest band outwards, so they should ascend: with the defaults, an agent offset by (60, 0,
    // 80) has d2 = 10000 = medium2 and gets Medium.
    const float high2 = bands.high * bands.high, medium2 = bands.medium * bands.medium,
                low2 = bands.low * bands.low;
    const auto farInterval = static_cast<uint8_t>(std::clamp(bands.farInterval, 1, 8));
    for (int i = 0; i < crowdHighWater_; ++i) {
        const uint32_t si = slotOfCrowdIndex_[static_cast<size_t>(i)];
        if (si == kNoSlot) continue;
        Slot& s = slots_.at(si);
        const float* p = crowd_->getAgent(i)->npos;
        const float dx = p[0] - point.x, dy = p[1] - point.y, dz = p[2] - point.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        const AvoidanceQuality q = d2 <= high2     ? AvoidanceQuality::High
                                   : d2 <= medium2 ? AvoidanceQuality::Medium
                                   : d2 <= low2    ? AvoidanceQuality::Low
                                                   : AvoidanceQuality::None;
        // Set before the early exit below, so a new farInterval also reaches agents that stay in
        // the None band.
        s.interval = q == AvoidanceQuality::None ? farInterval : 1;
        if (q == s.params.quality) continue;
        s.params.quality = q;
        applyParams(s);
    }
}

float Crowd::speed(AgentId id) const {
    const Slot* s = slot(id);
    return s ? s->params.speed : 0.0f;
}

int Crowd::updateInterval(AgentId id) const {
    const Slot* s = slot(id);
    return s ? s->interval : 1;
}

bool Crowd::enabled(AgentId id) const {
    const Slot* s = slot(id);
    return s && s->enabled;
}

AvoidanceQuality Crowd::avoidanceQuality(AgentId id) const {
    const Slot* s = slot(id);
    return s ? s->params.quality : AvoidanceQuality::None;
}

glm::vec3 Crowd::position(AgentId id) const {
    const Slot* s = slot(id);
    if (!s) return glm::vec3(0.0f);
    const dtCrowdAgent* a = agentOf(*s);
    return a ? toVec(a->npos) : s->parked;
}

glm::vec3 Crowd::velocity(AgentId id) const {
    const Slot* s = slot(id);
    const dtCrowdAgent* a = s ? agentOf(*s) : nullptr;
    return a ? toVec(a->vel) : glm::vec3(0.0f);
}

glm::vec3 Crowd::destination(AgentId id) const {
    const Slot* s = slot(id);
    if (!s) return glm::vec3(0.0f);
    return s->hasDestination ? s->destination : position(id);
}

bool Crowd::hasDestination(AgentId id) const {
    const Slot* s = slot(id);
    return s && s->hasDestination;
}

bool Crowd::hasPath(AgentId id) const {
    const Slot* s = slot(id);
    const dtCrowdAgent* a = s ? agentOf(*s) : nullptr;
    return a && s->hasDestination && !s->arrived && a->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool Crowd::pathPending(AgentId id) const {
    const Slot* s = slot(id);
    const dtCrowdAgent* a = s ? agentOf(*s) : nullptr;
    return a && s->hasDestination && !s->arrived && searchingPath(*a);
}

bool Crowd::pathPartial(AgentId id) const {
    const Slot* s = slot(id);
    const dtCrowdAgent* a = s ? agentOf(*s) : nullptr;
    if (!a || !s->hasDestination) return false;
    // Compares the end of the path with the snapped destination. After arrival the corridor no
    // longer describes the finished path, so the recorded end is used.
    const float gap = glm::distance(s->arrived ? s->pathEnd : toVec(a->corridor.getTarget()), s->destination);
    // During a search the corridor still belongs to the earlier path, so its end says nothing
    // about the new destination.
    return (s->arrived || a->targetState == DT_CROWDAGENT_TARGET_VALID) && gap > stopThreshold(s->params);
}

float Crowd::remainingDistance(AgentId id) const {
    const Slot* s = slot(id);
    const dtCrowdAgent* a = s ? agentOf(*s) : nullptr;
    if (!a || !s->hasDestination) return 0.0f;
    const glm::vec3 at = toVec(a->npos);
    if (s->arrived) return glm::distance(at, s->pathEnd);
    if (a->targetState != DT_CROWDAGENT_TARGET_VALID) return glm::distance(at, s->destination);

    // The corners Detour found this frame reach the end in the common case; otherwise measure
    // the whole corridor.
    const int n = a->ncorners;
    if (n == 0) return glm::distance(at, toVec(a->corridor.getTarget()));
    // Detour keeps only the next few corners. If the last one carries the end flag, they cover the
    // whole remaining way.
    if (a->cornerFlags[n - 1] & DT_STRAIGHTPATH_END) return pathLength(at, a->cornerVerts, n);
    int count = 0;
    // Writes into the shared scratch buffer straight_, so calls must not overlap even though the
    // method is const.
    const dtStatus status = mesh_.query().findStraightPath(
        a->npos, a->corridor.getTarget(), a->corridor.getPath(), a->corridor.getPathCount(), straight_.data(),
        nullptr, nullptr, &count, kMaxStraightPath);
    if (dtStatusFailed(status) || count == 0) return glm::distance(at, s->destination);
    return pathLength(at, straight_.data(), count);
}

void Crowd::stopAt(Slot& s, dtCrowdAgent& agent) {
    // Once the target is reset, Detour shrinks the corridor to the agent's own polygon and
    // position, so the end is copied for pathPartial, remainingDistance and setDestination.
    s.pathEnd = toVec(agent.corridor.getTarget());
    s.arrived = true;
    setFinalApproach(s, false);
    crowd_->resetMoveTarget(s.crowdIndex);
    // Stop at once rather than coasting on the last velocity.
    for (float* v : {agent.vel, agent.nvel, agent.dvel}) v[0] = v[1] = v[2] = 0.0f;
}

// Detour steps every agent with the same dt. An agent on a longer interval sits this step out
// (Detour skips agents that are not walking), and on its own frame is stepped with its speed,
// acceleration and velocity scaled by the time it skipped, so it covers the same ground.
void Crowd::beginStep(float dt) {
    asleep_.clear();
    scaled_.clear();
    for (int i = 0; i < crowdHighWater_; ++i) {
        const uint32_t si = slotOfCrowdIndex_[static_cast<size_t>(i)];
        if (si == kNoSlot) continue;
        Slot& s = slots_.at(si);
        // Pending time is checked as well because an interval may have just dropped to 1; the time
        // skipped until then is still made up in this step.
        if (s.interval <= 1 && s.pendingDt == 0.0f) continue;
        dtCrowdAgent& a = *crowd_->getEditableAgent(i);
        if (a.state != DT_CROWDAGENT_STATE_WALKING) continue;
        s.pendingDt += dt;
        // Adding the crowd index spreads the work: with interval 4, indices 0 to 3 step on four
        // different frames. Agents waiting for a path stay awake because Detour does not advance
        // requests of agents in the invalid state.
        if (s.interval > 1 && !searchingPath(a) && (frame_ + static_cast<uint64_t>(i)) % s.interval != 0) {
            a.state = DT_CROWDAGENT_STATE_INVALID;
            asleep_.push_back(i);
            continue;
        }
        // With interval 4 and dt 0.02, pendingDt reaches 0.08 and the scale is 4: a top speed of
        // 3.5 becomes 14, and 14 * 0.02 equals 3.5 * 0.08 = 0.28 units.
        const float scale = s.pendingDt / dt;
        s.pendingDt = 0.0f;
        if (scale <= 1.0001f) continue;
        a.params.maxSpeed *= scale;
        a.params.maxAcceleration *= scale;
        for (float& v : a.vel) v *= scale;
        scaled_.emplace_back(i, scale);
    }
}

void Crowd::endStep() {
    // Must follow every beginStep, or the sleeping agents would stay invalid and never walk again.
    for (const int i : asleep_) crowd_->getEditableAgent(i)->state = DT_CROWDAGENT_STATE_WALKING;
    for (const auto& [i, scale] : scaled_) {
        dtCrowdAgent& a = *crowd_->getEditableAgent(i);
        const Slot& s = slots_.at(slotOfCrowdIndex_[static_cast<size_t>(i)]);
        // Taken from the slot rather than divided back, so rounding errors cannot build up. The
        // velocities exist only in Detour and have to be divided by the scale.
        a.params.maxSpeed = s.params.speed;
        a.params.maxAcceleration = s.params.acceleration;
        for (float* v : {a.vel, a.nvel, a.dvel})
            for (int k = 0; k < 3; ++k) v[k] /= scale;
    }
}

void Crowd::update(float dt) {
    // Written as a negated comparison so that NaN is refused too. A positive dt is also needed for
    // the division in beginStep.
    if (!crowd_ || !(dt > 0.0f)) return;
    ++frame_;
    beginStep(dt);
    crowd_->update(dt, nullptr);
    endStep();
    for (int i = 0; i < crowdHighWater_; ++i) {
        const uint32_t si = slotOfCrowdIndex_[static_cast<size_t>(i)];
        if (si == kNoSlot) continue;
        Slot& s = slots_.at(si);
        if (!s.hasDestination || s.arrived) continue;
        dtCrowdAgent& a = *crowd_->getEditableAgent(i);
        if (a.targetState != DT_CROWDAGENT_TARGET_VALID) continue;
        // Close to the end is not enough: around a corner the end can be near while the way to it
        // is long. Arrival counts only when no other corner lies between.
        const bool straight =
            a.ncorners == 0 || (a.ncorners == 1 && (a.cornerFlags[0] & DT_STRAIGHTPATH_END));
        if (!straight) continue;
        const float* end = a.corridor.getTarget();
        // Measured on the ground plane, so a height difference between agent and end point cannot
        // prevent arrival.
        const float dx = end[0] - a.npos[0], dz = end[2] - a.npos[2];
        const float d2 = dx * dx + dz * dz;
        const float limit = stopThreshold(s.params);
        if (d2 <= limit * limit) {
            stopAt(s, a);
        } else if (d2 <= 4.0f * s.params.radius * s.params.radius) {
            // Detour's avoidance treats the mesh border as a wall it will not walk into, so an
            // end point on the border (a destination snapped there) is never reached with it on.
            // The last two radii are walked straight.
            setFinalApproach(s, true);
        }
    }
}

}  // namespace nav
