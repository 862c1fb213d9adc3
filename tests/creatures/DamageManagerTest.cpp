// The animal's damage, death, provocation and charge, in the hunting fixture and in small scenes
// made here.
#include "CreatureTestSupport.h"
#include "weapons/Hit_Body.h"

namespace creaturetest {
namespace {

using game::States;

class DamageManagerTest : public CreatureTest {};

TEST_F(DamageManagerTest, HeadShotKillsReportsOnceScoresFiveTimesAndCompletesTwoSecondsLater) {
    loadHunt(0);
    startMission();
    const auto shot = shoot("Animals/Deer/Head", vec3(0, 1.6f, -40), 60);
    ASSERT_TRUE(shot.struck);
    EXPECT_EQ(shot.struckObject.get(), &w.find("Animals/Deer/Head"));
    auto& deer = dm(kDeer);
    EXPECT_EQ(deer.hp, 100 - 60 * 2);  // the head zone doubles the damage
    EXPECT_TRUE(deer.isDead());
    EXPECT_NEAR(deer.lastDistance(), shot.distance, 1e-3f);
    EXPECT_EQ(gp().killedanimals, 1);
    // 10 points × 5 for the head, × (trunc(distance / 10) + 1) for a shot of 30 to 40 units.
    ASSERT_GT(shot.distance, 30.0f);
    ASSERT_LT(shot.distance, 40.0f);
    EXPECT_EQ(score().Score, 10 * 5 * 4);
    EXPECT_EQ(ai(kDeer)._states, States::DEAD);
    EXPECT_FALSE(agent(kDeer).enabled());
    // The scare pulse reached the stag (allowed to be scared) but not the wolf (not allowed).
    EXPECT_EQ(ai(kStag)._states, States::RUN);
    EXPECT_EQ(agent(kStag).speed, 3.0f);
    EXPECT_EQ(ai(kWolf)._states, States::WALK);

    // Nothing of the death repeats on the frames after it.
    w.seconds(1.9);
    EXPECT_EQ(gp().killedanimals, 1);
    EXPECT_EQ(score().Score, 200);
    EXPECT_FALSE(w.find("Canvas/LevelCompleteDG").activeSelf());
    w.seconds(0.15);
    EXPECT_TRUE(w.find("Canvas/LevelCompleteDG").activeSelf());
    EXPECT_EQ(cue("win"), 1);
}

TEST_F(DamageManagerTest, DeathEventReportsACopyToItsWaveSpawner) {
    // A wave's copies report their own death to the spawner, so a shot wave ends.
    loadScene(huntScene(R"(
        {"name": "Templates", "active": false, "children": [
            {"prefab": "Deer", "id": "tmpl", "overrides": {"DeerAi": {"Waypoint": "#waypoints"},
             "DamageManager": {"hp": 10, "OnDead": [{"target": "#spawner", "type": "Spawner",
                                                   "method": "UnRegisterSpawnTarget", "arg": {"ref": "#tmpl"}}]}}}]},
        {"id": "point", "name": "Point", "position": [0, 0, 0]},
        {"id": "done", "name": "Done", "active": false},
        {"id": "spawner", "name": "Spawner", "components": [{"type": "Spawner", "instantiateTerrorists": true,
            "Targets": ["#tmpl"], "SpawnPoints": ["#point"], "spawnstartdelay": 0, "spawndelay": 0,
            "totalspawn": 1, "maxActiveNpcs": 1,
            "AllWaveComplete": [{"target": "#done", "type": "GameObject", "method": "SetActive", "arg": true}]}]})"));
    w.step(3);
    auto* copy = w.engine().findObjectOfType<game::DamageManager>();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(&copy->gameObject(), &w.find("Templates/Deer"));  // the live copy, not the template
    copy->ApplyDamage(50, vec3(0), 10.0f, 0);
    EXPECT_TRUE(w.find("Done").activeSelf());
}

TEST_F(DamageManagerTest, TwoHitsInOneFrameOnlyTheFirstCounts) {
    loadScene(huntScene(animal("Deer", vec3(0, 0, 0), R"("hp": 30)")));
    auto& d = dm("Deer");
    d.ApplyDamage(50, vec3(0, 0, 50), 12.0f, 0);
    d.ApplyDamage(50, vec3(0, 0, 50), 99.0f, 2);
    EXPECT_EQ(d.hp, -20);
    EXPECT_FLOAT_EQ(d.lastDistance(), 12.0f);
    EXPECT_EQ(gp().killedanimals, 1);
    EXPECT_EQ(score().lastPoints(), 10 * 2);  // suffix 0 at 12 units
    w.step(30);
    EXPECT_EQ(gp().killedanimals, 1);
    EXPECT_EQ(score().Score, 20);
}

TEST_F(DamageManagerTest, OnlyTheHeadZoneNumberScoresFiveTimes) {
    const int suffixes[] = {0, 1, 2, 3, 7, -1};
    std::string animals;
    for (int i = 0; i < 6; ++i)
        animals += (i ? ", " : "") + animal("Deer", vec3(i * 3.0f, 0, 0), "", "", "D" + std::to_string(i));
    loadScene(huntScene(animals));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("suffix " + std::to_string(suffixes[i]));
        dm("D" + std::to_string(i)).ApplyDamage(500, vec3(0), 5.0f, suffixes[i]);
        EXPECT_EQ(score().lastPoints(), suffixes[i] == 2 ? 50 : 10);
    }
    EXPECT_EQ(gp().killedanimals, 6);
}

// The scare pulse: "Scare" goes to the animals within 50 units when the death's suffix is below
// the number of deadbody entries.
TEST_F(DamageManagerTest, ScarePulseDependsOnTheDeadbodyListAndReachesFiftyUnits) {
    struct Case {
        const char* deadbody;
        int suffix;
        bool scares;
    } cases[] = {
        {"[null, null, null, null]", 2, true},
        {"[]", 0, false},
        {"[null, null]", 2, false},
        {"[null, null]", 1, true},
        {"[null, null, null]", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deadbody) + " suffix " + std::to_string(c.suffix));
        w.restart();
        loadScene(huntScene(animal("Deer", vec3(0, 0, 0), std::string(R"("deadbody": )") + c.deadbody) +
                            ", " + animal("Stag", vec3(30, 0, 30), "", R"("canScare": true)", "Near") + ", " +
                            animal("Wolf", vec3(-20, 0, 0), "", R"("canScare": false)", "Wolf") + ", " +
                            animal("Stag", vec3(0, 0, 52), "", R"("canScare": true)", "Far")));
        dm("Deer").ApplyDamage(500, vec3(0), 5.0f, c.suffix);
        EXPECT_TRUE(dm("Deer").isDead());
        EXPECT_EQ(ai("Near")._states, c.scares ? States::RUN : States::WALK);
        EXPECT_EQ(ai("Wolf")._states, States::WALK);
        EXPECT_EQ(ai("Far")._states, States::WALK);
        EXPECT_EQ(ai("Deer")._states, States::DEAD);  // its own "Scare" finds it dead
    }
}

TEST_F(DamageManagerTest, DeathWithoutAZoneIsProcessedOnTheNextFrameWithARandomSuffix) {
    loadScene(huntScene(animal("Deer", vec3(0, 0, 0), R"("deadbody": [null])") + ", " +
                        animal("Stag", vec3(10, 0, 0), "", R"("canScare": true)", "Near")));
    auto& d = dm("Deer");
    d.ApplyDamage(150, vec3(0), 7.0f);
    EXPECT_EQ(d.hp, -50);
    EXPECT_FALSE(d.isDead());
    EXPECT_EQ(gp().killedanimals, 0);
    EXPECT_EQ(ai("Deer")._states, States::WALK);
    // Once dead it takes no more damage.
    d.ApplyDamage(10, vec3(0), 70.0f);
    EXPECT_EQ(d.hp, -50);
    EXPECT_FLOAT_EQ(d.lastDistance(), 7.0f);

    w.step();
    EXPECT_TRUE(d.isDead());
    EXPECT_EQ(gp().killedanimals, 1);
    EXPECT_EQ(ai("Deer")._states, States::DEAD);
    // One deadbody entry: the drawn suffix is 0, which scares and scores plain points.
    EXPECT_EQ(ai("Near")._states, States::RUN);
    EXPECT_EQ(score().Score, 10);
    w.step(60);
    EXPECT_EQ(gp().killedanimals, 1);
    EXPECT_EQ(score().Score, 10);
}

TEST_F(DamageManagerTest, DeadAnimalStopsAndItsAnimatorFallsDead) {
    loadScene(huntScene(animal("Deer", vec3(0, 0, 0))));
    w.seconds(1.0);
    ASSERT_GT(glm::length(agent("Deer").velocity()), 0.5f);
    dm("Deer").ApplyDamage(500, vec3(0), 5.0f, 0);
    const vec3 at = w.find("Deer").transform().position();
    w.seconds(2.0);
    EXPECT_TRUE(ai("Deer").animalDead);
    EXPECT_FALSE(agent("Deer").enabled());
    EXPECT_EQ(agent("Deer").speed, 0.0f);
    EXPECT_EQ(w.find("Deer").transform().position(), at);
    EXPECT_EQ(animator("Deer").currentStateName(), "Dead");
}

// Provoked, an animal that does not charge is alarmed: it runs for the waypoint farthest from the
// hunter, unless it is one that nothing scares.
TEST_F(DamageManagerTest, ProvocationWithoutTheChargeFlagAlarmsTheAnimalAwayFromTheHunter) {
    loadScene(huntScene(animal("Deer", vec3(0, 0, 0)) + ", " +
                        animal("Deer", vec3(10, 0, 0), "", R"("canScare": false)", "Calm")));
    ASSERT_FALSE(dm("Deer").Deer);
    dm("Deer").Attack();
    EXPECT_EQ(logCount("animal name is Deer"), 1);
    EXPECT_EQ(ai("Deer")._states, States::RUN);
    EXPECT_FALSE(dm("Deer").attack);
    EXPECT_EQ(agent("Deer").speed, 3.0f);
    // The hunter stands at (0, 0, -40): W0 at (0, 0, 20) is the farthest waypoint.
    EXPECT_EQ(ai("Deer").currentWaypoint(), 0);
    EXPECT_LT(glm::length(agent("Deer").destination() - vec3(0, 0, 20)), 0.5f);
    dm("Calm").Attack();
    EXPECT_EQ(ai("Calm")._states, States::WALK);
    EXPECT_EQ(agent("Calm").speed, 1.5f);
    // A bullet impact provokes through the kit: one call per collider of the animal's own object
    // within the blast (the body), none for the zones on its children.
    w.log().clear();
    shoot("Calm", vec3(10, 1, -20), 0, 5.0f);
    EXPECT_EQ(logCount("animal name is Calm"), 1);
    EXPECT_EQ(logCount("animal name is Deer"), 0) << "ten units off the line of fire";
}

// A near miss alarms: a shot over an animal's back, striking nothing near it, provokes every
// animal within the blast radius of its line of fire, once each; animals farther off stay calm.
TEST_F(DamageManagerTest, AShotPassingCloseAlarmsTheAnimalsBesideItsLine) {
    loadScene(huntScene(animal("Deer", vec3(0, 0, 0)) + ", " + animal("Wolf", vec3(-3, 0, 10)) + ", " +
                        animal("Deer", vec3(20, 0, 0), "", "", "FarDeer")));
    gp().StartGame();
    w.step();
    // From the hunter's eye over the deer's back, 3 units above it, on into the sky.
    kits::BulletSettings s;
    s.damage = 50;
    s.blastRadius = 5;
    const vec3 eye(0, 1.6f, -40);
    kits::Bullet* b = kits::fireBullet(eye, glm::normalize(vec3(0, 3, 0) - eye), s);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->strikes().empty());
    EXPECT_EQ(logCount("animal name is Deer"), 1);
    EXPECT_EQ(ai("Deer")._states, States::RUN);
    EXPECT_EQ(logCount("animal name is STANDARD_WOLF"), 1);
    EXPECT_TRUE(dm("STANDARD_WOLF").attack) << "the wolf charges whoever shoots past it";
    EXPECT_EQ(logCount("animal name is FarDeer"), 0);
    EXPECT_EQ(ai("FarDeer")._states, States::WALK);
    EXPECT_EQ(dm("Deer").hp, 100);
}

