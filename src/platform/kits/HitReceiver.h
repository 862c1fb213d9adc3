#pragma once
// The bullet kit's hit receiver: the base of every component that reacts when a bullet strikes a
// collider on its object (the game's body zones derive from it). The base plays one of its hit
// sounds at the point and places its hit effect there.
//
// A derived receiver that overrides awake() calls HitReceiver::awake() first, so that rootObject
// is filled before its own set-up.
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace kits {

class Bullet;

class HitReceiver : public eng::Component {
public:
    eng::Ref<eng::GameObject> rootObject;   // the whole target; the topmost ancestor when left empty
    std::vector<audio::ClipRef> hitSounds;  // one is picked at random per hit
    float hitSoundVolume = 1.0f;
    eng::Ref<eng::GameObject> hitEffect;  // copied at the hit point (a template or a scene object)
    float effectLifeTime = 5.0f;          // seconds the copy stays

    static void bind(eng::Binder<HitReceiver>& b);
    void awake() override;

    // A bullet struck a collider on this object. The base plays a hit sound and shows the effect.
    virtual void OnHit(const phys::RaycastHit& hit, const Bullet& bullet);

protected:
    // One of hitSounds, at `point`, from a short-lived sound object. Nothing without sounds.
    void playHitSound(const eng::vec3& point);
    // A copy of hitEffect at the hit point, facing along the bullet, stuck to the struck object,
    // removed after effectLifeTime. Nothing without an effect.
    void showHitEffect(const phys::RaycastHit& hit, const Bullet& bullet);
};

}  // namespace kits
