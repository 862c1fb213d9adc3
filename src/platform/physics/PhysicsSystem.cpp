#include "platform/physics/PhysicsSystem.h"

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace phys {

namespace {

// The objects that hear of a contact on `c`: its own, and its body's when that is another one.
int receiversOf(Collider& c, eng::GameObject* out[2]) {
    int n = 0;
    out[n++] = &c.gameObject();
    if (Rigidbody* rb = c.attachedRigidbody(); rb && &rb->gameObject() != out[0])
        out[n++] = &rb->gameObject();
    return n;
}

// Calls `hook` on every enabled component of `obj`, looking each one up again before its call.
template <class Call>
void deliver(eng::GameObject& obj, Call&& call) {
    std::vector<eng::Ref<eng::Component>> comps;
    comps.reserve(obj.components().size());
    for (auto& c : obj.components()) comps.emplace_back(c.get());
    for (auto& ref : comps) {
        eng::Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled() || c->gameObject().destroyPending()) continue;
        if (!call(*c)) return;
    }
}

bool takesPart(const eng::Ref<Collider>& c) {
    Collider* p = c.get();
    return p && p->isActiveAndEnabled() && !p->gameObject().destroyPending();
}

// Each side of a contact hears of the other: `call(component, other, side)` runs on every
// component of the receivers of side 0 (a) and then of side 1 (b), as long as both take part.
template <class Call>
void deliverBothSides(const eng::Ref<Collider>& a, const eng::Ref<Collider>& b, Call&& call) {
    for (int side = 0; side < 2; ++side) {
        const eng::Ref<Collider>& self = side == 0 ? a : b;
        const eng::Ref<Collider>& other = side == 0 ? b : a;
        if (!takesPart(self) || !takesPart(other)) break;
        eng::GameObject* objs[2];
        const int n = receiversOf(*self.get(), objs);
        std::vector<eng::Ref<eng::GameObject>> targets(objs, objs + n);
        for (auto& target : targets) {
            eng::GameObject* o = target.get();
            if (!o) continue;
            deliver(*o, [&](eng::Component& comp) {
                Collider* oc = other.get();
                if (!oc || !takesPart(other)) return false;
                call(comp, *oc, side);
                return true;
            });
        }
    }
}

}  // namespace

// Unordered lists with each member's index kept in the member: O(1) add and remove.
template <class T>
void PhysicsSystem::slotAdd(std::vector<T*>& list, T* item) {
    if (item->systemSlot_ >= 0) return;
    item->systemSlot_ = static_cast<int>(list.size());
    list.push_back(item);
}

template <class T>
void PhysicsSystem::slotRemove(std::vector<T*>& list, T* item) {
    if (item->systemSlot_ < 0) return;
    const size_t i = static_cast<size_t>(item->systemSlot_);
    list[i] = list.back();
    list[i]->systemSlot_ = static_cast<int>(i);
    list.pop_back();
    item->systemSlot_ = -1;
}

void PhysicsSystem::add(Collider* c) {
    if (c->systemSlot_ >= 0) return;
    slotAdd(colliders_, c);
    // The object's live colliders hang from its transform, newest first.
    eng::Transform& t = c->transform();
    c->nextOnObject_ = static_cast<Collider*>(t.followData());
    t.follow(moved_, c);
}
void PhysicsSystem::remove(Collider* c) {
    if (c->systemSlot_ < 0) return;
    slotRemove(colliders_, c);
    eng::Transform& t = c->transform();
    auto* head = static_cast<Collider*>(t.followData());
    if (head == c) {
        if (c->nextOnObject_)
            t.follow(moved_, c->nextOnObject_);
        else
            t.unfollow();
    } else {
        for (Collider* p = head; p; p = p->nextOnObject_)
            if (p->nextOnObject_ == c) {
                p->nextOnObject_ = c->nextOnObject_;
                break;
            }
    }
    c->nextOnObject_ = nullptr;
}
void PhysicsSystem::add(Rigidbody* b) {
    slotAdd(bodies_, b);
}
void PhysicsSystem::remove(Rigidbody* b) {
    slotRemove(bodies_, b);
}

