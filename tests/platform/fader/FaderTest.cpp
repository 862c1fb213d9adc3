// The screen fader's queue: cover, run a routine and wait for it, uncover, strictly in turn, on
// scaled time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/fader/Fader.h"
#include "support/TestWorld.h"

using fader::Fader;

namespace {

// A screen controller's switch routine: waits a second, then acts.
class Panel : public eng::Component {
public:
    std::string label = "p";
    // Stays null for a Panel built from scene JSON, as in TheFaderOutlivesSceneLoads; only panel()
    // sets it, so note() has to check it.
    std::vector<std::string>* journal = nullptr;
    // Here and in the two fields below, -1 means the step was never reached. No real frame count
    // or alpha is negative, so tests can assert that a routine did not run.
    int64_t startedFrame = -1;
    int64_t actedFrame = -1;
    float alphaWhenActing = -1;

    static void bind(eng::Binder<Panel>& b) {
        b.field("label", &Panel::label);
        b.method("Switch", &Panel::Switch);
        b.method("Instant", &Panel::Instant);
    }
    // At a time scale of 1 the wait is 60 frames, so a start on frame 60 acts on frame 120. If the
    // object is switched off during the wait, nothing after the co_await runs and actedFrame stays
    // -1.
    eng::Routine Switch() {
        startedFrame = eng::Time::frameCount();
        note("start");
        co_await eng::Seconds(1.0f);
        actedFrame = eng::Time::frameCount();
        alphaWhenActing = Fader::instance().alpha();
        note("act");
    }
    // Ends without waiting.
    eng::Routine Instant() {
        startedFrame = eng::Time::frameCount();
        note("instant");
        co_return;
    }

private:
    void note(const std::string& what) {
        // Entries read like "a.start@60". The frame number lets one comparison check both the
        // order and the timing of several panels.
        if (journal) journal->push_back(label + "." + what + "@" + std::to_string(eng::Time::frameCount()));
    }
};

// Queues a cover from its update on a chosen frame, as a tap handler does.
class Tapper : public eng::Component {
public:
    int64_t onFrame = 5;
    void update() override {
        // The equality test makes this queue a single cover, on one frame; a >= here would queue
        // another on each later frame.
        if (eng::Time::frameCount() == onFrame) Fader::instance().fadeIn(1);
    }
};

class FaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fader::registerTypes();
        auto& r = eng::TypeRegistry::instance();
        r.add<Panel>("Panel");
        r.add<Tapper>("Tapper");
    }
    Panel& panel(const std::string& label) {
        auto* p = w.engine().createObject(label)->addComponent<Panel>();
        p->label = label;
        p->journal = &journal;
        return *p;
    }
    // Steps to frame `f` (60 frames a second) and returns the alpha there.
    float at(int64_t f) {
        while (w.engine().time().frameCount < f) w.step();
        // Time only moves forward: asking for a frame already passed steps nothing and returns the
        // present alpha. Calls in a test must therefore go in rising frame order.
        return Fader::instance().alpha();
    }
    test::TestWorld w;
    std::vector<std::string> journal;
};

TEST_F(FaderTest, CoverRoutineUncoverTimeline) {
    Panel& p = panel("menu");
    Fader& f = Fader::instance();
    EXPECT_EQ(f.alpha(), 0.0f);
    // This passes a callable that makes the routine, while other tests pass the name registered in
    // Panel::bind. The callable is not run until its turn comes, which is why startedFrame is 60
    // and not 0.
    f.fadeIn(1).runRoutine(p, [&p] { return p.Switch(); }).fadeOut(1);
    EXPECT_EQ(f.pending(), 3u);
    EXPECT_NEAR(at(30), 0.5f, 1e-4f);
    EXPECT_LT(at(59), 1.0f);
    EXPECT_EQ(at(60), 1.0f) << "covered fully at 1 s";
    EXPECT_EQ(p.startedFrame, 60) << "the routine starts on the frame the cover ends";
    EXPECT_EQ(at(119), 1.0f);
    EXPECT_EQ(p.actedFrame, -1);
    EXPECT_EQ(at(120), 1.0f);
    EXPECT_EQ(p.actedFrame, 120) << "acts at 2 s";
    EXPECT_EQ(p.alphaWhenActing, 1.0f) << "while covered";
    EXPECT_NEAR(at(150), 0.5f, 1e-4f) << "the uncover starts on the frame the routine ended";
    EXPECT_GT(at(179), 0.0f);
    EXPECT_EQ(at(180), 0.0f) << "uncovered at 3 s";
    EXPECT_FALSE(f.busy());
}

