/*
 * Forwards the calls made on a component to its entry in a crowd, or answers from a stored
 * destination and the object's transform while it has no entry. inCrowd() decides between the two
 * in nearly all methods. A destination given early waits in pending_ until the agent joins a mesh.
 * Disabling keeps the crowd entry but switches it off, so enabling can reuse the same id.
 */
#include "platform/nav/NavMeshAgent.h"

#include <algorithm>

#include "platform/nav/NavigationSystem.h"

namespace nav {

void NavMeshAgent::bind(eng::Binder<NavMeshAgent>& b) {
    b.field("speed", &NavMeshAgent::speed);
    b.field("acceleration", &NavMeshAgent::acceleration);
    b.field("angularSpeed", &NavMeshAgent::angularSpeed);
    b.field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    b.field("radius", &NavMeshAgent::radius);
    b.field("height", &NavMeshAgent::height);
    b.field("quality", &NavMeshAgent::quality);
    b.field("updatePosition", &NavMeshAgent::updatePosition);
    b.field("updateRotation", &NavMeshAgent::updateRotation);
    b.method("setDestination", &NavMeshAgent::setDestination);
    b.method("warp", &NavMeshAgent::warp);
    b.method("resetPath", &NavMeshAgent::resetPath);
    // A scene with agents only in templates (a spawner's) still gets its mesh as it loads.
    b.onSceneLoaded([](eng::Engine& e) { e.system<NavigationSystem>(); });
}

AgentParams NavMeshAgent::params() const {
    AgentParams p;
    p.radius = std::max(radius, 0.01f);
    p.height = std::max(height, 0.01f);
    p.speed = stopped_ ? 0.0f : std::max(speed, 0.0f);
    p.acceleration = std::max(acceleration, 0.01f);
    p.stoppingDistance = std::max(stoppingDistance, 0.0f);
    p.quality = static_cast<AvoidanceQuality>(std::clamp(quality, 0, 3));
    return p;
}

void NavMeshAgent::onEnable() {
    NavigationSystem& sys = gameObject().engine().system<NavigationSystem>();
    if (inCrowd()) {
        crowd_->setEnabled(id_, true);
        // Where the object stands now, if it was moved while the agent was off.
        const eng::vec3 here = transform().position();
        // The tolerance avoids a warp when the object has hardly moved.
        if (glm::length(crowd_->position(id_) - here) > 0.01f) crowd_->warp(id_, here);
    }
    sys.add(this);
}

void NavMeshAgent::onDisable() {
    // A waiting destination must not survive, or the agent would set off for it when enabled
    // again.
    hasPending_ = false;
    if (inCrowd()) crowd_->setEnabled(id_, false);
}

void NavMeshAgent::onDestroy() {
    // At shutdown the engine may already be gone, and there is then nothing to unregister from.
    if (eng::Engine::exists()) gameObject().engine().system<NavigationSystem>().remove(this);
}

bool NavMeshAgent::setDestination(const eng::vec3& target) {
    if (!isActiveAndEnabled()) return false;
    if (inCrowd()) return crowd_->setDestination(id_, target);
    // Not on a mesh yet: taken when the agent joins one.
    pending_ = target;
    hasPending_ = true;
    return true;
}

eng::vec3 NavMeshAgent::destination() const {
    if (inCrowd()) return crowd_->destination(id_);
    return hasPending_ ? pending_ : transform().position();
}

bool NavMeshAgent::hasDestination() const {
    if (inCrowd()) return crowd_->hasDestination(id_);
    return hasPending_;
}

float NavMeshAgent::remainingDistance() const {
    if (inCrowd()) return crowd_->remainingDistance(id_);
    // Without a path this is the straight line to the unsnapped target, so it can be shorter than
    // the walk.
    return hasPending_ ? glm::length(pending_ - transform().position()) : 0.0f;
}

bool NavMeshAgent::pathPending() const {
    if (inCrowd()) return crowd_->pathPending(id_);
    return hasPending_;
}

bool NavMeshAgent::hasPath() const {
    return inCrowd() && crowd_->hasPath(id_);
}

void NavMeshAgent::setStopped(bool stopped) {
    stopped_ = stopped;
    if (inCrowd()) {
        // The speed goes to the crowd at once, and applied_ is kept in step with it. With speed
        // 3.5, stopping sends 0 and resuming sends 3.5 again.
        applied_.speed = params().speed;
        crowd_->setSpeed(id_, applied_.speed);
    }
}

void NavMeshAgent::resetPath() {
    hasPending_ = false;
    if (inCrowd()) crowd_->resetPath(id_);
}

bool NavMeshAgent::warp(const eng::vec3& position) {
    hasPending_ = false;
    if (!inCrowd()) {
        // The object moves even though false is returned: there is no mesh to snap to yet.
        transform().setPosition(position);
        return false;
    }
    if (!crowd_->warp(id_, position)) return false;
    // Read back from the crowd, because the agent lands on the nearest mesh point rather than
    // exactly at position.
    if (updatePosition) transform().setPosition(crowd_->position(id_));
    return true;
}

eng::vec3 NavMeshAgent::velocity() const {
    return inCrowd() ? crowd_->velocity(id_) : eng::vec3(0.0f);
}

eng::vec3 NavMeshAgent::position() const {
    return inCrowd() ? crowd_->position(id_) : transform().position();
}

bool NavMeshAgent::isOnNavMesh() const {
    // A disabled agent still has its crowd entry, so the entry alone is not enough.
    return inCrowd() && isActiveAndEnabled();
}

}  // namespace nav
