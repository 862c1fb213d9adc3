// The parameter-driven animator: parameters, transitions, triggers, play, cross-fades and IK.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/anim/Animator.h"

namespace {

using anim::Animator;
using anim::AnimatorController;
using anim::IkGoal;
using anim::ParamKind;

// An animal-like controller with extra float/int parameters and a trigger that only one state
// listens to.
const char* kAnimal = R"({
  "type": "controller", "name": "animal",
  "parameters": [
    {"name": "idle", "kind": "bool"},
    {"name": "walk", "kind": "bool"},
    {"name": "attack", "kind": "bool"},
    {"name": "run", "kind": "trigger"},
    {"name": "dead", "kind": "trigger"},
    {"name": "hit", "kind": "trigger"},
    {"name": "speed", "kind": "float", "default": 1.0},
    {"name": "mode", "kind": "int", "default": 0}
  ],
  "states": [
    {"name": "Idle", "clip": "idle", "length": 2, "loop": true},
    {"name": "Walk", "clip": "walk", "length": 1, "loop": true},
    {"name": "Run", "clip": "run", "length": 0.5, "loop": true, "speed": 2},
    {"name": "Attack", "clip": "attack", "length": 1},
    {"name": "Dead", "clip": "dead", "length": 1.5},
    {"name": "Hit", "clip": "hit", "length": 0.5}
  ],
  "defaultState": "Idle",
  "transitions": [
    {"from": "*", "to": "Dead", "conditions": [{"parameter": "dead", "test": "set"}], "blend": 0.25},
    {"from": "*", "to": "Run", "conditions": [{"parameter": "run", "test": "set"}], "blend": 0.5},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "walk", "test": "true"}], "blend": 0.5},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "idle", "test": "true"}]},
    {"from": "Walk", "to": "Hit", "conditions": [{"parameter": "hit", "test": "set"}]},
    {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "attack", "test": "true"},
                                                    {"parameter": "mode", "test": "equals", "value": 2}]},
    {"from": "Attack", "to": "Idle", "exitTime": 1.0},
    {"from": "Run", "to": "Walk", "conditions": [{"parameter": "speed", "test": "less", "value": 0.5}]},
    {"from": "Walk", "to": "Run", "conditions": [{"parameter": "speed", "test": "greater", "value": 2.5}]},
    {"from": "Idle", "to": "Walk", "exitTime": 0.75, "conditions": [{"parameter": "mode", "test": "equals", "value": 7}]}
  ]
})";

std::shared_ptr<const AnimatorController> animalController() {
    static auto c = [] {
        auto r = AnimatorController::parse(kAnimal, "animal");
        EXPECT_TRUE(r) << r.error;
        return r.value;
    }();
    return c;
}

// The animal behaviour's parameter clear: every parameter, in order, set as a bool to false.
void falseAllStates(Animator& a) {
    for (const anim::Parameter& p : a.parameters()) a.setBool(p.name, false);
}

class AnimatorTest : public ::testing::Test {
protected:
    Animator a{animalController()};
};

TEST_F(AnimatorTest, ListsParametersInDeclaredOrderWithTheirKinds) {
    const std::pair<const char*, ParamKind> expected[] = {
        {"idle", ParamKind::Bool},   {"walk", ParamKind::Bool},    {"attack", ParamKind::Bool},
        {"run", ParamKind::Trigger}, {"dead", ParamKind::Trigger}, {"hit", ParamKind::Trigger},
        {"speed", ParamKind::Float}, {"mode", ParamKind::Int},
    };
    auto params = a.parameters();
    ASSERT_EQ(params.size(), std::size(expected));
    for (size_t i = 0; i < params.size(); ++i) {
        EXPECT_EQ(params[i].name, expected[i].first);
        EXPECT_EQ(params[i].kind, expected[i].second);
        EXPECT_EQ(a.parameterIndex(expected[i].first), static_cast<int>(i));
    }
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(a.getFloat("speed"), 1.0f);
}

