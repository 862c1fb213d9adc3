#pragma once
// The description an Animator runs: parameters in declared order, states with their clips,
// the default state and the transitions between states. Immutable once loaded and shared by
// every Animator that uses it (ten thousand animals share one deer controller).
//
// File format (JSON, `*.controller.json` under assets/anim, see assets/anim/README.md):
//
//   { "type": "controller", "name": "deer", "ikPass": false,
//     "parameters": [ { "name": "idle", "kind": "bool", "default": false },
//                     { "name": "run", "kind": "trigger" },
//                     { "name": "speed", "kind": "float", "default": 0.0 } ],
//     "states": [ { "name": "Idle", "clip": "deer_idle", "length": 2.0, "loop": true, "speed": 1.0 } ],
//     "defaultState": "Idle",
//     "transitions": [ { "from": "*", "to": "Run", "conditions": [ { "parameter": "run", "test": "set" } ],
//                        "blend": 0.2 },
//                      { "from": "Idle", "to": "Walk", "exitTime": 0.5, "blend": 0.25,
//                        "conditions": [ { "parameter": "speed", "test": "greater", "value": 0.1 } ] } ] }
//
// Condition tests by parameter kind: bool "true"/"false", trigger "set", float "greater"/"less",
// int "greater"/"less"/"equals"/"notEquals". "from": "*" means any state. Blend durations and
// lengths are seconds; exitTime is a normalized time of the source state.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/LoadResult.h"

namespace anim {

enum class ParamKind : uint8_t { Bool, Trigger, Float, Int };
// "bool", "trigger", "float", "int": the words the files use.
std::string_view paramKindName(ParamKind kind);

struct Parameter {
    std::string name;
    ParamKind kind = ParamKind::Bool;
    bool defaultBool = false;  // bool and trigger
    float defaultFloat = 0;
    int32_t defaultInt = 0;
};

enum class ConditionTest : uint8_t { True, False, Set, Greater, Less, Equals, NotEquals };

struct Condition {
    int32_t parameter = 0;  // index into the controller's parameters
    ConditionTest test = ConditionTest::True;
    float floatValue = 0;  // threshold of a float test
    int32_t intValue = 0;  // threshold of an int test
};

struct AnimState {
    std::string name;
    std::string clip;  // the clip the renderer poses the model with
    float length = 1;  // clip length in seconds, > 0
    bool loop = false;
    float speed = 1;  // playback rate, > 0
};

inline constexpr int32_t kAnyState = -1;

struct Transition {
    int32_t from = kAnyState;  // a state index, or kAnyState
    int32_t to = 0;
    uint32_t firstCondition = 0;
    uint32_t conditionCount = 0;
    bool hasExitTime = false;
    float exitTime = 0;   // normalized time of the source state; for a looping source below 1, each loop
    float blend = 0;      // cross-fade seconds; 0 cuts at once
    bool toSelf = false;  // any-state only: may restart the state it is already in
};

class AnimatorController {
public:
    // Reads and validates a file; on a fault the result carries one error line, which is also
    // written to the log. A file with "basedOn" is a variant of another controller in the same
    // folder: the same parameters, states and transitions, with some states' clip, length or
    // speed changed (the animals share the deer's graph and differ only in their clips):
    //
    //   { "type": "controller", "name": "wolf", "basedOn": "deer",
    //     "states": { "Run": { "clip": "wolf_run", "length": 0.45 } } }
    static LoadResult<AnimatorController> load(const std::string& path);
    // Validates text or an already parsed document (a controller embedded in a scene or prefab).
    // These do not log: the caller names its own context.
    static LoadResult<AnimatorController> parse(std::string_view text, std::string_view source);
    static LoadResult<AnimatorController> fromJson(const nlohmann::json& doc, std::string_view source);

    const std::string& name() const { return name_; }
    bool ikPass() const { return ikPass_; }

    std::span<const Parameter> parameters() const { return parameters_; }
    std::span<const AnimState> states() const { return states_; }
    std::span<const Condition> conditions() const { return conditions_; }
    int32_t defaultState() const { return defaultState_; }

    // Transitions are kept grouped by source, in declared order within a group, so that an
    // update only walks the any-state group and the current state's group.
    std::span<const Transition> anyStateTransitions() const;
    std::span<const Transition> transitionsFrom(int32_t state) const;
    size_t transitionCount() const { return transitions_.size(); }

    int32_t findParameter(std::string_view name) const;  // -1 when absent
    int32_t findState(std::string_view name) const;      // -1 when absent

private:
    AnimatorController() = default;
    static LoadResult<AnimatorController> variantOf(const nlohmann::json& doc, const std::string& path);

    std::string name_;
    bool ikPass_ = false;
    std::vector<Parameter> parameters_;
    std::vector<AnimState> states_;
    std::vector<Condition> conditions_;
    std::vector<Transition> transitions_;
    std::vector<uint32_t> groupStart_;  // any-state group, then one per state, then the end
    int32_t defaultState_ = 0;
};

}  // namespace anim
