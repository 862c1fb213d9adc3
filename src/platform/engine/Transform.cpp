/*
 * Keeps local position, rotation and scale as the source of truth and derives the world values
 * from them on demand. Writes go through assign() or are followed by invalidate(), which marks the
 * subtree out of date and queues the followed transforms in it; the next read refreshes a
 * transform through its parents. World setters convert into the parent's space and store a local
 * value.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/Engine.h"

namespace eng {

glm::mat4 Transform::localMatrix() const {
    // Scaling the rotation's columns gives translation * rotation * scale: a point is scaled
    // first, then rotated, then moved.
    glm::mat4 m = glm::mat4_cast(rot_);
    m[0] *= scale_.x;
    m[1] *= scale_.y;
    m[2] *= scale_.z;
    m[3] = glm::vec4(pos_, 1.0f);
    return m;
}

void Transform::refreshWorld() const {
    // The same arithmetic as walking the chain on every call, so cached values are bit for bit
    // what they always were.
    if (parent_) {
        // Both calls refresh the parent first if needed, so one read can climb to the root. The
        // scale below is a plain per-axis product; any shear from a rotated child under uneven
        // scale shows only in the matrix.
        const glm::mat4& m = parent_->matrix();
        const World& p = parent_->world();
        world_.position = vec3(m * glm::vec4(pos_, 1.0f));
        world_.rotation = glm::normalize(p.rotation * rot_);
        world_.scale = p.scale * scale_;
    } else {
        world_.position = pos_;
        world_.rotation = rot_;
        world_.scale = scale_;
    }
    worldDirty_ = false;
}

void Transform::refreshMatrix() const {
    matrix_ = parent_ ? parent_->matrix() * localMatrix() : localMatrix();
    matrixDirty_ = false;
}

void Transform::invalidate() {
    // Nothing below an out-of-date transform is up to date: nothing further to do.
    if (worldDirty_ && matrixDirty_) return;
    worldDirty_ = matrixDirty_ = true;
    if (moved_) queue();
    for (Transform* c : children_) c->invalidate();
}

void Transform::queue() {
    // A slot of 0 or more means already listed, which keeps each transform on the list at most
    // once.
    if (movedSlot_ >= 0) return;
    movedSlot_ = static_cast<int>(moved_->items_.size());
    moved_->items_.push_back(this);
    ++moved_->queued_;
}

void Transform::follow(MovedTransforms& list, void* data) {
    assert((!moved_ || moved_ == &list) && "a transform is followed with one list");
    moved_ = &list;
    followData_ = data;
    // invalidate() returns early for a transform that is already out of date and would not queue
    // it, so it must go on the list here.
    if (worldDirty_) queue();
}

void Transform::unfollow() {
    if (!moved_) return;
    followData_ = nullptr;
    if (movedSlot_ >= 0) {
        // The entry is nulled, not erased, because erasing would shift the slots other transforms
        // remember. queued_ counts only live entries.
        moved_->items_[static_cast<size_t>(movedSlot_)] = nullptr;
        --moved_->queued_;
        movedSlot_ = -1;
    }
    moved_ = nullptr;
}

void Transform::markChanged() {
    if (moved_) queue();
}

Transform::~Transform() {
    if (movedSlot_ >= 0) {
        moved_->items_[static_cast<size_t>(movedSlot_)] = nullptr;
        --moved_->queued_;
    }
}

void Transform::setPosition(const vec3& p) {
    assign(pos_, parent_ ? vec3(parent_->worldToLocal() * glm::vec4(p, 1.0f)) : p);
}

void Transform::setRotation(const quat& q) {
    assign(rot_, parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q));
}

vec3 Transform::transformPoint(const vec3& p) const { return vec3(localToWorld() * glm::vec4(p, 1.0f)); }

vec3 Transform::inverseTransformPoint(const vec3& p) const { return vec3(worldToLocal() * glm::vec4(p, 1.0f)); }

void Transform::translate(const vec3& delta, Space space) {
    if (space == Space::Self)
        setPosition(position() + rotation() * delta);
    else
        setPosition(position() + delta);
}

void Transform::rotate(const vec3& axis, float degrees, Space space) {
    const float len = glm::length(axis);
    // An axis of almost no length has no direction to normalize, so the rotation stays as it is.
    if (len < 1e-9f) return;
    const quat q = glm::angleAxis(glm::radians(degrees), axis / len);
    if (space == Space::Self)
        assign(rot_, glm::normalize(rot_ * q));
    else
        setRotation(q * rotation());
}

void Transform::lookAt(const vec3& target, const vec3& up) { setRotation(lookRotation(target - position(), up)); }

bool Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return true;
    if (parent && parent->isChildOf(*this)) return false;
    // The world pose must be read before the parent changes; afterwards the same calls would give
    // the pose under the new parent.
    const vec3 wp = position();
    const quat wr = rotation();
    const vec3 ws = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    // parent_ is written directly, not through assign(), so the subtree has to be invalidated by
    // hand.
    invalidate();
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        const vec3 ps = parent_ ? parent_->lossyScale() : vec3(1.0f);
        // World scale 6 under a parent scale of 2 gives local 3. An axis where the parent's scale
        // is 0 takes the world value, avoiding a division by zero.
        assign(scale_, vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                            ps.z != 0 ? ws.z / ps.z : ws.z));
    }
    GameObject& o = gameObject();
    if (o.live_) o.engine().activationChanged(o);
    return true;
}

Transform* Transform::find(std::string_view name) const {
    for (Transform* c : children_)
        if (c->gameObject().name() == name) return c;
    return nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

bool Transform::isChildOf(const Transform& other) const {
    // The walk starts at this transform itself, so setParent() also refuses an object as its own
    // parent.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

}  // namespace eng
