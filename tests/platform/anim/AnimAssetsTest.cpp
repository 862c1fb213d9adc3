// The shipped descriptions under assets/anim load, and drive the way the game drives them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/anim/ClipAnimation.h"

namespace {

namespace fs = std::filesystem;
using anim::Animator;
using anim::AnimatorController;
using anim::ClipAnimation;
using anim::ClipSet;

// Without HUNT_ASSETS the path is relative, so the tests then have to be started from the folder
// that holds "assets".
fs::path animAssets() {
    const char* root = std::getenv("HUNT_ASSETS");
    return fs::path(root ? root : "assets") / "anim";
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The size test must come first: with a shorter string the unsigned subtraction would wrap
    // round to a huge position, and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(AnimAssets, EveryDescriptionLoads) {
    int controllers = 0, clipSets = 0;
    for (const auto& entry : fs::directory_iterator(animAssets())) {
        const std::string path = entry.path().string();
        if (endsWith(path, ".controller.json")) {
            auto r = AnimatorController::load(path);
            // A failed load does not stop the loop, so one run reports each broken description
            // together with its own error.
            EXPECT_TRUE(r) << r.error;
            ++controllers;
        } else if (endsWith(path, ".clips.json")) {
            auto r = ClipSet::load(path);
            EXPECT_TRUE(r) << r.error;
            ++clipSets;
        }
    }
    // Lower bounds keep the test from passing on a folder where no file name matches. They leave
    // room for more descriptions.
    EXPECT_GE(controllers, 1);
    EXPECT_GE(clipSets, 2);
}

TEST(AnimAssets, TheAnimalsShareTheDeersGraphWithTheirOwnClips) {
    auto deer = AnimatorController::load((animAssets() / "deer.controller.json").string());
    ASSERT_TRUE(deer) << deer.error;
    for (const char* name : {"wolf", "bear", "lion", "rhinoceros", "elephant"}) {
        SCOPED_TRACE(name);
        auto a = AnimatorController::load((animAssets() / (std::string(name) + ".controller.json")).string());
        ASSERT_TRUE(a) << a.error;
        EXPECT_EQ(a.value->name(), name);
        // The sizes are asserted before the loops because the deer's list is indexed with the
        // animal's positions.
        ASSERT_EQ(a.value->parameters().size(), deer.value->parameters().size());
        for (size_t i = 0; i < a.value->parameters().size(); ++i)
            EXPECT_EQ(a.value->parameters()[i].name, deer.value->parameters()[i].name);
        EXPECT_EQ(a.value->transitionCount(), deer.value->transitionCount());
        EXPECT_EQ(a.value->defaultState(), deer.value->defaultState());
        ASSERT_EQ(a.value->states().size(), deer.value->states().size());
        for (size_t i = 0; i < a.value->states().size(); ++i) {
            const anim::AnimState& s = a.value->states()[i];
            EXPECT_EQ(s.name, deer.value->states()[i].name);
            EXPECT_EQ(s.loop, deer.value->states()[i].loop);
            // rfind with position 0 matches just at the start, so this means "begins with". For
            // the wolf, "wolf_run" passes, while a state still naming another animal's clip fails.
            EXPECT_EQ(s.clip.rfind(std::string(name) + "_", 0), 0u) << s.clip;
        }
    }
    auto wolf = AnimatorController::load((animAssets() / "wolf.controller.json").string());
    const anim::AnimState& run = wolf.value->states()[static_cast<size_t>(wolf.value->findState("Run"))];
    EXPECT_EQ(run.clip, "wolf_run");
    EXPECT_FLOAT_EQ(run.length, 0.45f);
}

// The animal behaviour's state change: clear every parameter as a bool, then set its own.
enum States { IDLE = 0, WALK = 1, DEAD = 2, RUN = 3, ATTACK = 4 };
// The clearing loop goes over triggers as well as bools. A state outside the five cases leaves the
// parameters cleared and sets nothing.
void changeStates(Animator& a, int state) {
    for (const anim::Parameter& p : a.parameters()) a.setBool(p.name, false);
    switch (state) {
        case IDLE:
            a.setBool("idle", true);
            break;
        case WALK:
            a.setBool("walk", true);
            break;
        case DEAD:
            a.setTrigger("dead");
            break;
        case RUN:
            a.setTrigger("run");
            break;
        case ATTACK:
            a.setBool("attack", true);
            break;
    }
}

TEST(AnimAssets, DeerFollowsEveryStateChangeOfTheAnimalBehaviour) {
    auto deer = AnimatorController::load((animAssets() / "deer.controller.json").string());
    ASSERT_TRUE(deer) << deer.error;

    const char* order[] = {"idle", "walk", "attack", "run", "dead"};
    const anim::ParamKind kinds[] = {anim::ParamKind::Bool, anim::ParamKind::Bool, anim::ParamKind::Bool,
                                     anim::ParamKind::Trigger, anim::ParamKind::Trigger};
    ASSERT_EQ(deer.value->parameters().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(deer.value->parameters()[i].name, order[i]);
        EXPECT_EQ(deer.value->parameters()[i].kind, kinds[i]);
    }

    // Indexed by the States values, where DEAD is 2 and RUN is 3. This is not the order of the
    // parameters above, so the two arrays must not be swapped or sorted.
    const char* stateName[] = {"Idle", "Walk", "Dead", "Run", "Attack"};
    auto settle = [](Animator& a) {
        // Thirty frames of 1/60 second make half a second. Blends have to be over by then, or the
        // inTransition check below fails.
        for (int f = 0; f < 30; ++f) a.update(1.0f / 60);
    };
    for (int from = 0; from < 5; ++from) {
        for (int to = 0; to < 5; ++to) {
            SCOPED_TRACE(std::string(stateName[from]) + " -> " + stateName[to]);
            // A fresh animator for each pair keeps an earlier death or run from deciding the
            // result.
            Animator a(deer.value);
            changeStates(a, from);
            settle(a);
            EXPECT_EQ(a.currentStateName(), stateName[from]);
            changeStates(a, to);
            settle(a);
            // Nothing brings an animal back from a run or from death; a runner can still die.
            const int expected = from == DEAD ? DEAD : (from == RUN && to != DEAD ? RUN : to);
            // Going from RUN (3) to WALK (1) expects "Run", and from RUN to DEAD (2) expects
            // "Dead". Once the start is DEAD, the five targets give "Dead". Pairs with equal ends
            // are included, so asking again for the current state must leave it in place.
            EXPECT_EQ(a.currentStateName(), stateName[expected]);
            EXPECT_FALSE(a.inTransition());
        }
    }
}

TEST(AnimAssets, DeerRunsOnAStrayRunTriggerAndStaysDownOnceDead) {
    auto deer = AnimatorController::load((animAssets() / "deer.controller.json").string());
    ASSERT_TRUE(deer) << deer.error;
    // A provoked animal that is not the shared behaviour gets only the "run" trigger: its
    // "walk" bool stays set, and it must keep running anyway.
    Animator walker(deer.value);
    changeStates(walker, WALK);
    walker.update(0.5f);
    walker.setTrigger("run");
    // Two seconds of frames leave time for a wrong return to show, since the "walk" bool is still
    // set after the run has begun.
    for (int f = 0; f < 120; ++f) walker.update(1.0f / 60);
    EXPECT_EQ(walker.currentStateName(), "Run");

    // The same trigger reaching a dead animal does not raise it.
    Animator carcass(deer.value);
    changeStates(carcass, DEAD);
    carcass.update(0.5f);
    carcass.setTrigger("run");
    // Setting the bool without clearing the others, as changeStates would, puts both ways of
    // waking the animal to the test at once.
    carcass.setBool("walk", true);
    for (int f = 0; f < 120; ++f) carcass.update(1.0f / 60);
    EXPECT_EQ(carcass.currentStateName(), "Dead");
}

TEST(AnimAssets, KnifeClipsAllEndSoTheKnifeIsNotBusyForever) {
    auto knife = ClipSet::load((animAssets() / "knife.clips.json").string());
    ASSERT_TRUE(knife) << knife.error;
    ClipAnimation a(knife.value);
    for (const anim::Clip& c : knife.value->clips()) {
        SCOPED_TRACE(c.name);
        // play() takes no name and starts the default clip, so the default is moved along to reach
        // each clip in turn.
        ASSERT_TRUE(a.setDefaultClip(c.name));
        ASSERT_TRUE(a.play());
        a.update(c.length * 0.5f);
        EXPECT_TRUE(a.isPlaying());
        // The extra 0.0001 second carries time past the end in spite of rounding. A clip of 0.5
        // seconds gets 0.25 and then 0.2501. A looping clip would still be playing here.
        a.update(c.length * 0.5f + 1e-4f);
        EXPECT_FALSE(a.isPlaying());
    }
}

TEST(AnimAssets, EnemyCarriesItsDefaultPosesAsLoops) {
    auto enemy = ClipSet::load((animAssets() / "enemy.clips.json").string());
    ASSERT_TRUE(enemy) << enemy.error;
    ClipAnimation a(enemy.value);
    ASSERT_TRUE(a.playQueued("Idle"));
    for (int f = 0; f < 600; ++f) {
        // The fade is requested again in each frame, and repeating it must not restart it. A
        // 0.3-second fade needs 18 frames of 1/60 second; if each call began it anew, the weight
        // would never reach 1 in the 600 frames.
        ASSERT_TRUE(a.crossFade("Run", 0.3f));
        a.update(1.0f / 60);
    }
    EXPECT_TRUE(a.isPlaying("Run"));
    EXPECT_FALSE(a.isPlaying("Idle"));
    EXPECT_FLOAT_EQ(a.states()[a.clipIndex("Run")].weight, 1.0f);
}

}  // namespace
