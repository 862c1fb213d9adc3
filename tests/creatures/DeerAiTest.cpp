// The animal behaviour: the state machine's animator parameters and speeds, the wandering between
// waypoints, scaring, and the shared instance.
#include <set>

#include "CreatureTestSupport.h"

namespace creaturetest {
namespace {

using game::States;

// Scenes here are built from text: oneDeer puts a single animal named Deer at the origin, and its
// argument is pasted in as JSON fields of the DeerAi component. With no argument the deer keeps
// its prefab's settings and starts in WALK.
class DeerAiTest : public CreatureTest {
protected:
    // One deer in a scene of its own; `ai` overrides its behaviour's fields.
    void oneDeer(const std::string& aiOverrides = "") {
        // The empty third argument is the slot for DamageManager overrides; the behaviour's fields
        // go in the fourth.
        loadScene(huntScene(animal("Deer", vec3(0, 0, 0), "", aiOverrides)));
    }
};

TEST_F(DeerAiTest, EachStateSetsItsParameterAndSpeed) {
    struct Case {
        States state;
        const char* param;  // the bool set, or the trigger fired
        float speed;
    } cases[] = {{States::IDLE, "idle", 0.0f},
                 {States::WALK, "walk", 1.5f},
                 {States::RUN, "run", 3.0f},
                 {States::ATTACK, "attack", 1.5f}};
    oneDeer();
    auto& a = ai("Deer");
    auto& an = animator("Deer");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        // Every other parameter is cleared, triggers included.
        for (const char* p : {"idle", "walk", "attack"}) an.setBool(p, true);
        // Setting all five parameters beforehand gives the clearing something to do; otherwise the
        // false values expected below could simply be left over from loading.
        an.setTrigger("run");
        an.setTrigger("dead");
        a.ChangeStates(c.state);
        EXPECT_EQ(a._states, c.state);
        // getBool reads the triggers as well as the bools. No frame runs between ChangeStates and
        // this check, so a fired trigger is still pending and reads true.
        for (const char* p : {"idle", "walk", "attack", "run", "dead"})
            EXPECT_EQ(an.getBool(p), std::string(p) == c.param) << p;
        EXPECT_EQ(agent("Deer").speed, c.speed);
        EXPECT_TRUE(agent("Deer").enabled());
        EXPECT_FALSE(a.animalDead);
    }
    // Not one of the five: cleared, stored, nothing more.
    agent("Deer").speed = 2.25f;
    a.ChangeStates(static_cast<States>(7));
    EXPECT_EQ(static_cast<int>(a._states), 7);
    for (const char* p : {"idle", "walk", "attack", "run", "dead"}) EXPECT_FALSE(an.getBool(p)) << p;
    // 2.25 is none of the speeds a state assigns (0, 1.5 or 3), so finding it intact shows that
    // the unknown state wrote no speed.
    EXPECT_EQ(agent("Deer").speed, 2.25f);

