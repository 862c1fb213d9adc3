#include "weapons/explosionForce.h"

#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace game {

void explosionForce::bind(eng::Binder<explosionForce>& b) {
    b.field("radius", &explosionForce::radius);
    b.field("power", &explosionForce::power);
    b.field("waitTime", &explosionForce::waitTime);
    b.field("damage", &explosionForce::damage);
    b.field("explodeSounds", &explosionForce::explodeSounds);
    b.field("myrotation", &explosionForce::myrotation);
}

void explosionForce::start() {
    transform().setRotation(eng::eulerToQuat(myrotation));
    myaudio = getComponent<audio::AudioSource>();
    eng::destroy(&gameObject(), waitTime);

    const int n = static_cast<int>(explodeSounds.size());
    if (n < 2) {
        eng::Log::error("\"" + gameObject().name() + "\": explosionForce needs at least two explodeSounds");
        return;
    }
    audio::AudioSource* src = myaudio.get();
    if (!src) {
        eng::Log::error("\"" + gameObject().name() + "\": explosionForce has no AudioSource");
        return;
    }
    const audio::ClipRef& clip = explodeSounds[static_cast<size_t>(eng::Random::range(1, n))];
    src->setClip(clip);
    src->setPitch(0.9f + 0.1f * eng::Random::value());
    src->playOneShot(clip);

    const eng::vec3 centre = transform().position();
    const std::vector<phys::Collider*> found =
        phys::Physics::overlapSphere(centre, radius, phys::kAllLayers, phys::QueryTriggers::Collide);
    // By handle: a "Damage" answer may switch off or remove what later colliders belong to.
    const std::vector<eng::Ref<phys::Collider>> colliders(found.begin(), found.end());
    static const eng::MessageName kDamage("Damage");
    for (const auto& ref : colliders) {
        phys::Collider* c = ref.get();
        if (!c) continue;
        ++reached_;
        if (auto* body = c->gameObject().getComponent<phys::Rigidbody>())
            body->addExplosionForce(power, centre, radius, kUpwardsModifier);
        if (phys::Collider* still = ref.get()) still->gameObject().sendMessageUpwards(kDamage, damage);
    }
}

}  // namespace game
