// The knife: its defaults, the two cameras' fields of view, the pose steps (resting, running,
// retracted) and the turn, the attack and its delayed hit, the set switch, the grenade throw with
// its spacing, the selector's "doRetract" and "doNormal", and set-up errors.
#include <cmath>

#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/kits/KitTestSupport.h"
#include "platform/render/Camera.h"
#include "weapons/knife.h"
#include "weapons/register_weapons.h"

namespace kittest {
namespace {

using eng::vec3;

class KnifeTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        game::registerWeapons();
    }

    static std::string knifeObject(const std::string& extraFields = "") {
        return R"({"id": "knife", "name": "Knife", "position": [0.2, -0.25, 0.4], "components": [
            {"type": "Animation", "clips": "knife"},
            {"type": "knife", "normalposition": [0.2, -0.25, 0.4], "player": "#player",
             "myAudioSource": "#ready:AudioSource", "fireAudioSource": "#swing:AudioSource",
             "fireSounds": ["knife_swing_1", "knife_swing_2"], "readySound": "knife_ready",
             "fireAnimsA": ["knife_attack_a1", "knife_attack_a2"], "fireAnimsB": ["knife_attack_b1", "knife_attack_b2"],
             "hideA": "knife_hide_a", "hideB": "knife_hide_b", "readytoA": "knife_ready_a",
             "switchA": "knife_switch_a", "switchB": "knife_switch_b",
             "retractPos": [0.2, -0.6, 0.3], "runposition": [0.1, -0.3, 0.3],
             "rayfirer": "#firer", "grenadethrower": "#thrower", "weaponcamera": "#wcam:Camera")" +
               extraFields + R"(}],
            "children": [{"id": "ready", "name": "Ready", "components": [{"type": "AudioSource"}]},
                         {"id": "swing", "name": "Swing", "components": [{"type": "AudioSource"}]}]})";
    }

    // The player with its cameras, the ray-cast firer, the knife and the grenade thrower; a target
    // 2 units ahead of the camera.
    bool knifeScene(int grenades = 3, const std::string& extraFields = "") {
        return scene(
            player(
                R"({"id": "wcam", "name": "WeaponCamera", "components": [{"type": "Camera", "fieldOfView": 20}]},
                               {"id": "firer", "name": "Firer", "components": [{"type": "RaycastFirer"}]},
                               {"id": "thrower", "name": "Thrower", "active": false, "components": [
                                  {"type": "Animator", "controller": "grenadethrower"},
                                  {"type": "GrenadeThrower", "selector": "#player:WeaponSelector",
                                   "grenade": "#grenade", "releaseDelay": 0.3}]}, )" +
                    knifeObject(extraFields),
                R"(, "weapons": ["#knife"], "grenade": )" + std::to_string(grenades)) +
            R"(, {"id": "grenade", "name": "Grenade", "active": false, "position": [0, -50, 0],
                           "components": [{"type": "Grenade", "fuse": 100}]}, )" +
            target("Target", vec3(0, 1.6f, 2.5f)));
    }

    game::knife& k() { return w.get<game::knife>("Player/Camera/Knife"); }
    anim::AnimationComponent& clips() { return w.get<anim::AnimationComponent>("Player/Camera/Knife"); }
    eng::Transform& pose() { return w.find("Player/Camera/Knife").transform(); }
    kits::WeaponSelector& selector() { return w.get<kits::WeaponSelector>("Player"); }
    // Frames until no clip plays on the knife.
    void settle() {
        for (int i = 0; i < 300 && k().busy(); ++i) w.step();
        ASSERT_FALSE(k().busy());
    }
    // One frame with the button held, then released.
    void tap(const char* button) {
        hold(button);
        w.step();
        hold(button, false);
    }
    int thrown() { return w.get<kits::GrenadeThrower>("Player/Camera/Thrower").thrown(); }
};

TEST_F(KnifeTest, FreshKnifeHasItsDefaults) {
    game::knife fresh;
    EXPECT_FLOAT_EQ(fresh.normalFOV, 65.0f);
    EXPECT_FLOAT_EQ(fresh.weaponnormalFOV, 32.0f);
    EXPECT_FLOAT_EQ(fresh.speed, 2.0f);
    EXPECT_FLOAT_EQ(fresh.range, 2.0f);
    EXPECT_FLOAT_EQ(fresh.runXrotation, 20.0f);
    EXPECT_FLOAT_EQ(fresh.runYrotation, 0.0f);
    EXPECT_FLOAT_EQ(fresh.inaccuracy, 0.02f);
    EXPECT_FLOAT_EQ(fresh.force, 500.0f);
    EXPECT_FLOAT_EQ(fresh.damage, 50.0f);
    EXPECT_TRUE(fresh.setA());
    EXPECT_FALSE(fresh.retracting());
    EXPECT_EQ(fresh.runposition, vec3(0.0f));
    EXPECT_EQ(fresh.normalposition, vec3(0.0f));
    EXPECT_EQ(fresh.retractPos, vec3(0.0f));
}

