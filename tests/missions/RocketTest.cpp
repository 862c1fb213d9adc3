// The slow-motion rocket: the 10-unit threshold, the impact's steps in order and where a missing
// reference stops them, collisions with anything but the player, and the rocket-and-jeep set of
// the scripted mission fixture flying on its paths.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ScriptedTestSupport.h"
#include "missions/SlowMoRocket.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/PathAnimation.h"

namespace {

using game::SlowMoRocket;

// Counts the collisions its object takes part in, so that a test knows one really happened.
class CollisionProbe : public eng::Component {
public:
    // The count only grows, so strike() compares it with the value from before the move instead of
    // expecting an exact number.
    int collisions = 0;
    void onCollisionEnter(const phys::Collision&) override { ++collisions; }
};

// The rocket 40 units behind a jeep that drives along +Z on a path; the player-tagged stop
// collider, an untagged wall, and two wreck pieces (B already has a kinematic body). `omit`
// leaves one of the rocket's references out.
std::string impactScene(const std::string& omit = "") {
    // Yields one JSON member with its trailing comma: ref("Cam", "cam") gives "Cam": "#cam", and
    // an omitted field gives an empty string. Meshes is written after these members and is not
    // optional, so the commas stay valid whichever one is left out. Omitting drops only the
    // reference; the object itself stays in the scene and can still be looked up.
    auto ref = [&](const char* field, const char* id) {
        return omit == field ? std::string() : std::string("\"") + field + "\": \"#" + id + "\", ";
    };
    // The stop collider and the wall stand 20 units to either side of the jeep's path, and the
    // rocket starts 40 units behind it. It therefore touches nothing until strike() moves it, and
    // even then it is farther than 10 units from its Target. Slow motion does not begin by itself
    // here, so the impact tests set the 0.3 time scale by hand.
    return R"({"objects": [
      {"id": "jeep", "name": "Jeep", "components": [{"type": "PathAnimation", "positions": [[0, 0, 100]], "duration": 20}]},
      {"id": "stop", "name": "StopCollider", "tag": "Player", "position": [20, 1, 0],
       "components": [{"type": "BoxCollider", "size": [2, 2, 2]}, {"type": "Rigidbody", "isKinematic": true}]},
      {"name": "Wall", "position": [-20, 1, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
      {"id": "gunner", "name": "Gunner"},
      {"id": "blast", "name": "Blast", "active": false},
      {"id": "destroyCam", "name": "DestroyCam", "active": false},
      {"id": "cam", "name": "SlowCam", "active": false},
      {"id": "cam2", "name": "ChaseCam"},
      {"id": "pieceA", "name": "PieceA", "position": [0, 5, 50], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},
      {"id": "pieceB", "name": "PieceB", "position": [3, 5, 50],
       "components": [{"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "Rigidbody", "mass": 3, "isKinematic": true}]},
      {"name": "Rocket", "position": [0, 1, -40], "components": [
        {"type": "SphereCollider", "radius": 0.3}, {"type": "Rigidbody", "useGravity": false},
        {"type": "CollisionProbe"},
        {"type": "SlowMoRocket", )" +
           ref("Target", "jeep") + ref("Cam", "cam") + ref("Cam2", "cam2") + ref("destroyCam", "destroyCam") +
           ref("Blast", "blast") + ref("jeepstopcollider", "stop") + ref("Player", "gunner") +
           R"("Meshes": ["#pieceA", "#pieceB"]}]}]})";
}

class RocketTest : public scripted::ScriptedTest {
protected:
    // Scenes name their components by type string, so the probe has to be registered before
    // loadImpact() loads one that uses it.
    void SetUp() override { eng::TypeRegistry::instance().add<CollisionProbe>("CollisionProbe"); }

    // Loads the scene, hooks PlayGame into the journal before the first frame runs, then steps
    // once. The load is checked with EXPECT_TRUE because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    SlowMoRocket& loadImpact(const std::string& omit = "") {
        EXPECT_TRUE(w.loadJson("Impact", impactScene(omit)));
        SlowMoRocket& r = w.get<SlowMoRocket>("Rocket");
        listen(r.PlayGame, "play");
        w.step();
        return r;
    }
    // Puts the rocket into `what` and runs until the physics step has reported the contact.
    void strike(const std::string& what) {
        eng::GameObject& rocket = w.find("Rocket");
        // Read before the move, so that only a contact made after it ends the wait.
        const int before = w.get<CollisionProbe>("Rocket").collisions;
        rocket.transform().setPosition(w.find(what).transform().position());
        // A failed ASSERT here leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(runUntil([&] { return w.get<CollisionProbe>("Rocket").collisions > before; }, 0.5));
    }
    // Counts the bodies instead of asking whether there is one, so that a duplicate shows as 2.
    int bodies(const std::string& path) {
        return static_cast<int>(w.find(path).getComponents<phys::Rigidbody>().size());
    }
};

// The rocket sits at the origin and the target on the Z axis, so the Z coordinate is the distance.
// The comparison is strict: 9.9 slows the game, exactly 10 does not, and 0 counts as close.
TEST_F(RocketTest, SlowMotionStartsCloserThanTenUnits) {
    struct Case {
        float distance;
        bool slow;
    };
    for (const Case c : {Case{9.9f, true}, Case{10.0f, false}, Case{10.1f, false}, Case{0.0f, true}}) {
        SCOPED_TRACE(c.distance);
        w.restart();
        // The case before may have left the scale at 0.3, which would make a far target look
        // slowed.
        eng::Time::setTimeScale(1);
        ASSERT_TRUE(w.loadJson("Near", R"({"objects": [
            {"id": "target", "name": "Target", "position": [0, 0, )" +
                                           std::to_string(c.distance) + R"(]},
            {"id": "cam", "name": "SlowCam", "active": false}, {"id": "cam2", "name": "ChaseCam"},
            {"name": "Rocket", "components": [{"type": "SlowMoRocket", "Target": "#target", "Cam": "#cam", "Cam2": "#cam2"}]}]})"));
        w.step();
        EXPECT_FLOAT_EQ(eng::Time::timeScale(), c.slow ? 0.3f : 1.0f);
        EXPECT_EQ(active("SlowCam"), c.slow);
        EXPECT_EQ(active("ChaseCam"), !c.slow);
        EXPECT_EQ(errors("SlowMoRocket"), 0) << "the other references are needed on impact only";
    }
}

TEST_F(RocketTest, SlowMotionStaysWhenTheRocketMovesAwayAgain) {
    ASSERT_TRUE(w.loadJson("Near", R"({"objects": [
        {"id": "target", "name": "Target", "position": [5, 0, 0]},
        {"id": "cam", "name": "SlowCam", "active": false}, {"id": "cam2", "name": "ChaseCam"},
        {"name": "Rocket", "components": [{"type": "SlowMoRocket", "Target": "#target", "Cam": "#cam", "Cam2": "#cam2"}]}]})"));
    w.step();
    ASSERT_FLOAT_EQ(eng::Time::timeScale(), 0.3f);
    // From 5 units to 50, well past the threshold. Slow motion is not tied to the current
    // distance: once begun, it has to outlast 20 frames out of range.
    w.find("Target").transform().setPosition({50, 0, 0});
    w.step(20);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.3f);
    EXPECT_TRUE(active("SlowCam"));
}

// A paused game (time scale 0) stays paused however close the rocket is; once play resumes the
// slow motion comes back.
TEST_F(RocketTest, APauseHoldsOverTheSlowMotionAndResumingBringsItBack) {
    ASSERT_TRUE(w.loadJson("Near", R"({"objects": [
        {"id": "target", "name": "Target", "position": [5, 0, 0]},
        {"id": "cam", "name": "SlowCam", "active": false}, {"id": "cam2", "name": "ChaseCam"},
        {"name": "Rocket", "components": [{"type": "SlowMoRocket", "Target": "#target", "Cam": "#cam", "Cam2": "#cam2"}]}]})"));
    w.step();
    ASSERT_FLOAT_EQ(eng::Time::timeScale(), 0.3f);
    // The target stays 5 units away, so the condition for slow motion holds in all 30 paused
    // frames and the rocket still may not overwrite the 0.
    eng::Time::setTimeScale(0);
    w.step(30);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.0f);
    // Resuming writes 1, not the earlier 0.3. One frame later the rocket has to have lowered it
    // again, so setting the scale once at the threshold would not be enough.
    eng::Time::setTimeScale(1);
    w.step();
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.3f);
}

TEST_F(RocketTest, WithoutCam2SlowMotionAndCamStillTakeEffect) {
    ASSERT_TRUE(w.loadJson("Near", R"({"objects": [
        {"id": "target", "name": "Target", "position": [5, 0, 0]},
        {"id": "cam", "name": "SlowCam", "active": false},
        {"name": "Rocket", "components": [{"type": "SlowMoRocket", "Target": "#target", "Cam": "#cam"}]}]})"));
    // Many frames in range, because after a single one an error repeated every frame would still
    // count as 1.
    w.step(30);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.3f);
    EXPECT_TRUE(active("SlowCam"));
    EXPECT_EQ(errors("Cam2 is not set"), 1) << "one line, not one a frame";
}