TEST_F(FaderTest, ASecondChainQueuedDuringTheFirstWaitsItsTurn) {
    Panel& a = panel("a");
    Panel& b = panel("b");
    Fader& f = Fader::instance();
    f.fadeIn(1).runRoutine(a, "Switch").fadeOut(1);
    at(90);  // mid-routine of the first chain
    // Queued while the first chain still has its routine and uncover to go. The first ends at 180,
    // so the second covers from 180 to 240, runs its routine to 300 and uncovers by 360.
    f.fadeIn(1).runRoutine(b, "Switch").fadeOut(1);
    EXPECT_EQ(at(150), 0.5f);
    EXPECT_EQ(at(180), 0.0f) << "the first chain uncovers in full first";
    EXPECT_EQ(b.startedFrame, -1);
    EXPECT_NEAR(at(210), 0.5f, 1e-4f) << "then the second covers";
    EXPECT_EQ(at(240), 1.0f);
    EXPECT_EQ(at(360), 0.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.start@60", "a.act@120", "b.start@240", "b.act@300"}));
    EXPECT_EQ(b.alphaWhenActing, 1.0f);
}

TEST_F(FaderTest, ScaledTimeHoldsAndStretchesTheFades) {
    Panel& p = panel("p");
    Fader& f = Fader::instance();
    f.fadeIn(1).runRoutine(p, "Switch").fadeOut(1);
    at(30);
    // Half the cover is done by now. The 100 held frames add nothing, the 30 at half speed add
    // 0.25, and the last 0.25 takes 15 frames at full speed, which gives frame 175.
    eng::Time::setTimeScale(0);
    EXPECT_NEAR(at(130), 0.5f, 1e-4f) << "a time scale of 0 holds the fader";
    EXPECT_EQ(p.startedFrame, -1);
    eng::Time::setTimeScale(0.5f);
    EXPECT_NEAR(at(160), 0.75f, 1e-4f) << "half speed: 30 frames are a quarter second";
    eng::Time::setTimeScale(1);
    EXPECT_LT(at(174), 1.0f);
    EXPECT_EQ(at(175), 1.0f);
    EXPECT_EQ(p.startedFrame, 175);
}

TEST_F(FaderTest, ARoutineThatEndsAtOnceHandsOverOnTheSameFrame) {
    Panel& p = panel("p");
    // The routine starts and ends on frame 60, so the uncover counts from 60 and is done at 120. A
    // frame lost in the handover would shift both later checks.
    Fader::instance().fadeIn(1).runRoutine(p, "Instant").fadeOut(1);
    EXPECT_EQ(at(60), 1.0f);
    EXPECT_EQ(p.startedFrame, 60);
    EXPECT_NEAR(at(90), 0.5f, 1e-4f);
    EXPECT_EQ(at(120), 0.0f);
}

TEST_F(FaderTest, AFadeQueuedInAnUpdateCountsFromThatFrame) {
    w.engine().createObject("Tap")->addComponent<Tapper>()->onFrame = 5;
    EXPECT_EQ(at(5), 0.0f);
    EXPECT_LT(at(64), 1.0f);
    EXPECT_EQ(at(65), 1.0f) << "as a 1 s routine wait started on frame 5 would";
}

TEST_F(FaderTest, RoutineTaskEndsWhenItsObjectIsSwitchedOffOrGone) {
    Panel& a = panel("a");
    Panel& gone = panel("gone");
    Panel& hidden = panel("hidden");
    Fader& f = Fader::instance();
    f.fadeIn(1).runRoutine(a, "Switch").runRoutine(gone, "Switch").runRoutine(hidden, "Switch").fadeOut(1);
    // Both objects go before the queue reaches their tasks, so this covers skipping a routine that
    // never began; switching off a later covers stopping one under way.
    w.engine().destroy(&gone.gameObject());
    hidden.gameObject().setActive(false);
    at(90);
    EXPECT_EQ(a.startedFrame, 60);
    // Switched off between frames 90 and 91. On frame 91 this task and the two skipped ones all
    // end, so the uncover counts from 91: half done at 121, clear at 151.
    a.gameObject().setActive(false);  // stops its routine half-way
    EXPECT_EQ(at(91), 1.0f);
    EXPECT_NEAR(at(121), 0.5f, 1e-4f) << "the uncover followed at once";
    EXPECT_EQ(at(151), 0.0f);
    EXPECT_EQ(a.actedFrame, -1);
    EXPECT_EQ(hidden.startedFrame, -1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.start@60"}));
    EXPECT_FALSE(w.log().anyContaining("not active")) << "a skipped task writes no error";
}

TEST_F(FaderTest, UnknownRoutineNameEndsTheTaskWithItsError) {
    Panel& p = panel("p");
    Fader::instance().runRoutine(p, "NoSuchRoutine").fadeIn(0.5f);
    // Queued between frames, the routine task is tried in frame 1's fader step; the cover
    // counts from there.
    EXPECT_LT(at(30), 1.0f);
    // Half a second is 30 frames, counted from frame 1 and not from 0.
    EXPECT_EQ(at(31), 1.0f);
    EXPECT_TRUE(w.log().anyContaining("NoSuchRoutine"));
}

TEST_F(FaderTest, CoverFromWhereItIsAndZeroLengthFades) {
    Fader& f = Fader::instance();
    // Even a zero-length fade is queued, and takes effect in the next step.
    f.fadeIn(0);
    EXPECT_EQ(at(1), 1.0f);
    f.fadeIn(1);  // already covered: stays covered, no flash back to clear
    EXPECT_EQ(at(2), 1.0f);
    // Lets the one-second cover queued after frame 1 run out, so that the uncover below counts
    // from 61 and is half done at 91.
    at(61);
    f.fadeOut(1);
    EXPECT_NEAR(at(91), 0.5f, 1e-4f);
    // Drops the uncover half-way; without this the alpha would reach 0 at frame 121.
    f.cancelAll();
    EXPECT_EQ(at(200), 0.5f) << "cancelled: the alpha stays where it was";
    EXPECT_FALSE(f.busy());
}

TEST_F(FaderTest, TheFaderOutlivesSceneLoads) {
    ASSERT_TRUE(w.loadJson("A", R"({"objects": [{"name": "Menu", "components": [{"type": "Panel"}]}]})"));
    Panel& p = w.get<Panel>("Menu");
    Fader::instance().fadeIn(1).runRoutine(p, "Switch").fadeOut(1);
    at(30);
    // Loading B removes the Panel while its routine task is still queued. That task ends on frame
    // 60 without the one-second wait, so the uncover runs from 60 to 120.
    ASSERT_TRUE(w.loadJson("B", R"({"objects": []})"));
    EXPECT_NEAR(at(31), 31.0f / 60.0f, 1e-4f) << "the cover goes on in the new scene";
    EXPECT_EQ(at(60), 1.0f);
    EXPECT_EQ(at(120), 0.0f) << "the routine's component went with its scene, so the uncover came next";
}

TEST_F(FaderTest, ColourAndOverlay) {
    Fader& f = Fader::instance();
    EXPECT_EQ(f.color(), (eng::Color{0, 0, 0, 1})) << "black by default";
    ASSERT_TRUE(w.loadJson("S", R"({"objects": [{"name": "Fx", "components": [
        {"type": "FaderSettings", "color": "#ffffff"}]}]})"));
    // Checked with no step in between: the settings component applies its colour during the load.
    EXPECT_EQ(f.color(), (eng::Color{1, 1, 1, 1}));
    f.fadeIn(1);
    at(15);
    // The overlay joins the scene's colour with the current alpha, here 15 of 60 frames, or 0.25;
    // color() itself keeps an alpha of 1.
    const eng::Color o = f.overlay();
    EXPECT_EQ(o.r, 1.0f);
    EXPECT_NEAR(o.a, 0.25f, 1e-4f);
    EXPECT_EQ(Fader::find(), &f);
}

}  // namespace
