#include "creatures/Hostage.h"

#include "platform/engine/Log.h"
#include "platform/engine/SetupError.h"

namespace game {

void Hostage::bind(eng::Binder<Hostage>&) {
    // Every field is private and set in code: nothing for a scene to set.
}

void Hostage::start() {
    anim = getComponent<anim::AnimatorComponent>();
    agent = getComponent<nav::NavMeshAgent>();
    // The follow target is never set in the scene: the player is whoever carries its tag now.
    const auto players = gameObject().engine().findGameObjectsWithTag(kPlayerTag);
    if (!players.empty()) Player = players.front();
    if (!Player) eng::setupError(*this, "found no object tagged Player");
}

void Hostage::update() {
    eng::GameObject* p = Player.get();
    if (!p) return;
    const eng::vec3 own = transform().position();
    const eng::vec3 target = p->transform().position();
    const bool far = glm::length(own - target) > kFollowDistance;
    if (nav::NavMeshAgent* a = agent.get()) a->setDestination(far ? target : own);
    if (anim::AnimatorComponent* an = anim.get()) an->setBool("idle", !far);
}

}  // namespace game