    // DEAD is kept out of the table and entered last because it disables the agent and sets
    // animalDead, both of which the loop expects untouched.
    a.ChangeStates(States::DEAD);
    EXPECT_TRUE(an.getBool("dead"));
    EXPECT_TRUE(a.animalDead);
    EXPECT_EQ(agent("Deer").speed, 0.0f);
    EXPECT_FALSE(agent("Deer").enabled());
}

TEST_F(DeerAiTest, SceneStateIsEnteredOnTheFirstFrameByNameOrNumber) {
    oneDeer(R"("_states": "IDLE")");
    EXPECT_EQ(ai("Deer")._states, States::IDLE);
    EXPECT_TRUE(animator("Deer").getBool("idle"));
    w.restart();
    // The number is the enumerator's value, 3 for RUN. The speed of 3.0 checked below comes from
    // entering that state, not from this field.
    oneDeer(R"("_states": 3)");
    EXPECT_EQ(ai("Deer")._states, States::RUN);
    EXPECT_EQ(agent("Deer").speed, 3.0f);
}

TEST_F(DeerAiTest, IdleAnimalStandsUntilScaredThenRunsToItsWaypoint) {
    oneDeer(R"("_states": "IDLE", "canScare": true)");
    auto& t = w.find("Deer").transform();
    const vec3 start = t.position();
    w.seconds(2.0);
    EXPECT_LT(glm::length(t.position() - start), 0.05f);
    // A waypoint is already chosen while the deer idles; only its speed of 0 holds it in place.
    // Scaring therefore has to change the speed alone.
    const vec3 goal = agent("Deer").destination();
    w.find("Deer").sendMessage("Scare");
    EXPECT_EQ(ai("Deer")._states, States::RUN);
    w.seconds(1.0);
    // One second at speed 3 covers 3 units; the tolerance of 0.3 leaves room for getting up to
    // speed.
    EXPECT_NEAR(glm::length(t.position() - start), 3.0f, 0.3f);
    EXPECT_EQ(agent("Deer").destination(), goal);  // the same waypoint, only faster
    w.step();
    EXPECT_EQ(animator("Deer").currentStateName(), "Run");
}

TEST_F(DeerAiTest, ScareNeedsCanScareAndALivingAnimal) {
    oneDeer(R"("canScare": false)");
    auto& a = ai("Deer");
    a.Scare();
    EXPECT_EQ(a._states, States::WALK);
    a.canScare = true;
    a.Scare();
    EXPECT_EQ(a._states, States::RUN);
    // Scared again while running: RUN is entered again, its trigger fired anew.
    animator("Deer").resetTrigger("run");
    a.Scare();
    EXPECT_EQ(a._states, States::RUN);
    EXPECT_TRUE(animator("Deer").getBool("run"));
    // canScare is still true here, so only the death can be what makes the next Scare do nothing.
    a.ChangeStates(States::DEAD);
    a.Scare();
    EXPECT_EQ(a._states, States::DEAD);
}

TEST_F(DeerAiTest, WandersBetweenWaypointsPickingAgainOnArrival) {
    oneDeer();
    auto& a = ai("Deer");
    ASSERT_EQ(a.waypoints.size(), 3u);
    EXPECT_EQ(a.waypoints[1].get(), &w.find("Waypoints/W1"));
    std::set<int> visited;
    int changes = 0, last = a.currentWaypoint();
    // The limit is two minutes of play at 60 frames a second, so a deer that gets stuck fails the
    // count below instead of looping forever.
    for (int i = 0; i < 60 * 120 && visited.size() < 3; ++i) {
        w.step();
        if (a.currentWaypoint() != last) {
            ++changes;
            // The choice is made on arrival, within 1 unit of the old waypoint.
            EXPECT_LT(glm::length(w.find("Deer").transform().position() -
                                  a.waypoints[static_cast<size_t>(last)]->transform().position()),
                      1.0f);
            // The waypoint just left is recorded, not the new choice, so three entries mean that
            // all three were really reached.
            visited.insert(last);
            last = a.currentWaypoint();
        }
    }
    EXPECT_EQ(visited.size(), 3u);
    EXPECT_NEAR(glm::length(agent("Deer").destination() -
                            a.waypoints[static_cast<size_t>(a.currentWaypoint())]->transform().position()),
                0.0f, 0.3f);
}

TEST_F(DeerAiTest, WithOneWaypointItWalksThereAndKeepsChoosingIt) {
    loadScene(
        huntScene(animal("Deer", vec3(0, 0, 0), "", "", "", "#one") +
                  R"(, {"id": "one", "name": "One", "children": [{"name": "W", "position": [6, 0, 0]}]})"));
    // Six units at walking speed 1.5 take about 4 seconds, so 8 are ample. After arrival the only
    // index to draw is 0 again, and the deer must stay near it.
    w.seconds(8.0);
    EXPECT_EQ(ai("Deer").currentWaypoint(), 0);
    EXPECT_LT(glm::length(w.find("Deer").transform().position() - vec3(6, 0, 0)), 1.0f);
    w.seconds(2.0);
    EXPECT_LT(glm::length(w.find("Deer").transform().position() - vec3(6, 0, 0)), 1.0f);
}

TEST_F(DeerAiTest, ChargingAnimalStopsChoosingWaypoints) {
    oneDeer();
    auto& a = ai("Deer");
    // The flag is set directly, without DamageManager's Attack, so no charge renews the path and
    // any change of destination could only come from wandering.
    a.attack = true;
    const int chosen = a.currentWaypoint();
    // Put it on its waypoint: it would choose again at once if it were wandering.
    agent("Deer").warp(a.waypoints[static_cast<size_t>(chosen)]->transform().position());
    const vec3 before = agent("Deer").destination();
    w.step(120);
    EXPECT_EQ(agent("Deer").destination(), before);
}

TEST_F(DeerAiTest, DeadAnimalOnItsWaypointStaysPut) {
    oneDeer();
    auto& a = ai("Deer");
    // Standing on its waypoint, a living deer would choose another at once and walk off, so
    // staying put here is due to the death.
    agent("Deer").warp(a.waypoints[static_cast<size_t>(a.currentWaypoint())]->transform().position());
    a.ChangeStates(States::DEAD);
    const vec3 at = w.find("Deer").transform().position();
    w.seconds(3.0);
    EXPECT_EQ(w.find("Deer").transform().position(), at);
    EXPECT_FALSE(agent("Deer").enabled());
}

TEST_F(DeerAiTest, MissingWaypointsIsASetUpErrorNotACrash) {
    // The waypoints are the children of the referenced object, and this one has none, so the list
    // comes out empty.
    loadScene(huntScene(animal("Deer", vec3(0, 0, 0), "", "", "", "#empty") +
                        R"(, {"id": "empty", "name": "Empty"})"));
    EXPECT_EQ(logCount("DeerAi on \"Deer\": has no waypoints to wander between"), 1);
    w.seconds(1.0);
    // The missing waypoints don't keep the animal from entering its starting state.
    EXPECT_EQ(ai("Deer")._states, States::WALK);
}

TEST_F(DeerAiTest, InstanceIsTheBehaviourThatStartedLast) {
    loadHunt(0);
    EXPECT_EQ(game::DeerAi::instance.get(), &ai(kWolf));
    // An animal switched on later starts later and takes over.
    w.restart();
    loadScene(huntScene(
        animal("Deer", vec3(0, 0, 0)) + ", " +
        R"({"prefab": "Stag", "active": false, "overrides": {"DeerAi": {"Waypoint": "#waypoints"}}})"));
    EXPECT_EQ(game::DeerAi::instance.get(), &ai("Deer"));
    w.find("STAG").setActive(true);
    // Switching the stag on is not enough by itself: its behaviour takes over the instance when it
    // starts, which needs a frame to run.
    w.step();
    EXPECT_EQ(game::DeerAi::instance.get(), &ai("STAG"));
}

}  // namespace
}  // namespace creaturetest
