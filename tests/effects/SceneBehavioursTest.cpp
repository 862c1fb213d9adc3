// The main menu's reveal, the random rain, the self-deactivating objects.
#include "EffectsTestSupport.h"
#include "effects/MyMainMenuEffectScript.h"
#include "effects/RandomRain.h"
#include "platform/engine/Random.h"

namespace {

// The length of one step; activity is sampled only after whole steps, so the tolerances below are
// counted in it.
constexpr double kFrame = 1.0 / 60.0;

// ---- menu reveal -----------------------------------------------------------------------------

class RevealTest : public effectstest::EffectsTest {
protected:
    // Builds the JSON by hand: each object entry brings its own leading comma because it follows
    // the Menu object, while the first reference has none. Two targets give the references "#t0",
    // "#t1" and inactive objects named T0 and T1; no targets give an empty list.
    void makeMenu(int targets) {
        std::string objects, refs;
        for (int i = 0; i < targets; ++i) {
            const std::string n = std::to_string(i);
            objects += R"(, {"id": "t)" + n + R"(", "name": "T)" + n + R"(", "active": false})";
            refs += std::string(i ? ", " : "") + "\"#t" + n + "\"";
        }
        // A failed assertion returns from this helper only, so the calling test would still run
        // on, with the start time not set.
        ASSERT_TRUE(w.loadJson("Menu", R"({"objects": [{"name": "Menu", "components": [
            {"type": "MyMainMenuEffectScript", "targets": [)" +
                                           refs + "]}]}" + objects + "]}"));
        start = now();
    }
    // -1 means the change has not been seen, which is safe as a marker because measured times are
    // never negative.
    struct Interval {
        double on = -1, off = -1;
    };
    // When each target came on and went off, over `seconds`.
    std::vector<Interval> watch(int targets, double seconds) {
        std::vector<Interval> out(static_cast<size_t>(targets));
        std::vector<int> shows(static_cast<size_t>(targets), 0);
        const double end = now() + seconds;
        while (now() < end) {
            w.step();
            int on = 0;
            for (int i = 0; i < targets; ++i) {
                const bool a = active("T" + std::to_string(i));
                Interval& v = out[static_cast<size_t>(i)];
                if (a) ++on;
                // The first sighting fixes the start and later frames leave it alone; the end is
                // likewise written once. Being active with an end already recorded therefore means
                // a second showing.
                if (a && v.on < 0) v.on = now() - start, ++shows[static_cast<size_t>(i)];
                if (!a && v.on >= 0 && v.off < 0) v.off = now() - start;
                if (a && v.off >= 0) ADD_FAILURE() << "T" << i << " shown twice";
            }
            EXPECT_LE(on, 1) << "two targets shown at once at " << now() - start;
        }
        return out;
    }
    double start = 0;
};

TEST_F(RevealTest, ThreeTargetsAreShownInTurnForAFifthOfASecondEach) {
    makeMenu(3);
    const auto v = watch(3, 3.0);
    // Target 2, for example, is due at 1.0 + 2 x (0.2 + 0.0167), about 1.43 s, with three frames
    // of slack.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("target " + std::to_string(i));
        // Both times must be real before they are subtracted, or the -1 markers would enter the
        // differences.
        ASSERT_GE(v[i].on, 0);
        ASSERT_GE(v[i].off, 0);
        // Each start comes a frame after the previous end, so the frames add up along the sequence.
        EXPECT_NEAR(v[i].on, 1.0 + (0.2 + kFrame) * i, 3 * kFrame);
        EXPECT_NEAR(v[i].off - v[i].on, 0.2, kFrame + 1e-6);
        if (i > 0) {
            EXPECT_NEAR(v[i].on - v[i - 1].off, kFrame, 1e-6);  // a frame after the last one went
        }
    }
    EXPECT_EQ(w.get<game::MyMainMenuEffectScript>("Menu").nextIndex(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(active("T" + std::to_string(i)));
}

TEST_F(RevealTest, NoTargetsNothingHappens) {
    makeMenu(0);
    w.seconds(2);
    EXPECT_EQ(w.get<game::MyMainMenuEffectScript>("Menu").nextIndex(), 0);
}

TEST_F(RevealTest, SwitchedOffWhileATargetShowsTheSequenceStopsThere) {
    makeMenu(3);
    // Falls inside the first showing, which runs from about 1.0 to 1.2 s.
    w.seconds(1.1);
    ASSERT_TRUE(active("T0"));
    w.find("Menu").setActive(false);
    w.seconds(1);
    w.find("Menu").setActive(true);  // does not start again
    w.seconds(2);
    // The targets are separate root objects, so switching the menu off does not hide them; with
    // the sequence stopped, nothing takes T0 down.
    EXPECT_TRUE(active("T0"));
    EXPECT_FALSE(active("T1"));
    EXPECT_FALSE(active("T2"));
    EXPECT_FALSE(w.get<game::MyMainMenuEffectScript>("Menu").check);
}

// ---- rain --------------------------------------------------------------------------------------

class RainTest : public effectstest::EffectsTest {
protected:
    // Looked up at each call rather than kept, since the tests load the scene anew for every seed.
    render::RainEffect& rain() { return w.get<render::RainEffect>("Camera"); }
};

TEST_F(RainTest, TheRainComesOnWhenTheDrawIsOne) {
    int on = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        // The first seeding predicts the draw, 0 or 1, and the second rewinds the generator so
        // that the component draws the same number. This holds only while nothing else draws
        // between the load and the end of the step.
        eng::Random::seed(seed);
        const bool expect = eng::Random::range(0, 2) == 1;
        eng::Random::seed(seed);
        ASSERT_TRUE(w.loadJson("Field", R"({"objects": [{"name": "Camera", "components": [
            {"type": "RainEffect", "enabled": false}, {"type": "RandomRain"}]}]})"));
        w.step();
        EXPECT_EQ(rain().enabled(), expect) << "seed " << seed;
        on += rain().enabled();
    }
    // About half of the loads.
    EXPECT_GT(on, 8);
    EXPECT_LT(on, 32);
}