TEST_F(KnifeTest, BecomesReadyConfiguringTheFirerAndTheSelector) {
    ASSERT_TRUE(knifeScene());
    w.step();
    // Ready clip in set A, ready sound, the firer set from the knife, the aim overlay hidden.
    EXPECT_TRUE(clips().isPlaying("knife_ready_a"));
    EXPECT_TRUE(k().setA());
    EXPECT_EQ(recorder().countPlayed("knife_ready"), 1);
    kits::RaycastFirer* f = k().firer();
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->inaccuracy, 0.02f);
    EXPECT_FLOAT_EQ(f->range, 2.0f);
    EXPECT_FLOAT_EQ(f->force, 500.0f);
    EXPECT_FLOAT_EQ(f->damage, 50.0f);
    EXPECT_EQ(f->projectileCount, 1);
    // The selector's entry for the knife was started at -1, once: later readies leave it.
    EXPECT_EQ(selector().storedAmmo(0), -1);
    k().doNormal();
    k().doNormal();
    EXPECT_EQ(selector().storedAmmo(0), -1);
    // No ammunition: the display reads 0 every frame.
    selector().currentAmmo = 7;
    w.step();
    EXPECT_EQ(selector().currentAmmo, 0);
}

TEST_F(KnifeTest, CamerasEaseToTheKnifesFieldsOfView) {
    ASSERT_TRUE(knifeScene());
    w.step();
    auto& main = w.get<render::Camera>("Player/Camera");
    auto& weapon = w.get<render::Camera>("Player/Camera/WeaponCamera");
    main.fieldOfView = 60;
    weapon.fieldOfView = 20;
    w.engine().frame(0.1);  // t = 0.2 of the way
    EXPECT_NEAR(main.fieldOfView, 61.0f, 1e-4f);
    EXPECT_NEAR(weapon.fieldOfView, 22.4f, 1e-4f);
    w.engine().frame(0.5);  // t = 1: there in one frame
    EXPECT_FLOAT_EQ(main.fieldOfView, 65.0f);
    EXPECT_FLOAT_EQ(weapon.fieldOfView, 32.0f);
    main.fieldOfView = 90;
    w.engine().frame(0.8);  // t clamped to 1
    EXPECT_FLOAT_EQ(main.fieldOfView, 65.0f);
}

TEST_F(KnifeTest, PoseMovesAtMostSpeedTimesTheFrameAndTwiceThatWhileRetracted) {
    ASSERT_TRUE(knifeScene());
    w.step();
    const vec3 rest(0.2f, -0.25f, 0.4f);
    struct Case {
        vec3 offset;
        bool retracted;
        float expectMoved;
        bool lands;
    };
    const Case cases[] = {
        {vec3(1, 0, 0), false, 0.2f, false},      // speed 2 × 0.1 s
        {vec3(0, 0.15f, 0), false, 0.15f, true},  // within reach: lands exactly on the rest pose
        {vec3(0, 0.5f, 0), true, 0.4f, false},    // toward the retracted pose at twice the speed
    };
    for (const Case& c : cases) {
        if (c.retracted) {
            k().startRoutine(k().setThrowGrenade());
            ASSERT_TRUE(k().retracting());
        }
        pose().setLocalPosition(rest + c.offset);
        const vec3 target = c.retracted ? vec3(0.2f, -0.6f, 0.3f) : rest;
        const float before = glm::length(pose().localPosition() - target);
        w.engine().frame(0.1);
        const float after = glm::length(pose().localPosition() - target);
        EXPECT_NEAR(before - after, c.expectMoved, 1e-5f) << c.offset.x << " " << c.offset.y;
        if (c.lands) {
            EXPECT_EQ(pose().localPosition(), target);
        }
    }
}

TEST_F(KnifeTest, RunningTiltsTheKnifeAndStoppingEasesItBack) {
    ASSERT_TRUE(knifeScene());
    w.step();
    hold("Run");
    w.input().setAxis("Vertical", 1.0f);
    w.seconds(0.3);
    EXPECT_TRUE(w.get<kits::PlayerController>("Player").running);
    EXPECT_EQ(k().wanted(), vec3(20, 0, 0));
    w.seconds(2.0);
    const vec3 e = pose().localEulerAngles();
    EXPECT_NEAR(e.x, 20.0f, 0.5f);
    EXPECT_NEAR(glm::length(pose().localPosition() - vec3(0.1f, -0.3f, 0.3f)), 0.0f, 1e-4f);
    hold("Run", false);
    w.input().setAxis("Vertical", 0.0f);
    w.step(2);
    EXPECT_EQ(k().wanted(), vec3(0.0f));
    w.seconds(2.0);
    const float x = pose().localEulerAngles().x;
    EXPECT_TRUE(x < 0.5f || x > 359.5f) << x;
    EXPECT_NEAR(glm::length(pose().localPosition() - vec3(0.2f, -0.25f, 0.4f)), 0.0f, 1e-4f);
}