TEST_F(DamageManagerTest, ProvocationAndChargeActOnTheAnimalsOwnBehaviour) {
    loadScene(huntScene(animal("Stag", vec3(10, 0, 0)) + ", " + animal("Wolf", vec3(-10, 0, 0))));
    // The wolf started last: the shared behaviour of the game as first written.
    ASSERT_EQ(game::DeerAi::instance.get(), &ai("STANDARD_WOLF"));
    auto& stag = dm("STAG");
    stag.Attack();
    EXPECT_EQ(ai("STAG")._states, States::RUN);
    EXPECT_TRUE(stag.attack);
    EXPECT_EQ(stag.Player.get(), &player());
    EXPECT_EQ(stag.AttackAnimal.get(), &w.find("STAG"));  // the stag prefab charges as itself
    EXPECT_EQ(agent("STAG").speed, 3.0f);
    EXPECT_NEAR(glm::length(agent("STAG").destination() - vec3(0, 0, -40)), 0.0f, 0.3f);
    EXPECT_EQ(ai("STANDARD_WOLF")._states, States::WALK);
    EXPECT_EQ(agent("STANDARD_WOLF").speed, 1.5f);
    w.step();
    EXPECT_TRUE(ai("STAG").attack);
    EXPECT_FALSE(ai("STANDARD_WOLF").attack);

    // The death of the last-started animal does not stop the stag's charge.
    dm("STANDARD_WOLF").ApplyDamage(500, vec3(0), 5.0f, 0);
    stag.Attack();
    w.step(10);
    EXPECT_TRUE(stag.attack);
    EXPECT_EQ(ai("STAG")._states, States::RUN);
    EXPECT_GT(glm::length(agent("STAG").velocity()), 2.5f);
}