TEST_F(AnimatorTest, ClearingEveryParameterAsABoolResetsTriggersToo) {
    a.setBool("walk", true);
    a.setBool("attack", true);
    a.setTrigger("run");
    a.setTrigger("dead");
    a.setFloat("speed", 3.0f);
    a.setInteger("mode", 2);

    falseAllStates(a);
    for (const char* name : {"idle", "walk", "attack", "run", "dead", "hit"})
        EXPECT_FALSE(a.getBool(name)) << name;
    // Numbers are not bools: that part of the pass changes nothing.
    EXPECT_FLOAT_EQ(a.getFloat("speed"), 3.0f);
    EXPECT_EQ(a.getInteger("mode"), 2);

    // With the stale "run" and "dead" cleared, nothing leaves Idle.
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_FALSE(a.inTransition());
}

TEST_F(AnimatorTest, ATriggerFiredRightAfterTheClearStillCounts) {
    // ChangeStates(RUN): clear every parameter, then fire "run", all before the animator updates.
    a.setBool("walk", true);
    falseAllStates(a);
    a.setTrigger("run");
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Run");
    EXPECT_FALSE(a.getBool("run"));  // consumed

    // ChangeStates(DEAD) from a run.
    falseAllStates(a);
    a.setTrigger("dead");
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Dead");
}

TEST_F(AnimatorTest, ATransitionConsumesOnlyTheTriggersItTests) {
    a.setTrigger("dead");
    a.setTrigger("run");
    a.update(0.1f);
    // Dead is declared first and wins; one transition per update, so "run" waits.
    EXPECT_EQ(a.currentStateName(), "Dead");
    EXPECT_FALSE(a.getBool("dead"));
    EXPECT_TRUE(a.getBool("run"));
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Run");
    EXPECT_FALSE(a.getBool("run"));

    // Consumed means gone: no second transition on the next update.
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Run");
    EXPECT_NEAR(a.timeInState(), 0.2f, 1e-6f);
}

TEST_F(AnimatorTest, ATriggerNoTransitionUsesStaysSetUntilOneDoes) {
    a.setTrigger("hit");  // only Walk listens to it
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_TRUE(a.getBool("hit"));

    a.setBool("walk", true);
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Walk");
    EXPECT_TRUE(a.getBool("hit"));
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Hit");
    EXPECT_FALSE(a.getBool("hit"));

    // resetTrigger withdraws one before it is used.
    a.setTrigger("run");
    EXPECT_TRUE(a.resetTrigger("run"));
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Hit");
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartItsOwnTargetUnlessAllowed) {
    a.setTrigger("run");
    a.update(0.1f);
    a.update(0.3f);
    ASSERT_EQ(a.currentStateName(), "Run");
    a.setTrigger("run");
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Run");
    EXPECT_NEAR(a.timeInState(), 0.5f, 1e-6f);  // not restarted
    EXPECT_TRUE(a.getBool("run"));              // and not consumed

    auto self = AnimatorController::parse(R"({"type": "controller",
      "parameters": [{"name": "go", "kind": "trigger"}],
      "states": [{"name": "A", "clip": "a", "length": 1, "loop": true}], "defaultState": "A",
      "transitions": [{"from": "*", "to": "A", "toSelf": true, "conditions": [{"parameter": "go", "test": "set"}]}]})",
                                          "self");
    ASSERT_TRUE(self) << self.error;
    Animator b(self.value);
    b.update(0.4f);
    b.setTrigger("go");
    b.update(0.1f);
    EXPECT_NEAR(b.timeInState(), 0.1f, 1e-6f);
    EXPECT_FALSE(b.getBool("go"));
}

TEST_F(AnimatorTest, ConditionsOnNumbersAllMustHold) {
    // Idle -> Attack needs attack true and mode == 2.
    a.setBool("attack", true);
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Idle");
    a.setInteger("mode", 2);
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Attack");

    a.play("Walk");
    a.setFloat("speed", 2.5f);  // strictly greater is needed
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Walk");
    a.setFloat("speed", 2.6f);
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Run");
    a.setFloat("speed", 0.5f);  // strictly less
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Run");
    a.setFloat("speed", 0.4f);
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Walk");
}