TEST_F(KnifeTest, AttackPlaysASetClipAndSoundAndHitsThreeTenthsLater) {
    ASSERT_TRUE(knifeScene());
    w.step();
    settle();
    tap("Fire1");
    const double swing = w.engine().time().time;
    const std::string clip(clips().defaultClip());
    EXPECT_TRUE(clip == "knife_attack_a1" || clip == "knife_attack_a2") << clip;
    EXPECT_TRUE(clips().isPlaying(clip));
    // The sound starts with the input, a little higher or lower each time.
    const auto& played = recorder().played();
    ASSERT_FALSE(played.empty());
    const audio::PlayRecord& last = played.back();
    EXPECT_TRUE(last.clip == "knife_swing_1" || last.clip == "knife_swing_2") << last.clip;
    EXPECT_GE(last.pitch, 0.98f);
    EXPECT_LE(last.pitch, 1.08f + 1e-6f);
    EXPECT_TRUE(heard("Damage").empty());
    w.seconds(0.25);
    EXPECT_TRUE(heard("Damage").empty());
    w.seconds(0.1);
    const auto hits = heard("Damage");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object, "Target");
    EXPECT_FLOAT_EQ(hits[0].amount, 50.0f);
    EXPECT_NEAR(hits[0].time - swing, 0.3, 1.0 / 60 + 1e-6);
    // Holding Fire1 attacks again only when the clip has ended.
    hold("Fire1");
    w.step();
    const int swings = recorder().countPlayed("knife_swing_1") + recorder().countPlayed("knife_swing_2");
    EXPECT_EQ(swings, 1);
    settle();
    w.step();
    EXPECT_EQ(recorder().countPlayed("knife_swing_1") + recorder().countPlayed("knife_swing_2"), 2);
}

TEST_F(KnifeTest, AimSwitchesSetsAndFireIsIgnoredWhileTheSwitchPlays) {
    ASSERT_TRUE(knifeScene());
    w.step();
    settle();
    // An axis value of 0.05 is not a press; 0.2 is.
    w.input().setAxis("Aim", 0.05f);
    w.step(2);
    EXPECT_TRUE(k().setA());
    EXPECT_FALSE(k().busy());
    w.input().setAxis("Aim", 0.2f);
    w.step();
    w.input().setAxis("Aim", 0.0f);
    EXPECT_FALSE(k().setA());
    EXPECT_TRUE(clips().isPlaying("knife_switch_b"));
    EXPECT_EQ(recorder().countPlayed("knife_ready"), 2);  // once ready, once for the switch
    // Fire1 during the switch clip does nothing.
    tap("Fire1");
    EXPECT_EQ(recorder().countPlayed("knife_swing_1") + recorder().countPlayed("knife_swing_2"), 0);
    settle();
    // In set B the attack comes from set B's list.
    tap("Fire1");
    const std::string clip(clips().defaultClip());
    EXPECT_TRUE(clip == "knife_attack_b1" || clip == "knife_attack_b2") << clip;
    settle();
    // Both pressed on an idle knife: the set switches back and no attack starts in that frame.
    const int swings = recorder().countPlayed("knife_swing_1") + recorder().countPlayed("knife_swing_2");
    hold("Aim");
    hold("Fire1");
    w.step();
    hold("Aim", false);
    hold("Fire1", false);
    EXPECT_TRUE(k().setA());
    EXPECT_TRUE(clips().isPlaying("knife_switch_a"));
    EXPECT_EQ(recorder().countPlayed("knife_swing_1") + recorder().countPlayed("knife_swing_2"), swings);
}

TEST_F(KnifeTest, GrenadeThrowsNeedASecondBetweenThem) {
    struct Case {
        double gap;
        int throws;
    };
    for (const Case c : {Case{0.8, 1}, Case{1.2, 2}}) {
        ASSERT_TRUE(knifeScene(3));
        w.seconds(1.1);  // past the first second and the ready clip
        ASSERT_FALSE(k().busy());
        tap("ThrowGrenade");
        const float first = selector().lastGrenadeThrowTime;
        EXPECT_NEAR(first, eng::Time::timeSinceLevelLoad(), 1e-4f);
        EXPECT_TRUE(k().retracting());
        EXPECT_TRUE(w.find("Player/Camera/Thrower").activeSelf());
        w.seconds(c.gap - 1.0 / 60);
        tap("ThrowGrenade");
        w.seconds(0.5);
        EXPECT_EQ(selector().grenade, 3 - c.throws) << c.gap;
        EXPECT_EQ(thrown(), c.throws) << c.gap;
        EXPECT_EQ(selector().lastGrenadeThrowTime > first, c.throws == 2) << c.gap;
        // The throw ends after the thrower's "throwAnim" (0.9 s): the knife comes back, the thrower goes.
        w.seconds(1.0);
        EXPECT_FALSE(k().retracting());
        EXPECT_FALSE(w.find("Player/Camera/Thrower").activeSelf());
    }
}

