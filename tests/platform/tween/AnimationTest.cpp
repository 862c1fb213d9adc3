// The scene components: TweenAnimation (restart, pause and play by name) and PathAnimation (a
// vehicle on its route that stops where it is when paused).
#include <gtest/gtest.h>

#include "platform/tween/PathAnimation.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

using eng::vec3;

namespace {

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::registerTypes();
        tween::registerTypes();
    }
    // A fatal assertion leaves only this function, so the calling test still runs on after a
    // failed load.
    void load(const std::string& json) { ASSERT_TRUE(w.loadJson("T", json)); }
    test::TestWorld w;
};

// Compares the distance between the points, not single components. The vectors are streamed
// because EXPECT_LT would print only that distance.
void expectNear(const vec3& a, const vec3& b, float tol = 1e-3f) {
    EXPECT_LT(glm::length(a - b), tol)
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// Two independent buttons growing linearly from scale 1 to 2 in 60 frames, then back, without end.
// On the way up the scale is 1 + n/60 after n frames of play.
const char* kButtons = R"({"objects": [
    {"name": "Level0", "components": [{"type": "TweenAnimation", "kind": "Scale", "endValue": [2, 2, 2],
        "duration": 1, "ease": "Linear", "loops": -1, "loopType": "Yoyo"}]},
    {"name": "Level1", "components": [{"type": "TweenAnimation", "kind": "Scale", "endValue": [2, 2, 2],
        "duration": 1, "ease": "Linear", "loops": -1, "loopType": "Yoyo"}]}]})";

TEST_F(AnimationTest, PauseHoldsRestartGoesBackAndPlays) {
    load(kButtons);
    eng::GameObject& b = w.find("Level0");
    w.step(31);  // made on frame 1, so 30 frames of play
    EXPECT_NEAR(b.transform().localScale().x, 1.5f, 1e-3f);
    b.sendMessage("DOPause");
    w.step(30);
    EXPECT_NEAR(b.transform().localScale().x, 1.5f, 1e-3f);
    EXPECT_FALSE(w.get<tween::TweenAnimation>("Level0").tween().playing());
    // Resumes at 30 played frames instead of starting over, so 30 more end the first pass at
    // exactly 2.
    b.sendMessage("DOPlay");
    w.step(30);
    EXPECT_NEAR(b.transform().localScale().x, 2.0f, 1e-3f);
    b.sendMessage("DORestart");
    // Read before any further step: the restart itself must write the start value, not leave it to
    // the next frame.
    EXPECT_EQ(b.transform().localScale(), vec3(1, 1, 1)) << "back to where it first began";
    // The tween already exists, so no extra frame is needed here: 15 frames give 1 + 15/60 = 1.25.
    w.step(15);
    EXPECT_NEAR(b.transform().localScale().x, 1.25f, 1e-3f);
    w.step(45);
    EXPECT_NEAR(b.transform().localScale().x, 2.0f, 1e-3f);
    // 90 frames since the restart is 30 into the second pass, so the scale is 2 - 30/60 = 1.5.
    w.step(30);
    EXPECT_NEAR(b.transform().localScale().x, 1.5f, 1e-3f) << "yoyo on the way back";
}

TEST_F(AnimationTest, PausedBeforeItsFirstFrameItDoesNotAutoplay) {
    // The level screen pauses every button and restarts one, possibly before the buttons' own
    // first frame.
    load(kButtons);
    w.get<tween::TweenAnimation>("Level0").DOPause();
    w.get<tween::TweenAnimation>("Level1").DORestart();
    w.step(31);
    EXPECT_EQ(w.find("Level0").transform().localScale(), vec3(1, 1, 1));
    // The wider tolerance allows for one frame more of play, since the restart came before the
    // first frame: 31/60 gives 1.517, which is within 0.02 of 1.5.
    EXPECT_NEAR(w.find("Level1").transform().localScale().x, 1.5f, 0.02f);
    // A restart also lifts the early pause. By now the tween has been made, so exactly 30 steps
    // reach 1.5.
    w.get<tween::TweenAnimation>("Level0").DORestart();
    w.step(30);
    EXPECT_NEAR(w.find("Level0").transform().localScale().x, 1.5f, 1e-3f);
}

