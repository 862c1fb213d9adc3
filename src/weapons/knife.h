#pragma once
// The player's knife: a hand weapon of the weapon kit's selector. It keeps both cameras' fields of
// view at its own values, moves its model between a resting, a running and a retracted pose,
// attacks on "Fire1" (a random attack clip and sound, the hit 0.3 s into the swing through the
// ray-cast firer's melee shot), swaps between its animation sets A and B on "Aim", throws a grenade
// on "ThrowGrenade" while pulled back, and answers the selector's "doRetract" and "doNormal".
//
// The knife is busy while any clip plays on its Animation component; a busy knife neither attacks,
// switches sets nor starts a throw. A throw does not make it busy. It has no ammunition: every
// frame it shows 0 on the selector.
//
// Clip fields name clips of the Animation component's clip set (assets/anim/knife.clips.json).
// Every reference is required; a missing one is a set-up error: one error line, and the step that
// needs it stops there.
#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SetupError.h"

namespace audio {
class AudioSource;
}
namespace anim {
class AnimationComponent;
}
namespace render {
class Camera;
}
namespace kits {
class RaycastFirer;
class WeaponSelector;
class PlayerController;
}  // namespace kits

namespace game {

class knife : public eng::Component {
public:
    static constexpr float kHitDelay = 0.3f;        // seconds from the swing to the hit
    static constexpr float kGrenadeSpacing = 1.0f;  // seconds between two throws, at least

    eng::vec3 normalposition{0.0f};    // resting local position
    float speed = 2.0f;                // local units per second a pose move may cover; also scales the turn
    eng::Ref<eng::GameObject> player;  // carries the weapon selector and the player controller
    eng::Ref<audio::AudioSource> myAudioSource;    // ready and switch sound
    eng::Ref<audio::AudioSource> fireAudioSource;  // attack sounds
    std::vector<audio::ClipRef> fireSounds;        // at least one
    audio::ClipRef readySound;
    std::vector<std::string> fireAnimsA;  // attack clips of set A; at least one
    std::vector<std::string> fireAnimsB;  // attack clips of set B; at least one
    std::string hideA;
    std::string hideB;
    std::string readytoA;           // the ready clip; the knife always becomes ready in set A
    std::string switchA;            // takes the hand from set B into set A
    std::string switchB;            // takes the hand from set A into set B
    float normalFOV = 65.0f;        // degrees the main camera eases to
    float weaponnormalFOV = 32.0f;  // degrees the weapon camera eases to
    float inaccuracy = 0.02f;       // copied into the ray-cast firer, as are the next three
    float force = 500.0f;
    float damage = 50.0f;
    float range = 2.0f;
    eng::vec3 retractPos{0.0f};                // local position while a grenade is thrown
    eng::Ref<eng::GameObject> rayfirer;        // carries the ray-cast firer
    eng::Ref<eng::GameObject> grenadethrower;  // inactive except during a throw
    float runXrotation = 20.0f;                // Euler X of the running pose, degrees
    float runYrotation = 0.0f;
    eng::vec3 runposition{0.0f};
    eng::Ref<render::Camera> weaponcamera;  // the camera that draws the weapon model

    static void bind(eng::Binder<knife>& b);
    void awake() override;
    void start() override;
    void update() override;

    void onstart();
    void fire();
    eng::Routine firedelayed(float waitTime);
    void doswitch();
    eng::Routine setThrowGrenade();
    void doRetract();
    void doNormal();

    // The private state, for tests and tools.
    bool setA() const { return isA; }
    bool retracting() const { return retract; }
    const eng::vec3& wanted() const { return wantedrotation; }
    bool busy() const;
    kits::RaycastFirer* firer() const { return weaponfirer.get(); }
    kits::WeaponSelector* selector() const { return inventory.get(); }

private:
    // One error line per component and fault, so that a per-frame step does not flood the log.
    bool setupError(const char* what);

    bool isA = true;
    bool retract = false;
    bool grenadeSpent_ = false;  // pressed while play was held: no throw until let go
    eng::vec3 wantedrotation{0.0f};
    eng::Ref<kits::RaycastFirer> weaponfirer;
    eng::Ref<kits::WeaponSelector> inventory;
    eng::Ref<kits::PlayerController> playercontrol;
    eng::Ref<anim::AnimationComponent> myanimation;
    eng::ReportOnce report_;
};

}  // namespace game
