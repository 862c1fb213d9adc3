#pragma once
// A trigger volume of a scripted mission that reacts to the player: every entry of a collider
// tagged "Player" plays the pick-up cue (unless the trigger belongs to a vehicle section) and
// fires OnEnterTrigger. It never switches itself off; its listeners do that where a mission
// needs it. Without a sound-cue player a non-vehicle trigger is a set-up error: its cue step
// fails with an error line and the event does not fire.
#include "platform/engine/Engine.h"

namespace game {

class MissionTrigger : public eng::Component {
public:
    static constexpr const char* kPlayerTag = "Player";

    eng::Event OnEnterTrigger;
    bool jeep = false;  // a vehicle section's trigger: silent, and needs no sound-cue player

    static void bind(eng::Binder<MissionTrigger>& b);
    void onTriggerEnter(phys::Collider& other) override;
};

}  // namespace game
