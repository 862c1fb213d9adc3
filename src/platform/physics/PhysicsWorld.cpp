/*
 * Keeps colliders, simulated bodies and characters in a Bullet world behind generation-checked
 * handles. Creation checks the description, fills a Record and passes it to Impl::add, which gives
 * it a slot and then builds in a fixed order: shape, Bullet object, entry into the world. Setters
 * that change something built into the Bullet objects store the current pose first and then
 * rebuild the record, while setPose moves the object in place. step() clears the old events,
 * applies drag, advances Bullet once and collects new events. Bullet holds raw pointers to the
 * records' objects, shapes and mesh data, so teardown runs in the opposite order.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Log.h"
#include "platform/physics/PhysicsInternal.h"

namespace phys {

namespace {

constexpr float kFriction = 0.8f;  // Bullet multiplies the two sides: 0.64 between two defaults
// How far a collider without a body may move before its broad-phase leaf is refitted (Bullet's own
// margin is 0.05: an animal walking would refit it every step or two). Queries and pairs test
// the real shapes after the leaves, so a looser leaf costs a few more of those tests only.
constexpr float kMovingStaticMargin = 0.5f;

// Inherits the call operator of each lambda, so std::visit picks one by the shape's type. A shape
// type added to the variant without a lambda here stops the code from compiling.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Why a shape cannot be built, or an empty string when it can.
std::string shapeProblem(const Shape& shape) {
    return std::visit(Overloaded{
                          [](const BoxShape& b) -> std::string {
                              // A NaN extent fails the comparison and is refused as well; the
                              // checks on radius and spacing below work the same way.
                              return (b.halfExtents.x > 0 && b.halfExtents.y > 0 && b.halfExtents.z > 0)
                                         ? ""
                                         : "box half extents must be positive";
                          },
                          [](const SphereShape& s) -> std::string {
                              return s.radius > 0 ? "" : "sphere radius must be positive";
                          },
                          [](const CapsuleShape& c) -> std::string {
                              // Height may be anything from 0 up: buildShape cuts the cylinder
                              // part off at 0, so a capsule lower than twice its radius becomes a
                              // sphere.
                              return (c.radius > 0 && c.height >= 0) ? "" : "capsule radius must be positive";
                          },
                          [](const HeightFieldShape& h) -> std::string {
                              if (h.samplesX < 2 || h.samplesZ < 2)
                                  return "height field needs at least 2 x 2 samples";
                              if (!(h.spacing > 0)) return "height field spacing must be positive";
                              // The casts come before the multiplication so that a large grid does
                              // not overflow int. A 3 x 2 grid needs exactly 6 heights.
                              if (h.heights.size() != size_t(h.samplesX) * size_t(h.samplesZ))
                                  return "height field heights do not fill its grid";
                              // buildShape takes the lowest and highest sample for the bounds and
                              // the vertical offset, and a single NaN or infinity would spoil
                              // both.
                              for (float v : h.heights)
                                  if (!std::isfinite(v))
                                      return "height field has a height that is not a number";
                              return "";
                          },
                          [](const MeshShape& m) -> std::string {
                              if (m.vertices.empty() || m.indices.empty()) return "mesh has no triangles";
                              if (m.indices.size() % 3 != 0) return "mesh index count is not a multiple of 3";
                              // Bullet reads vertices through a raw pointer, so an index past the
                              // end would read foreign memory.
                              for (uint32_t i : m.indices)
                                  if (i >= m.vertices.size()) return "mesh index out of range";
                              return "";
                          },
                      },
                      shape);
}

// Negative axes pass: buildShape sizes the shape by the absolute scale but keeps the sign for the
// centre offset. With scale x = -2 and centre x = 0.5 the shape is twice as wide and sits at -1.
bool validScale(const glm::vec3& s) {
    return std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z) && s.x != 0 && s.y != 0 && s.z != 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Impl

bool PhysicsWorld::Impl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                             btBroadphaseProxy* p1) const {
    const Record* r0 = recordOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const Record* r1 = recordOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    // Objects that have no record get the plain two-way group and mask test.
    if (!r0 || !r1) {
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
    }
    // The layers of two records are compared through the matrix itself, not through the group and
    // mask given to Bullet on insertion.
    if (!impl->layersCollide(r0->layer, r1->layer)) return false;
    const Kind k0 = r0->kind(), k1 = r1->kind();
    if (k0 == Kind::Dynamic || k1 == Kind::Dynamic) return true;
    // Without a simulated body nothing can be pushed, so the pair matters only if one side is a
    // trigger.
    if (!r0->isTrigger && !r1->isTrigger) return false;
    // One of the two must also be able to move by being posed as a kinematic body or character; a
    // trigger and a collider that are both static do not pair.
    return k0 != Kind::Static || k1 != Kind::Static;
}

// The world keeps raw pointers to the configuration, dispatcher, broad phase and solver, so they
// are created first and have to outlive it.
PhysicsWorld::Impl::Impl() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    // New pairs are looked for once per step, tree against tree, instead of by every collider that
    // moves the moment it moves: thousands of animals moving each step cost a few tree updates,
    // not a tree search each. Queries read the trees, which are kept current, so they are not
    // affected.
    broadphase->m_deferedcollide = true;
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      config.get());
    world->setGravity(btVector3(0, -9.81f, 0));
    // Static colliders never move by themselves; their bounds are refreshed when they are posed.
    world->setForceUpdateAllAabbs(false);
    // Installed before any collider is added, so that no pair gets into the cache unfiltered.
    pairFilter.impl = this;
    world->getPairCache()->setOverlapFilterCallback(&pairFilter);
    matrix.fill(kAllLayers);
    generations.reserve(64);
    queryObject.setCollisionShape(&querySphere);
}

// The world holds raw pointers to the objects owned by the records, so each one is taken out
// before its record is freed.
PhysicsWorld::Impl::~Impl() {
    for (auto& r : slots)
        if (r) removeFromWorld(*r);
    slots.clear();
}

// Two checks catch a stale handle. After destruction the slot is empty, although its generation is
// unchanged; once the slot is reused, the generation no longer matches. Callers get null in both
// cases.
Record* PhysicsWorld::Impl::find(ColliderId id) const {
    if (!id.valid() || id.index >= slots.size()) return nullptr;
    if (generations[id.index] != id.generation) return nullptr;
    return slots[id.index].get();
}

// Takes over the record and returns its handle. The most recently freed slot is reused first: if
// slot 3 was last used with generation 1, the next collider becomes {3, 2}. The caller must have
// validated the description, because nothing is checked here.
ColliderId PhysicsWorld::Impl::add(std::unique_ptr<Record> record) {
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = uint32_t(slots.size());
        slots.emplace_back();
        generations.push_back(0);
    }
    uint32_t gen = generations[index] + 1;
    // Generation 0 stands for a slot that was never used, so a counter that wraps around skips it.
    if (gen == 0) gen = 1;
    generations[index] = gen;
    record->id = ColliderId{index, gen};
    // Unlike the slot index, the serial is not reused, so a new collider in an old slot is not
    // confused with its predecessor.
    record->serial = nextSerial++;
    // Moving the unique_ptr does not move the Record itself, so this reference, and the user
    // pointer set in buildObject, stay good even when the slot list grows.
    Record& r = *record;
    slots[index] = std::move(record);
    ++liveCount;
    // The order matters: the object needs the shape for its inertia and bounds, and the world
    // needs the finished object.
    buildShape(r);
    buildObject(r);
    addToWorld(r);
    return r.id;
}

// Turns the record's shape, with the scale built in, into a Bullet shape and sets shapeOffset, the
// way from the collider's position to the centre of the Bullet shape. No Bullet object may still
// be using the old shape when this runs.
bool PhysicsWorld::Impl::buildShape(Record& r) {
    const glm::vec3 s = glm::abs(r.scale);
    // The old shape may point into the old mesh interface: drop it first.
    r.btShape.reset();
    r.meshInterface.reset();
    r.shapeOffset = toBt(r.center * r.scale);
    if (r.isCharacter) {
        const auto& d = r.character.desc;
        // Bullet wants the length of the cylinder without the caps: radius 0.5 and height 2 give
        // 1. Characters ignore the record's scale.
        r.btShape = std::make_unique<btCapsuleShape>(d.radius, std::max(0.0f, d.height - 2 * d.radius));
        r.shapeOffset = toBt(d.center);
        return true;
    }
    std::visit(
        Overloaded{
            [&](const BoxShape& b) { r.btShape = std::make_unique<btBoxShape>(toBt(b.halfExtents * s)); },
            [&](const SphereShape& sp) {
                // A sphere cannot be stretched, so the largest axis counts: radius 0.5 at scale
                // (1, 3, 2) becomes 1.5.
                r.btShape = std::make_unique<btSphereShape>(sp.radius * std::max({s.x, s.y, s.z}));
            },
            [&](const CapsuleShape& c) {
                // Radius and height scale separately, and the radius wins. Radius 0.5 and height 2
                // at scale (2, 1, 1) give radius 1 and no cylinder, which is a sphere.
                const float radius = c.radius * std::max(s.x, s.z);
                const float height = c.height * s.y;
                r.btShape = std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2 * radius));
            },
            [&](const HeightFieldShape& h) {
                const auto [lo, hi] = std::minmax_element(h.heights.begin(), h.heights.end());
                // Bullet keeps the pointer to the heights and does not copy them, so r.shape must
                // stay untouched while this shape exists. The 1 makes Y the up axis.
                auto shape = std::make_unique<btHeightfieldTerrainShape>(
                    h.samplesX, h.samplesZ, h.heights.data(), *lo, *hi, 1, false);
                shape->setLocalScaling(btVector3(h.spacing * s.x, s.y, h.spacing * s.z));
                // Bullet centres the grid on its bounds; ours starts at the origin.
                const glm::vec3 shift((h.samplesX - 1) * 0.5f * h.spacing, (*lo + *hi) * 0.5f,
                                      (h.samplesZ - 1) * 0.5f * h.spacing);
                // Replaces the offset set above. A 5 x 5 grid with spacing 2 and heights from 0 to
                // 6 is shifted by (4, 3, 4), which puts sample (0, 0) back at the collider's
                // origin.
                r.shapeOffset = toBt((r.center + shift) * r.scale);
                r.btShape = std::move(shape);
            },
            [&](const MeshShape& m) {
                // The mesh interface points straight into r.shape's vertices and indices. The cast
                // of the vertices relies on btScalar being float, as glm::vec3 holds floats.
                auto mesh = std::make_unique<btTriangleIndexVertexArray>(
                    int(m.indices.size() / 3),
                    reinterpret_cast<int*>(const_cast<uint32_t*>(m.indices.data())),
                    int(3 * sizeof(uint32_t)), int(m.vertices.size()),
                    reinterpret_cast<btScalar*>(const_cast<glm::vec3*>(m.vertices.data())),
                    int(sizeof(glm::vec3)));
                // Scaling goes in before the tree is built so that it is built once.
                mesh->setScaling(toBt(s));
                // The flags ask for compressed bounds and for the tree to be built at once. The
                // shape refers to the mesh interface, which is why the record keeps that too.
                r.btShape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true, true);
                r.meshInterface = std::move(mesh);
            },
        },
        r.shape);
    return true;
}

// Bullet places an object by the centre of its shape, so the offset is turned with the collider
// and added to its position. Characters stay upright whatever rotation is stored in their pose.
btTransform PhysicsWorld::Impl::bulletTransform(const Record& r) const {
    const btQuaternion q = r.isCharacter ? btQuaternion::getIdentity() : toBt(r.pose.rotation);
    btTransform t(q, toBt(r.pose.position));
    t.setOrigin(t.getOrigin() + quatRotate(q, r.shapeOffset));
    return t;
}

Pose PhysicsWorld::Impl::currentPose(const Record& r) const {
    // Bullet moves simulated bodies only; for all others the stored pose is the true one.
    if (!r.isSimulated() || !r.object) return r.pose;
    const btTransform& t = r.object->getWorldTransform();
    Pose p;
    p.rotation = glm::normalize(toGlm(t.getRotation()));
    // The reverse of bulletTransform: with an offset of (0, 1, 0) and no rotation, a body whose
    // centre is at y = 3 has its collider at y = 2.
    p.position = toGlm(t.getOrigin() - quatRotate(t.getRotation(), r.shapeOffset));
    return p;
}

// Creates the Bullet object that fits the record's kind, but does not insert it. Needs r.btShape,
// which it refers to without owning it.
void PhysicsWorld::Impl::buildObject(Record& r) {
    const btTransform xf = bulletTransform(r);
    const Kind kind = r.kind();
    std::unique_ptr<btCollisionObject> obj;
    if (kind == Kind::Static) {
        obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(r.btShape.get());
        obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // A sleeping object is left out when Bullet refreshes bounds during a step, so a static
        // collider that is posed depends on updateBounds. A sleeping body resting on it also costs
        // no contact tests.
        obj->forceActivationState(ISLAND_SLEEPING);
    } else if (kind == Kind::Dynamic) {
        // Bullet takes a mass of 0 to mean a static body, hence the lower limit.
        const float mass = std::max(kMinMass, r.body.mass);
        btVector3 inertia(0, 0, 0);
        r.btShape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, r.btShape.get(), inertia);
        auto body = std::make_unique<btRigidBody>(info);
        if (!r.body.useGravity) {
            // Without the flag Bullet would give the body the world's gravity again when it is
            // inserted.
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0, 0, 0));
        }
        if (r.body.continuous) {
            btVector3 lo, hi;
            r.btShape->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 size = hi - lo;
            const float smallest = std::min({size.x(), size.y(), size.z()});
            // A body that travels more than half its smallest side in one step is swept with a
            // sphere that fits inside it. A unit cube gets a threshold of 0.5 and a radius of 0.4.
            body->setCcdMotionThreshold(smallest * 0.5f);
            body->setCcdSweptSphereRadius(smallest * 0.4f);
        }
        obj = std::move(body);
    } else {
        // Kinematic bodies and characters: moved from outside, never asleep, so that Bullet
        // derives their velocity from the pose changes between steps.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, r.btShape.get(), btVector3(0, 0, 0));
        auto body = std::make_unique<btRigidBody>(info);
        // Bullet marks a body of mass 0 as static on construction; that flag has to be replaced by
        // the kinematic one.
        body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
        body->forceActivationState(DISABLE_DEACTIVATION);
        obj = std::move(body);
    }
    // Contacts of a trigger are still found, which its events need, but they push nothing.
    if (r.isTrigger)
        obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    obj->setFriction(kFriction);
    obj->setWorldTransform(xf);
    // Bullet derives kinematic velocity from the difference between these two transforms. If this
    // one stayed at the origin, the first step would see a huge jump.
    obj->setInterpolationWorldTransform(xf);
    obj->setUserPointer(&r);
    r.object = std::move(obj);
}

// Does nothing for a record that is disabled or already inserted, so callers need not check.
void PhysicsWorld::Impl::addToWorld(Record& r) {
    if (r.inWorld || !r.enabled || !r.object) return;
    r.fixedLeaf = false;  // a new proxy, among the moving ones
    // Layer 3 becomes group bit 8, with row 3 of the matrix as its mask. For layer 31 the int
    // turns negative, but its bits are still right.
    const int group = int(1u << r.layer);
    const int mask = int(matrix[r.layer]);
    if (btRigidBody* body = r.rigidBody()) {
        world->addRigidBody(body, group, mask);
        if (r.isSimulated() && !r.body.useGravity) body->setGravity(btVector3(0, 0, 0));
    } else {
        world->addCollisionObject(r.object.get(), group, mask);
    }
    r.inWorld = true;
    // step() keeps a list of the simulated records in the world, which has to be gathered again.
    if (r.isSimulated()) simulatedDirty = true;
}

void PhysicsWorld::Impl::removeFromWorld(Record& r) {
    if (!r.inWorld) return;
    world->removeCollisionObject(r.object.get());
    r.inWorld = false;
    if (r.isSimulated()) simulatedDirty = true;
}

// Replaces shape and object while keeping the handle, the slot and a simulated body's velocity.
// Callers store currentPose() in r.pose first, or a simulated body would jump back to the pose
// last stored. A null newShape keeps the present shape.
void PhysicsWorld::Impl::rebuild(Record& r, const Shape* newShape) {
    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    // Asks the old Bullet object, because the record's fields may already describe the new state.
    const bool wasSimulated = r.object && r.rigidBody() && !r.rigidBody()->isStaticOrKinematicObject();
    if (wasSimulated) {
        linear = r.rigidBody()->getLinearVelocity();
        angular = r.rigidBody()->getAngularVelocity();
    }
    removeFromWorld(r);
    simulatedDirty = true;
    // Users go before what they use: the object refers to the shape, and the shape to the mesh
    // interface.
    r.object.reset();
    r.btShape.reset();
    r.meshInterface.reset();
    // Only now may the heights and vertices that Bullet read go away.
    if (newShape) r.shape = *newShape;
    buildShape(r);
    buildObject(r);
    if (wasSimulated && r.isSimulated()) {
        r.rigidBody()->setLinearVelocity(linear);
        r.rigidBody()->setAngularVelocity(angular);
    }
    addToWorld(r);
}

// Tells the broad phase that a collider has been posed. The record must be in the world, since its
// proxy is needed, and the object's transform must already be the new one.
void PhysicsWorld::Impl::updateBounds(Record& r) {
    if (r.kind() != Kind::Static) {
        world->updateSingleAabb(r.object.get());
        return;
    }
    // A collider without a body pairs with nothing of its own kind, so it stays among the fixed
    // proxies wherever it is moved: its leaf is refitted in place. Bullet's own update would move
    // it to the moving proxies (out of one tree, into the other) and back again two steps after it
    // stops, and search both trees for partners each time. Pairs with moving proxies are still
    // found in the step's search, which meets every moving proxy with the fixed tree.
    btVector3 lo, hi;
    r.object->getCollisionShape()->getAabb(r.object->getWorldTransform(), lo, hi);
    // The same slack as Bullet's update, for the contact threshold.
    const btVector3 slack(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= slack;
    hi += slack;
    // Still inside its fixed leaf: the broad phase has nothing to learn.
    if (r.fixedLeaf && r.leafMin.x() <= lo.x() && r.leafMin.y() <= lo.y() && r.leafMin.z() <= lo.z() &&
        hi.x() <= r.leafMax.x() && hi.y() <= r.leafMax.y() && hi.z() <= r.leafMax.z())
        return;
    auto* proxy = static_cast<btDbvtProxy*>(r.object->getBroadphaseHandle());
    // Bullet keeps moving proxies in set 0 and fixed ones in set 1, and the leaf has to be updated
    // in the tree that holds it.
    const bool fixed = proxy->stage == btDbvtBroadphase::STAGECOUNT;
    btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    btDbvt& tree = broadphase->m_sets[fixed ? 1 : 0];
    // A move within the leaf's slack leaves the tree as it is; a jump away refits without one.
    bool refitted = true;
    if (Intersect(proxy->leaf->volume, box))
        refitted = tree.update(proxy->leaf, box, kMovingStaticMargin);
    else
        tree.update(proxy->leaf, box);
    // A proxy among the moving ones is moved to the fixed ones by Bullet from these bounds.
    proxy->m_aabbMin = lo;
    proxy->m_aabbMax = hi;
    // The early return above trusts the remembered bounds only for a leaf in the fixed tree,
    // because Bullet will still replace a leaf among the moving ones.
    r.fixedLeaf = fixed;
    r.leafMin = proxy->leaf->volume.Mins();
    r.leafMax = proxy->leaf->volume.Maxs();
    // Pairs it left are dropped by the step's clean-up.
    if (refitted) broadphase->m_needcleanup = true;
}

// A body asleep on a collider that goes away would float; wake whatever sits around it.
void PhysicsWorld::Impl::wakeAround(const Record& r) {
    // Has to run before the collider is removed, as it does nothing outside the world.
    if (!r.inWorld) return;
    struct Waker : btBroadphaseAabbCallback {
        const btCollisionObject* self;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (obj != self) {
                // The upcast gives null for static colliders, which are plain collision objects.
                // Kinematic bodies are passed over too, as they do not sleep.
                if (btRigidBody* body = btRigidBody::upcast(obj); body && !body->isStaticOrKinematicObject())
                    body->activate(true);
            }
            return true;
        }
    } waker;
    waker.self = r.object.get();
    btVector3 lo, hi;
    r.object->getCollisionShape()->getAabb(r.object->getWorldTransform(), lo, hi);
    // Bodies at rest may sit a small gap away from the surface, so the search reaches a little
    // beyond the bounds.
    const btVector3 slack(0.1f, 0.1f, 0.1f);
    broadphase->aabbTest(lo - slack, hi + slack, waker);
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is a complete type, as unique_ptr needs that to delete it.
PhysicsWorld::~PhysicsWorld() = default;

// Everything is checked before a record exists, so a refused description is logged, returns an
// empty handle and leaves the world as it was.
ColliderId PhysicsWorld::createCollider(const ColliderDesc& desc) {
    if (std::string problem = shapeProblem(desc.shape); !problem.empty()) {
        eng::Log::error("physics: cannot create collider: " + problem);
        return {};
    }
    // The layer is used both as a shift count and as an index into the collision matrix, so it
    // must be in range.
    if (desc.layer < 0 || desc.layer >= kLayerCount) {
        eng::Log::error("physics: cannot create collider: layer " + std::to_string(desc.layer) +
                        " is not 0..31");
        return {};
    }
    if (!validScale(desc.scale)) {
        eng::Log::error("physics: cannot create collider: scale has a zero or non-finite axis");
        return {};
    }
    auto r = std::make_unique<Record>();
    r->userData = desc.userData;
    r->shape = desc.shape;
    r->center = desc.center;
    r->isTrigger = desc.isTrigger;
    r->enabled = desc.enabled;
    r->layer = desc.layer;
    r->pose = desc.pose;
    // bulletTransform rotates the offset by this quaternion, which is correct only at unit length.
    r->pose.rotation = glm::normalize(r->pose.rotation);
    r->scale = desc.scale;
    return impl_->add(std::move(r));
}

// Neighbours are woken while the collider is still in the world, and it leaves the world before
// its record is freed. A second call with the same handle finds nothing, so a slot cannot enter
// the free list twice.
void PhysicsWorld::destroyCollider(ColliderId id) {
    Record* r = impl_->find(id);
    if (!r) return;
    impl_->wakeAround(*r);
    impl_->removeFromWorld(*r);
    impl_->forgetPairs(r->serial);
    // The list in step() holds raw Record pointers, so it must be rebuilt before it is used again.
    impl_->simulatedDirty = true;
    impl_->slots[id.index].reset();
    impl_->freeSlots.push_back(id.index);
    --impl_->liveCount;
}

bool PhysicsWorld::isValid(ColliderId id) const {
    return impl_->find(id) != nullptr;
}
// Counts characters and disabled colliders as well.
int PhysicsWorld::colliderCount() const {
    return impl_->liveCount;
}

uint64_t PhysicsWorld::userData(ColliderId id) const {
    const Record* r = impl_->find(id);
    return r ? r->userData : 0;
}

void PhysicsWorld::setUserData(ColliderId id, uint64_t userData) {
    if (Record* r = impl_->find(id)) r->userData = userData;
}

bool PhysicsWorld::isEnabled(ColliderId id) const {
    const Record* r = impl_->find(id);
    return r && r->enabled;
}

// A disabled collider leaves the world but keeps its slot, shape and object, so its handle stays
// valid and enabling it needs no rebuild.
void PhysicsWorld::setEnabled(ColliderId id, bool enabled) {
    Record* r = impl_->find(id);
    if (!r || r->enabled == enabled) return;
    if (!enabled) {
        impl_->wakeAround(*r);
        impl_->removeFromWorld(*r);
        impl_->forgetPairs(r->serial);
        r->enabled = false;
    } else {
        // Must be set first, because addToWorld turns disabled records away.
        r->enabled = true;
        impl_->addToWorld(*r);
        // The body may have been asleep when it was switched off, and what it rested on may have
        // gone since.
        if (btRigidBody* body = r->rigidBody(); body && r->isSimulated()) body->activate(true);
    }
}

bool PhysicsWorld::isTrigger(ColliderId id) const {
    const Record* r = impl_->find(id);
    return r && r->isTrigger;
}

// The pair filter looks at the trigger state when a pair is found, so the collider is rebuilt and
// inserted anew to have its pairs judged again.
void PhysicsWorld::setTrigger(ColliderId id, bool isTrigger) {
    Record* r = impl_->find(id);
    if (!r || r->isCharacter || r->isTrigger == isTrigger) return;
    r->pose = impl_->currentPose(*r);
    r->isTrigger = isTrigger;
    impl_->rebuild(*r);
}

int PhysicsWorld::layer(ColliderId id) const {
    const Record* r = impl_->find(id);
    return r ? r->layer : 0;
}

void PhysicsWorld::setLayer(ColliderId id, int layer) {
    Record* r = impl_->find(id);
    if (!r || layer < 0 || layer >= kLayerCount || r->layer == layer) return;
    r->pose = impl_->currentPose(*r);
    r->layer = layer;
    impl_->rebuild(*r);
}

void PhysicsWorld::setCenter(ColliderId id, const glm::vec3& center) {
    Record* r = impl_->find(id);
    if (!r || r->isCharacter) return;
    // currentPose subtracts the old shapeOffset, so it has to run before the rebuild replaces it.
    // The collider's position stays and the shape moves around it.
    r->pose = impl_->currentPose(*r);
    r->center = center;
    impl_->rebuild(*r);
}

bool PhysicsWorld::setShape(ColliderId id, const Shape& shape) {
    Record* r = impl_->find(id);
    if (!r || r->isCharacter) return false;
    // Both checks come before any change, so a refused shape leaves the old one working.
    if (std::string problem = shapeProblem(shape); !problem.empty()) {
        eng::Log::error("physics: cannot change collider shape: " + problem);
        return false;
    }
    if (r->hasBody && !r->body.isKinematic && isConcave(shape)) {
        eng::Log::error("physics: cannot change collider shape: a simulated body needs a convex shape");
        return false;
    }
    r->pose = impl_->currentPose(*r);
    // The new shape is passed along instead of being assigned here, since Bullet may still be
    // reading the old heights or vertices.
    impl_->rebuild(*r, &shape);
    return true;
}

Pose PhysicsWorld::pose(ColliderId id) const {
    const Record* r = impl_->find(id);
    return r ? impl_->currentPose(*r) : Pose{};
}

// Moves the object without a rebuild. A kinematic body or character keeps its previous
// interpolation transform, from which Bullet works out its velocity; a simulated body has it reset
// and keeps the velocity it had.
void PhysicsWorld::setPose(ColliderId id, const Pose& pose) {
    Record* r = impl_->find(id);
    if (!r) return;
    r->pose.position = pose.position;
    r->pose.rotation = glm::normalize(pose.rotation);
    const btTransform xf = impl_->bulletTransform(*r);
    r->object->setWorldTransform(xf);
    if (r->isSimulated()) {
        // A teleport: no swept motion from the old pose.
        r->object->setInterpolationWorldTransform(xf);
        r->object->activate(true);
    }
    // A collider outside the world has no proxy to update; its bounds are taken from the transform
    // when it is inserted.
    if (r->inWorld) impl_->updateBounds(*r);
}

glm::vec3 PhysicsWorld::scale(ColliderId id) const {
    const Record* r = impl_->find(id);
    return r ? r->scale : glm::vec3(1.0f);
}

void PhysicsWorld::setScale(ColliderId id, const glm::vec3& scale) {
    Record* r = impl_->find(id);
    // The exact comparison lets callers pass an unchanged scale at no cost; any difference
    // rebuilds the shape, including a mesh's tree.
    if (!r || r->isCharacter || r->scale == scale) return;
    if (!validScale(scale)) {
        eng::Log::error("physics: ignored a scale with a zero or non-finite axis");
        return;
    }
    r->pose = impl_->currentPose(*r);
    r->scale = scale;
    impl_->rebuild(*r);
}

Aabb PhysicsWorld::bounds(ColliderId id) const {
    const Record* r = impl_->find(id);
    if (!r) return {};
    btVector3 lo, hi;
    // Shape and object exist even while the collider is disabled, so its bounds can still be asked
    // for.
    r->btShape->getAabb(r->object->getWorldTransform(), lo, hi);
    return {toGlm(lo), toGlm(hi)};
}

// --- characters ---

ColliderId PhysicsWorld::createCharacter(const CharacterDesc& desc) {
    // Written as negated comparisons so that a NaN radius or height is refused too.
    if (!(desc.radius > 0) || !(desc.height >= 0) || desc.layer < 0 || desc.layer >= kLayerCount) {
        eng::Log::error("physics: cannot create character: radius must be positive and layer 0..31");
        return {};
    }
    auto r = std::make_unique<Record>();
    r->isCharacter = true;
    r->character.desc = desc;
    // A capsule cannot be lower than its two caps: radius 0.5 with height 0.4 is stored as height
    // 1.
    r->character.desc.height = std::max(desc.height, 2 * desc.radius);
    r->character.desc.slopeLimit = std::clamp(desc.slopeLimit, 0.0f, 90.0f);
    r->character.desc.stepOffset = std::max(0.0f, desc.stepOffset);
    r->character.desc.skinWidth = std::max(0.001f, desc.skinWidth);
    r->userData = desc.userData;
    // buildShape takes a character's capsule from character.desc; shape and center repeat it here
    // and must be kept equal, as setCharacterGeometry does.
    r->shape = CapsuleShape{desc.radius, r->character.desc.height};
    r->center = desc.center;
    r->enabled = desc.enabled;
    r->layer = desc.layer;
    r->pose.position = desc.position;
    return impl_->add(std::move(r));
}

bool PhysicsWorld::isCharacter(ColliderId id) const {
    const Record* r = impl_->find(id);
    return r && r->isCharacter;
}

// Moves the character at once, not at the next step. A stale handle or an ordinary collider is
// left alone and reports CollisionNone.
uint32_t PhysicsWorld::move(ColliderId id, const glm::vec3& displacement) {
    Record* r = impl_->find(id);
    if (!r || !r->isCharacter) return CollisionNone;
    return impl_->moveCharacter(*r, displacement);
}

bool PhysicsWorld::isGrounded(ColliderId id) const {
    const Record* r = impl_->find(id);
    // Reads the flags stored on the record and does not probe the ground itself.
    return r && r->isCharacter && (r->character.flags & CollisionBelow) != 0;
}

uint32_t PhysicsWorld::collisionFlags(ColliderId id) const {
    const Record* r = impl_->find(id);
    return r && r->isCharacter ? r->character.flags : CollisionNone;
}

void PhysicsWorld::setCharacterGeometry(ColliderId id, float radius, float height, const glm::vec3& center) {
    Record* r = impl_->find(id);
    if (!r || !r->isCharacter || !(radius > 0)) return;
    auto& d = r->character.desc;
    d.radius = radius;
    d.height = std::max(height, 2 * radius);
    d.center = center;
    r->center = center;
    r->shape = CapsuleShape{d.radius, d.height};
    // The stored position stays, so the new capsule is placed around the same point.
    impl_->rebuild(*r);
}

// Takes effect without a rebuild, as neither limit changes the capsule.
void PhysicsWorld::setCharacterLimits(ColliderId id, float slopeLimit, float stepOffset) {
    Record* r = impl_->find(id);
    if (!r || !r->isCharacter) return;
    r->character.desc.slopeLimit = std::clamp(slopeLimit, 0.0f, 90.0f);
    r->character.desc.stepOffset = std::max(0.0f, stepOffset);
}

// --- simulation ---

void PhysicsWorld::step(float dt) {
    Impl& im = *impl_;
    // Cleared before dt is checked, so a step of zero length leaves no events instead of repeating
    // the last ones.
    im.events.clear();
    if (!(dt > 0)) return;
    if (im.simulatedDirty) {
        im.simulated.clear();
        for (auto& r : im.slots)
            if (r && r->inWorld && r->isSimulated()) im.simulated.push_back(r.get());
        im.simulatedDirty = false;
    }
    for (Record* r : im.simulated) {
        btRigidBody* body = r->rigidBody();
        // Sleeping bodies are skipped, as they have no motion to damp.
        if (body->isActive()) {
            // Dividing slows a body without ever reversing it, however large the drag. With drag 2
            // and dt 0.02 a speed of 10 is divided by 1.04 and becomes about 9.62.
            if (r->body.drag > 0)
                body->setLinearVelocity(body->getLinearVelocity() / (1.0f + r->body.drag * dt));
            if (r->body.angularDrag > 0)
                body->setAngularVelocity(body->getAngularVelocity() / (1.0f + r->body.angularDrag * dt));
        }
        // Taken after drag but before Bullet resolves contacts, which would already have changed
        // the speed of an impact.
        r->preStepVelocity = toGlm(body->getLinearVelocity());
    }
    // With 0 sub-steps Bullet advances by exactly dt in one go, without saving up time or
    // interpolating poses.
    im.world->stepSimulation(dt, 0, dt);
    im.collectEvents();
}

glm::vec3 PhysicsWorld::gravity() const {
    return toGlm(impl_->world->getGravity());
}

void PhysicsWorld::setGravity(const glm::vec3& g) {
    impl_->world->setGravity(toBt(g));
    // Bullet passes new gravity on only to awake bodies in its world, so sleeping and disabled
    // ones are reached through the slots. All are woken, since a resting body may now have to
    // move.
    for (auto& r : impl_->slots) {
        if (!r || !r->isSimulated()) continue;
        btRigidBody* body = r->rigidBody();
        if (r->body.useGravity) body->setGravity(toBt(g));
        body->activate(true);
    }
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    // Checked here because the inner test works on the matrix with layers taken to be in range.
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
    return impl_->layersCollide(a, b);
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
    // Leaving early matters, as a real change takes every collider out of the world and puts it
    // back.
    if (impl_->layersCollide(a, b) == collide) return;
    auto& m = impl_->matrix;
    if (collide) {
        // Both rows are changed to keep the matrix symmetric: for layers 3 and 5, row 3 gets bit 5
        // and row 5 gets bit 3.
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
    // Pairs are filtered when the broad phase finds them, so every collider is re-inserted;
    // the matrix is set up once per scene, not per frame.
    for (auto& r : impl_->slots) {
        if (!r || !r->inWorld) continue;
        impl_->removeFromWorld(*r);
        // Insertion also reads the changed matrix row for the collider's new mask.
        impl_->addToWorld(*r);
    }
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() {
    return *impl_->world;
}

}  // namespace phys
