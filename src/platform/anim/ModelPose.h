#pragma once
// Poses part-based models from their animation state, for the eye only: the animation layer
// calls this right after it advances the animators and clip animations, and writes part and root
// matrices into the object's model instance (see assets::ModelInstance's pose). Nothing that the
// game reads changes: transforms, colliders, hit zones and navigation keep the rest pose.
//
// What moves is data (assets/anim/poses.json, see PoseSet.h): per state a swing of the limbs,
// a small bounce of the body and a fall onto the side. During an animator's cross-fade, or while
// clips fade into each other, the poses of the states are mixed by their weights, so a switch
// eases over the blend time instead of snapping.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/anim/PoseSet.h"
#include "platform/assets/ModelInstance.h"
#include "platform/engine/Object.h"

namespace eng {
class GameObject;
}
namespace assets {
struct Model;
}  // namespace assets

namespace anim {

class Animator;
class ClipAnimation;

// A model's limbs and the gaits of one controller's states (or one clip set's clips), built once
// per model and source and shared by every renderer that draws that model.
struct PoseRig {
    static constexpr size_t kMaxLimbs = assets::PoseHinges::kMax;
    struct Limb {
        float phaseSin = 0, phaseCos = 1;  // of the limb's phase (a fraction of a stride) as an angle
        float swing = 1;                   // scales the state's swing
        int group = -1;                    // its limb group, for the states that move groups apart
    };
    std::vector<Limb> limbs;                           // limb i turns about hinge i
    std::shared_ptr<const assets::PoseHinges> hinges;  // each pivot at the top centre of its parts
    glm::vec3 leftPivot{0.0f};   // bottom left edge of the model's bounds: a positive fall turns about it
    glm::vec3 rightPivot{0.0f};  // bottom right edge, for a negative fall
    std::vector<Gait> gaits;     // by state or clip index; a zero gait where the model rests
};

// The limbs of `model` under `desc`, and the gaits of the given states or clips, by index.
PoseRig buildRig(const PoseSet& set, const ModelPoseDesc& desc, const assets::Model& model,
                 std::span<const std::string_view> stateNames);

// One state in the mix: its gait, how far through its clip (0..1, held at 1 once a clip that does
// not loop has ended) and its share of the pose.
struct PoseSample {
    const Gait* gait = nullptr;
    float cycle = 0;
    float weight = 0;
};

// Writes the mixed pose into the renderer; a mix that is at rest clears the renderer's pose.
void applyPose(const PoseRig& rig, std::span<const PoseSample> samples, assets::ModelInstance& renderer);

// The shared description from assets/anim/poses.json of the running engine: loaded once, null
// when there is no such file or it was rejected (then with one error line).
const PoseSet* enginePoseSet();

// One animated object's link to the renderer it poses: the MeshRenderer on the object itself or
// else the first one below it, when poses.json lists its model. Found on the first pose and kept
// (found again only if that renderer's model changes).
class ModelPoser {
public:
    // `source` is the controller or clip set the animation runs (kept alive by the shared rig).
    void pose(eng::GameObject& owner, const Animator& animator, const std::shared_ptr<const void>& source);
    void pose(eng::GameObject& owner, const ClipAnimation& clips, const std::shared_ptr<const void>& source);

private:
    bool stale(const assets::ModelInstance* current) const;
    void resolve(eng::GameObject& owner, const std::shared_ptr<const void>& source,
                 std::span<const std::string_view> stateNames);

    eng::Ref<assets::ModelInstance> renderer_;
    const assets::Model* model_ = nullptr;
    const PoseRig* rig_ = nullptr;
    bool resolved_ = false;
};

}  // namespace anim