TEST_F(KnifeTest, AGrenadeTapShorterThanAFrameStillThrows) {
    ASSERT_TRUE(knifeScene(3));
    w.seconds(1.1);
    // At a low frame rate the key goes down and up again before the next frame.
    hold("ThrowGrenade");
    hold("ThrowGrenade", false);
    w.step();
    EXPECT_TRUE(k().retracting());
    w.seconds(0.5);
    EXPECT_EQ(selector().grenade, 2);
    EXPECT_EQ(thrown(), 1);
}

TEST_F(KnifeTest, NoGrenadeLeftStartsNoThrow) {
    ASSERT_TRUE(knifeScene(0));
    w.seconds(1.1);
    const float before = selector().lastGrenadeThrowTime;
    tap("ThrowGrenade");
    w.seconds(0.5);
    EXPECT_FALSE(k().retracting());
    EXPECT_EQ(selector().lastGrenadeThrowTime, before);
    EXPECT_FALSE(w.find("Player/Camera/Thrower").activeSelf());
}

TEST_F(KnifeTest, ThrowDoesNotMakeTheKnifeBusyAndNormalEndsTheRetract) {
    ASSERT_TRUE(knifeScene());
    w.seconds(1.1);
    // Into set B first.
    w.input().setAxis("Aim", 1.0f);
    w.step();
    w.input().setAxis("Aim", 0.0f);
    settle();
    ASSERT_FALSE(k().setA());
    tap("ThrowGrenade");
    ASSERT_TRUE(k().retracting());
    EXPECT_FALSE(k().busy());
    // It still attacks while pulled back.
    tap("Fire1");
    EXPECT_TRUE(k().busy());
    EXPECT_EQ(recorder().countPlayed("knife_swing_1") + recorder().countPlayed("knife_swing_2"), 1);
    // "doNormal" during the throw: not retracted at once, the ready clip, set A.
    w.find("Player/Camera/Knife").broadcastMessage("doNormal");
    EXPECT_FALSE(k().retracting());
    EXPECT_TRUE(clips().isPlaying("knife_ready_a"));
    EXPECT_TRUE(k().setA());
}

TEST_F(KnifeTest, SelectorHidesTheKnifeWithItsSetsHideClipAndDropsAPendingHit) {
    ASSERT_TRUE(knifeScene());
    w.step();
    settle();
    // Into set B, then an attack, then hidden before the hit is due.
    w.input().setAxis("Aim", 1.0f);
    w.step();
    w.input().setAxis("Aim", 0.0f);
    settle();
    tap("Fire1");
    w.find("Player/Camera/Knife").broadcastMessage("doRetract");
    EXPECT_TRUE(clips().isPlaying("knife_hide_b"));
    EXPECT_FALSE(k().setA());  // no field changes
    w.find("Player/Camera/Knife").setActive(false);
    w.seconds(0.5);
    EXPECT_TRUE(heard("Damage").empty());
    // Shown again: ready in set A.
    w.find("Player/Camera/Knife").setActive(true);
    w.find("Player/Camera/Knife").broadcastMessage("doNormal");
    EXPECT_TRUE(k().setA());
    EXPECT_TRUE(clips().isPlaying("knife_ready_a"));
}

TEST_F(KnifeTest, MissingReferencesAreReportedOnceAndStopTheirStep) {
    ASSERT_TRUE(knifeScene(3, R"(, "player": null)"));
    w.step(5);
    EXPECT_EQ(w.log().count("knife on \"Player/Camera/Knife\": player is not set"), 1);
    EXPECT_EQ(w.log().count("knife on \"Player/Camera/Knife\": no weapon selector found on player"), 1);
    // The ready steps before the missing selector did run; the per-frame step stops at once.
    EXPECT_FLOAT_EQ(k().firer()->range, 2.0f);
    EXPECT_FALSE(clips().isPlaying("knife_ready_a"));
    auto& main = w.get<render::Camera>("Player/Camera");
    EXPECT_FLOAT_EQ(main.fieldOfView, 60.0f);
}

}  // namespace
}  // namespace kittest
