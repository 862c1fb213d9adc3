#pragma once
// What one object shows: a mesh or a composite model, its material and tint, and the pose the
// animation layer gives it. The renderer draws it (render::MeshRenderer derives from it), physics
// takes its mesh or height field for a collider, and animation poses it, without any of them
// knowing the others.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/Model.h"
#include "platform/engine/Component.h"

namespace assets {

// The hinges a model's parts turn about when it is posed: an axis through a pivot, both in model
// space. Made once per model by the animation layer and shared by every instance of that model.
struct PoseHinges {
    static constexpr size_t kMax = 16;
    struct Hinge {
        eng::vec3 pivot{0.0f};
        eng::vec3 axis{1, 0, 0};  // unit length
        int16_t parent = -1;      // an earlier hinge this one turns with (an ear on a nodding head), or -1
    };
    std::vector<Hinge> hinges;         // at most kMax
    std::vector<int16_t> hingeOfPart;  // one per part of the model; -1: the part does not turn
    size_t count() const { return std::min(hinges.size(), kMax); }
};

// The rotation by `radians` about `hinge`.
glm::mat4 hingeMatrix(const PoseHinges::Hinge& hinge, float radians);

// A part's matrix within its instance: the model-space placement, or for a loose piece (the
// instance's `part` is set) the same without its offset, centred on the object.
glm::mat4 partMatrix(const ModelPart& p, bool loosePiece);

class ModelInstance : public eng::Component {
public:
    MeshRef mesh;                  // a primitive or terrain by name; used when no model is set
    ModelRef model;                // a composite model by name
    std::string part;              // show only this part of the model, centred on this object (a loose
                                   // piece the scene places itself); empty: the whole model
    MaterialRef material;          // shared: replaces the model's default material on the parts that use it
    eng::Color color{1, 1, 1, 1};  // tint multiplied into every part
    bool castShadows = true;       // casts sun shadows in the window (see-through and unlit parts never do)

    // The material that changes on every instance using it: this instance's material, or else
    // its model's default material. Empty when neither is set.
    MaterialRef sharedMaterial() const;

    // World-space bounds of what it shows in its rest pose (empty bounds when it shows nothing).
    Bounds worldBounds() const;

    // ---- pose: visual only, written each frame by the animation layer; at rest by default.
    // A posed part is drawn at rootPose() * partPose(i) * (its place in the model), where
    // partPose(i) turns it about its hinge (see PoseHinges) by that hinge's angle. The hinges are
    // set once, when the animation layer takes the instance on; each frame it writes only the
    // root matrix and the angles. Bounds, colliders and hit zones keep the rest pose. A loose
    // piece (`part` set) is drawn unposed.
    void setPoseHinges(std::shared_ptr<const PoseHinges> hinges);
    const PoseHinges* poseHinges() const { return hinges_.get(); }
    // This frame's pose: the root matrix (model space), and one angle per hinge, in radians, for
    // the caller to fill in.
    std::span<float> beginPose(const glm::mat4& root) {
        rootPose_ = root;
        posed_ = true;
        return std::span<float>(angles_.data(), hinges_ ? hinges_->count() : 0);
    }
    void clearPose();
    bool posed() const { return posed_; }
    const glm::mat4& rootPose() const { return rootPose_; }
    float hingeAngle(size_t hinge) const { return posed_ && hinge < angles_.size() ? angles_[hinge] : 0.0f; }
    // The turn of part `partIndex` about its hinge, and about the hinges that hinge hangs on
    // (identity for a part without one).
    glm::mat4 partPose(size_t partIndex) const;
    // Where part `partIndex` of the model is drawn, in the instance's own space, pose included.
    glm::mat4 posedPartMatrix(size_t partIndex) const;

private:
    std::shared_ptr<const PoseHinges> hinges_;
    std::array<float, PoseHinges::kMax> angles_{};
    glm::mat4 rootPose_{1.0f};
    bool posed_ = false;
};

}  // namespace assets