TEST_F(DamageManagerTest, ChargeReachingThePlayerShowsBloodOnceAndEndsTheMissionOneSecondLater) {
    loadHunt(1);  // the player 10 units from the stag
    startMission();
    auto& stag = dm(kStag);
    auto& t = w.find(kStag).transform();
    const vec3 playerAt = player().transform().position();
    stag.Attack();
    ASSERT_TRUE(stag.attack);
    const vec3 start = t.position();
    w.seconds(0.5);
    const vec3 half = t.position();
    w.seconds(0.5);
    // Running at speed 3 toward where the player stood.
    EXPECT_NEAR(glm::length(t.position() - half), 1.5f, 0.2f);
    EXPECT_LT(glm::length(t.position() - playerAt), glm::length(start - playerAt) - 2.0f);

    int frames = 0;
    while (!bloodShown() && frames++ < 600) w.step();
    ASSERT_TRUE(bloodShown());
    EXPECT_LT(glm::length(t.position() - player().transform().position()), 3.0f);
    EXPECT_GT(glm::length(t.position() - player().transform().position()), 2.9f);
    EXPECT_FALSE(stag.attack);
    EXPECT_FALSE(w.find("Canvas/TimeOverDG").activeSelf());
    // Shown once: hidden again, nothing shows it a second time, not even the stag provoked anew
    // while the time over is under way.
    kits::FirstPersonController::instance->hideBloodOverlay();
    stag.Attack();
    EXPECT_TRUE(stag.attack);
    w.seconds(0.95);
    EXPECT_FALSE(bloodShown());
    EXPECT_FALSE(w.find("Canvas/TimeOverDG").activeSelf());
    w.seconds(0.1);
    EXPECT_TRUE(w.find("Canvas/TimeOverDG").activeSelf());
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_EQ(cue("lose"), 1);
    EXPECT_EQ(gp().outcome(), game::GamePlay::Outcome::Charged);
    EXPECT_EQ(w.get<ui::Text>("Canvas/TimeOverDG/Title").text, "Charged Down");
    EXPECT_FALSE(bloodShown());
}

