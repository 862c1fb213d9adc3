// Ray casts and sphere overlaps. The callbacks filter by our own layer mask and trigger rule
// instead of Bullet's group/mask pair, so queries do not depend on the collision matrix. Rays
// see the front faces of triangles only and nothing of a convex collider they start inside.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/PhysicsInternal.h"

namespace phys {

namespace {

// Answers ray casts and sphere overlaps by handing Bullet a callback that filters candidates and
// collects hits. A ray is first normalised and cut to a finite length by rayWindow, then traced by
// rayTest, and the hit fractions are scaled back to distances by that same length. An overlap
// places the world's scratch sphere and runs contactTest with it. QueryFilter is shared by the
// three callbacks through needsCollision, which runs before the exact shape test, so the objects
// that reach a result have a record.
struct QueryFilter {
    uint32_t layerMask;
    bool triggers;

    const Record* accept(const btCollisionObject* obj) const {
        const Record* r = recordOf(obj);
        if (!r) return nullptr;
        // The layer picks one bit of the mask: mask 8 accepts layer 3, since 8 >> 3 is 1, and
        // refuses layer 2, since 8 >> 2 is 2 with its low bit clear.
        if (!((layerMask >> r->layer) & 1u)) return nullptr;
        if (r->isTrigger && !triggers) return nullptr;
        return r;
    }
};

// Closest hit. Bullet already stops at the nearest fraction; this only filters.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    QueryFilter filter;
    ClosestRay(const btVector3& from, const btVector3& to, QueryFilter f)
        : ClosestRayResultCallback(from, to), filter(f) {
        m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.accept(static_cast<btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
};

// Every hit, the nearest per collider (a ray crosses many triangles of one terrain).
struct AllRays : btCollisionWorld::RayResultCallback {
    struct Hit {
        const btCollisionObject* object;
        float fraction;
        btVector3 normal;
    };
    QueryFilter filter;
    std::vector<Hit> hits;
    explicit AllRays(QueryFilter f) : filter(f) { m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces; }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.accept(static_cast<btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    // Bullet shortens the ray to the fraction returned here. m_closestHitFraction is never lowered
    // in this callback, so it stays at its initial 1 and colliders behind a hit are still found.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& ray, bool normalInWorldSpace) override {
        // Some shapes report the normal in the object's own space; rotating it by the object's
        // basis brings it to world space.
        const btVector3 n =
            normalInWorldSpace ? ray.m_hitNormalLocal
                               : ray.m_collisionObject->getWorldTransform().getBasis() * ray.m_hitNormalLocal;
        m_collisionObject = ray.m_collisionObject;
        for (Hit& h : hits) {
            if (h.object == ray.m_collisionObject) {
                // Hits arrive in no promised order, so a later but nearer one replaces the stored
                // one: 0.6 followed by 0.4 leaves 0.4.
                if (ray.m_hitFraction < h.fraction) h = {ray.m_collisionObject, ray.m_hitFraction, n};
                return m_closestHitFraction;
            }
        }
        hits.push_back({ray.m_collisionObject, ray.m_hitFraction, n});
        return m_closestHitFraction;
    }
};

// Reports each overlapped collider once, in the order Bullet tests them. The caller must set self
// and out before the test: self tells which side of a contact is the query sphere, and out
// receives the hits.
struct SphereOverlap : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* self = nullptr;
    const btCollisionObject* last = nullptr;
    std::vector<OverlapHit>* out = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.accept(static_cast<btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet also reports points that are still apart but within its contact margin; only
        // touching or penetrating ones count as overlap.
        if (cp.getDistance() > 0) return 0;
        // The query object can be on either side of the pair, so the collider is whichever side is
        // not self.
        const btCollisionObject* other =
            w0->getCollisionObject() == self ? w1->getCollisionObject() : w0->getCollisionObject();
        // Bullet tests one candidate at a time, so a collider's points arrive together.
        if (other == last) return 0;
        last = other;
        const Record* r = recordOf(other);
        out->push_back({r->id, r->userData});
        return 0;
    }
};

}  // namespace

// Clips a ray to the bounds of everything in the world: an endless ray becomes a finite one
// whose hit fractions keep their precision. False when the ray cannot meet anything.
bool PhysicsWorld::Impl::rayWindow(const btVector3& from, const btVector3& dir, float maxDistance,
                                   float& length) const {
    btVector3 lo, hi;
    broadphase->getBroadphaseAabb(lo, hi);
    // Narrows the stretch of the ray inside the bounds axis by axis. With x bounds -10 to 10, a
    // ray from x = -30 along +x enters at 20 and leaves at 40; a maxDistance of 5 ends before the
    // entry and returns false. Starting tMin at 0 rules out bounds that lie behind the origin.
    float tMin = 0.0f, tMax = maxDistance;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this axis would divide by almost zero. It stays at one coordinate, so
        // it either misses the bounds outright or is not limited by this axis.
        if (std::abs(dir[i]) < 1e-12f) {
            if (from[i] < lo[i] || from[i] > hi[i]) return false;
            continue;
        }
        float t0 = (lo[i] - from[i]) / dir[i];
        float t1 = (hi[i] - from[i]) / dir[i];
        if (t0 > t1) std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        if (tMin > tMax) return false;
    }
    // The extra unit keeps a surface lying right on the bounds from being lost to rounding at the
    // ray's end. In the example above an endless ray gets length 41.
    length = std::min(maxDistance, tMax + 1.0f);
    return length > 0;
}

