#pragma once
// How animation states pose part-based models: which parts are limbs, how far and how often
// they swing in each state, and which states make the model fall over. One file,
// assets/anim/poses.json (see assets/anim/README.md), shared by every posed model:
//
//   { "type": "poses",
//     "limbs": [ { "name": "legs", "parts": ["leg_", "hoof_"], "axis": [1, 0, 0], "swing": 1.0,
//                  "phases": { "front_l": 0, "back_r": 0, "front_r": 0.5, "back_l": 0.5 } } ],
//     "states": { "Walk": { "swing": 22, "strides": 1, "bounce": 0.02 },
//                 "Dead": { "fall": 90 } },
//     "models": { "Deer": {},
//                 "Hostage": { "limbs": ["legs"], "states": { "Walk": { "swing": 18 } } } } }
//
// A part belongs to a limb when its name is one of the group's prefixes followed by one of its
// side suffixes ("leg_" + "front_l"); the parts of one group and suffix swing together about the
// top of their joint bounds, and a part parented to a limb part goes with it. A state or clip
// that is not listed leaves the model at rest. Only the models listed are posed; a model's
// "states" override single fields of the shared ones.
#include <nlohmann/json_fwd.hpp>

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/anim/LoadResult.h"

namespace anim {

struct Gait {
    float swing = 0;   // degrees either side of rest at the peak of a stride
    int strides = 1;   // full swings per pass of the clip (whole, so a looping clip wraps smoothly)
    float bounce = 0;  // metres the body rises, twice per stride
    float fall = 0;    // degrees rolled about the forward axis by the clip's end (+: onto its left side)
};

struct LimbGroup {
    std::string name;
    std::vector<std::string> prefixes;
    std::vector<std::pair<std::string, float>> phases;  // side suffix -> fraction of a stride
    glm::vec3 axis{1, 0, 0};                            // model space, unit length
    float swing = 1;                                    // scales the state's swing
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