TEST_F(AnimatorTest, ExitTimeHoldsATransitionUntilTheStateHasPlayedThatFar) {
    // Attack (1 s, not looping) returns to Idle once it has played through.
    a.setBool("attack", true);
    a.setInteger("mode", 2);
    a.update(0.25f);
    ASSERT_EQ(a.currentStateName(), "Attack");
    a.setBool("attack", false);
    a.update(0.5f);
    a.update(0.25f);
    EXPECT_FLOAT_EQ(a.normalizedTime(), 1.0f);
    EXPECT_EQ(a.currentStateName(), "Attack");  // reached 1 during this update; leaves on the next
    a.update(0.25f);
    EXPECT_EQ(a.currentStateName(), "Idle");

    // Idle (2 s, looping) -> Walk with exit time 0.75 and mode == 7: ready only in the last
    // quarter of each loop.
    Animator b(animalController());
    b.setInteger("mode", 7);
    b.update(1.0f);  // 0.5 of the loop
    EXPECT_EQ(b.currentStateName(), "Idle");
    b.update(0.5f);  // now at 0.75
    EXPECT_EQ(b.currentStateName(), "Idle");
    b.update(0.1f);
    EXPECT_EQ(b.currentStateName(), "Walk");

    Animator c(animalController());
    c.update(3.0f);  // 1.5 loops: past the fraction in the second loop
    c.setInteger("mode", 7);
    c.update(0.1f);
    EXPECT_EQ(c.currentStateName(), "Idle");  // 0.5 + 0.05 of the loop
    c.update(0.5f);
    c.update(0.1f);
    EXPECT_EQ(c.currentStateName(), "Walk");
}

TEST_F(AnimatorTest, PlaySwitchesAtOnceAndUnknownStatesChangeNothing) {
    a.setTrigger("run");
    a.update(0.1f);
    ASSERT_TRUE(a.inTransition());

    EXPECT_TRUE(a.play("Attack"));
    EXPECT_EQ(a.currentStateName(), "Attack");
    EXPECT_FALSE(a.inTransition());
    EXPECT_FLOAT_EQ(a.timeInState(), 0.0f);
    a.update(0.3f);

    EXPECT_FALSE(a.play("Swim"));
    EXPECT_EQ(a.currentStateName(), "Attack");
    EXPECT_FLOAT_EQ(a.timeInState(), 0.3f);

    // Playing the current state again starts it over (the fire effect plays "0" on every show).
    EXPECT_TRUE(a.play("Attack"));
    EXPECT_FLOAT_EQ(a.timeInState(), 0.0f);
    EXPECT_FALSE(a.play(-1));
    EXPECT_FALSE(a.play(99));
}

TEST_F(AnimatorTest, CrossFadeReportsFromToAndWeightUntilTheBlendEnds) {
    a.update(0.5f);  // Idle clip at 0.5 s
    a.setBool("walk", true);
    a.update(0.125f);  // Idle -> Walk over 0.5 s
    auto f = a.crossFade();
    ASSERT_TRUE(f.active);
    EXPECT_EQ(f.fromName, "Idle");
    EXPECT_EQ(f.toName, "Walk");
    EXPECT_EQ(a.currentStateName(), "Walk");
    EXPECT_FLOAT_EQ(f.weight, 0.25f);
    EXPECT_FLOAT_EQ(f.fromClipTime, 0.625f);  // the old state keeps playing under the blend
    EXPECT_FLOAT_EQ(f.duration, 0.5f);

    a.update(0.25f);
    EXPECT_FLOAT_EQ(a.crossFade().weight, 0.75f);
    a.update(0.125f);
    f = a.crossFade();
    EXPECT_FALSE(f.active);
    EXPECT_FLOAT_EQ(f.weight, 1.0f);
    EXPECT_EQ(f.toName, "Walk");
    EXPECT_FLOAT_EQ(a.timeInState(), 0.5f);

    // A transition without a blend cuts.
    a.setBool("idle", true);
    a.update(0.1f);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_FALSE(a.crossFade().active);
}

