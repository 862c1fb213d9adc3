#pragma once
// How animation states pose part-based models: which parts are limbs, how far and how often
// they swing in each state, and which states make the model fall over. One file,
// assets/anim/poses.json (see assets/anim/README.md), shared by every posed model:
//
//   { "type": "poses",
//     "limbs": [ { "name": "legs", "parts": ["leg_", "hoof_"], "axis": [1, 0, 0], "swing": 1.0,
//                  "phases": { "front_l": 0, "back_r": 0, "front_r": 0.5, "back_l": 0.5 } } ],
//     "states": { "Walk": { "swing": 22, "strides": 1, "bounce": 0.02 },
//                 "Idle": { "limbs": { "neck": { "keys": [[0, 0], [0.5, 50], [1, 0]],
//                                                "swing": 3, "strides": 4 } } },
//                 "Dead": { "fall": 90, "sink": 0.1 } },
//     "models": { "Deer": {},
//                 "Hostage": { "limbs": ["legs"], "states": { "Walk": { "swing": 18 } } } } }
//
// A part belongs to a limb when its name is one of the group's prefixes followed by one of its
// side suffixes ("leg_" + "front_l"); the parts of one group and suffix swing together about the
// top of their joint bounds (or the group's "pivot"), and a part parented to a limb part goes with
// it; a limb whose parts hang on another limb (ears on a head) turns with that one too. A state's
// "limbs" give single groups a motion of their own in that state. A state or clip
// that is not listed leaves the model at rest. Only the models listed are posed; a model's
// "states" override single fields of the shared ones.
#include <nlohmann/json_fwd.hpp>

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/anim/LoadResult.h"

namespace anim {

// How one limb group moves in a state in place of the shared swing: a swing of its own and a held
// angle that follows keys over the clip (a head lowered to graze, legs folding as the body drops).
struct GroupMotion {
    int group = -1;                 // index into the pose set's limb groups
    float swing = 0;                // degrees either side of the held angle
    int strides = 1;                // swings per pass of the clip
    std::vector<glm::vec2> keys;    // (fraction of the clip, degrees), eased between; empty: 0
    float heldAt(float cycle) const;  // degrees
};

struct Gait {
    float swing = 0;   // degrees either side of rest at the peak of a stride
    int strides = 1;   // full swings per pass of the clip (whole, so a looping clip wraps smoothly)
    float bounce = 0;  // metres the body rises, twice per stride
    float fall = 0;    // degrees rolled about the forward axis by the clip's end (+: onto its left side)
    float sink = 0;    // metres the body drops by the clip's end (a collapse, with the legs folding)
    std::vector<GroupMotion> groups;  // groups that move their own way in this state
    const GroupMotion* motionOf(int group) const {
        for (const GroupMotion& g : groups)
            if (g.group == group) return &g;
        return nullptr;
    }
};

struct LimbGroup {
    std::string name;
    std::vector<std::string> prefixes;
    std::vector<std::pair<std::string, float>> phases;  // side suffix -> fraction of a stride
    glm::vec3 axis{1, 0, 0};                            // model space, unit length
    float swing = 1;                                    // scales the state's swing
    glm::vec3 pivot{0.5f, 1.0f, 0.5f};  // where in the limb's bounds it turns (0..1 each way): the top
                                        // centre for a leg, the bottom back for a neck
};

struct ModelPoseDesc {
    std::string model;
    std::vector<int> groups;                           // indices into limbGroups()
    std::vector<std::pair<std::string, Gait>> states;  // the shared states with this model's changes
};

class PoseSet {
public:
    // Reads and validates a file; a fault gives one error line, also written to the log.
    static LoadResult<PoseSet> load(const std::string& path);
    // These do not log: the caller names its own context.
    static LoadResult<PoseSet> parse(std::string_view text, std::string_view source);
    static LoadResult<PoseSet> fromJson(const nlohmann::json& doc, std::string_view source);

    std::span<const LimbGroup> limbGroups() const { return groups_; }
    std::span<const ModelPoseDesc> models() const { return models_; }
    const ModelPoseDesc* findModel(std::string_view model) const;
    // The gait of a state for a model; null when that state leaves it at rest.
    static const Gait* gait(const ModelPoseDesc& model, std::string_view state);

private:
    PoseSet() = default;
    std::vector<LimbGroup> groups_;
    std::vector<ModelPoseDesc> models_;
};

}  // namespace anim
