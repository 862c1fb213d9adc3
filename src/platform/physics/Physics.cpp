/*
 * Answers game code's queries by asking the physics world and translating its raw hits into
 * collider components. Queries go through queried(), which brings the transforms up to date first,
 * and fill() or Collider::fromUserData() then resolves each hit that is handed back. The gravity
 * and layer settings go straight to the world without that sync.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace phys {

namespace {

PhysicsSystem& queried() {
    PhysicsSystem& s = eng::engine().system<PhysicsSystem>();
    // Must run before the world is asked, or the query could see objects where they were at the
    // last step.
    s.syncForQuery();
    return s;
}

bool fill(const RayHit& h, RaycastHit& out) {
    Collider* c = Collider::fromUserData(h.userData);
    // The handle no longer resolves to a live component, so the hit is dropped and out is left as
    // it was.
    if (!c) return false;
    out.point = h.point;
    out.normal = h.normal;
    out.distance = h.distance;
    out.collider = c;
    return true;
}

}  // namespace

eng::GameObject* RaycastHit::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}
eng::Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}
Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

bool Physics::raycast(const eng::vec3& origin, const eng::vec3& direction, float maxDistance,
                      uint32_t layerMask, RaycastHit& hit, QueryTriggers triggers) {
    auto h = queried().world().raycast(origin, direction, maxDistance, layerMask, triggers);
    // Returns false both when nothing is met and when the struck collider has no live component.
    // hit is written only on true.
    return h && fill(*h, hit);
}

bool Physics::raycast(const eng::vec3& origin, const eng::vec3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask) {
    // Only reorders the arguments; triggers stay ignored through the default of the overload
    // above.
    return raycast(origin, direction, maxDistance, layerMask, hit);
}

bool Physics::raycast(const eng::vec3& origin, const eng::vec3& direction, float maxDistance,
                      uint32_t layerMask) {
    // Takes the world's answer directly and resolves no component, which spares the lookup when
    // only yes or no matters.
    return queried().world().raycast(origin, direction, maxDistance, layerMask).has_value();
}

std::vector<RaycastHit> Physics::raycastAll(const eng::vec3& origin, const eng::vec3& direction,
                                            float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    // Scratch space that keeps its capacity between calls on the same thread, so that repeated
    // queries need not allocate it again.
    thread_local std::vector<RayHit> raw;
    queried().world().raycastAll(origin, direction, maxDistance, layerMask, triggers, raw);
    std::vector<RaycastHit> out;
    out.reserve(raw.size());
    for (const RayHit& h : raw) {
        RaycastHit r;
        // Unresolved hits are skipped and the others keep the world's order, so the result can be
        // shorter than raw.
        if (fill(h, r)) out.push_back(r);
    }
    return out;
}

std::vector<Collider*> Physics::overlapSphere(const eng::vec3& centre, float radius, uint32_t layerMask,
                                              QueryTriggers triggers) {
    std::vector<Collider*> out;
    overlapSphere(centre, radius, layerMask, triggers, out);
    return out;
}

void Physics::overlapSphere(const eng::vec3& centre, float radius, uint32_t layerMask, QueryTriggers triggers,
                            std::vector<Collider*>& out) {
    thread_local std::vector<OverlapHit> raw;
    queried().world().overlapSphere(centre, radius, layerMask, triggers, raw);
    // Whatever the caller's vector held is discarded, but its capacity is reused.
    out.clear();
    out.reserve(raw.size());
    for (const OverlapHit& h : raw)
        if (Collider* c = Collider::fromUserData(h.userData)) out.push_back(c);
}

void Physics::syncTransforms() {
    eng::engine().system<PhysicsSystem>().syncTransforms();
}

eng::vec3 Physics::gravity() {
    return eng::engine().system<PhysicsSystem>().world().gravity();
}
void Physics::setGravity(const eng::vec3& g) {
    eng::engine().system<PhysicsSystem>().world().setGravity(g);
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    // The world's flag says whether the pair collides, the opposite of ignore.
    eng::engine().system<PhysicsSystem>().world().setLayerCollision(a, b, !ignore);
}

}  // namespace phys
