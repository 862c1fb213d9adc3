// The helicopter cutscene's sequences on the shared screen fader: what fires under a covered
// screen and when, the delayed start, queued repeats, and the rig prefab's own chain in the
// scripted mission fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ScriptedTestSupport.h"
#include "missions/HelicopterCutscene.h"

namespace {

using game::HelicopterCutscene;

class CutsceneTest : public scripted::ScriptedTest {
protected:
    void SetUp() override {
        cutscene = w.engine().createObject("Cutscene")->addComponent<HelicopterCutscene>();
        listen(cutscene->OnCall, "call");
        listen(cutscene->OnCall_2, "camera");
        listen(cutscene->OnCall_3, "mission");
        // Every event also notes how far the screen was covered at that moment.
        auto noteAlpha = [this](const eng::Value&) {
            alphaAtEvent.push_back(fader::Fader::instance().alpha());
        };
        cutscene->OnCall_2.addListener(noteAlpha);
        cutscene->OnCall_3.addListener(noteAlpha);
        w.step();
        t0 = now();
    }
    // Runs to `t` seconds after t0, noting the fader's alpha after every frame.
    void runTo(double t) {
        while (now() < t0 + t - 1e-9) {
            w.step();
            samples.push_back({now() - t0, fader::Fader::instance().alpha()});
        }
    }
    float alphaAt(double t) {
        runTo(t);
        return fader::Fader::instance().alpha();
    }
    double at(const std::string& name, int nth = 0) {
        int n = 0;
        for (const scripted::Fired& f : journal)
            if (f.name == name && n++ == nth) return f.time - t0;
        return -1;
    }

    struct Sample {
        double t;
        float alpha;
    };
    HelicopterCutscene* cutscene = nullptr;
    double t0 = 0;
    std::vector<Sample> samples;
    std::vector<float> alphaAtEvent;
};

constexpr double kFrame = 1.0 / 60.0;

TEST_F(CutsceneTest, FadeInOutMovesTheCameraUnderAFullyCoveredScreen) {
    cutscene->FadeInOut();
    EXPECT_NEAR(alphaAt(0.5), 0.5f, 0.02f);
    EXPECT_NEAR(alphaAt(1.0), 1.0f, 1e-4f);
    EXPECT_EQ(fired("camera"), 0);
    EXPECT_NEAR(alphaAt(1.9), 1.0f, 1e-4f);
    EXPECT_EQ(fired("camera"), 0);
    runTo(2.05);
    ASSERT_EQ(fired("camera"), 1);
    EXPECT_NEAR(at("camera"), 2.0, 1.5 * kFrame);
    EXPECT_FLOAT_EQ(alphaAtEvent.at(0), 1.0f) << "fired only once the screen is covered";
    // The fade back starts after the event: the screen stays covered up to the event's frame.
    for (const Sample& s : samples) {
        if (s.t >= 1.0 && s.t <= at("camera")) {
            EXPECT_FLOAT_EQ(s.alpha, 1.0f) << "at " << s.t;
        }
    }
    EXPECT_NEAR(alphaAt(2.5), 0.5f, 0.05f);
    EXPECT_NEAR(alphaAt(3.05), 0.0f, 1e-4f);
    EXPECT_EQ(fired("camera"), 1);
    EXPECT_EQ(fired("mission"), 0);
    EXPECT_EQ(fired("call"), 0);
}

TEST_F(CutsceneTest, StartMatchStartsTheMissionFiveSecondsLater) {
    cutscene->StartMatch();
    EXPECT_NEAR(alphaAt(2.95), 0.0f, 1e-4f) << "nothing happens for the first three seconds";
    EXPECT_NEAR(alphaAt(4.0), 1.0f, 1e-4f);
    EXPECT_EQ(fired("mission"), 0);
    runTo(5.1);
    ASSERT_EQ(fired("mission"), 1);
    EXPECT_NEAR(at("mission"), 5.0, 2.5 * kFrame);
    EXPECT_FLOAT_EQ(alphaAtEvent.at(0), 1.0f);
    EXPECT_GT(alphaAt(5.5), 0.2f);
    EXPECT_NEAR(alphaAt(6.1), 0.0f, 1e-4f);
    EXPECT_EQ(fired("camera"), 0);
}

TEST_F(CutsceneTest, SequencesStartedTwiceRunOneAfterTheOther) {
    cutscene->FadeInOut();
    cutscene->FadeInOut();
    runTo(6.2);
    ASSERT_EQ(fired("camera"), 2);
    EXPECT_NEAR(at("camera", 0), 2.0, 1.5 * kFrame);
    EXPECT_NEAR(at("camera", 1), 5.0, 2.5 * kFrame);
    EXPECT_FLOAT_EQ(alphaAtEvent.at(1), 1.0f);
    EXPECT_NEAR(fader::Fader::instance().alpha(), 0.0f, 1e-4f);
}

TEST_F(CutsceneTest, CallFuncFiresAtOnce) {
    cutscene->CallFunc();
    EXPECT_EQ(fired("call"), 1);
    EXPECT_EQ(first("call")->frame, eng::Time::frameCount());
    EXPECT_FALSE(fader::Fader::instance().busy());
}

TEST_F(CutsceneTest, TheSequenceWaitsWhileGameTimeStands) {
    cutscene->FadeInOut();
    runTo(1.5);
    eng::Time::setTimeScale(0);
    w.seconds(10);
    EXPECT_EQ(fired("camera"), 0);
    eng::Time::setTimeScale(1);
    const double resumed = now();
    ASSERT_TRUE(runUntil([&] { return fired("camera") == 1; }, 1));
    EXPECT_NEAR(now() - resumed, 0.5, 2 * kFrame);
}

// The rig prefab in the fixture runs itself: the fly-in ends in FadeInOut, the camera move starts
// the match, and the mission start switches the rocket set on.
class CutsceneRigTest : public scripted::ScriptedTest {};

TEST_F(CutsceneRigTest, FlyInThenCameraMoveThenMissionStart) {
    ASSERT_TRUE(w.load("ScriptedMission"));
    EXPECT_TRUE(active("HelicopterCutscene/FlyByCamera"));
    w.seconds(8.9);
    EXPECT_FALSE(active("Signals/CameraMoved"));
    EXPECT_GT(fader::Fader::instance().alpha(), 0.5f);
    w.seconds(1.2);  // about 10 s: covered, the camera moves
    EXPECT_TRUE(active("Signals/CameraMoved"));
    EXPECT_FALSE(active("HelicopterCutscene/FlyByCamera"));
    EXPECT_TRUE(active("HelicopterCutscene/Helicopter/CabinCamera"));
    EXPECT_FALSE(active("Signals/MissionStarted"));
    w.seconds(4.7);  // about 14.8 s: still waiting under the second cover
    EXPECT_FALSE(active("Signals/MissionStarted"));
    EXPECT_FALSE(active("RocketAmbush"));
    w.seconds(0.4);  // about 15.2 s: the match has started
    EXPECT_TRUE(active("Signals/MissionStarted"));
    EXPECT_TRUE(active("RocketAmbush"));
    EXPECT_FALSE(active("HelicopterCutscene/Helicopter/CabinCamera"));
    EXPECT_GT(fader::Fader::instance().alpha(), 0.7f);
    w.seconds(1.0);
    EXPECT_NEAR(fader::Fader::instance().alpha(), 0.0f, 1e-4f);
}

}  // namespace
