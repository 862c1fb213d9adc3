#pragma once
// Position, rotation and scale of a game object relative to its parent. World values are
// computed through the parent chain when first asked for and kept until this transform or one
// above it changes (a local value, the parent), so that reading them is cheap however deep the
// object sits. worldVersion() changes whenever the world pose may have changed: a system that
// mirrors transforms (physics) compares it with the one it last saw and skips everything else.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace eng {

class GameObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    const vec3& localPosition() const { return pos_; }
    void setLocalPosition(const vec3& p) { assign(pos_, p); }
    const quat& localRotation() const { return rot_; }
    void setLocalRotation(const quat& q) { assign(rot_, glm::normalize(q)); }
    const vec3& localScale() const { return scale_; }
    void setLocalScale(const vec3& s) { assign(scale_, s); }
    vec3 localEulerAngles() const { return quatToEuler(rot_); }
    void setLocalEulerAngles(const vec3& deg) { assign(rot_, eulerToQuat(deg)); }

    vec3 position() const { return world().position; }
    void setPosition(const vec3& p);
    quat rotation() const { return world().rotation; }
    void setRotation(const quat& q);
    vec3 eulerAngles() const { return quatToEuler(rotation()); }
    void setEulerAngles(const vec3& deg) { setRotation(eulerToQuat(deg)); }
    vec3 lossyScale() const { return world().scale; }

    // Changes (wrapping round) whenever the world pose of this transform may have changed.
    uint32_t worldVersion() const { return worldVersion_; }

    vec3 forward() const { return rotation() * vec3(0, 0, 1); }
    vec3 right() const { return rotation() * vec3(1, 0, 0); }
    vec3 up() const { return rotation() * vec3(0, 1, 0); }

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorld() const { return world().matrix; }
    glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    vec3 transformPoint(const vec3& p) const;
    vec3 transformDirection(const vec3& d) const { return rotation() * d; }
    vec3 inverseTransformPoint(const vec3& p) const;
    vec3 inverseTransformDirection(const vec3& d) const { return glm::inverse(rotation()) * d; }

    void translate(const vec3& delta, Space space = Space::Self);
    // Rotates about `axis` by `degrees`; the axis is in the object's own space for Space::Self.
    void rotate(const vec3& axis, float degrees, Space space = Space::Self);
    void lookAt(const vec3& target, const vec3& up = vec3(0, 1, 0));

    Transform* parent() const { return parent_; }
    // Re-parents; keeps the world pose when worldPositionStays. A parent inside this object's own
    // subtree is refused.
    bool setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const {
        return i >= 0 && i < childCount() ? children_[static_cast<size_t>(i)] : nullptr;
    }
    const std::vector<Transform*>& children() const { return children_; }
    Transform* find(std::string_view name) const;  // direct child by name
    Transform* root();
    int siblingIndex() const;
    bool isChildOf(const Transform& other) const;  // other is this or an ancestor

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneBuilder;

    struct World {
        glm::mat4 matrix{1.0f};
        vec3 position{0.0f};
        quat rotation{1, 0, 0, 0};
        vec3 scale{1.0f};
    };
    const World& world() const {
        if (worldDirty_) refreshWorld();
        return world_;
    }
    void refreshWorld() const;
    // The world values of this transform and everything below it are out of date. Called after
    // every write of a local value or of the parent (the engine's own writes included).
    void invalidate();
    template <class V>
    void assign(V& field, const V& value) {
        // Writing the same value again (an agent standing still) moves nothing below it.
        if (sameBits(field, value)) return;
        field = value;
        invalidate();
    }
    template <class V>
    static bool sameBits(const V& a, const V& b);

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    vec3 pos_{0.0f};
    quat rot_{1, 0, 0, 0};
    vec3 scale_{1.0f};
    // The cache: world values are current while worldDirty_ is false. A transform whose parent is
    // dirty is dirty too, so invalidating stops at the first transform that already is.
    mutable World world_;
    mutable bool worldDirty_ = true;
    uint32_t worldVersion_ = 0;
};

template <class V>
bool Transform::sameBits(const V& a, const V& b) {
    // Bit for bit: -0 is not +0 (the two can give other angles later).
    static_assert(sizeof(V) % sizeof(float) == 0);
    return std::memcmp(&a, &b, sizeof(V)) == 0;
}

}  // namespace eng
