#pragma once
// The explosion effect. All its work happens on its first frame: it turns to `myrotation`, schedules
// its own removal `waitTime` seconds later, plays one of `explodeSounds` (never entry 0), pushes
// every physics body whose own object has a collider within `radius` (an explosion push of
// strength `power`, lifted as if the centre were 3 units lower) and sends "Damage" upwards with
// `damage` from every collider within `radius`, once per collider. Fewer than two sounds is a
// set-up error: nothing is pushed or damaged, but the object is still removed.
//
// Animals take the blast once each, not once per collider, and less of it the farther they stand:
// blastDamage(d) of the distance from the centre to their nearest collider (all of `damage` at the
// centre, a quarter at `radius`), through their DamageManager's Damage; the "Damage" message goes
// to everything else.
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"

namespace audio {
class AudioSource;
}

namespace game {

class explosionForce : public eng::Component {
public:
    static constexpr float kUpwardsModifier = 3.0f;

    float radius = 5.0f;
    float power = 200.0f;
    float waitTime = 5.0f;  // seconds until the explosion's object removes itself
    float damage = 150.0f;
    std::vector<audio::ClipRef> explodeSounds;  // at least two; entry 0 is never played
    eng::vec3 myrotation{0.0f};                 // world orientation, Euler degrees

    static void bind(eng::Binder<explosionForce>& b);
    void start() override;

    // The damage an animal `distance` units from the centre takes.
    float blastDamage(float distance) const;

    // How many colliders the first frame reached (pushed or sent "Damage"), for tests.
    int reached() const { return reached_; }

private:
    eng::Ref<audio::AudioSource> myaudio;
    int reached_ = 0;
};

}  // namespace game