TEST_F(RocketTest, ImpactOnThePlayerWrecksTheVehicleAndStartsPlayFiveSecondsLater) {
    loadImpact();
    const eng::vec3 start = w.find("Jeep").transform().position();
    w.step(10);
    ASSERT_GT(w.find("Jeep").transform().position().z, start.z) << "the jeep drives before the impact";
    eng::Time::setTimeScale(0.3f);

    strike("StopCollider");
    EXPECT_FALSE(active("Rocket"));
    EXPECT_FALSE(active("Gunner"));
    EXPECT_FALSE(active("StopCollider"));
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_TRUE(active("Blast"));
    EXPECT_EQ(bodies("PieceA"), 1);
    EXPECT_EQ(bodies("PieceB"), 1) << "a piece with a body gets no second one";
    // A body that had been replaced would also count as one; the mass of 3 from the scene shows
    // that the original was kept.
    EXPECT_FLOAT_EQ(w.get<phys::Rigidbody>("PieceB").mass, 3.0f);
    EXPECT_TRUE(active("DestroyCam"));
    EXPECT_EQ(errors("SlowMoRocket"), 0);

    // The vehicle stops where it is; the loose piece falls.
    const double impact = now();
    const eng::vec3 stopped = w.find("Jeep").transform().position();
    const float pieceY = w.find("PieceA").transform().position().y;
    // Stops just short of the 5 second delay. The wait below then covers 4.85 to about 5.15, and
    // the journal's own time stamp narrows the event to within 0.05 of 5.
    w.seconds(4.85);
    EXPECT_EQ(w.find("Jeep").transform().position(), stopped);
    EXPECT_LT(w.find("PieceA").transform().position().y, pieceY - 1);
    EXPECT_EQ(fired("play"), 0);
    ASSERT_TRUE(runUntil([&] { return fired("play") == 1; }, 0.3));
    EXPECT_NEAR(first("play")->time - impact, 5.0, 0.05);
    // Longer than the delay, so a second start set off by the same impact would show.
    w.seconds(6);
    EXPECT_EQ(fired("play"), 1);
}