TEST_F(AnimationTest, KindsAndTheCompletionEvent) {
    load(R"({"objects": [
        {"id": "mover", "name": "Mover", "position": [1, 1, 1], "components": [{"type": "TweenAnimation",
            "kind": "Move", "relative": true, "endValue": [0, 5, 0], "duration": 0.5,
            "onComplete": [{"target": "#flag", "type": "GameObject", "method": "SetActive", "arg": false}]}]},
        {"name": "Spinner", "components": [{"type": "TweenAnimation", "target": "#mover", "kind": "Rotate",
            "relative": true, "endValue": [0, 90, 0], "duration": 0.5, "ease": "Linear"}]},
        {"name": "Label", "components": [{"type": "Text", "color": [0, 0, 0, 1]},
            {"type": "TweenAnimation", "kind": "Color", "endColor": [1, 1, 1, 0], "duration": 0.5,
             "ease": "Linear", "autoPlay": false}]},
        {"id": "flag", "name": "Flag"}]})");
    // 15 frames of play is 0.25 s, half of the 0.5 s turn, hence 45 of the 90 degrees. Mover's own
    // move names no ease, so its position is checked only at the end.
    w.step(16);
    EXPECT_NEAR(w.find("Mover").transform().localEulerAngles().y, 45.0f, 0.01f) << "moves another object";
    EXPECT_EQ(w.get<ui::Text>("Label").color, (eng::Color{0, 0, 0, 1})) << "autoPlay off waits";
    w.get<tween::TweenAnimation>("Label").DOPlay();
    // Brings Mover to 30 frames, its full duration: (1, 1, 1) plus the relative (0, 5, 0) is (1,
    // 6, 1). Label is only 15 frames in, so its colour is checked after another 15.
    w.step(15);
    EXPECT_EQ(w.find("Mover").transform().localPosition(), vec3(1, 6, 1));
    EXPECT_FALSE(w.find("Flag").activeSelf()) << "the completion event fired";
    w.step(15);
    EXPECT_NEAR(w.get<ui::Text>("Label").color.r, 1.0f, 1e-4f);
    EXPECT_NEAR(w.get<ui::Text>("Label").color.a, 0.0f, 1e-4f);
}

TEST_F(AnimationTest, ColourWithoutAnythingToColourIsASetUpError) {
    load(R"({"objects": [{"name": "Bare", "components": [{"type": "TweenAnimation", "kind": "Color"}]}]})");
    // The missing target is reported once frames run, and the component is left with an invalid
    // tween that later commands must tolerate.
    w.step(5);
    EXPECT_TRUE(w.log().containsError("TweenAnimation on \"Bare\": \"Bare\" has no image or text to colour"));
    EXPECT_FALSE(w.get<tween::TweenAnimation>("Bare").tween().valid());
    w.get<tween::TweenAnimation>("Bare").DORestart();  // still harmless
}

TEST_F(AnimationTest, DestroyingTheAnimatedObjectEndsIt) {
    load(kButtons);
    w.step(10);
    // An exact count, so it also relies on no tween being left over from an earlier test.
    EXPECT_EQ(tween::TweenSystem::get().count(), 2u);
    w.engine().destroy(&w.find("Level0"));
    // The count is read only after a further frame, so the test does not require the tween to
    // vanish inside destroy().
    w.step();
    EXPECT_EQ(tween::TweenSystem::get().count(), 1u);
}

// The route starts at the Jeep's own position, the origin, which is not listed as a waypoint. Two
// legs of 10 units in 2 s make 10 units per second.
const char* kRoute = R"({"objects": [
    {"id": "wp1", "name": "WP1", "position": [10, 0, 0]},
    {"id": "wp2", "name": "WP2", "position": [10, 0, 10]},
    {"name": "Jeep", "components": [{"type": "PathAnimation", "waypoints": ["#wp1", "#wp2"], "duration": 2,
        "orientToPath": true}]}]})";

