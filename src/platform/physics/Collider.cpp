/*
 * Keeps one collider component and its counterpart in the physics world in step. onEnable()
 * creates the counterpart through describe() and create(), or switches an earlier one back on,
 * then registers with PhysicsSystem. onDisable() only switches it off, and destroyInWorld()
 * removes it for good. Between those, id_ links the two sides and the synced fields hold the pose
 * and layer last sent. In the other direction, userData() lets a physics result find its component
 * again. appendTriangles() works from describe() alone and needs no live counterpart.
 */
#include "platform/physics/Collider.h"

#include <array>

#include "platform/engine/Log.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace phys {

namespace {

// Box corners and faces, wound so that each face's normal points out of the box.
constexpr std::array<std::array<int, 4>, 6> kBoxFaces{{
    {2, 3, 7, 6},  // +Y
    {0, 4, 5, 1},  // -Y
    {0, 2, 6, 4},  // -Z
    {5, 7, 3, 1},  // +Z
    {1, 3, 2, 0},  // -X
    {4, 6, 7, 5},  // +X
}};

// The bits of i pick the signs: 4 for x, 2 for y, 1 for z. Corner 5 (binary 101) is (+h.x, -h.y,
// +h.z). kBoxFaces relies on this numbering.
eng::vec3 boxCorner(const eng::vec3& h, int i) {
    return {(i & 4) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 1) ? h.z : -h.z};
}

}  // namespace

void Collider::bind(eng::Binder<Collider>& b) {
    b.field("isTrigger", &Collider::isTrigger);
    b.field("center", &Collider::center);
}

// The slot index fills the high half and the generation the low half, so slot 5 of generation 2
// gives 0x0000000500000002. fromUserData() must split it the same way.
uint64_t Collider::userData() const {
    return (uint64_t(slotIndex()) << 32) | slotGeneration();
}

Collider* Collider::fromUserData(uint64_t userData) {
    // Only colliders are ever handed to the physics world, and a matching generation means the
    // same object, so the cast is exact.
    eng::Object* o = eng::Object::resolve(uint32_t(userData >> 32), uint32_t(userData));
    // A null from resolve() stays null through the cast, so callers have to check for it.
    return static_cast<Collider*>(o);
}

void Collider::reportSetUpError(const std::string& what) const {
    eng::Log::error("\"" + gameObject().engine().pathOf(gameObject()) + "\": " + typeInfo().name + ": " +
                    what);
}

ColliderId Collider::create(PhysicsWorld& world) {
    ColliderDesc d;
    std::string err;
    // Without a describable shape nothing is created. The empty id returned tells onEnable() to
    // stop before registering.
    if (!describe(d.shape, d.center, d.scale, err)) {
        reportSetUpError(err);
        return {};
    }
    d.isTrigger = isTrigger;
    d.layer = layer();
    d.userData = userData();
    d.pose.position = transform().position();
    d.pose.rotation = transform().rotation();
    return world.createCollider(d);
}

void Collider::onEnable() {
    PhysicsSystem& sys = gameObject().engine().system<PhysicsSystem>();
    PhysicsWorld& w = sys.world();
    // An id kept from an earlier enable is reused only if the world still knows it.
    if (!id_ || !w.isValid(id_)) {
        id_ = create(w);
        if (!id_) return;
    } else {
        w.setEnabled(id_, true);
    }
    // The object may have moved or changed layer while the collider was off, so a reused one needs
    // its pose and layer sent again.
    syncedPosition_ = transform().position();
    syncedRotation_ = transform().rotation();
    syncedLayer_ = layer();
    w.setPose(id_, Pose{syncedPosition_, syncedRotation_});
    if (w.layer(id_) != syncedLayer_) w.setLayer(id_, syncedLayer_);
    sys.add(this);
    // A body on this object that has no collider yet takes this one.
    if (!body_)
        for (Rigidbody* rb : gameObject().getComponents<Rigidbody>())
            if (rb->isActiveAndEnabled() && !rb->collider() && rb->attach(*this)) break;
}

void Collider::onDisable() {
    if (!eng::Engine::exists()) return;
    PhysicsSystem& sys = gameObject().engine().system<PhysicsSystem>();
    sys.remove(this);
    // id_ is kept, so the next onEnable() can switch the same collider back on instead of building
    // a new one.
    if (id_) sys.world().setEnabled(id_, false);
}

void Collider::onDestroy() {
    destroyInWorld();
}

