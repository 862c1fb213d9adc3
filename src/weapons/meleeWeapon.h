#pragma once
// The melee attachment of a gun. A gun's melee strike switches the attachment on and broadcasts
// "melee" to it; the attachment then plays a random attack clip and its attack sound, and takes
// the hit `firedelay` seconds later through the ray-cast firer's melee shot. A strike while an
// attack clip plays does nothing; switching the attachment off drops a pending hit.
#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"

namespace audio {
class AudioSource;
}
namespace anim {
class AnimationComponent;
}
namespace kits {
class RaycastFirer;
}

namespace game {

class meleeWeapon : public eng::Component {
public:
    audio::ClipRef attackSound;
    eng::Ref<audio::AudioSource> myAudioSource;
    std::vector<std::string> attackAnims;  // clips of the Animation component's set; at least one
    eng::Ref<eng::GameObject> rayfirer;    // carries the ray-cast firer
    float firedelay = 0.2f;                // seconds from the start of the strike to the hit

    static void bind(eng::Binder<meleeWeapon>& b);
    void awake() override;

    void melee();
    eng::Routine firedelayed(float waitTime);

    kits::RaycastFirer* firer() const { return weaponfirer.get(); }

private:
    eng::Ref<kits::RaycastFirer> weaponfirer;
    eng::Ref<anim::AnimationComponent> myanimation;
};

}  // namespace game
