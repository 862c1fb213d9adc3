// Knives and grenades against animals: a melee strike's "Damage" and an explosion's blast lower
// an animal's health like a shot does, kill it with the kill counted and scored, and provoke the
// ones that live. The blast reaches each animal once and weakens with the distance.
#include "creatures/CreatureTestSupport.h"
#include "platform/kits/RaycastFirer.h"
#include "weapons/explosionForce.h"

namespace {

using creaturetest::CreatureTest;
using eng::vec3;
using game::States;

class MeleeAndBlastTest : public CreatureTest {};

TEST_F(MeleeAndBlastTest, TwoKnifeStabsKillADeerCountedAndScoredLikeAShot) {
    // The firer at the hunter's eye, one and a half units from the deer's flank, facing it.
    loadScene(huntScene(animal("Deer", vec3(0, 0, 0), "", R"("_states": "IDLE")") + R"(,
        {"id": "firer", "name": "Firer", "position": [-1.5, 0.75, 0], "rotation": [0, 90, 0],
         "components": [{"type": "RaycastFirer"}]})"));
    player().transform().setPosition(vec3(-1.5f, 0, 0));
    gp().StartGame();
    w.step();
    auto& firer = w.get<kits::RaycastFirer>("Firer");
    ASSERT_TRUE(firer.meleeShot());
    EXPECT_EQ(dm("Deer").hp, 50);
    EXPECT_FALSE(dm("Deer").isDead());
    EXPECT_EQ(ai("Deer")._states, States::RUN) << "a stabbed deer that lives runs";
    ASSERT_TRUE(firer.meleeShot());
    EXPECT_TRUE(dm("Deer").isDead());
    EXPECT_EQ(gp().killedanimals, 1);
    EXPECT_EQ(score().Score, 10) << "a body kill at 1.5 units: 10 x (trunc(0.15) + 1)";
    EXPECT_NEAR(dm("Deer").lastDistance(), 1.5f, 0.05f);
    firer.meleeShot();  // a dead animal takes no more
    EXPECT_EQ(gp().killedanimals, 1);
}

TEST_F(MeleeAndBlastTest, AGrenadesBlastKillsNearAnimalsOnceAndHurtsFartherOnesLess) {
    // The blast half a unit from the deer's body, 3 from the wolf's; the stag stands outside it.
    loadScene(huntScene(animal("Deer", vec3(0, 0, 0)) + ", " + animal("Wolf", vec3(4, 0, 0)) + ", " +
                        animal("Stag", vec3(12, 0, 0)) + R"(,
        {"prefab": "Explosion", "id": "boom", "active": false, "position": [0.77, 0.6, 0]})"));
    gp().StartGame();
    w.step();
    const int wolfHp = dm("STANDARD_WOLF").hp, stagHp = dm("STAG").hp;
    w.find("Explosion").setActive(true);
    w.step();
    auto& boom = w.get<game::explosionForce>("Explosion");
    EXPECT_FLOAT_EQ(boom.blastDamage(0), 150.0f);
    EXPECT_FLOAT_EQ(boom.blastDamage(5), 37.5f);
    EXPECT_FLOAT_EQ(boom.blastDamage(9), 37.5f);

    EXPECT_TRUE(dm("Deer").isDead());
    // Its body half a unit from the centre: 150 x (1 - 0.75 x 0.1), once, although both of its
    // zones are in the blast.
    EXPECT_EQ(dm("Deer").hp, 100 - static_cast<int>(boom.blastDamage(0.5f)));
    EXPECT_EQ(gp().killedanimals, 1);
    EXPECT_EQ(score().Score, 10 * 5) << "scored at the hunter's distance, 40 units";
    // The wolf: its nearest collider 3 units off, so 150 x (1 - 0.75 x 0.6) = 82, and it charges.
    const int hurt = wolfHp - dm("STANDARD_WOLF").hp;
    EXPECT_GT(hurt, 60);
    EXPECT_LT(hurt, 100);
    EXPECT_FALSE(dm("STANDARD_WOLF").isDead());
    EXPECT_TRUE(dm("STANDARD_WOLF").attack);
    EXPECT_EQ(dm("STAG").hp, stagHp);
}

}  // namespace