void PhysicsSystem::syncTransforms() {
    if (moved_.empty()) return;
    moved_.take([this](eng::Transform& t) {
        for (auto* c = static_cast<Collider*>(t.followData()); c; c = c->nextOnObject_) sync(*c);
    });
}

void PhysicsSystem::sync(Collider& c) {
    if (!c.id_) return;
    const int layer = c.gameObject().layer();
    if (layer != c.syncedLayer_) {
        world_.setLayer(c.id_, layer);
        c.syncedLayer_ = layer;
    }
    const eng::Transform& t = c.transform();
    const eng::vec3 p = t.position();
    const eng::quat q = t.rotation();
    // For a simulated body the last pose written back is what the world holds; anything else
    // is a move made in code, which teleports it.
    if (p != c.syncedPosition_ || q != c.syncedRotation_) {
        world_.setPose(c.id_, Pose{p, q});
        c.syncedPosition_ = p;
        c.syncedRotation_ = q;
    }
}

void PhysicsSystem::syncForQuery() {
    // The step's own sync does not count: components may have moved things in this frame's
    // update since.
    const int64_t frame = eng::engine().time().frameCount;
    if (syncedFrame_ == frame) return;
    syncTransforms();
    syncedFrame_ = frame;
}

void PhysicsSystem::fixedStep(eng::Engine&, float dt) {
    syncTransforms();
    const eng::vec3 g = world_.gravity();
    // Bodies without a collider fall freely; one whose collider refused it (a concave shape)
    // stays where it is.
    for (size_t i = 0; i < bodies_.size(); ++i)
        if (!bodies_[i]->collider_ && !bodies_[i]->gameObject().getComponent<Collider>())
            bodies_[i]->integrateFree(dt, g);
    world_.step(dt);
    writeBack();
    dispatch();
}

void PhysicsSystem::writeBack() {
    for (Rigidbody* b : bodies_) {
        Collider* c = b->collider_.get();
        if (!c || !c->id_ || b->isKinematic || world_.isSleeping(c->id_)) continue;
        const Pose pose = world_.pose(c->id_);
        eng::Transform& t = c->transform();
        t.setPosition(pose.position);
        t.setRotation(pose.rotation);
        // Read back through the transform so that the next sync sees no change (a parent's
        // matrix can round a little).
        c->syncedPosition_ = t.position();
        c->syncedRotation_ = t.rotation();
    }
}

void PhysicsSystem::dispatch() {
    events_.assign(world_.events().begin(), world_.events().end());
    if (events_.empty()) return;
    for (const ContactEvent& e : events_) {
        const eng::Ref<Collider> a(Collider::fromUserData(e.userDataA));
        const eng::Ref<Collider> b(Collider::fromUserData(e.userDataB));
        // Dropped when a handler switched either side off or destroyed it.
        if (!takesPart(a) || !takesPart(b)) continue;
        switch (e.type) {
            case EventType::TriggerEnter:
            case EventType::TriggerExit: {
                const bool enter = e.type == EventType::TriggerEnter;
                deliverBothSides(a, b, [&](eng::Component& comp, Collider& other, int) {
                    if (enter)
                        comp.onTriggerEnter(other);
                    else
                        comp.onTriggerExit(other);
                });
                break;
            }
            case EventType::CollisionEnter: {
                deliverBothSides(a, b, [&](eng::Component& comp, Collider& other, int side) {
                    Collision col;
                    col.collider = &other;
                    col.rigidbody = other.attachedRigidbody();
                    col.gameObject = &other.gameObject();
                    col.transform = &other.transform();
                    // The event's normals point from b toward a, its velocity is a's relative to
                    // b: as seen from b, both turn round.
                    const float sign = side == 0 ? 1.0f : -1.0f;
                    col.relativeVelocity = -sign * e.relativeVelocity;
                    col.contactCount = e.contactCount;
                    for (int i = 0; i < e.contactCount; ++i) {
                        col.contacts[size_t(i)] = e.contacts[size_t(i)];
                        col.contacts[size_t(i)].normal *= sign;
                    }
                    comp.onCollisionEnter(col);
                });
                break;
            }
            case EventType::CollisionExit:
                break;  // no component hook listens for it
        }
    }
}

}  // namespace phys
