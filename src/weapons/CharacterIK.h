#pragma once
// Pins a character's hands to two target objects: in every inverse-kinematics pass of the Animator
// on its object (its controller has "ikPass"), both hand goals get full position and rotation
// weight and the world pose of `RH` and `LH`. The feet are left to the animation. Both targets
// are required; a missing one is a set-up error (that hand is left unset).
#include "platform/engine/Engine.h"
#include "platform/engine/SetupError.h"

namespace anim {
class AnimatorComponent;
}

namespace game {

class CharacterIK : public eng::Component {
public:
    eng::Ref<eng::GameObject> LH;  // left-hand target
    eng::Ref<eng::GameObject> RH;  // right-hand target

    static void bind(eng::Binder<CharacterIK>& b);
    void awake() override;
    void onAnimatorIK(int layer) override;

private:
    eng::Ref<anim::AnimatorComponent> animator;
    eng::ReportOnce report_;
};

}  // namespace game
