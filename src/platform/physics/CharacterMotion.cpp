// The character controller's move: an upright capsule swept through the world in three passes
// (up by the step offset, sideways, down again), each sliding along what it meets.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/PhysicsInternal.h"

namespace phys {

namespace {

constexpr int kSlideIterations = 4;
constexpr int kRecoverIterations = 4;
constexpr float kTiny = 1e-6f;

struct SweepHit {
    float distance = 0.0f;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
};

// What the capsule collides with: solids of colliding layers, never itself.
bool blocks(const PhysicsWorld::Impl* impl, const Record* self, const btCollisionObject* obj) {
    if (obj == self->object.get()) return false;
    const Record* r = recordOf(obj);
    return r && !r->isTrigger && impl->layersCollide(self->layer, r->layer);
}

// Nearest solid the capsule would meet while moving along `dir`; ignores itself, triggers,
// layers that do not collide with it, and surfaces it is already leaving.
struct CapsuleSweep : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld::Impl* impl;
    const Record* self;
    btVector3 dir;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
    CapsuleSweep(const PhysicsWorld::Impl* i, const Record* s, const btVector3& d)
        : impl(i), self(s), dir(d) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocks(impl, self, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& res, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace ? res.m_hitNormalLocal
                                               : res.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                     res.m_hitNormalLocal;
        if (n.dot(dir) > -1e-3f) return m_closestHitFraction;
        if (res.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = res.m_hitFraction;
            normal = n.normalized();
            point = res.m_hitPointLocal;  // Bullet hands the world point here
        }
        return m_closestHitFraction;
    }
};

// Deepest penetration of the capsule into each solid it overlaps, as pushes out of them.
struct PenetrationProbe : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl* impl;
    const Record* self;
    btVector3 push{0, 0, 0};
    const btCollisionObject* current = nullptr;
    btVector3 currentPush{0, 0, 0};
    float currentDepth = 0.0f;
    bool any = false;

