/*
 * Turns the player's entry into a trigger volume into a sound cue followed by a scene event.
 */
#include "missions/MissionTrigger.h"

#include "platform/physics/Collider.h"
#include "state/SoundCall.h"

namespace game {

void MissionTrigger::bind(eng::Binder<MissionTrigger>& b) {
    b.field("OnEnterTrigger", &MissionTrigger::OnEnterTrigger);
    b.field("jeep", &MissionTrigger::jeep);
}

void MissionTrigger::onTriggerEnter(phys::Collider& other) {
    if (!other.gameObject().compareTag(kPlayerTag)) return;
    // With jeep set, the && stops before play is called, so the event needs no cue.
    if (!jeep && !SoundCall::play(&SoundCall::PickSound)) return;
    OnEnterTrigger.invoke();
}

}  // namespace game