TEST_F(AnimationTest, PathMoverFollowsItsRouteAndStopsWhereItIsWhenPaused) {
    load(kRoute);
    eng::GameObject& jeep = w.find("Jeep");
    w.step(31);  // 0.5 s of a 2 s route of length 20
    expectNear(jeep.transform().position(), {5, 0, 0});
    expectNear(jeep.transform().forward(), {1, 0, 0});
    // 60 frames in all is 1 s and 10 units, which is exactly the corner between the legs.
    w.step(30);
    jeep.sendMessage("DOPause");
    const vec3 stopped = jeep.transform().position();
    expectNear(stopped, {10, 0, 0});
    // Longer than the 60 frames left on the route, so a pause that failed to hold would leave the
    // Jeep at the far end.
    w.step(90);
    EXPECT_EQ(jeep.transform().position(), stopped) << "nothing moves it while paused";
    jeep.sendMessage("DOPlay");
    // Play goes on from 1 s to 1.5 s: 15 units along, which is 5 into the second leg, now facing
    // +z.
    w.step(30);
    expectNear(jeep.transform().position(), {10, 0, 5});
    expectNear(jeep.transform().forward(), {0, 0, 1});
    w.step(30);
    expectNear(jeep.transform().position(), {10, 0, 10});
    EXPECT_TRUE(w.get<tween::PathAnimation>("Jeep").tween().complete());
}

TEST_F(AnimationTest, PathFromPositionsLoopsAndSkipsVanishedWaypoints) {
    load(R"({"objects": [
        {"id": "gone", "name": "Gone", "position": [50, 0, 0]},
        {"id": "wp", "name": "WP", "position": [0, 0, 4]},
        {"name": "A", "position": [0, 0, 0], "components": [{"type": "PathAnimation",
            "positions": [[4, 0, 0]], "duration": 1, "loops": 2, "loopType": "Yoyo"}]},
        {"name": "B", "components": [{"type": "PathAnimation", "waypoints": ["#gone", "#wp"], "duration": 1,
            "autoPlay": false}]}]})");
    // Destroyed before the first frame, so B's route has only the 4 units from the origin to WP. A
    // route still using the lost point would pull B towards x = 50.
    w.engine().destroy(&w.find("Gone"));
    w.step(31);
    expectNear(w.find("A").transform().position(), {2, 0, 0});
    EXPECT_EQ(w.find("B").transform().position(), vec3(0, 0, 0));
    w.get<tween::PathAnimation>("B").DOPlay();
    // A has played 75 frames, 15 into its return: 4 - 4 * 15/60 = 3. B, started just now, has done
    // 45 of 60 frames, or 3 of its 4 units.
    w.step(45);
    expectNear(w.find("A").transform().position(), {3, 0, 0});  // on its way back
    expectNear(w.find("B").transform().position(), {0, 0, 3});
    // A completes its two passes at 120 frames. B ran out 30 frames earlier and must stay at its
    // end point.
    w.step(45);
    expectNear(w.find("A").transform().position(), {0, 0, 0});  // back at the start after the yoyo
    expectNear(w.find("B").transform().position(), {0, 0, 4});
}

// The object's own position is the only point here, so the path has no length; the object must
// stay put and the tween stay invalid.
TEST_F(AnimationTest, PathWithoutWaypointsIsASetUpError) {
    load(
        R"({"objects": [{"name": "Stuck", "position": [1, 2, 3], "components": [{"type": "PathAnimation"}]}]})");
    w.step(5);
    EXPECT_TRUE(w.log().containsError("PathAnimation on \"Stuck\": no waypoint away from the start"));
    EXPECT_EQ(w.find("Stuck").transform().position(), vec3(1, 2, 3));
    EXPECT_FALSE(w.get<tween::PathAnimation>("Stuck").tween().valid());
}

}  // namespace
