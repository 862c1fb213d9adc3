#pragma once
// Position, rotation and scale of a game object relative to its parent. World values are
// computed through the parent chain when asked for.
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
    void setLocalPosition(const vec3& p) { pos_ = p; }
    const quat& localRotation() const { return rot_; }
    void setLocalRotation(const quat& q) { rot_ = glm::normalize(q); }
    const vec3& localScale() const { return scale_; }
    void setLocalScale(const vec3& s) { scale_ = s; }
    vec3 localEulerAngles() const { return quatToEuler(rot_); }
    void setLocalEulerAngles(const vec3& deg) { rot_ = eulerToQuat(deg); }

    vec3 position() const;
    void setPosition(const vec3& p);
    quat rotation() const;
    void setRotation(const quat& q);
    vec3 eulerAngles() const { return quatToEuler(rotation()); }
    void setEulerAngles(const vec3& deg) { setRotation(eulerToQuat(deg)); }
    vec3 lossyScale() const;

    vec3 forward() const { return rotation() * vec3(0, 0, 1); }
    vec3 right() const { return rotation() * vec3(1, 0, 0); }
    vec3 up() const { return rotation() * vec3(0, 1, 0); }

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorld() const;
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
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    vec3 pos_{0.0f};
    quat rot_{1, 0, 0, 0};
    vec3 scale_{1.0f};
};

}  // namespace eng