TEST_F(AnimatorTest, TimesLengthsAndLoops) {
    // Run: 0.5 s clip at speed 2 lasts 0.25 s.
    EXPECT_FLOAT_EQ(*a.stateLength("Run"), 0.25f);
    EXPECT_FLOAT_EQ(*a.stateLength("Dead"), 1.5f);
    EXPECT_FALSE(a.stateLength("Swim").has_value());

    a.play("Run");
    a.update(0.375f);  // 0.75 clip seconds: one loop and a half
    EXPECT_FLOAT_EQ(a.normalizedTime(), 1.5f);
    EXPECT_FLOAT_EQ(a.clipTime(), 0.25f);
    EXPECT_FLOAT_EQ(a.timeInState(), 0.375f);

    a.play("Dead");
    a.update(2.0f);
    EXPECT_FLOAT_EQ(a.normalizedTime(), 2.0f / 1.5f);  // goes on past the end
    EXPECT_FLOAT_EQ(a.clipTime(), 1.5f);               // while the pose holds the last frame

    // Bad steps advance nothing.
    const float before = a.timeInState();
    a.update(-1.0f);
    a.update(std::numeric_limits<float>::quiet_NaN());
    a.update(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(a.timeInState(), before);
}

TEST_F(AnimatorTest, WrongKindsAndUnknownNamesChangeNothing) {
    EXPECT_FALSE(a.setFloat("walk", 1.0f));
    EXPECT_FALSE(a.setInteger("speed", 4));
    EXPECT_FALSE(a.setBool("speed", true));
    EXPECT_FALSE(a.setTrigger("walk"));
    EXPECT_FALSE(a.resetTrigger("idle"));
    EXPECT_FALSE(a.setBool("Walk", true));  // names are case-sensitive
    EXPECT_FALSE(a.setBool("nothing", true));
    EXPECT_FALSE(a.getBool("walk"));
    EXPECT_FLOAT_EQ(a.getFloat("speed"), 1.0f);
    EXPECT_EQ(a.getInteger("mode"), 0);
    EXPECT_FLOAT_EQ(a.getFloat("mode"), 0.0f);

    EXPECT_TRUE(a.setBool("run", true));  // a trigger set through its bool
    EXPECT_TRUE(a.getBool("run"));
    a.resetParameters();
    EXPECT_FALSE(a.getBool("run"));
}

TEST_F(AnimatorTest, IkGoalsLastUntilTheNextUpdate) {
    const glm::vec3 target(1, 2, 3);
    const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    a.update(0.1f);
    a.setIkPositionWeight(IkGoal::RightHand, 1.0f);
    a.setIkRotationWeight(IkGoal::RightHand, 2.0f);  // clamped
    a.setIkPosition(IkGoal::RightHand, target);
    a.setIkRotation(IkGoal::RightHand, turn);
    a.setIkPositionWeight(IkGoal::LeftHand, 0.5f);

    const auto& rh = a.ikGoal(IkGoal::RightHand);
    EXPECT_EQ(rh.position, target);
    EXPECT_EQ(rh.rotation, turn);
    EXPECT_FLOAT_EQ(rh.positionWeight, 1.0f);
    EXPECT_FLOAT_EQ(rh.rotationWeight, 1.0f);
    EXPECT_FLOAT_EQ(a.ikGoal(IkGoal::LeftHand).positionWeight, 0.5f);
    EXPECT_FLOAT_EQ(a.ikGoal(IkGoal::LeftFoot).positionWeight, 0.0f);

    // The next frame starts from nothing: a goal nobody sets again lets go of the limb.
    a.update(0.1f);
    EXPECT_FLOAT_EQ(a.ikGoal(IkGoal::RightHand).positionWeight, 0.0f);
    EXPECT_FLOAT_EQ(a.ikGoal(IkGoal::LeftHand).positionWeight, 0.0f);
    EXPECT_EQ(a.ikGoal(IkGoal::RightHand).position, glm::vec3(0));
}

TEST(AnimatorEmpty, WithoutAControllerEverythingIsANoOp) {
    Animator a;
    a.update(0.1f);
    EXPECT_TRUE(a.parameters().empty());
    EXPECT_FALSE(a.setBool("idle", true));
    EXPECT_FALSE(a.play("Idle"));
    EXPECT_EQ(a.currentState(), -1);
    EXPECT_EQ(a.currentStateName(), "");
    EXPECT_FALSE(a.stateLength("Idle").has_value());
    EXPECT_FALSE(a.crossFade().active);
}

}  // namespace