// A sidestep does not shake a charge off: the path is renewed toward the player twice a second.
TEST_F(DamageManagerTest, ChargeFollowsAMovingPlayer) {
    loadHunt(1);
    startMission();
    dm(kStag).Attack();
    const vec3 first = agent(kStag).destination();
    const vec3 moved = player().transform().position() + vec3(8, 0, 0);
    player().transform().setPosition(moved);
    w.seconds(0.6);
    const vec3 now = agent(kStag).destination();
    EXPECT_GT(glm::length(now - first), 6.0f) << "still heading for where the player stood";
    EXPECT_LT(glm::length(vec3(now.x, 0, now.z) - vec3(moved.x, 0, moved.z)), 1.0f);
    EXPECT_TRUE(dm(kStag).attack);
    EXPECT_TRUE(ai(kStag).attack);
}

// A charge gives up with the player far away, or after half a minute, and the animal goes back to
// wandering in the state it started in, until provoked again.
TEST_F(DamageManagerTest, ChargeGivesUpFarAwayOrAfterAWhileAndTheAnimalWandersAgain) {
    loadHunt(1);
    startMission();
    const States start = ai(kStag)._states;
    dm(kStag).Attack();
    ASSERT_EQ(ai(kStag)._states, States::RUN);
    player().transform().setPosition(w.find(kStag).transform().position() + vec3(0, 0, 95));
    w.step();
    EXPECT_FALSE(dm(kStag).attack);
    EXPECT_FALSE(ai(kStag).attack);
    EXPECT_EQ(ai(kStag)._states, start);
    const auto& waypoints = ai(kStag).waypoints;
    ASSERT_FALSE(waypoints.empty());
    const vec3 goal = waypoints[static_cast<size_t>(ai(kStag).currentWaypoint())]->transform().position();
    EXPECT_LT(
        glm::length(vec3(agent(kStag).destination().x - goal.x, 0, agent(kStag).destination().z - goal.z)),
        1.0f);
    EXPECT_FALSE(bloodShown());

    // Provoked again, with the player always 20 units ahead of it: half a minute, then it stops.
    dm(kStag).Attack();
    ASSERT_TRUE(dm(kStag).attack);
    auto keepAhead = [&] {
        player().transform().setPosition(w.find(kStag).transform().position() + vec3(0, 0, 20));
    };
    for (int i = 0; i < 29 * 60; ++i) keepAhead(), w.step();
    EXPECT_TRUE(dm(kStag).attack);
    for (int i = 0; i < 70; ++i) keepAhead(), w.step();
    EXPECT_FALSE(dm(kStag).attack);
    EXPECT_EQ(ai(kStag)._states, start);
    EXPECT_FALSE(w.find("Canvas/TimeOverDG").activeSelf());
}

