/*
 * Answers a bullet strike with two independent throwaway objects: one that carries a random clip
 * at the struck point, and one copied from the effect source. Each is handed to the engine's
 * delayed destroy as soon as it is set up, so the receiver keeps no list of them and needs no
 * update of its own. A missing clip or effect skips only its own half.
 */
#include "platform/kits/HitReceiver.h"

#include "platform/audio/AudioSource.h"
#include "platform/engine/Random.h"
#include "platform/kits/Bullet.h"

namespace kits {

namespace {
// A hit sound's object outlives its clip by a little, so that the end is never cut.
constexpr float kSoundTail = 0.1f;
}  // namespace

void HitReceiver::bind(eng::Binder<HitReceiver>& b) {
    b.field("rootObject", &HitReceiver::rootObject);
    b.field("hitSounds", &HitReceiver::hitSounds);
    b.field("hitSoundVolume", &HitReceiver::hitSoundVolume);
    b.field("hitEffect", &HitReceiver::hitEffect);
    b.field("effectLifeTime", &HitReceiver::effectLifeTime);
}

void HitReceiver::awake() {
    if (rootObject) return;
    rootObject = &transform().root()->gameObject();
}

void HitReceiver::OnHit(const phys::RaycastHit& hit, const Bullet& bullet) {
    playHitSound(hit.point);
    showHitEffect(hit, bullet);
}

void HitReceiver::playHitSound(const eng::vec3& point) {
    if (hitSounds.empty()) return;
    // The index relies on an integer range that leaves out its upper bound: 3 sounds give 0, 1 or
    // 2.
    const audio::ClipRef& clip =
        hitSounds[static_cast<size_t>(eng::Random::range(0, static_cast<int>(hitSounds.size())))];
    if (!clip) return;
    eng::Engine& engine = gameObject().engine();
    eng::GameObject* o = engine.createObject("HitSound");
    o->transform().setPosition(point);
    auto* source = o->addComponent<audio::AudioSource>();
    if (source) source->playOneShot(clip, hitSoundVolume);
    // A clip of 1.5 seconds keeps its object for 1.6.
    engine.destroy(o, static_cast<float>(clip->length()) + kSoundTail);
}

void HitReceiver::showHitEffect(const phys::RaycastHit& hit, const Bullet& bullet) {
    eng::GameObject* source = hitEffect.get();
    if (!source) return;
    eng::Engine& engine = gameObject().engine();
    eng::GameObject* fx = engine.instantiate(*source, hit.point, eng::lookRotation(bullet.direction));
    if (!fx) return;
    // Switched on explicitly, so that the effect shows even when its source is kept switched off.
    fx->setActive(true);
    // It stays on what it struck, so that it moves with a walking animal.
    if (eng::Transform* t = hit.transform()) fx->transform().setParent(t, true);
    engine.destroy(fx, effectLifeTime);
}

}  // namespace kits