void Collider::destroyInWorld() {
    // The body lets go first, while id_ still names a collider in the world.
    if (Rigidbody* rb = body_.get()) rb->detach();
    body_.reset();
    if (id_ && eng::Engine::exists()) {
        PhysicsSystem& sys = gameObject().engine().system<PhysicsSystem>();
        sys.remove(this);
        sys.world().destroyCollider(id_);
    }
    id_ = {};
}

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject().getComponentInParent<Rigidbody>();
}

Aabb Collider::bounds() const {
    if (id_ && isActiveAndEnabled()) return gameObject().engine().system<PhysicsSystem>().world().bounds(id_);
    const eng::vec3 p = transform().position();
    return {p, p};
}

void Collider::setTrigger(bool trigger) {
    isTrigger = trigger;
    // Without an id the field alone is enough, since create() reads it later.
    if (id_) gameObject().engine().system<PhysicsSystem>().world().setTrigger(id_, trigger);
}

void Collider::setCenter(const eng::vec3& c) {
    center = c;
    // Goes through describe() again because a subclass may add its own offset to center, as the
    // convex MeshCollider does.
    refresh();
}

void Collider::refresh() {
    if (!id_) {
        // A shape that could not be built before may be good now.
        if (isActiveAndEnabled()) onEnable();
        return;
    }
    PhysicsWorld& w = gameObject().engine().system<PhysicsSystem>().world();
    Shape shape;
    eng::vec3 c, s;
    std::string err;
    // On failure the world keeps the previous shape, centre and scale, as nothing has been sent
    // yet.
    if (!describe(shape, c, s, err)) {
        reportSetUpError(err);
        return;
    }
    w.setScale(id_, s);
    w.setCenter(id_, c);
    w.setShape(id_, shape);
}

bool Collider::appendTriangles(std::vector<eng::vec3>& vertices, std::vector<uint32_t>& indices) const {
    Shape shape;
    eng::vec3 c, s;
    std::string err;
    // Both false returns come before anything is appended, so the caller's lists are then
    // unchanged.
    if (!describe(shape, c, s, err)) return false;
    const eng::vec3 pos = transform().position();
    const eng::quat rot = transform().rotation();
    // The same placement the physics world gives the shape: scaled, offset, then posed.
    auto world = [&](const eng::vec3& p) { return pos + rot * ((p + c) * s); };
    // Indices count from the vertices already in the list, so several colliders can append to the
    // same pair.
    const auto base = static_cast<uint32_t>(vertices.size());
    // Eight corners and two triangles for each of the six faces, split along the diagonal from
    // f[0] to f[2].
    auto box = [&](const eng::vec3& h) {
        for (int i = 0; i < 8; ++i) vertices.push_back(world(boxCorner(h, i)));
        for (auto& f : kBoxFaces)
            indices.insert(indices.end(),
                           {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
    };
    if (auto* b = std::get_if<BoxShape>(&shape)) {
        box(b->halfExtents);
    } else if (auto* sp = std::get_if<SphereShape>(&shape)) {
        box(eng::vec3(sp->radius));  // an obstacle's footprint is what the mesh needs
    } else if (auto* cap = std::get_if<CapsuleShape>(&shape)) {
        box(eng::vec3(cap->radius, cap->height * 0.5f, cap->radius));
    } else if (auto* h = std::get_if<HeightFieldShape>(&shape)) {
        // One cell needs two samples along both axes.
        if (h->samplesX < 2 || h->samplesZ < 2) return false;
        for (int z = 0; z < h->samplesZ; ++z)
            for (int x = 0; x < h->samplesX; ++x)
                vertices.push_back(
                    world({x * h->spacing, h->heights[size_t(z) * h->samplesX + x], z * h->spacing}));
        // Samples are stored row by row along x, matching the heights index above. A grid of 3 by
        // 2 samples has 2 cells and gives 4 triangles, wound to face +Y before posing.
        auto at = [&](int x, int z) { return base + uint32_t(z * h->samplesX + x); };
        for (int z = 0; z + 1 < h->samplesZ; ++z)
            for (int x = 0; x + 1 < h->samplesX; ++x)
                indices.insert(indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z), at(x + 1, z),
                                               at(x, z + 1), at(x + 1, z + 1)});
    } else if (auto* m = std::get_if<MeshShape>(&shape)) {
        for (const eng::vec3& v : m->vertices) vertices.push_back(world(v));
        for (uint32_t i : m->indices) indices.push_back(base + i);
    }
    return true;
}

}  // namespace phys
