#pragma once
// A huntable animal's health, provocation, charge and death; it sits next to the animal's DeerAi.
//
// Hit zones (Hit_Body) call the four-argument ApplyDamage. At 0 health or below the death routine
// reports the kill to the mission controller, puts the behaviour into DEAD, sends "Scare" to the
// animals within 50 units and hands the score to the score overlay. Every bullet impact calls
// Attack() on the animals around it: one whose `Deer` flag is set charges the player at speed 3,
// and coming within 3 units of the player shows the blood overlay and ends the mission in time
// over one second later.
//
// Knives and explosions reach an animal through Damage(amount) (the message "Damage" of a melee
// strike, and the blast of an explosion, weaker farther from its centre): the same health, death
// and score as a shot, with the distance measured from the player. A hit that does not kill
// provokes the animal as a shot near it does.
//
// Where this departs from the game as first written, on purpose:
//  - provocation and the charge act on this animal's own behaviour, not on DeerAi::instance (the
//    behaviour that happened to start last), so a shot near one animal never makes another one
//    run and one death never stops every other charge;
//  - a death is processed once: the kill report, the dead state, the scare pulse and the score
//    happen in the first death routine only (the per-frame check does not repeat them);
//  - a charge that reaches the player shows the overlay once and ends the mission once;
//  - a dead animal no longer charges: its carcass cannot end the mission;
//  - a provoked animal that does not charge (`Deer` false) is alarmed: it flees from the player
//    (DeerAi::Flee), as the herd runs at a kill, when it may be scared;
//  - a charge follows the player: the animal's path is renewed toward where the player stands
//    every half second, and after 30 seconds, or with the player more than 90 units away, it
//    gives up and goes back to what it was doing before (its herd's wandering) until provoked again.
#include <string>
#include <vector>

#include "creatures/DeerAi.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"

namespace game {

class GamePlay;

class DamageManager : public eng::Component {
public:
    static constexpr float kScareRadius = 50.0f;
    static constexpr float kReachDistance = 3.0f;
    static constexpr float kChargeSpeed = 3.0f;
    static constexpr float kTimeOverDelay = 1.0f;
    static constexpr int kHeadSuffix = 2;
    static constexpr int kHeadMultiplier = 5;
    static constexpr float kRepathSeconds = 0.5f;       // a charge renews its path this often
    static constexpr float kChargeGiveUpSeconds = 30;   // a charge lasts at most this long
    static constexpr float kChargeGiveUpDistance = 90;  // and ends with the player farther away

    // Only the length is used: the range of the random suffix of the per-frame death check, and
    // the bound below which a death's suffix sends the scare pulse. May be empty.
    std::vector<eng::Ref<eng::GameObject>> deadbody;
    std::vector<audio::ClipRef> hitsound;    // not used
    int hp = 100;                            // dead at 0 or below
    int Score = 10;                          // base points of the kill
    std::string animalName;                  // sent with the kill report
    eng::Ref<eng::GameObject> AttackAnimal;  // whose distance to Player ends a charge; Attack sets it
                                             // to this object when chargesAsItself is set
    eng::Ref<eng::GameObject> Player;        // the player; Attack sets it to the character motor's object
    bool attack = false;                     // charging
    bool Deer = false;                       // may charge when provoked
    eng::Ref<eng::GameObject> playerBlood;   // not used
    bool Lion = false;                       // not used
    // Attack makes the animal its own AttackAnimal: set in the prefabs of the charging animals
    // (stag, wolf, bear, lion, rhinoceros, elephant). Without it a charge needs AttackAnimal
    // from the scene.
    bool chargesAsItself = false;
    // Raised once, at the death: how a scene tells others (a wave spawner) that this target is
    // gone, e.g. Spawner.UnRegisterSpawnTarget with the animal itself as the argument.
    eng::Event OnDead;

    static void bind(eng::Binder<DamageManager>& b);

    void start() override;
    void update() override;

    // Damage without a zone; a death it causes is processed by the next frame's check.
    void ApplyDamage(int damage, const eng::vec3& velosity, float distance);
    // Damage from a hit zone: a death it causes runs the death routine at once with the suffix.
    void ApplyDamage(int damage, const eng::vec3& velosity, float distance, int suffix);
    void Attack();
    // Damage without a zone from a melee strike or a blast: a death it causes runs at once, as a
    // body hit; a survivor is provoked.
    void Damage(float amount);
    void Dead(int suffix);
    void AfterDead(int suffix);
    // Sends "Scare" to every object within `radius` of `center` that carries a DeerAi, once per
    // collider of that object.
    void ExplosionDamage(const eng::vec3& center, float radius);
    eng::Routine wait();
    // Copies a pose onto a like-named skeleton: dst takes src's position and rotation, then each
    // child of dst recurses with src's direct child of the same name.
    void CopyTransformsRecurse(const eng::Transform& src, eng::GameObject& dst);

    bool isDead() const { return dead; }
    float lastDistance() const { return distancedamage; }
    // The animal's own behaviour (resolved on the first frame, or at first use before it).
    DeerAi* behaviour();

private:
    // The test of a charge: within 3 units of the player it ends, with the overlay and the time
    // over. False when the charge cannot be measured (a set-up error), which ends it too.
    bool reachPlayerCheck();

    float distancedamage = 0;
    bool dead = false;
    eng::Ref<DeerAi> _deerAi;
    [[maybe_unused]] eng::Ref<GamePlay> _gamePlay;  // not used
    bool blow_ = false;        // the damage under way is a knife's or a blast's, not a shot's
    bool reached_ = false;     // the charge has reached the player: overlay and time over are under way
    float chargeSeconds_ = 0;  // how long the current charge has run
    float repathIn_ = 0;       // until the charge's path is renewed
    void followPlayer();       // one frame of a charge: renew the path, or give up
};

}  // namespace game