TEST_F(RocketTest, HittingAnythingButThePlayerChangesNothing) {
    loadImpact();
    eng::Time::setTimeScale(0.3f);
    // strike() returns normally only once the probe has counted a contact, so the unchanged state
    // below is not the result of a miss.
    strike("Wall");
    EXPECT_TRUE(active("Rocket"));
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.3f);
    EXPECT_TRUE(active("Gunner"));
    EXPECT_FALSE(active("Blast"));
    EXPECT_EQ(bodies("PieceA"), 0);
    w.seconds(6);
    EXPECT_EQ(fired("play"), 0);
}

// A missing reference stops the impact where it is needed; the steps before it have happened.
TEST_F(RocketTest, AMissingReferenceStopsTheImpactThere) {
    struct Case {
        const char* omit;
        // The flags follow the order of the impact's steps, so each row is true up to the missing
        // reference and false after it. Without Blast, for example, the gunner and stop collider
        // are off and the speed is back to 1, but the pieces have no bodies and the jeep drives
        // on.
        bool gunnerOff, stopOff, normalSpeed, blast, pieces, paused, destroyCam;
    };
    const Case cases[] = {
        {"Player", false, false, false, false, false, false, false},
        {"jeepstopcollider", true, false, false, false, false, false, false},
        {"Blast", true, true, true, false, false, false, false},
        {"Target", true, true, true, true, true, false, false},
        {"destroyCam", true, true, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.omit);
        w.restart();
        // errors() and fired() count everything since the last clear, so leftovers from the case
        // before would spoil the exact counts.
        w.log().clear();
        journal.clear();
        loadImpact(c.omit);
        eng::Time::setTimeScale(0.3f);
        strike("StopCollider");
        EXPECT_FALSE(active("Rocket"));
        EXPECT_EQ(errors(std::string(c.omit) + " is not set"), 1);
        EXPECT_EQ(!active("Gunner"), c.gunnerOff);
        EXPECT_EQ(!active("StopCollider"), c.stopOff);
        EXPECT_FLOAT_EQ(eng::Time::timeScale(), c.normalSpeed ? 1.0f : 0.3f);
        EXPECT_EQ(active("Blast"), c.blast);
        EXPECT_EQ(bodies("PieceA"), c.pieces ? 1 : 0);
        EXPECT_EQ(active("DestroyCam"), c.destroyCam);
        const eng::vec3 at = w.find("Jeep").transform().position();
        // The first two cases stop before the speed is restored, so it is set here for all of
        // them.
        eng::Time::setTimeScale(1);
        w.seconds(6);
        // The jeep's path lasts 20 seconds, so after these 6 it is still moving unless the impact
        // paused it.
        EXPECT_EQ(w.find("Jeep").transform().position() == at, c.paused);
        // Holds even for the last row, where only destroyCam is missing: the start of play is
        // scheduled after that step.
        EXPECT_EQ(fired("play"), 0);
    }
}

