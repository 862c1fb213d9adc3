#pragma once
// Base of every collider component. A collider puts its object's volume into the scene's physics
// world while the component is enabled and its object active; its layer is its object's layer.
//
// Pose: static and kinematic colliders follow their object's transform (it is read before every
// physics step and before the first query of a frame); a collider driven by a simulated Rigidbody
// writes its pose back to the transform after each step. Scale is the object's world scale, read
// when the collider is switched on or refresh() is called.
//
// Shape fields (size, radius ...) set in code after the collider is live take effect with
// refresh(); isTrigger and center have setters of their own.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsTypes.h"

namespace phys {

class PhysicsSystem;
class PhysicsWorld;
class Rigidbody;

class Collider : public eng::Component {
public:
    bool isTrigger = false;  // reports enter/exit to the components instead of blocking
    eng::vec3 center{0.0f};  // offset of the shape in the object's space (scaled with it)

    static void bind(eng::Binder<Collider>& b);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // The physics world's id; invalid while the collider is off or its shape could not be built.
    ColliderId id() const { return id_; }
    int layer() const { return gameObject().layer(); }
    // The body this collider moves with: a Rigidbody on its object, else the nearest one above it.
    Rigidbody* attachedRigidbody() const;
    // World-space bounds of the volume (the object's position when the collider is off).
    Aabb bounds() const;

    void setTrigger(bool trigger);
    void setCenter(const eng::vec3& c);
    // Rebuilds the shape from the fields and the object's current world scale.
    virtual void refresh();

    // The shape described by the fields, with its centre offset and the scale to give the physics
    // world. False, with the reason, when the fields describe no shape.
    virtual bool describe(Shape& shape, eng::vec3& shapeCenter, eng::vec3& scale, std::string& err) const = 0;
    // The collider's surface as world-space triangles (outward winding) appended to the lists, for
    // the navigation mesh. False when it has none.
    virtual bool appendTriangles(std::vector<eng::vec3>& vertices, std::vector<uint32_t>& indices) const;

    // The value the physics world carries for this collider, and back.
    uint64_t userData() const;
    static Collider* fromUserData(uint64_t userData);

protected:
    // Makes the physics world's collider; a character controller makes its own kind.
    virtual ColliderId create(PhysicsWorld& world);
    void destroyInWorld();
    void reportSetUpError(const std::string& what) const;

    ColliderId id_;
    // What the physics world was last told, so that a transform that moved back costs a compare.
    eng::vec3 syncedPosition_{0.0f};
    eng::quat syncedRotation_{1, 0, 0, 0};
    int syncedLayer_ = -1;

private:
    friend class PhysicsSystem;
    friend class Rigidbody;
    int systemSlot_ = -1;
    Collider* nextOnObject_ = nullptr;  // the live colliders of one object, from its transform
    eng::Ref<Rigidbody> body_;          // the Rigidbody that gave this collider its body, if any
};

}  // namespace phys
