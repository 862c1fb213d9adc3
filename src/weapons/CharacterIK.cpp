/*
 * Drives both hand goals of the Animator on the same object from the world poses of two targets.
 * The Animator component is looked up once in awake, while each pass reads the targets afresh, so
 * the hands follow targets that move.
 */
#include "weapons/CharacterIK.h"

#include "platform/anim/AnimComponents.h"
#include "platform/engine/Log.h"

namespace game {

void CharacterIK::bind(eng::Binder<CharacterIK>& b) {
    b.field("LH", &CharacterIK::LH);
    b.field("RH", &CharacterIK::RH);
}

void CharacterIK::awake() {
    animator = getComponent<anim::AnimatorComponent>();
}

void CharacterIK::onAnimatorIK(int) {
    anim::AnimatorComponent* c = animator.get();
    anim::Animator* a = c ? c->animator() : nullptr;
    // Either the component or the animator inside it may be null; no weight or goal is touched
    // then.
    if (!a) return;
    using anim::IkGoal;
    a->setIkPositionWeight(IkGoal::RightHand, 1.0f);
    a->setIkRotationWeight(IkGoal::RightHand, 1.0f);
    a->setIkPositionWeight(IkGoal::LeftHand, 1.0f);
    a->setIkRotationWeight(IkGoal::LeftHand, 1.0f);
    eng::GameObject* rh = RH.get();
    eng::GameObject* lh = LH.get();
    if (!rh || !lh) {
        report_.setupError(*this, "needs both LH and RH");
    }
    if (!rh) return;
    a->setIkPosition(IkGoal::RightHand, rh->transform().position());
    a->setIkRotation(IkGoal::RightHand, rh->transform().rotation());
    if (!lh) return;
    a->setIkPosition(IkGoal::LeftHand, lh->transform().position());
    a->setIkRotation(IkGoal::LeftHand, lh->transform().rotation());
}

}  // namespace game