// The effect starts enabled here, so a draw of 0 must leave it as it is rather than switch it off.
TEST_F(RainTest, ItNeverSwitchesTheRainOff) {
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        eng::Random::seed(seed);
        ASSERT_TRUE(w.loadJson("Field", R"({"objects": [{"name": "Camera", "components": [
            {"type": "RainEffect"}, {"type": "RandomRain"}]}]})"));
        w.step();
        EXPECT_TRUE(rain().enabled());
    }
}

TEST_F(RainTest, WithoutARainEffectItReportsASetUpError) {
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        eng::Random::seed(seed);
        ASSERT_TRUE(w.loadJson(
            "Field", R"({"objects": [{"name": "Camera", "components": [{"type": "RandomRain"}]}]})"));
        w.step();
    }
    // Read once after the loop, so an error logged under any one of the ten seeds is enough.
    EXPECT_TRUE(w.log().containsError("RandomRain on \"Camera\": has no RainEffect on its object"));
}

// ---- self-deactivating objects -----------------------------------------------------------------

class AutoDeactivateTest : public effectstest::EffectsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.loadJson(
            "Hud", R"({"objects": [{"name": "Notice", "components": [{"type": "AutoDeactivate"}]}]})"));
    }
};

TEST_F(AutoDeactivateTest, OffTwoSecondsAfterEachShowing) {
    // 1.98 s and then 2.02 s enclose the two-second limit with a little more than a frame on
    // either side.
    w.seconds(1.98);
    EXPECT_TRUE(active("Notice"));
    w.seconds(0.04);
    EXPECT_FALSE(active("Notice"));
    w.seconds(0.5);
    w.find("Notice").setActive(true);
    w.seconds(1.98);
    EXPECT_TRUE(active("Notice"));
    w.seconds(0.04);
    EXPECT_FALSE(active("Notice"));
}

TEST_F(AutoDeactivateTest, ShownAgainBeforeItWentOffItGetsTheFullTwoSeconds) {
    w.seconds(1.0);
    w.find("Notice").setActive(false);
    w.seconds(0.5);
    w.find("Notice").setActive(true);
    w.seconds(0.6);  // past the first showing's two seconds
    EXPECT_TRUE(active("Notice"));
    w.seconds(1.38);
    EXPECT_TRUE(active("Notice"));
    w.seconds(0.04);
    EXPECT_FALSE(active("Notice"));
}

TEST_F(AutoDeactivateTest, GameTimeHoldsIt) {
    eng::Time::setTimeScale(0);
    w.seconds(5);
    EXPECT_TRUE(active("Notice"));
    eng::Time::setTimeScale(1);
    // The full two seconds are still to run, so none of the frozen frames counted towards them.
    w.seconds(2.02);
    EXPECT_FALSE(active("Notice"));
}

}  // namespace
