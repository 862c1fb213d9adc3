// The melee attachment, the explosion, the fire effect, the gun handler's start step and the hands'
// inverse kinematics.
#include <set>

#include "platform/anim/AnimComponents.h"
#include "platform/kits/KitTestSupport.h"
#include "platform/render/Camera.h"
#include "state/GameManager.h"
#include "weapons/CharacterIK.h"
#include "weapons/GunFire.h"
#include "weapons/explosionForce.h"
#include "weapons/meleeWeapon.h"
#include "weapons/register_weapons.h"

namespace kittest {
namespace {

using eng::vec3;

// Builds small scenes from JSON text, steps the world and checks what the weapon components did
// through the messages the probes heard, the sounds recorded, the log and the components' own
// state. The fixtures for melee, explosion and gun handler add a scene builder and short helpers
// to this shared base, while the fire effect and hand tests use it directly. Scenes name
// components by type string, so the weapon types are registered in SetUp, ahead of the first
// scene. The gun handler tests also depend on the static GameManager::GunNum, which they set
// before loading because the start step reads it.
class PartsTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        game::registerWeapons();
    }
};

// ---- meleeWeapon ---------------------------------------------------------------------------

class MeleeTest : public PartsTest {
protected:
    // The anims text is pasted into the JSON as it stands, so it has to be a complete array; "[]"
    // gives an empty attack list. The target stands 2 units along z from the firer at the same
    // height, and the strike reaches it through the rayfirer reference, not from the Melee
    // object's own place.
    bool meleeScene(const std::string& anims = R"(["melee_attack_1", "melee_attack_2"])") {
        return scene(
            R"({"id": "firer", "name": "Firer", "position": [0, 1, 0], "components": [{"type": "RaycastFirer"}]},
            {"id": "melee", "name": "Melee", "components": [{"type": "Animation", "clips": "gunmelee"},
               {"type": "AudioSource"},
               {"type": "meleeWeapon", "attackSound": "melee_attack", "myAudioSource": "#melee:AudioSource",
                "attackAnims": )" +
            anims + R"(, "rayfirer": "#firer"}]}, )" + target("Target", vec3(0, 1, 2)));
    }
    anim::AnimationComponent& clips() { return w.get<anim::AnimationComponent>("Melee"); }
};

TEST_F(MeleeTest, StrikeHitsAfterItsDelayAndIgnoresAStrikeWhileItsClipPlays) {
    ASSERT_TRUE(meleeScene());
    w.step();
    auto& m = w.get<game::meleeWeapon>("Melee");
    EXPECT_FLOAT_EQ(m.firedelay, 0.2f);
    // Taken before the message is sent, so the hit's delay is measured from the strike itself.
    const double t0 = w.engine().time().time;
    w.find("Melee").broadcastMessage("melee");
    // No step lies between the message and these checks: clip and sound start inside the call, and
    // only the hit waits. Either clip may be picked, so both are accepted.
    EXPECT_TRUE(clips().isPlaying("melee_attack_1") || clips().isPlaying("melee_attack_2"));
    ASSERT_EQ(recorder().countPlayed("melee_attack"), 1);
    const float pitch = recorder().played().back().pitch;
    EXPECT_GE(pitch, 0.9f);
    EXPECT_LE(pitch, 1.0f + 1e-6f);
    // A second strike while the clip plays changes nothing.
    w.find("Melee").broadcastMessage("melee");
    EXPECT_EQ(recorder().countPlayed("melee_attack"), 1);
    // 0.15 s is still short of the 0.2 s delay; the further 0.1 s brings the total to 0.25 s, just
    // past it.
    w.seconds(0.15);
    EXPECT_TRUE(heard("Damage").empty());
    w.seconds(0.1);
    const auto hits = heard("Damage");
    // A single hit also shows that the ignored second strike queued none of its own, as that one
    // would have been due at the same moment.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_FLOAT_EQ(hits[0].amount, 50.0f);  // the firer's melee shot, always 50
    // The hit can only land on a frame, so it may be off by one frame of 1/60 s: between about
    // 0.183 and 0.217 s.
    EXPECT_NEAR(hits[0].time - t0, 0.2, 1.0 / 60 + 1e-6);
}

TEST_F(MeleeTest, SwitchedOffBeforeTheDelayDropsTheHit) {
    ASSERT_TRUE(meleeScene());
    w.step();
    w.find("Melee").broadcastMessage("melee");
    w.seconds(0.1);
    // Switched off at 0.1 s, halfway through the delay. The 0.3 s that follow run to 0.4 s, so a
    // hit still pending would have been heard.
    w.find("Melee").setActive(false);
    w.seconds(0.3);
    EXPECT_TRUE(heard("Damage").empty());
}

// The sound comes before the check of the attack list, so it is heard even though no clip starts,
// no hit is queued and a log line reports the empty list.
TEST_F(MeleeTest, EmptyAttackListPlaysTheSoundAndStopsThere) {
    ASSERT_TRUE(meleeScene("[]"));
    w.step();
    w.find("Melee").broadcastMessage("melee");
    EXPECT_EQ(recorder().countPlayed("melee_attack"), 1);
    EXPECT_FALSE(clips().isPlaying());
    w.seconds(0.5);
    EXPECT_TRUE(heard("Damage").empty());
    EXPECT_TRUE(w.log().anyContaining("attackAnims is empty"));
}

// ---- explosionForce ------------------------------------------------------------------------

class ExplosionTest : public PartsTest {
protected:
    // An explosion template and bodies around the origin: a unit sphere body 3 units east, one 5.6
    // east (its surface 5.1 away, outside), a static crate with two colliders 2 units north, and a
    // body on a child of a probe 1 unit west.
    bool explosionScene(const std::string& sounds = R"(["explosion_1", "explosion_2", "explosion_3"])",
                        const std::string& fields = "") {
        // The extra fields are pasted straight after the sound list, so they must be empty or
        // begin with a comma. Boom itself stays inactive and serves only as the template that
        // explode() copies. The Rig's collider sits on its child while the probe sits on the
        // parent, so the Rig hears damage only if it is sent upwards.
        return scene(
            R"({"id": "boom", "name": "Boom", "active": false, "components": [{"type": "AudioSource"},
               {"type": "explosionForce", "explodeSounds": )" +
            sounds + fields + R"(, "myrotation": [0, 90, 0]}]},
            {"name": "Near", "position": [3, 1, 0], "components": [{"type": "SphereCollider", "radius": 0.5},
               {"type": "Rigidbody", "mass": 2, "useGravity": false}, {"type": "Probe"}]},
            {"name": "Far", "position": [5.6, 1, 0], "components": [{"type": "SphereCollider", "radius": 0.5},
               {"type": "Rigidbody", "mass": 2, "useGravity": false}, {"type": "Probe"}]},
            {"name": "Crate", "position": [0, 1, 2], "components": [{"type": "BoxCollider", "size": [1, 1, 1]},
               {"type": "SphereCollider", "radius": 0.4}, {"type": "Probe"}]},
            {"name": "Rig", "position": [-1, 1, 0], "components": [{"type": "Probe"}], "children": [
               {"name": "Part", "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]}]})");
    }
    // The copy is placed with no rotation, so any turn seen later comes from myrotation. It
    // removes itself after its wait, so a test that runs that long must hold it in a Ref, not
    // through the returned pointer.
    eng::GameObject* explode(vec3 at = vec3(0, 1, 0)) {
        eng::GameObject* e = w.engine().instantiate(w.find("Boom"), at, eng::quat(1, 0, 0, 0));
        e->setActive(true);
        w.step();  // its first frame
        return e;
    }
    // Being a set, this shows who was hit but hides repeats; hits per collider have to be counted
    // from heard() directly.
    std::set<std::string> damaged() {
        std::set<std::string> s;
        for (const Heard& h : heard("Damage")) s.insert(h.object);
        return s;
    }
};

TEST_F(ExplosionTest, DefaultsPushBodiesWithinFiveUnitsAndSendDamageUpwards) {
    ASSERT_TRUE(explosionScene());
    w.step();
    // The Ref turns false once the object is destroyed, which the last checks rely on.
    eng::Ref<eng::GameObject> e(explode());
    auto& ex = *e->getComponent<game::explosionForce>();
    EXPECT_FLOAT_EQ(ex.radius, 5.0f);
    EXPECT_FLOAT_EQ(ex.power, 200.0f);
    EXPECT_FLOAT_EQ(ex.damage, 150.0f);
    EXPECT_FLOAT_EQ(ex.waitTime, 5.0f);
    // Turned to its set orientation.
    EXPECT_NEAR(e->transform().eulerAngles().y, 90.0f, 1e-3f);
    // "Damage" with 150 upwards from each collider in range, once per collider: the crate has two.
    EXPECT_EQ(damaged(), (std::set<std::string>{"Near", "Crate", "Rig"}));
    int crate = 0;
    for (const Heard& h : heard("Damage")) {
        EXPECT_FLOAT_EQ(h.amount, 150.0f);
        crate += h.object == "Crate";
    }
    EXPECT_EQ(crate, 2);
    // The near body is pushed away and lifted: 200 × (1 − 2.5 / 5) for one step of 0.02 s on 2 kg.
    w.step(4);
    const vec3 v = w.get<phys::Rigidbody>("Near").velocity();
    // The push acts as if from 3 units below the blast's centre: from (0, -2, 0) to the body at
    // (3, 1, 0) is (3, 3, 0), so the body leaves at 45 degrees upwards.
    const vec3 dir = glm::normalize(vec3(3, 1, 0) - vec3(0, -2, 0));
    // The falloff uses the distance to the sphere's surface, 3 - 0.5 = 2.5, which halves the force
    // to 100. Over 0.02 s on 2 kg that gives 1 unit per second.
    EXPECT_NEAR(glm::length(v), 200.0f * 0.5f * 0.02f / 2.0f, 0.03f);
    EXPECT_GT(glm::dot(glm::normalize(v), dir), 0.99f);
    EXPECT_EQ(w.get<phys::Rigidbody>("Far").velocity(), vec3(0.0f));
    // Gone after its wait, counted from its first frame.
    w.seconds(4.8);
    // The 4.8 s and the few frames stepped before add up to just under the 5 s wait; the next 0.2
    // s go past it.
    EXPECT_TRUE(e);
    w.seconds(0.2);
    EXPECT_FALSE(e);
}

TEST_F(ExplosionTest, NeverPlaysTheFirstSound) {
    ASSERT_TRUE(explosionScene());
    w.step();
    // Forty rounds make it all but certain that both remaining sounds turn up. If each were picked
    // half the time, the chance of missing one would be 2 x 0.5^40.
    std::set<std::string> heardClips;
    for (int i = 0; i < 40; ++i) {
        recorder().clearPlayed();
        // About 70 units from the bodies, so the rounds neither push nor damage them.
        explode(vec3(50, 1, 50));
        ASSERT_EQ(recorder().played().size(), 1u);
        const audio::PlayRecord& r = recorder().played()[0];
        heardClips.insert(r.clip);
        EXPECT_GE(r.pitch, 0.9f);
        EXPECT_LE(r.pitch, 1.0f + 1e-6f);
    }
    EXPECT_EQ(heardClips, (std::set<std::string>{"explosion_2", "explosion_3"}));
}

TEST_F(ExplosionTest, FewerThanTwoSoundsDoNothingButTheObjectStillGoes) {
    // One sound is below the minimum of two, so damage and push are skipped, yet the removal timer
    // still runs. The wait is cut to 1 s to keep the test short.
    ASSERT_TRUE(explosionScene(R"(["explosion_1"])", R"(, "waitTime": 1)"));
    w.step();
    eng::Ref<eng::GameObject> e(explode());
    EXPECT_TRUE(heard("Damage").empty());
    EXPECT_TRUE(w.log().anyContaining("needs at least two explodeSounds"));
    w.step(4);
    EXPECT_EQ(w.get<phys::Rigidbody>("Near").velocity(), vec3(0.0f));
    w.seconds(1.1);
    EXPECT_FALSE(e);
}

// ---- GunFire ---------------------------------------------------------------------------------

TEST_F(PartsTest, FireEffectPlaysItsStateEachTimeItIsShown) {
    ASSERT_TRUE(scene(R"({"name": "Flash", "active": false, "components": [
        {"type": "Animator", "controller": "gunfire"}, {"type": "GunFire"}]})"));
    w.step();
    eng::GameObject& flash = w.find("Flash");
    auto& fire = w.get<game::GunFire>("Flash");
    flash.setActive(true);
    // Counted without a step in between: the play happens during activation.
    EXPECT_EQ(fire.plays(), 1);
    EXPECT_EQ(w.get<anim::AnimatorComponent>("Flash").currentState(), "0");
    w.seconds(0.2);  // the state has run out
    flash.setActive(false);
    flash.setActive(true);
    EXPECT_EQ(fire.plays(), 2);
    ASSERT_NE(w.get<anim::AnimatorComponent>("Flash").animator(), nullptr);
    // Zero time in the state shows that the second showing restarted it from the beginning, after
    // the first had run out.
    EXPECT_FLOAT_EQ(w.get<anim::AnimatorComponent>("Flash").animator()->timeInState(), 0.0f);
}

// ---- the gun handler's start step --------------------------------------------------------------

class HandlerStartTest : public PartsTest {
protected:
    // The guns begin with a normalFOV of 10, a value the camera does not use, so a test can tell
    // whether the start step wrote to them. Without the camera, the handler's fpsCamera reference
    // is left out.
    bool handlerScene(bool withCamera = true) {
        std::string guns;
        for (const char* n : {"Rifle", "Sniper", "Shotgun"})
            guns += std::string(guns.empty() ? "" : ", ") + R"({"name": ")" + n +
                    R"(", "components": [{"type": "Gun", "normalFOV": 10}]})";
        return scene(player(R"({"id": "guns", "name": "Guns", "components": [
                {"type": "GunHanddle")" +
                            std::string(withCamera ? R"(, "fpsCamera": "#cam:Camera")" : "") +
                            R"(}, {"type": "GunHanddleStart"}], "children": [)" + guns +
                            R"(, {"name": "Spare", "active": false, "components": [{"type": "Gun"}]}]})"));
    }
    bool active(const std::string& gun) { return w.find("Player/Camera/Guns/" + gun).activeSelf(); }
};

TEST_F(HandlerStartTest, SwitchesToTheChosenGunAndHandsEveryGunTheCamera) {
    game::GameManager::GunNum = 2;
    ASSERT_TRUE(handlerScene());
    // Changed after loading but before the first step, so the guns can get 55 only if the start
    // step reads the camera at that time.
    w.get<render::Camera>("Player/Camera").fieldOfView = 55;  // as it stands when the mission starts
    w.step();
    EXPECT_FALSE(active("Rifle"));
    EXPECT_FALSE(active("Sniper"));
    EXPECT_TRUE(active("Shotgun"));
    auto& h = w.get<kits::GunHanddle>("Player/Camera/Guns");
    ASSERT_EQ(h.guns.size(), 3u);  // the inactive spare is not one of them
    EXPECT_EQ(h.currentGunIndex, 2);
    EXPECT_EQ(h.currentGun.get(), &w.get<kits::Gun>("Player/Camera/Guns/Shotgun"));
    for (auto& g : h.guns) {
        EXPECT_EQ(g->normalCamera.get(), &w.get<render::Camera>("Player/Camera"));
        EXPECT_FLOAT_EQ(g->normalFOV, 55.0f);
    }
    // The scene gives the spare no normalFOV, so 60 is the component's default, untouched by the
    // start step.
    EXPECT_FLOAT_EQ(w.get<kits::Gun>("Player/Camera/Guns/Spare").normalFOV, 60.0f);
}

TEST_F(HandlerStartTest, GunNumOutsideTheListOrNoCameraIsASetUpError) {
    // Indices run from 0 to 2, so 3 is the first one past the end. The error leaves all three guns
    // active, with none chosen.
    game::GameManager::GunNum = 3;
    ASSERT_TRUE(handlerScene());
    w.step();
    EXPECT_TRUE(w.log().anyContaining("no gun 3 among 3"));
    for (const char* g : {"Rifle", "Sniper", "Shotgun"}) EXPECT_TRUE(active(g)) << g;

    // A valid index this time, so the missing camera is the only reason to stop.
    game::GameManager::GunNum = 1;
    ASSERT_TRUE(handlerScene(false));
    w.step();
    EXPECT_TRUE(w.log().anyContaining("the gun handler has no first-person camera"));
    for (const char* g : {"Rifle", "Sniper", "Shotgun"}) EXPECT_TRUE(active(g)) << g;
    // Still the scene's own value: the start step gave up before handing out any view angle.
    EXPECT_FLOAT_EQ(w.get<kits::Gun>("Player/Camera/Guns/Rifle").normalFOV, 10.0f);
}

// ---- CharacterIK -----------------------------------------------------------------------------

TEST_F(PartsTest, HandsHoldTheTargetsAtFullWeightEveryFrame) {
    ASSERT_TRUE(
        scene(R"({"id": "lh", "name": "LeftGrip", "position": [-0.2, 1.2, 0.5], "rotation": [0, 0, 30]},
        {"id": "rh", "name": "RightGrip", "position": [0.2, 1.1, 0.6], "rotation": [10, 0, 0]},
        {"name": "Soldier", "components": [{"type": "Animator", "controller": "handik"},
           {"type": "CharacterIK", "LH": "#lh", "RH": "#rh"}]},
        {"name": "OneHanded", "components": [{"type": "Animator", "controller": "handik"},
           {"type": "CharacterIK", "RH": "#rh"}]})"));
    // Each round checks the grips where the round before left them. The left grip's height is 1.2
    // at first, then 1.0, then 1.1, so a goal set only once would fail in the second round.
    for (int frame = 0; frame < 3; ++frame) {
        w.step();
        const anim::Animator* a = w.get<anim::AnimatorComponent>("Soldier").animator();
        ASSERT_NE(a, nullptr);
        using anim::IkGoal;
        for (IkGoal g : {IkGoal::LeftHand, IkGoal::RightHand}) {
            EXPECT_FLOAT_EQ(a->ikGoal(g).positionWeight, 1.0f);
            EXPECT_FLOAT_EQ(a->ikGoal(g).rotationWeight, 1.0f);
        }
        EXPECT_EQ(a->ikGoal(IkGoal::LeftHand).position, w.find("LeftGrip").transform().position());
        EXPECT_EQ(a->ikGoal(IkGoal::RightHand).position, w.find("RightGrip").transform().position());
        // A quaternion and its negative describe the same rotation, so the absolute dot product is
        // compared with 1, not the components.
        EXPECT_GT(std::abs(glm::dot(a->ikGoal(IkGoal::LeftHand).rotation,
                                    w.find("LeftGrip").transform().rotation())),
                  0.99999f);
        EXPECT_FLOAT_EQ(a->ikGoal(IkGoal::LeftFoot).positionWeight, 0.0f);  // the feet are left alone
        // The targets move; the hands follow in the next frame.
        w.find("LeftGrip").transform().setPosition(vec3(-0.3f, 1.0f + 0.1f * frame, 0.4f));
    }
    // A missing target: one line, and the hand it names is left unset.
    const anim::Animator* one = w.get<anim::AnimatorComponent>("OneHanded").animator();
    // The missing left target does not stop the right hand from following its own.
    EXPECT_EQ(one->ikGoal(anim::IkGoal::RightHand).position, w.find("RightGrip").transform().position());
    // Three frames have run by now, so a count of one shows the message is not repeated every
    // frame.
    EXPECT_EQ(w.log().count("CharacterIK on \"OneHanded\": needs both LH and RH"), 1);
}

}  // namespace
}  // namespace kittest
