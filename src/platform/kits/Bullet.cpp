/*
 * Flies a bullet by casting one segment after another, either the whole range inside launch or one
 * stretch per update. Each new collider in a segment goes through strike, which alarms damage
 * managers nearby, tells the receiver, pushes the body and sends the damage. A bullet needs its
 * settings before launch, because launch reads the speed and range at once. strikes_ and provoked_
 * last for the whole flight: the first limits penetration, the second keeps the near-miss pass in
 * finish from alarming a manager again. Things met on the way are held by handle, since the calls
 * made can remove them.
 */
#include "platform/kits/Bullet.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/kits/HitReceiver.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"

namespace kits {

namespace {

constexpr float kMinDirection = 1e-6f;

// Lengths up to kMinDirection give the fallback, which avoids dividing by zero when a bullet is
// fired without a direction.
eng::vec3 unitOr(const eng::vec3& v, const eng::vec3& fallback) {
    const float l = glm::length(v);
    return l > kMinDirection ? v / l : fallback;
}

}  // namespace

void Bullet::bind(eng::Binder<Bullet>& b) {
    b.field("damage", &Bullet::damage);
    b.field("hitForce", &Bullet::hitForce);
    b.field("blastRadius", &Bullet::blastRadius);
    b.field("speed", &Bullet::speed);
    b.field("gravity", &Bullet::gravity);
    b.field("range", &Bullet::range);
    b.field("penetration", &Bullet::penetration);
    b.field("hitLayers", &Bullet::hitLayers);
    b.field("shotOrigin", &Bullet::shotOrigin);
    b.field("direction", &Bullet::direction);
}

// An empty list stands for the default mask, not for no layers.
uint32_t Bullet::layerMask() const {
    if (hitLayers.empty()) return phys::kDefaultRaycastLayers;
    uint32_t m = 0;
    for (int l : hitLayers) m |= phys::layerBit(l);
    return m;
}

void Bullet::apply(const BulletSettings& s) {
    damage = s.damage;
    hitForce = s.hitForce;
    blastRadius = s.blastRadius;
    speed = s.speed;
    range = s.range;
    penetration = s.penetration;
    gravity = s.gravity;
    hitLayers.clear();
    // The default mask is stored as an empty list, which layerMask() turns back into the same
    // mask. Other masks are spelled out by layer: 5 (binary 101) becomes {0, 2}.
    if (s.layerMask != phys::kDefaultRaycastLayers)
        for (int l = 0; l < phys::kLayerCount; ++l)
            if ((s.layerMask >> l) & 1u) hitLayers.push_back(l);
    // A mask of no layers still has to strike nothing, not everything.
    if (s.layerMask == 0) hitLayers.push_back(-1);
}

BulletSettings Bullet::settings() const {
    BulletSettings s;
    s.damage = damage;
    s.hitForce = hitForce;
    s.blastRadius = blastRadius;
    s.speed = speed;
    s.range = range;
    s.penetration = penetration;
    s.gravity = gravity;
    s.layerMask = layerMask();
    return s;
}

void Bullet::start() {
    // fireBullet has launched its bullet already, so this only serves one that was placed without
    // being launched.
    if (!launched_) launch(transform().position(), transform().forward());
}

void Bullet::launch(const eng::vec3& origin, const eng::vec3& dir) {
    // A bullet flies once: a second launch would restart it with the strikes and distance of the
    // first.
    if (launched_) return;
    launched_ = true;
    shotOrigin = origin;
    direction = unitOr(dir, eng::vec3(0, 0, 1));
    position_ = origin;
    velocity_ = direction * speed;
    transform().setPosition(origin);
    transform().setRotation(eng::lookRotation(direction));
    // Hitscan: the whole range is cast here and the flight is closed, so update() has nothing left
    // to do. A negative range counts as 0.
    if (speed <= 0) {
        fly(std::max(range, 0.0f));
        finish();
    }
}

void Bullet::update() {
    if (!launched_ || finished_ || speed <= 0) return;
    const float dt = eng::Time::deltaTime();
    // With a time step of 0 this branch is passed over, and the straight one below finds a length
    // of 0 and leaves the bullet hanging.
    if (gravity != 0.0f && dt > 0) {
        // The chord of this frame's stretch of the arc; the next cast starts along it.
        const eng::vec3 chord = velocity_ * dt + eng::vec3(0, -0.5f * gravity * dt * dt, 0);
        // Lowered only after the chord was taken from the speed at the start of the frame. At
        // speed 100, gravity 10 and steps of 0.1 s, a level shot drops 0.05 and then 0.15,
        // together 0.2, just what bulletDrop gives for 20 units.
        velocity_.y -= gravity * dt;
        const float chordLength = glm::length(chord);
        if (chordLength > 1e-6f) direction = chord / chordLength;
        // The last stretch is cut to what is left: with a range of 1000 and 995 travelled, a chord
        // of 10 is cast for 5.
        const float length = std::min(chordLength, std::max(range - travelled_, 0.0f));
        if (length <= 0) {
            if (travelled_ >= range) finish();
            return;
        }
        transform().setRotation(eng::lookRotation(direction));
        if (!fly(length) || travelled_ >= range) finish();
        return;
    }
    const float length = std::min(speed * dt, std::max(range - travelled_, 0.0f));
    if (length <= 0) {
        // No length left means either no time passed or the range is used up; only the second ends
        // the flight.
        if (travelled_ >= range) finish();
        return;
    }
    if (!fly(length) || travelled_ >= range) finish();
}

// The time of flight is taken as distance / speed, as if the path were straight. Speed 100,
// gravity 10 and distance 200 give 2 s and a drop of 20.
float bulletDrop(float speed, float gravity, float distance) {
    if (speed <= 0 || gravity == 0.0f || distance <= 0) return 0.0f;
    const float t = distance / speed;
    return 0.5f * gravity * t * t;
}

bool Bullet::fly(float length) {
    const uint32_t mask = layerMask();
    const auto hits = phys::Physics::raycastAll(position_, direction, length, mask);
    // The first strike is free of the penetration count, so penetration 1 stops the bullet at its
    // second collider. The limit is compared with all strikes so far, not just those of this cast,
    // and a negative penetration acts as 0.
    const int allowed = std::max(penetration, 0) + 1;
    // Hits are taken in the order given, so they must come nearest first for the bullet to stop at
    // the right collider.
    for (const phys::RaycastHit& h : hits) {
        // A collider already struck (the cast of a penetrating bullet may start inside it) is
        // passed, not struck again.
        const bool again = std::any_of(strikes_.begin(), strikes_.end(),
                                       [&](const Strike& s) { return s.collider.get() == h.collider; });
        if (again) continue;
        strike(h);
        if (static_cast<int>(strikes_.size()) >= allowed || finished_) {
            // Only the part up to the stopping point is counted, and position_ is left there
            // because finish() uses it as the end of the near-miss line.
            travelled_ += glm::length(h.point - position_);
            position_ = h.point;
            transform().setPosition(position_);
            return false;
        }
    }
    travelled_ += length;
    position_ += direction * length;
    transform().setPosition(position_);
    return true;
}

void Bullet::strike(const phys::RaycastHit& hit) {
    phys::Collider* c = hit.collider;
    if (!c) return;
    Strike s;
    s.hit = hit;
    s.collider = c;
    s.object = &c->gameObject();
    // Recorded before any handler runs, so a receiver that looks at strikes() finds this one in
    // it.
    strikes_.push_back(s);
    const eng::Ref<Bullet> self(this);

    provokeAround(hit.point, blastRadius, &provoked_);

    if (eng::GameObject* o = s.object.get()) {
        if (auto* receiver = o->getComponent<HitReceiver>(); receiver && receiver->isActiveAndEnabled())
            receiver->OnHit(hit, *this);
    }
    if (!self) return;  // a handler took the bullet away with it
    // Fetched again through the handle, because the Attack and OnHit calls above may have removed
    // the collider.
    if (phys::Collider* still = s.collider.get()) {
        if (phys::Rigidbody* rb = still->attachedRigidbody(); rb && !rb->isKinematic)
            rb->addForceAtPosition(direction * static_cast<float>(hitForce), hit.point,
                                   phys::ForceMode::Force);
    }
    static const eng::MessageName kApplyDamage("ApplyDamage");
    // Sent last: a target such as Crate may remove its object on this message, and the push has to
    // come before that.
    if (eng::GameObject* o = s.object.get()) o->sendMessageUpwards(kApplyDamage, damage);
}

namespace {

// Calls "Attack" on a damage manager; false when it has no such operation.
bool callAttack(eng::Component& comp) {
    // The name is interned once, on the first call, and the number is reused for every later
    // lookup.
    static const int attack = eng::TypeRegistry::internMethod("Attack");
    const eng::MethodInfo* m = comp.typeInfo().method(attack);
    if (!m || m->arity != 0) return false;
    std::string err;
    // A call that fails is logged and still counts as made, since the operation exists.
    if (!m->call(&comp, eng::Value(), err)) eng::Log::error("Attack: " + err);
    return true;
}

}  // namespace

int provokeAlong(const eng::vec3& from, const eng::vec3& to, float radius,
                 const std::vector<eng::Ref<eng::Component>>& skip) {
    const eng::TypeInfo* manager = eng::TypeRegistry::instance().find("DamageManager");
    if (!manager || !(radius > 0) || !eng::Engine::exists()) return 0;
    const eng::vec3 line = to - from;
    const float ll = glm::dot(line, line);
    // Held by handle: an Attack may switch things off or remove them.
    std::vector<eng::Ref<eng::Component>> near;
    for (eng::GameObject* o : eng::engine().objects()) {
        if (!o || !o->activeInHierarchy()) continue;
        for (auto& comp : o->components()) {
            if (!comp->typeInfo().isA(*manager) || !comp->isActiveAndEnabled()) continue;
            const eng::vec3 p = o->transform().position();
            // The nearest point of the segment, held between its ends. From (0,0,0) to (0,0,10),
            // an object at (3,0,12) gives 1.2, cut to 1, and so lies about 3.6 from the end point.
            // A segment of no length is treated as the single point `from`.
            const float t = ll > 0 ? std::clamp(glm::dot(p - from, line) / ll, 0.0f, 1.0f) : 0.0f;
            const bool skipped =
                std::any_of(skip.begin(), skip.end(), [&](const auto& r) { return r.get() == comp.get(); });
            if (!skipped && glm::length(from + line * t - p) <= radius) near.emplace_back(comp.get());
            // Only the first enabled manager of an object is considered, even when it was skipped
            // or too far away.
            break;
        }
    }
    int calls = 0;
    for (auto& ref : near)
        if (eng::Component* c = ref.get(); c && callAttack(*c)) ++calls;
    return calls;
}

int provokeAround(const eng::vec3& point, float radius, std::vector<eng::Ref<eng::Component>>* reached) {
    const eng::TypeInfo* manager = eng::TypeRegistry::instance().find("DamageManager");
    if (!manager) return 0;
    std::vector<phys::Collider*> found;
    // Searches all layers, whatever the bullet itself can strike: a manager may be alarmed by a
    // shot that would pass through it.
    phys::Physics::overlapSphere(point, std::max(radius, 0.0f), phys::kAllLayers, phys::QueryTriggers::Ignore,
                                 found);
    // Held by handle: an Attack may switch things off or remove them.
    std::vector<eng::Ref<phys::Collider>> colliders(found.begin(), found.end());
    int calls = 0;
    for (auto& ref : colliders) {
        phys::Collider* c = ref.get();
        if (!c) continue;
        for (auto& comp : c->gameObject().components()) {
            if (!comp->typeInfo().isA(*manager)) continue;
            // Noted even when the call finds no Attack, so the near-miss pass leaves it out as
            // well.
            if (reached) reached->emplace_back(comp.get());
            if (callAttack(*comp)) ++calls;
            break;  // the damage manager of the object: one call per collider
        }
    }
    return calls;
}

void Bullet::finish() {
    if (finished_) return;
    finished_ = true;
    // Runs after the last strike, when provoked_ is complete; any earlier, a manager could be
    // alarmed by both passes.
    provokeAlong(shotOrigin, position_, blastRadius, provoked_);
    if (!gameObject().destroyPending()) eng::destroy(&gameObject());
}

Bullet* fireBullet(const eng::vec3& origin, const eng::vec3& direction, const BulletSettings& settings) {
    if (!eng::Engine::exists()) return nullptr;
    eng::GameObject* o = eng::engine().createObject("Bullet");
    o->transform().setPosition(origin);
    auto* b = o->addComponent<Bullet>();
    if (!b) return nullptr;
    // Must come before launch: a hitscan bullet does all its striking inside that call, and would
    // do it with default settings.
    b->apply(settings);
    b->launch(origin, direction);
    return b;
}

}  // namespace kits
