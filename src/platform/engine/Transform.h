#pragma once
// Position, rotation and scale of a game object relative to its parent. World values are
// computed through the parent chain when first asked for and kept until this transform or one
// above it changes (a local value, the parent), so that reading them is cheap however deep the
// object sits. A system that mirrors transforms (physics, for its colliders) follows the ones it
// needs with a MovedTransforms list and is told which of them moved, instead of looking at all.
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace eng {

class GameObject;
class Transform;

enum class Space { Self, World };

// The followed transforms whose world pose changed (a local value of theirs or of one above
// them, or their parent) since they were last taken off the list, each at most once, in the
// order they first changed. One list per follower system; it must outlive what it follows.
class MovedTransforms {
public:
    MovedTransforms() = default;
    MovedTransforms(const MovedTransforms&) = delete;
    MovedTransforms& operator=(const MovedTransforms&) = delete;

    bool empty() const { return queued_ == 0; }
    // Empties the list, calling f(Transform&) for each transform on it with its world values
    // already brought up to date. f must not destroy objects; what it moves waits for the next take.
    template <class F>
    void take(F&& f);

private:
    friend class Transform;
    std::vector<Transform*> items_;  // a destroyed transform leaves a null
    std::vector<Transform*> taking_;
    size_t queued_ = 0;
};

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

    vec3 forward() const { return rotation() * vec3(0, 0, 1); }
    vec3 right() const { return rotation() * vec3(1, 0, 0); }
    vec3 up() const { return rotation() * vec3(0, 1, 0); }

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorld() const { return matrix(); }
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

    // Puts this transform on `list` whenever its world pose changes, and at once when it is not
    // up to date. One list per transform; the follower keeps one pointer of its own with it
    // (physics: the first of its colliders on the object). Following again changes the pointer.
    void follow(MovedTransforms& list, void* data);
    void unfollow();
    void* followData() const { return followData_; }
    // Puts a followed transform on its list without a change of pose: its followers mirror more
    // than the pose (physics mirrors the object's layer).
    void markChanged();

    ~Transform();

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneBuilder;
    friend class MovedTransforms;

    struct World {
        vec3 position{0.0f};
        quat rotation{1, 0, 0, 0};
        vec3 scale{1.0f};
    };
    const World& world() const {
        if (worldDirty_) refreshWorld();
        return world_;
    }
    // Kept apart: most readers want the pose only, and a child's pose needs its parent's matrix,
    // not its own.
    const glm::mat4& matrix() const {
        if (matrixDirty_) refreshMatrix();
        return matrix_;
    }
    void refreshWorld() const;
    void refreshMatrix() const;
    // The world values of this transform and everything below it are out of date. Called after
    // every write of a local value or of the parent (the engine's own writes included).
    void invalidate();
    void queue();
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
    // The cache: the world pose is current while worldDirty_ is false, the matrix while
    // matrixDirty_ is. Below a transform with both out of date everything has both out of date
    // (a transform is refreshed from its parent), so invalidating stops there.
    mutable World world_;
    mutable glm::mat4 matrix_{1.0f};
    mutable bool worldDirty_ = true;
    mutable bool matrixDirty_ = true;
    // Following: a followed transform that is not up to date is always on its list.
    MovedTransforms* moved_ = nullptr;
    void* followData_ = nullptr;
    int movedSlot_ = -1;  // its place on the list while it is on it
};

template <class F>
void MovedTransforms::take(F&& f) {
    taking_.swap(items_);
    items_.clear();
    queued_ = 0;
    // Off the list first: what f moves goes on the new one.
    for (Transform* t : taking_)
        if (t) t->movedSlot_ = -1;
    for (Transform* t : taking_) {
        if (!t) continue;
        t->world();
        f(*t);
    }
    taking_.clear();
}

template <class V>
bool Transform::sameBits(const V& a, const V& b) {
    // Bit for bit: -0 is not +0 (the two can give other angles later).
    static_assert(sizeof(V) % sizeof(float) == 0);
    return std::memcmp(&a, &b, sizeof(V)) == 0;
}

}  // namespace eng