TEST_F(DamageManagerTest, OtherNamesChargeButMeasureFromTheSceneAttackAnimal) {
    // A doe that may charge, whose scene points the distance test at a marker beside the player.
    loadScene(huntScene(animal("Deer", vec3(0, 0, 0), R"("Deer": true, "AttackAnimal": "#marker")") +
                        R"(, {"id": "marker", "name": "Marker", "position": [0, 0, -38]})"));
    dm("Deer").Attack();
    EXPECT_EQ(dm("Deer").AttackAnimal.get(), &w.find("Marker"));
    EXPECT_TRUE(dm("Deer").attack);
    w.step();
    EXPECT_TRUE(bloodShown());
    EXPECT_GT(glm::length(w.find("Deer").transform().position() - player().transform().position()), 30.0f);
}

TEST_F(DamageManagerTest, TheChargingPrefabsTakeThemselvesAsTheAnimalThatMustReachThePlayer) {
    // The prefab's flag decides, not the object's name.
    loadScene(huntScene(animal("Wolf", vec3(10, 0, 0), "", "", "Wolfie") + ", " +
                        animal("Stag", vec3(-10, 0, 0), R"("chargesAsItself": false)", "", "BEAR")));
    dm("Wolfie").Attack();
    dm("BEAR").Attack();
    EXPECT_TRUE(dm("Wolfie").chargesAsItself);
    EXPECT_EQ(dm("Wolfie").AttackAnimal.get(), &w.find("Wolfie"));
    EXPECT_FALSE(dm("BEAR").chargesAsItself);
    EXPECT_EQ(dm("BEAR").AttackAnimal.get(), nullptr);
}

TEST_F(DamageManagerTest, ChargeWithoutAnAttackAnimalIsASetUpError) {
    loadScene(huntScene(animal("Stag", vec3(0, 0, 0), R"("chargesAsItself": false)", "", "Stag2")));
    dm("Stag2").Attack();
    ASSERT_TRUE(dm("Stag2").attack);
    EXPECT_EQ(dm("Stag2").AttackAnimal.get(), nullptr);
    w.step(3);
    EXPECT_FALSE(dm("Stag2").attack);
    EXPECT_EQ(logCount("DamageManager on \"Stag2\": charges without an AttackAnimal; the charge ends"), 1);
    EXPECT_FALSE(bloodShown());
}

TEST_F(DamageManagerTest, DeadAnimalNeitherChargesNorIsProvoked) {
    loadHunt(1);
    startMission();
    auto& stag = dm(kStag);
    stag.Attack();
    w.seconds(0.5);
    ASSERT_TRUE(stag.attack);
    stag.ApplyDamage(500, vec3(0), 8.0f, 0);
    EXPECT_FALSE(stag.attack);
    // The player walks right up to the carcass: the mission goes on.
    player().transform().setPosition(w.find(kStag).transform().position() + vec3(1, 0, 0));
    w.seconds(2.0);
    EXPECT_FALSE(bloodShown());
    EXPECT_FALSE(w.find("Canvas/TimeOverDG").activeSelf());
    // Provoking a dead animal clears its flags.
    stag.attack = true;
    stag.Attack();
    EXPECT_FALSE(stag.attack);
    EXPECT_FALSE(stag.Deer);
    EXPECT_EQ(ai(kStag)._states, States::DEAD);
}

TEST_F(DamageManagerTest, KitMessagesDoNotDamage) {
    loadHunt(0);
    w.find("Animals/Deer/Head").sendMessageUpwards("ApplyDamage", 500);
    EXPECT_EQ(dm(kDeer).hp, 100);
    // A bullet through a zone whose multiplier makes no damage: the kit's own one-argument
    // message upwards with the bullet's damage changes nothing either.
    w.get<game::Hit_Body>("Animals/Deer/Head").DamageMult = 0;
    auto shot = shoot("Animals/Deer/Head", vec3(0, 1.6f, -40), 80);
    ASSERT_TRUE(shot.struck);
    EXPECT_EQ(dm(kDeer).hp, 100);
    EXPECT_FALSE(dm(kDeer).isDead());
}

TEST_F(DamageManagerTest, DeathWithoutMissionOrScoreOverlayIsLoggedAndGoesOn) {
    loadScene(huntScene(animal("Deer", vec3(0, 0, 0)), /*mission=*/false, /*score=*/false));
    dm("Deer").ApplyDamage(500, vec3(0), 5.0f, 2);
    EXPECT_TRUE(dm("Deer").isDead());
    EXPECT_EQ(ai("Deer")._states, States::DEAD);
    EXPECT_EQ(logCount("DamageManager on \"Deer\": no mission controller to report the kill of \"Deer\""), 1);
    w.step(5);
    EXPECT_EQ(logCount("DamageManager on \"Deer\": no mission controller to report the kill of \"Deer\""), 1);
}

TEST_F(DamageManagerTest, CopyTransformsRecurseFollowsLikeNamedChildren) {
    loadScene(huntScene(animal("Deer", vec3(0, 0, 0))));
    eng::Engine& e = w.engine();
    auto make = [&](const char* name, eng::GameObject* parent, vec3 pos, vec3 euler) {
        eng::GameObject* o = e.createObject(name);
        if (parent) o->transform().setParent(&parent->transform(), false);
        o->transform().setLocalPosition(pos);
        o->transform().setLocalEulerAngles(euler);
        return o;
    };
    eng::GameObject* src = make("Hips", nullptr, vec3(1, 2, 3), vec3(0, 90, 0));
    eng::GameObject* srcSpine = make("Spine", src, vec3(0, 1, 0), vec3(10, 0, 0));
    make("Head", srcSpine, vec3(0, 0.5f, 0), vec3(0, 0, 20));
    make("Tail", src, vec3(0, 0, -1), vec3(0, 0, 0));
    eng::GameObject* dst = make("Ragdoll", nullptr, vec3(0), vec3(0));
    eng::GameObject* dstSpine = make("Spine", dst, vec3(5, 5, 5), vec3(0));
    eng::GameObject* dstHead = make("Head", dstSpine, vec3(0), vec3(0));
    eng::GameObject* dstOther = make("Other", dst, vec3(7, 7, 7), vec3(0));
    eng::GameObject* dstDeepHead =
        make("Head", dst, vec3(9, 9, 9), vec3(0));  // src's Head is no direct child

    dm("Deer").CopyTransformsRecurse(src->transform(), *dst);
    auto same = [](const eng::Transform& a, const eng::Transform& b) {
        EXPECT_LT(glm::length(a.position() - b.position()), 1e-4f);
        EXPECT_GT(std::abs(glm::dot(a.rotation(), b.rotation())), 0.9999f);
    };
    same(dst->transform(), src->transform());
    same(dstSpine->transform(), srcSpine->transform());
    same(dstHead->transform(), *srcSpine->transform().find("Head"));
    EXPECT_EQ(dstOther->transform().localPosition(), vec3(7, 7, 7));
    EXPECT_EQ(dstDeepHead->transform().localPosition(), vec3(9, 9, 9));
}

}  // namespace
}  // namespace creaturetest
