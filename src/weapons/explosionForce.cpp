/*
 * Does the whole blast in start: it gathers the colliders in a sphere, pushes their bodies and
 * splits the damage two ways. Colliders under a DamageManager are only noted in the loop, with the
 * shortest distance for each animal, and damaged after it; the others get their message at once.
 * Colliders and animals are kept as handles and checked again before use.
 */
#include "weapons/explosionForce.h"

#include <algorithm>

#include "creatures/DamageManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SetupError.h"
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
    // Scheduled ahead of the checks below, so an early return cannot leave the object behind.
    eng::destroy(&gameObject(), waitTime);

    const int n = static_cast<int>(explodeSounds.size());
    if (n < 2) {
        eng::setupError(*this, "needs at least two explodeSounds");
        return;
    }
    audio::AudioSource* src = myaudio.get();
    if (!src) {
        eng::setupError(*this, "has no AudioSource");
        return;
    }
    // The upper bound is left out: four sounds give an index of 1, 2 or 3.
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
    // Each animal once, at its nearest collider's distance.
    std::vector<std::pair<eng::Ref<DamageManager>, float>> animals;
    for (const auto& ref : colliders) {
        phys::Collider* c = ref.get();
        if (!c) continue;
        ++reached_;
        if (auto* body = c->gameObject().getComponent<phys::Rigidbody>())
            body->addExplosionForce(power, centre, radius, kUpwardsModifier);
        phys::Collider* still = ref.get();
        if (!still) continue;
        if (DamageManager* animal = still->gameObject().getComponentInParent<DamageManager>()) {
            const phys::Aabb box = still->bounds();
            // Clamping the centre to the box gives the box's nearest point. A centre at x 0, level
            // with a box from x 2 to 4, is 2 away; a centre inside the box is 0 away.
            const float d = glm::length(glm::clamp(centre, box.min, box.max) - centre);
            auto it = std::find_if(animals.begin(), animals.end(),
                                   [&](const auto& a) { return a.first.get() == animal; });
            if (it == animals.end())
                animals.emplace_back(animal, d);
            else
                it->second = std::min(it->second, d);
            continue;
        }
        still->gameObject().sendMessageUpwards(kDamage, damage);
    }
    // Waits for the end of the loop, as an animal's shortest distance is known only once its
    // colliders have all been seen. The handle is checked because damage to one animal may remove
    // another.
    for (auto& [animal, d] : animals)
        if (DamageManager* m = animal.get()) m->Damage(blastDamage(d));
}

float explosionForce::blastDamage(float distance) const {
    // With the default radius 5 and damage 150, a distance of 2.5 makes t 0.5 and the damage 150 ×
    // 0.625 = 93.75. Farther than the radius still costs a quarter, and a radius of zero or less
    // gives full damage.
    const float t = radius > 0 ? std::clamp(distance / radius, 0.0f, 1.0f) : 0.0f;
    return damage * (1.0f - 0.75f * t);
}

}  // namespace game
