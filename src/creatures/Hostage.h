#pragma once
// A hostage that follows the player on the navigation mesh: it walks after the player while the
// player is more than 4 units away and stands idle within 4 units. The player is the object
// tagged "Player", taken on the first frame.
#include "platform/anim/AnimComponents.h"
#include "platform/engine/Engine.h"
#include "platform/nav/NavMeshAgent.h"

namespace game {

class Hostage : public eng::Component {
public:
    static constexpr float kFollowDistance = 4.0f;
    static constexpr const char* kPlayerTag = "Player";

    static void bind(eng::Binder<Hostage>& b);

    void start() override;
    void update() override;

    eng::GameObject* player() const { return Player.get(); }

private:
    eng::Ref<anim::AnimatorComponent> anim;
    eng::Ref<eng::GameObject> Player;      // the follow target
    [[maybe_unused]] bool follow = false;  // not used
    eng::Ref<nav::NavMeshAgent> agent;
};

}  // namespace game
