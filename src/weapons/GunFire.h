#pragma once
// On a gun's fire effect: plays the effect's animator state "0" each time the effect's object is
// shown (the gun shows it anew for every shot). The Animator must come before GunFire on the
// object, so that it is ready when the first enable arrives.
#include "platform/engine/Engine.h"

namespace anim {
class AnimatorComponent;
}

namespace game {

class GunFire : public eng::Component {
public:
    static constexpr const char* kState = "0";

    static void bind(eng::Binder<GunFire>& b);
    void awake() override;
    void onEnable() override;

    int plays() const { return plays_; }

private:
    eng::Ref<anim::AnimatorComponent> anim;
    int plays_ = 0;
};

}  // namespace game
