#pragma once
// Parameter-driven animator: one per animated object, running over a shared AnimatorController.
//
// Per instance the state is a flat parameter array (allocated once, at construction), the
// current state with its time, an optional cross-fade from the previous state and four IK
// goals. update() never allocates, so ten thousand animals can each own one.
//
// Parameters:
//   - setBool on a trigger sets it (true) or resets it (false). Clearing every parameter "as a
//     bool" therefore resets the triggers too, and a trigger fired right after still counts.
//     getBool on a trigger reads whether it is set.
//   - A setter or getter of the wrong kind, or an unknown name, changes nothing: setters return
//     false and getters read false/0. setBool on a float or int parameter is such a mismatch.
//   - A trigger stays set until a transition that tests it fires (the transition consumes every
//     trigger it tests) or until it is reset.
//
// Each update(dt): the previous frame's IK goals are cleared, at most one transition is taken
// (any-state transitions first, then the current state's, each group in file order; the first
// whose exit time and conditions all hold wins), then time advances by dt. An any-state
// transition is skipped while its target is already the current state unless it has toSelf.
// The current state switches to the target as soon as a transition fires; during the blend
// the previous state keeps playing as the cross-fade's from-state.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/anim/AnimatorController.h"

namespace anim {

enum class IkGoal : uint8_t { LeftHand, RightHand, LeftFoot, RightFoot };
inline constexpr int kIkGoalCount = 4;

// An inverse-kinematics goal in world space. Weights are in [0, 1]; 0 leaves the limb to the
// animation.
struct IkGoalState {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float positionWeight = 0;
    float rotationWeight = 0;
};

struct CrossFadeInfo {
    bool active = false;
    int32_t fromState = -1;
    int32_t toState = -1;
    std::string_view fromName;
    std::string_view toName;
    float weight = 1;        // weight of toState; fromState is posed with 1 - weight
    float fromClipTime = 0;  // seconds into the from-state's clip
    float duration = 0;      // seconds the whole blend takes
};

class Animator {
public:
    // An animator without a controller: no parameters, no states; every call is a no-op.
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    const AnimatorController* controller() const { return ctrl_.get(); }

    // ---- parameters, in the controller's declared order
    std::span<const Parameter> parameters() const;
    int32_t parameterIndex(std::string_view name) const;

    bool setBool(std::string_view name, bool value) { return setBool(parameterIndex(name), value); }
    bool setBool(int32_t index, bool value);
    bool getBool(std::string_view name) const { return getBool(parameterIndex(name)); }
    bool getBool(int32_t index) const;

    bool setTrigger(std::string_view name) { return setTrigger(parameterIndex(name)); }
    bool setTrigger(int32_t index);
    bool resetTrigger(std::string_view name) { return resetTrigger(parameterIndex(name)); }
    bool resetTrigger(int32_t index);

    bool setFloat(std::string_view name, float value) { return setFloat(parameterIndex(name), value); }
    bool setFloat(int32_t index, float value);
    float getFloat(std::string_view name) const { return getFloat(parameterIndex(name)); }
    float getFloat(int32_t index) const;

    bool setInteger(std::string_view name, int32_t value) { return setInteger(parameterIndex(name), value); }
    bool setInteger(int32_t index, int32_t value);
    int32_t getInteger(std::string_view name) const { return getInteger(parameterIndex(name)); }
    int32_t getInteger(int32_t index) const;

    // Every parameter back to its declared default.
    void resetParameters();

    // ---- states
    // Switches to the state at once, from its start, ending any cross-fade. Also restarts the
    // current state. Unknown state: false, nothing changes.
    bool play(std::string_view stateName) { return play(stateIndex(stateName)); }
    bool play(int32_t state);

    int32_t stateIndex(std::string_view name) const;
    int32_t currentState() const { return state_; }
    std::string_view currentStateName() const;
    // Seconds since the current state was entered.
    float timeInState() const { return timeInState_; }
    // Clip lengths played in the current state at its speed: the integer part counts loops;
    // a non-looping state goes on past 1 while it holds its last pose.
    float normalizedTime() const;
    // Seconds into the current state's clip, for posing: wrapped when looping, held at the
    // length otherwise.
    float clipTime() const;
    // Seconds one pass of the state takes at its speed. Unknown state: nullopt.
    std::optional<float> stateLength(std::string_view stateName) const;

    bool inTransition() const { return fromState_ >= 0; }
    CrossFadeInfo crossFade() const;

    void update(float dt);

    // ---- inverse kinematics: set during the IK pass that follows update(); cleared by the next
    // update, so a goal that nobody sets again releases the limb.
    void setIkPosition(IkGoal goal, const glm::vec3& position);
    void setIkRotation(IkGoal goal, const glm::quat& rotation);
    void setIkPositionWeight(IkGoal goal, float weight);
    void setIkRotationWeight(IkGoal goal, float weight);
    const IkGoalState& ikGoal(IkGoal goal) const { return ik_[static_cast<size_t>(goal)]; }
    void clearIkGoals();

private:
    // Bools and triggers use i (0 or 1); floats use f.
    struct Value {
        float f = 0;
        int32_t i = 0;
    };

    bool kindAt(int32_t index, ParamKind kind) const;
    bool conditionsHold(const Transition& t) const;
    bool exitTimeReached(const Transition& t) const;
    void take(const Transition& t);
    void takeFirstReadyTransition();
    void enter(int32_t state, float blend);

    std::shared_ptr<const AnimatorController> ctrl_;
    std::vector<Value> params_;
    int32_t state_ = -1;
    int32_t fromState_ = -1;
    int32_t loops_ = 0;
    float stateTime_ = 0;    // clip seconds into the current state, wrapped when it loops
    float timeInState_ = 0;  // real seconds
    float fromTime_ = 0;     // clip seconds into the from-state
    float fadeElapsed_ = 0;
    float fadeDuration_ = 0;
    bool ikDirty_ = false;
    std::array<IkGoalState, kIkGoalCount> ik_{};
};

}  // namespace anim