    PenetrationProbe(const PhysicsWorld::Impl* i, const Record* s) : impl(i), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocks(impl, self, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    void flush() {
        if (current && currentDepth > 0) {
            push += currentPush;
            any = true;
        }
        current = nullptr;
        currentDepth = 0.0f;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        const float depth = -cp.getDistance();
        if (depth <= 1e-4f) return 0;
        const bool selfIsA = w0->getCollisionObject() == self->object.get();
        const btCollisionObject* other = selfIsA ? w1->getCollisionObject() : w0->getCollisionObject();
        if (other != current) {
            flush();
            current = other;
        }
        // The normal on B points toward A.
        const btVector3 out = selfIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        if (depth > currentDepth) {
            currentDepth = depth;
            currentPush = out * depth;
        }
        return 0;
    }
};

// A short ray that finds the face under a contact: the capsule's round bottom meets the edge of
// a ledge with a slanted normal, yet the ledge is a wall, not a slope.
struct FaceProbe : btCollisionWorld::ClosestRayResultCallback {
    const PhysicsWorld::Impl* impl;
    const Record* self;
    FaceProbe(const PhysicsWorld::Impl* i, const Record* s, const btVector3& from, const btVector3& to)
        : ClosestRayResultCallback(from, to), impl(i), self(s) {
        m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocks(impl, self, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
};

enum class Pass { Up, Side, Down };

struct MoveResult {
    btVector3 position;
    uint32_t flags = CollisionNone;
    bool landedOnSteep = false;
    float supportY = -BT_LARGE_FLOAT;  // height of what the down pass came to rest on
    float ceiling = BT_LARGE_FLOAT;    // distance to what stopped the up pass
};

}  // namespace

void PhysicsWorld::Impl::recoverFromPenetration(Record& r, btVector3& position) {
    btCollisionObject* obj = r.object.get();
    for (int i = 0; i < kRecoverIterations; ++i) {
        obj->setWorldTransform(btTransform(btQuaternion::getIdentity(), position));
        PenetrationProbe probe(this, &r);
        world->contactTest(obj, probe);
        probe.flush();
        if (!probe.any) break;
        position += probe.push;
    }
}

uint32_t PhysicsWorld::Impl::moveCharacter(Record& r, const glm::vec3& displacement) {
    CharacterState& c = r.character;
    const CharacterDesc& d = c.desc;
    if (!r.enabled || !r.object) return CollisionNone;
    if (glm::length(displacement) < d.minMoveDistance) return CollisionNone;

    const btVector3 up(0, 1, 0);
    const float skin = d.skinWidth;
    const float minWalkY = std::cos(glm::radians(d.slopeLimit)) - 1e-4f;
    const auto* capsule = static_cast<const btConvexShape*>(r.btShape.get());
    btCollisionObject* obj = r.object.get();

    auto sweep = [&](const btVector3& from, const btVector3& dir, float reach, SweepHit& hit) {
        CapsuleSweep cb(this, &r, dir);
        const btTransform a(btQuaternion::getIdentity(), from);
        const btTransform b(btQuaternion::getIdentity(), from + dir * reach);
        world->convexSweepTest(capsule, a, b, cb);
        if (!cb.hasHit()) return false;
        hit.distance = cb.m_closestHitFraction * reach;
        hit.normal = cb.normal;
        hit.point = cb.point;
        return true;
    };

    // Normal of the face a short ray meets, or false when it meets none.
    auto faceNormal = [&](const btVector3& from, const btVector3& dir, btVector3& normal) {
        const btVector3 to = from + dir * 0.1f;
        FaceProbe probe(this, &r, from, to);
        world->rayTest(from, to, probe);
        if (!probe.hasHit()) return false;
        normal = probe.m_hitNormalWorld.normalized();
        return true;
    };

    // Moves by `motion`, sliding along each surface met; the sweep reaches a little more than a
    // skin further, so that a surface resting at the skin's distance counts as touched.
    auto slide = [&](MoveResult& m, btVector3 motion, Pass pass) {
        const btVector3 wanted = motion;
        for (int i = 0; i < kSlideIterations; ++i) {
            float len = motion.length();
            const bool probe = pass == Pass::Down && i == 0 && len < kTiny;
            if (len < kTiny && !probe) break;
            const btVector3 dir = probe ? -up : motion / len;
            if (probe) len = 0.0f;
            SweepHit hit;
            if (!sweep(m.position, dir, len + 1.5f * skin, hit)) {
                m.position += dir * len;
                break;
            }
            const float travel = std::clamp(hit.distance - skin, 0.0f, len);
            m.position += dir * travel;
            btVector3 n = hit.normal;
            bool walkable = n.y() >= minWalkY;
            btVector3 face(0, 0, 0);
            if (pass == Pass::Side && walkable) {
                // Just below the contact, along the motion: the front of a ledge, or the slope itself.
                if (faceNormal(hit.point - dir * 0.05f - up * 0.01f, dir, face))
                    walkable = face.y() >= minWalkY;
            } else if (pass == Pass::Down && !walkable) {
                // Resting on an edge: the face under it lies past the contact, away from the axis.
                btVector3 out = hit.point - m.position;
                out.setY(0);
                if (out.length2() > kTiny) out.normalize();
                if (faceNormal(hit.point + out * 0.02f + up * 0.05f, -up, face))
                    walkable = face.y() >= minWalkY;
            }
            if (pass == Pass::Up) {
                m.ceiling = hit.distance;
                break;
            }
            if (pass == Pass::Down) {
                m.flags |= CollisionBelow;
                m.supportY = hit.point.y();
                if (walkable) break;  // standing: no creeping down a gentle slope
                m.landedOnSteep = true;
            } else {
                m.flags |= walkable ? CollisionBelow : (n.y() < -0.7f ? CollisionAbove : CollisionSides);
                // A steep slope is a wall: sliding along it must not lift the capsule.
                if (!walkable) {
                    n.setY(0);
                    if (n.length2() < kTiny) break;
                    n.normalize();
                }
            }
            motion = dir * (len - travel);
            motion -= n * motion.dot(n);
            if (motion.dot(wanted) <= 0) break;  // never turn back against the request
        }
    };

    btVector3 start = obj->getWorldTransform().getOrigin();
    recoverFromPenetration(r, start);

    const btVector3 horizontal(displacement.x, 0, displacement.z);
    const float rise = std::max(0.0f, displacement.y);
    const float fall = std::max(0.0f, -displacement.y);

    auto attempt = [&](float stepUp) {
        MoveResult m{start};
        float upWanted = rise + stepUp;
        float stepDone = 0.0f;
        if (upWanted > 0) {
            const btVector3 before = m.position;
            slide(m, up * upWanted, Pass::Up);
            const float climbed = m.position.y() - before.y();
            stepDone = std::max(0.0f, climbed - rise);
            // Only the requested rise touching a ceiling counts, not the step offset's part.
            if (rise > 0 && m.ceiling < rise + 1.5f * skin) m.flags |= CollisionAbove;
        }
        slide(m, horizontal, Pass::Side);
        if (displacement.y <= 0 || stepDone > 0) slide(m, -up * (fall + stepDone), Pass::Down);
        return m;
    };

    const bool canStep =
        (c.flags & CollisionBelow) != 0 && d.stepOffset > 0 && horizontal.length2() > kTiny * kTiny;
    MoveResult result = attempt(canStep ? d.stepOffset : 0.0f);
    if (canStep) {
        // A step that ends on a wall, or on an edge higher than the step offset (the round
        // bottom hangs on it), is no step: walk again without it.
        const float bottom = start.y() - 0.5f * d.height;
        if (result.landedOnSteep || result.supportY > bottom + d.stepOffset + 2 * skin)
            result = attempt(0.0f);
    }

    obj->setWorldTransform(btTransform(btQuaternion::getIdentity(), result.position));
    if (r.inWorld) world->updateSingleAabb(obj);
    r.pose.position = toGlm(result.position - r.shapeOffset);
    c.flags = result.flags;
    return c.flags;
}

}  // namespace phys