// The fixture's rocket-and-jeep set: both fly their paths, slow motion begins inside 10 units,
// the rocket strikes the jeep's stop collider, the wreck falls apart on the ground and play
// starts 5 seconds after the impact.
TEST_F(RocketTest, RocketAmbushFliesItsPathsIntoTheJeep) {
    ASSERT_TRUE(w.load("ScriptedMission"));
    w.find("RocketAmbush").setActive(true);
    eng::GameObject& rocket = w.find("RocketAmbush/Rocket");
    eng::GameObject& jeep = w.find("RocketAmbush/Jeep");
    auto gap = [&] { return glm::distance(rocket.transform().position(), jeep.transform().position()); };

    // -1 means that slow motion has not been seen yet. If it never begins, the value stays -1 and
    // the check for more than 9 fails.
    float gapWhenSlowed = -1;
    ASSERT_TRUE(runUntil(
        [&] {
            // Keeps the gap of the first slowed frame only; later frames bring the rocket closer.
            if (gapWhenSlowed < 0 && eng::Time::timeScale() < 1) gapWhenSlowed = gap();
            return !rocket.activeSelf();
        },
        12));
    EXPECT_GT(gapWhenSlowed, 9.0f);
    EXPECT_LT(gapWhenSlowed, 10.0f);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_TRUE(active("RocketAmbush/Jeep/DestroyCamera"));
    EXPECT_TRUE(active("RocketAmbush/Jeep/Blast"));
    EXPECT_FALSE(active("RocketAmbush/Jeep/Gunner"));
    EXPECT_FALSE(active("RocketAmbush/Jeep/StopCollider"));
    EXPECT_FALSE(active("Signals/PlayStarted"));

    const eng::vec3 stopped = jeep.transform().position();
    const double impact = now();
    std::vector<std::pair<eng::Transform*, eng::vec3>> pieces;
    // Stores each position by value beside its transform, to compare with where the piece lies
    // three seconds later.
    for (eng::Transform* piece : w.find("RocketAmbush/Jeep/Wreck").transform().children())
        pieces.emplace_back(piece, piece->position());
    ASSERT_EQ(pieces.size(), 10u);
    w.seconds(3);
    EXPECT_EQ(jeep.transform().position(), stopped);
    int moved = 0;
    for (auto& [piece, was] : pieces) {
        EXPECT_EQ(piece->gameObject().getComponents<phys::Rigidbody>().size(), 1u)
            << piece->gameObject().name();
        EXPECT_GT(piece->position().y, -0.5f) << piece->gameObject().name() << " rests on the ground";
        // Adds 1 for a piece that shifted by more than 0.05 units. One such piece is enough, since
        // others may already lie at rest.
        moved += glm::distance(piece->position(), was) > 0.05f;
    }
    EXPECT_GT(moved, 0);
    // Three seconds have passed since the impact, so this wait reaches to about 5.5 and leaves
    // room around the expected 5.
    ASSERT_TRUE(runUntil([&] { return active("Signals/PlayStarted"); }, 2.5));
    EXPECT_NEAR(now() - impact, 5.0, 0.05);
}

}  // namespace