std::optional<RayHit> PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, uint32_t layerMask,
                                            QueryTriggers triggers) const {
    const float dirLen = glm::length(direction);
    // The negated comparisons also turn away NaN, which would pass a plain "too small" test.
    if (!(dirLen > 1e-12f) || !(maxDistance > 0)) return std::nullopt;
    const btVector3 from = toBt(origin);
    const btVector3 dir = toBt(direction / dirLen);
    float length;
    if (!impl_->rayWindow(from, dir, maxDistance, length)) return std::nullopt;
    const btVector3 to = from + dir * length;
    const QueryFilter filter{layerMask, triggers == QueryTriggers::Collide};
    ClosestRay cb(from, to, filter);
    impl_->world->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    const Record* r = recordOf(cb.m_collisionObject);
    RayHit hit;
    hit.point = toGlm(cb.m_hitPointWorld);
    hit.normal = toGlm(cb.m_hitNormalWorld.normalized());
    // The direction has unit length, so fraction times length is a distance in world units: 0.5 of
    // 41 is 20.5.
    hit.distance = cb.m_closestHitFraction * length;
    hit.collider = r->id;
    hit.userData = r->userData;
    return hit;
}

std::vector<RayHit> PhysicsWorld::raycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                             float maxDistance, uint32_t layerMask,
                                             QueryTriggers triggers) const {
    std::vector<RayHit> out;
    raycastAll(origin, direction, maxDistance, layerMask, triggers, out);
    return out;
}

void PhysicsWorld::raycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                              uint32_t layerMask, QueryTriggers triggers, std::vector<RayHit>& out) const {
    // Cleared before the input checks, so a refused ray leaves an empty result and not the hits of
    // an earlier call.
    out.clear();
    const float dirLen = glm::length(direction);
    if (!(dirLen > 1e-12f) || !(maxDistance > 0)) return;
    const btVector3 from = toBt(origin);
    const btVector3 dir = toBt(direction / dirLen);
    float length;
    if (!impl_->rayWindow(from, dir, maxDistance, length)) return;
    const btVector3 to = from + dir * length;
    AllRays cb(QueryFilter{layerMask, triggers == QueryTriggers::Collide});
    impl_->world->rayTest(from, to, cb);
    for (const AllRays::Hit& h : cb.hits) {
        const Record* r = recordOf(h.object);
        RayHit hit;
        // AllRays keeps only fractions, so the point is interpolated between the same two ends
        // that were given to rayTest.
        hit.point = toGlm(from.lerp(to, h.fraction));
        hit.normal = toGlm(h.normal.normalized());
        hit.distance = h.fraction * length;
        hit.collider = r->id;
        hit.userData = r->userData;
        out.push_back(hit);
    }
    // Nearest first; colliders hit at equal distance keep the order in which they were first
    // reported.
    std::stable_sort(out.begin(), out.end(),
                     [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
}

std::vector<OverlapHit> PhysicsWorld::overlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask,
                                                    QueryTriggers triggers) const {
    std::vector<OverlapHit> out;
    overlapSphere(centre, radius, layerMask, triggers, out);
    return out;
}

void PhysicsWorld::overlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask,
                                 QueryTriggers triggers, std::vector<OverlapHit>& out) const {
    out.clear();
    // Refuses negative, NaN and infinite radii, leaving the result empty.
    if (!(radius >= 0) || !std::isfinite(radius)) return;
    // The scratch sphere and object belong to the world and are changed by each call, even though
    // the method is const, so two overlaps on one world must not run at the same time.
    Impl& im = *impl_;
    // A zero radius still finds the colliders that contain the point.
    im.querySphere.setUnscaledRadius(std::max(radius, 1e-4f));
    im.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
    SphereOverlap cb;
    cb.filter = QueryFilter{layerMask, triggers == QueryTriggers::Collide};
    cb.self = &im.queryObject;
    cb.out = &out;
    im.world->contactTest(&im.queryObject, cb);
}

}  // namespace phys
