// Contact events: after each step the touching pairs are compared with the last step's, and
// each pair that began or ended touching becomes one buffered event.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/physics/PhysicsInternal.h"

namespace phys {

// Turns Bullet's contact manifolds into enter and exit events. collectEvents gathers the current
// pairs in the scratch list and map, emitting enters as it goes, then walks the previous list for
// exits and swaps the two sets, so the current pairs become the baseline of the next call. The
// lists keep Bullet's order, the maps answer lookups by key. forgetPairs strikes a serial from
// that baseline: its pairs yield no exit, and a contact that persists is reported as a new enter.
void PhysicsWorld::Impl::forgetPairs(uint32_t serial) {
    auto involves = [serial](uint64_t key) {
        return uint32_t(key >> 32) == serial || uint32_t(key) == serial;
    };
    std::erase_if(touching, [&](const PairKey& p) { return involves(p.key); });
    std::erase_if(touchingKeys, [&](const auto& kv) { return involves(kv.first); });
}

void PhysicsWorld::Impl::collectEvents() {
    events.clear();
    scratchPairs.clear();
    scratchKeys.clear();

    auto velocityOf = [](const Record& r) -> glm::vec3 {
        switch (r.kind()) {
            case Kind::Dynamic:
                // The solver has already changed this body's velocity, so the impact speed comes
                // from the value kept from before the step.
                return r.preStepVelocity;
            case Kind::Kinematic:
            case Kind::Character:
                return toGlm(r.rigidBody()->getLinearVelocity());
            default:
                return glm::vec3(0.0f);
        }
    };

    const int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        Record* r0 = recordOf(m->getBody0());
        Record* r1 = recordOf(m->getBody1());
        if (!r0 || !r1) continue;
        const bool trigger = r0->isTrigger || r1->isTrigger;
        if (trigger) {
            // A trigger is entered by overlap, not by the solver's contact margin.
            bool overlapping = false;
            for (int j = 0; j < points && !overlapping; ++j)
                overlapping = m->getContactPoint(j).getDistance() <= 0;
            if (!overlapping) continue;
        } else if (r0->kind() != Kind::Dynamic && r1->kind() != Kind::Dynamic) {
            continue;
        }
        // Ordering the serials gives one key whichever body Bullet lists first: 7 and 3 give (3 <<
        // 32) | 7 both ways.
        const uint32_t s0 = std::min(r0->serial, r1->serial), s1 = std::max(r0->serial, r1->serial);
        const uint64_t key = (uint64_t(s0) << 32) | s1;
        if (!scratchKeys.emplace(key, trigger).second) continue;

        Record* a = r0;
        Record* b = r1;
        // Puts the trigger in a; if both are triggers, Bullet's order stands. The exit event
        // reuses the order stored here.
        if (trigger && !r0->isTrigger) std::swap(a, b);
        scratchPairs.push_back({key, trigger, a->id, b->id});

        auto was = touchingKeys.find(key);
        // A pair whose trigger flag changed gets an enter of the new kind here and an exit of the
        // old kind below.
        if (was != touchingKeys.end() && was->second == trigger) continue;

        ContactEvent e;
        e.type = trigger ? EventType::TriggerEnter : EventType::CollisionEnter;
        e.a = a->id;
        e.b = b->id;
        e.userDataA = a->userData;
        e.userDataB = b->userData;
        if (!trigger) {
            // Solid pairs are not swapped, so a is still body 0 and the normals taken on B point
            // toward it.
            e.relativeVelocity = velocityOf(*a) - velocityOf(*b);
            e.contactCount = std::min(points, int(e.contacts.size()));
            for (int j = 0; j < e.contactCount; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                e.contacts[j] = {toGlm(pt.getPositionWorldOnB()), toGlm(pt.m_normalWorldOnB),
                                 pt.getDistance()};
            }
        }
        events.push_back(e);
    }

    for (const PairKey& p : touching) {
        auto now = scratchKeys.find(p.key);
        if (now != scratchKeys.end() && now->second == p.trigger) continue;
        const Record* a = find(p.a);
        const Record* b = find(p.b);
        if (!a || !b) continue;
        ContactEvent e;
        e.type = p.trigger ? EventType::TriggerExit : EventType::CollisionExit;
        e.a = p.a;
        e.b = p.b;
        e.userDataA = a->userData;
        e.userDataB = b->userData;
        events.push_back(e);
    }

    touching.swap(scratchPairs);
    touchingKeys.swap(scratchKeys);
}

const std::vector<ContactEvent>& PhysicsWorld::events() const {
    return impl_->events;
}

}  // namespace phys
