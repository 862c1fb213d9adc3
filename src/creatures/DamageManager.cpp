#include "creatures/DamageManager.h"

#include <climits>

#include "creatures/ScoreManager.h"
#include "creatures/ShotFeedback.h"
#include "missions/GamePlay.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SetupError.h"
#include "platform/kits/CharacterMotor.h"
#include "platform/kits/FirstPersonController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace game {

namespace {

// The player's blood overlay, through the FPS kit's first-person controller. Kept in one place
// so that the way the overlay is reached can change without touching the charge.
void showPlayerBloodOverlay(const DamageManager& from) {
    if (kits::FirstPersonController* c = kits::FirstPersonController::instance.get())
        c->showBloodOverlay();
    else
        eng::setupError(from, "no first-person controller to show the blood overlay");
}

// The player as the animals find it: the object that carries the character motor.
eng::GameObject* findPlayer() {
    kits::CharacterMotor* motor = eng::findObjectOfType<kits::CharacterMotor>();
    return motor ? &motor->gameObject() : nullptr;
}

int subtractSaturating(int a, int b) {
    const long long r = static_cast<long long>(a) - b;
    return static_cast<int>(std::clamp<long long>(r, INT_MIN, INT_MAX));
}

}  // namespace

void DamageManager::bind(eng::Binder<DamageManager>& b) {
    b.field("deadbody", &DamageManager::deadbody);
    b.field("hitsound", &DamageManager::hitsound);
    b.field("hp", &DamageManager::hp);
    b.field("Score", &DamageManager::Score);
    b.field("animalName", &DamageManager::animalName);
    b.field("AttackAnimal", &DamageManager::AttackAnimal);
    b.field("Player", &DamageManager::Player);
    b.field("attack", &DamageManager::attack);
    b.field("Deer", &DamageManager::Deer);
    b.field("playerBlood", &DamageManager::playerBlood);
    b.field("Lion", &DamageManager::Lion);
    b.field("chargesAsItself", &DamageManager::chargesAsItself);
    b.field("OnDead", &DamageManager::OnDead);
    // The bullet kit provokes by this name; the others take at most one argument and can be
    // called from events and scripts. ApplyDamage is not bound: the kit's one-argument
    // "ApplyDamage" message must not reach either overload.
    b.method("Attack", &DamageManager::Attack);
    // Melee strikes send "Damage" upwards from what they hit.
    b.method("Damage", &DamageManager::Damage);
    b.method("Dead", &DamageManager::Dead);
    b.method("AfterDead", &DamageManager::AfterDead);
    b.method("wait", &DamageManager::wait);
}

DeerAi* DamageManager::behaviour() {
    if (!_deerAi) _deerAi = getComponent<DeerAi>();
    return _deerAi.get();
}

void DamageManager::start() {
    _deerAi = getComponent<DeerAi>();
    if (!_deerAi) eng::setupError(*this, "has no DeerAi");
}

void DamageManager::update() {
    // The death check: a death caused without a zone (the three-argument overload, a field set by
    // a script) is processed here, with a random suffix.
    if (hp <= 0 && !dead) {
        const int n = static_cast<int>(deadbody.size());
        Dead(n > 0 ? eng::Random::range(0, n) : 0);
    }
    if (!attack || !reachPlayerCheck()) return;
    DeerAi* ai = behaviour();
    if (!ai || ai->animalDead) return;
    ai->attack = true;  // the charge owns the agent now: no more wandering
    followPlayer();
}

void DamageManager::followPlayer() {
    DeerAi* ai = behaviour();
    eng::GameObject* player = Player.get();
    if (!ai || !player) return;
    const eng::vec3 at = player->transform().position();
    chargeSeconds_ += eng::Time::deltaTime();
    if (chargeSeconds_ >= kChargeGiveUpSeconds ||
        glm::length(at - transform().position()) > kChargeGiveUpDistance) {
        attack = false;
        ai->ResumeWandering();
        return;
    }
    repathIn_ -= eng::Time::deltaTime();
    if (repathIn_ > 0) return;
    repathIn_ = kRepathSeconds;
    if (nav::NavMeshAgent* agent = ai->agent.get(); agent && agent->isActiveAndEnabled())
        agent->setDestination(at);
}

bool DamageManager::reachPlayerCheck() {
    eng::GameObject* a = AttackAnimal.get();
    eng::GameObject* p = Player.get();
    if (!a || !p) {
        eng::setupError(*this, std::string("charges without ") + (a ? "a Player" : "an AttackAnimal") +
                                   "; the charge ends");
        attack = false;
        return false;
    }
    if (glm::length(a->transform().position() - p->transform().position()) >= kReachDistance) return true;
    attack = false;
    // One overlay and one time over per animal, however often it is provoked again meanwhile.
    if (!reached_) {
        reached_ = true;
        showPlayerBloodOverlay(*this);
        startRoutine(wait());
    }
    return true;
}

void DamageManager::ApplyDamage(int damage, const eng::vec3& /*velosity*/, float distance) {
    if (hp < 1) return;
    hp = subtractSaturating(hp, damage);
    distancedamage = distance;
}

void DamageManager::ApplyDamage(int damage, const eng::vec3& velosity, float distance, int suffix) {
    if (hp < 1) return;  // a dead animal takes no more damage and keeps its last distance
    ApplyDamage(damage, velosity, distance);
    if (damage > 0) {
        if (ScoreManager* s = eng::findObjectOfType<ScoreManager>())
            s->ShowHit(damage, suffix == kHeadSuffix);
        if (ShotFeedback* f = ShotFeedback::find()) f->hit(suffix == kHeadSuffix, hp <= 0, !blow_);
    }
    if (hp <= 0) Dead(suffix);
}

void DamageManager::Damage(float amount) {
    if (hp < 1 || !(amount > 0)) return;
    eng::GameObject* player = Player.get();
    if (!player) player = findPlayer();
    const float distance =
        player ? glm::length(player->transform().position() - transform().position()) : 0.0f;
    const int whole = amount >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(amount);
    blow_ = true;  // a knife or a blast: no shot to count
    ApplyDamage(whole, eng::vec3(0.0f), distance, 0);
    blow_ = false;
    if (!dead) Attack();
}

void DamageManager::Dead(int suffix) {
    // One death per animal: the kill report, the dead state, the scare pulse and the score.
    if (dead) return;
    dead = true;
    attack = false;  // a carcass does not charge
    if (GamePlay* g = eng::findObjectOfType<GamePlay>())
        g->UpdateKills(animalName);
    else
        eng::setupError(*this, "no mission controller to report the kill of \"" + animalName + "\"");
    if (DeerAi* ai = behaviour()) ai->ChangeStates(States::DEAD);
    if (suffix >= 0 && suffix < static_cast<int>(deadbody.size()))
        ExplosionDamage(transform().position(), kScareRadius);
    AfterDead(suffix);
    OnDead.invoke();
}

void DamageManager::AfterDead(int suffix) {
    const int points =
        suffix == kHeadSuffix ? static_cast<int>(static_cast<unsigned>(Score) * kHeadMultiplier) : Score;
    if (ScoreManager* s = eng::findObjectOfType<ScoreManager>()) s->AddScore(points, distancedamage);
    if (ShotFeedback* f = ShotFeedback::find())
        f->kill(animalName, suffix, distancedamage, Score, ScoreManager::scoreFor(points, distancedamage));
}

void DamageManager::ExplosionDamage(const eng::vec3& center, float radius) {
    static const eng::MessageName kScare("Scare");
    std::vector<phys::Collider*> found;
    phys::Physics::overlapSphere(center, radius, phys::kAllLayers, phys::QueryTriggers::Collide, found);
    // Held by handle: a frightened animal may do anything to the scene.
    std::vector<eng::Ref<eng::GameObject>> targets;
    targets.reserve(found.size());
    for (phys::Collider* c : found)
        if (c->gameObject().getComponent<DeerAi>()) targets.emplace_back(&c->gameObject());
    for (auto& t : targets)
        if (eng::GameObject* o = t.get()) o->sendMessage(kScare);
}

void DamageManager::Attack() {
    eng::Log::info("animal name is " + gameObject().name());
    DeerAi* ai = behaviour();
    if (!ai) {
        eng::setupError(*this, "has no DeerAi to provoke");
        return;
    }
    if (ai->animalDead) {
        attack = false;
        Deer = false;
        return;
    }
    if (!Deer) {
        // An animal that does not charge is alarmed and runs away from the shooter.
        if (eng::GameObject* p = findPlayer())
            ai->Flee(p->transform().position());
        else
            ai->Scare();
        return;
    }
    ai->ChangeStates(States::RUN);
    eng::GameObject* player = findPlayer();
    if (!player) {
        eng::setupError(*this, "found no player to charge");
        return;
    }
    Player = player;
    if (chargesAsItself) AttackAnimal = &gameObject();
    attack = true;
    chargeSeconds_ = 0;
    repathIn_ = kRepathSeconds;
    if (anim::AnimatorComponent* an = ai->anim.get()) an->setTrigger("run");
    if (nav::NavMeshAgent* agent = ai->agent.get()) {
        agent->speed = kChargeSpeed;
        // Where the player stands now; the per-frame step renews it as the player moves.
        if (agent->isActiveAndEnabled()) agent->setDestination(player->transform().position());
        agent->speed = kChargeSpeed;
    }
}

eng::Routine DamageManager::wait() {
    co_await eng::Seconds(kTimeOverDelay);
    if (GamePlay* g = GamePlay::instance.get())
        g->Charged(animalName);
    else
        eng::setupError(*this, "no mission controller to end the mission");
}

void DamageManager::CopyTransformsRecurse(const eng::Transform& src, eng::GameObject& dst) {
    dst.transform().setPosition(src.position());
    dst.transform().setRotation(src.rotation());
    for (eng::Transform* child : dst.transform().children())
        if (const eng::Transform* match = src.find(child->gameObject().name()))
            CopyTransformsRecurse(*match, child->gameObject());
}

}  // namespace game
