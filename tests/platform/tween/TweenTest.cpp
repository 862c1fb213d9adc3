// Tweens on the frame loop: easing, timing, delays, loops, scaled time, kill and vanished targets.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/engine/Random.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

using eng::vec3;

namespace {

// Makes a tween and waits a routine of the same length, both on its first frame.
class SameLength : public eng::Component {
public:
    // The value -1 means "not finished yet"; each is set once, to the frame on which its side
    // ended.
    int64_t tweenDone = -1;
    int64_t routineDone = -1;
    // Tween and routine begin in the same call, so a difference between the two recorded frames
    // can only come from how each counts its second.
    void start() override {
        tween::moveLocal(gameObject(), {1, 0, 0}, 1.0f).onComplete([this] {
            tweenDone = eng::Time::frameCount();
        });
        startRoutine(wait());
    }
    // The code after the co_await runs on the frame that resumes the routine, so the frame count
    // has to be read there.
    eng::Routine wait() {
        co_await eng::Seconds(1.0f);
        routineDone = eng::Time::frameCount();
    }
};

// GoogleTest builds a new fixture for each test, so every test has its own world. The member w is
// constructed before SetUp runs, and the types are registered before a test body adds a component.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::registerTypes();
        tween::registerTypes();
        eng::TypeRegistry::instance().add<SameLength>("SameLength");
    }
    eng::GameObject& make(const std::string& name = "Obj") { return *w.engine().createObject(name); }
    // Reads the same local space that moveLocal writes, so a parent's offset does not show up
    // here.
    vec3 pos(eng::GameObject& o) { return o.transform().localPosition(); }
    // A duration in seconds times 60 gives the steps to its end: 0.5 s is 30 steps, 0.6 s is 36.
    test::TestWorld w;  // 60 frames a second
};

TEST(Ease, CurvesKeepTheirEndsAndShape) {
    using tween::Ease;
    struct Case {
        Ease ease;
        float half;
    };
    // The middle value tells the curves apart: in-quad gives 0.5 * 0.5 = 0.25, out-quad mirrors it
    // as 1 - 0.25 = 0.75, and in-sine is 1 - cos(45°) = 0.292893. The in-out curves are symmetric,
    // so they all pass through 0.5. Out-back overshoots, which is why its value lies above 1.
    const Case cases[] = {
        {Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},      {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},  {Ease::InCubic, 0.125f},    {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f}, {Ease::InSine, 0.292893f},  {Ease::OutSine, 0.707107f},
        {Ease::InOutSine, 0.5f},  {Ease::OutBack, 1.087698f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(tween::evaluate(c.ease, 0.0f), 0.0f, 1e-6f) << static_cast<int>(c.ease);
        EXPECT_NEAR(tween::evaluate(c.ease, 1.0f), 1.0f, 1e-6f) << static_cast<int>(c.ease);
        EXPECT_NEAR(tween::evaluate(c.ease, 0.5f), c.half, 1e-5f) << static_cast<int>(c.ease);
        // Progress outside 0..1 is clamped to the nearer end, hence exact equality and no
        // tolerance.
        EXPECT_EQ(tween::evaluate(c.ease, -3.0f), tween::evaluate(c.ease, 0.0f));
        EXPECT_EQ(tween::evaluate(c.ease, 7.0f), tween::evaluate(c.ease, 1.0f));
    }
    // Tests that never call setEase rely on this default, among them the local move and the cash
    // scramble below.
    EXPECT_EQ(tween::kDefaultEase, Ease::OutQuad);
}

TEST_F(TweenTest, LocalMoveEasesOutQuadAndEndsOnTime) {
    eng::GameObject& parent = make("Parent");
    parent.transform().setLocalPosition({100, 0, 0});
    eng::GameObject& o = make();
    // The child has to keep a local x of 0 under the parent at 100, or the halfway value would not
    // be 7.5.
    o.transform().setParent(&parent.transform(), false);
    int completions = 0;
    auto h = tween::moveLocal(o, {10, 0, -20}, 0.6f).onComplete([&] { ++completions; });
    w.step(18);  // half the time: out-quad is three quarters of the way
    EXPECT_NEAR(pos(o).x, 7.5f, 1e-3f);
    EXPECT_NEAR(pos(o).z, -15.0f, 1e-3f);
    // Frame 35 of 36: out-quad gives 1 - (1/36)^2, so x is about 9.992. That is close to the
    // target but not on it, and the tween must still be alive.
    w.step(17);
    EXPECT_LT(pos(o).x, 10.0f);
    EXPECT_TRUE(h.playing());
    EXPECT_EQ(completions, 0);
    w.step();  // frame 36 = 0.6 s
    // Compared exactly: the last frame has to land on the target itself, without rounding error
    // left over from the easing.
    EXPECT_EQ(pos(o), vec3(10, 0, -20));
    EXPECT_NEAR(o.transform().position().x, 110.0f, 1e-4f) << "local, not world";
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(h.valid()) << "removed once complete";
    w.step(10);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tween::TweenSystem::get().count(), 0u);
}

TEST_F(TweenTest, SnappingKeepsWholeUnitsAllTheWay) {
    eng::GameObject& o = make();
    o.transform().setLocalPosition({0.4f, 0, 0});
    // The last argument turns snapping on. Neither the start nor the target is whole, so every
    // whole value seen below comes from rounding, the final 11 and -3 included.
    tween::moveLocal(o, {10.6f, -3.2f, 0}, 1.0f, true).setEase(tween::Ease::Linear);
    std::set<float> xs;
    for (int i = 0; i < 60; ++i) {
        w.step();
        const vec3 p = pos(o);
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
        xs.insert(p.x);
    }
    EXPECT_EQ(pos(o), vec3(11, -3, 0));
    // The way from 0.4 to 10.6 is 0.17 a frame, which rounds to about eleven different values; ten
    // leaves a little room.
    EXPECT_GE(xs.size(), 10u) << "it moved in steps, not in one jump";
}

TEST_F(TweenTest, EndsOnTheFrameOfAnEqualRoutineWait) {
    eng::GameObject& o = make();
    auto* s = o.addComponent<SameLength>();
    // Ten steps more than the second needs, so both sides have ended by the time they are
    // compared.
    w.step(70);
    // Without this check, two sides that never finished would both hold -1 and pass as equal.
    ASSERT_GT(s->tweenDone, 0);
    EXPECT_EQ(s->tweenDone, s->routineDone);
    EXPECT_EQ(s->tweenDone, 61) << "made in frame 1, so 60 frames of 1/60 s later";
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartValueIsReadWhenItBegins) {
    eng::GameObject& o = make();
    // Thirty frames of delay followed by thirty of movement, so the whole takes 60 steps.
    tween::moveLocal(o, {15, 0, 0}, 0.5f).setDelay(0.5f).setEase(tween::Ease::Linear);
    w.step(15);
    EXPECT_EQ(pos(o), vec3(0, 0, 0));
    o.transform().setLocalPosition({5, 0, 0});  // moved while the tween waits
    w.step(15);                                 // 0.5 s: it begins here
    EXPECT_NEAR(pos(o).x, 5.0f, 1e-4f);
    // Frame 45 is halfway through the movement: 5 + (15 - 5) / 2 = 10. A start value read when the
    // tween was made would give 7.5.
    w.step(15);
    EXPECT_NEAR(pos(o).x, 10.0f, 1e-3f) << "halfway from where it was when it began";
    w.step(15);
    EXPECT_EQ(pos(o).x, 15.0f);
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
    eng::GameObject& a = make("A");
    eng::GameObject& b = make("B");
    eng::GameObject& c = make("C");
    int doneA = 0, doneB = 0;
    // With no loop type given, each loop jumps back to the start and climbs again. Three loops of
    // 0.5 s end at frame 90, and the callback fires once for the whole set, not once per loop.
    tween::moveLocal(a, {10, 0, 0}, 0.5f).setEase(tween::Ease::Linear).setLoops(3).onComplete([&] {
        ++doneA;
    });
    tween::moveLocal(b, {10, 0, 0}, 0.5f)
        .setEase(tween::Ease::Linear)
        .setLoops(2, tween::LoopType::Yoyo)
        .onComplete([&] { ++doneB; });
    // A loop count of -1 means no end, so this tween has no completion to wait for.
    auto forever = tween::moveLocal(c, {10, 0, 0}, 0.5f)
                       .setEase(tween::Ease::Linear)
                       .setLoops(-1, tween::LoopType::Yoyo);
    w.step(45);  // 0.75 s: halfway through the second loop
    EXPECT_NEAR(pos(a).x, 5.0f, 1e-3f);
    EXPECT_NEAR(pos(b).x, 5.0f, 1e-3f);
    // Frame 51 is 0.35 s into the second loop, or 0.7 of the way: the restarting tween is at 7 and
    // the yoyo at 10 - 7 = 3.
    w.step(6);  // 0.85 s: the restart loop climbs again, the yoyo comes back
    EXPECT_NEAR(pos(a).x, 7.0f, 1e-3f);
    EXPECT_NEAR(pos(b).x, 3.0f, 1e-3f);
    w.step(9);  // 1.0 s
    EXPECT_EQ(pos(b).x, 0.0f) << "an even yoyo ends where it began";
    EXPECT_EQ(doneB, 1);
    EXPECT_EQ(doneA, 0);
    w.step(30);
    EXPECT_EQ(pos(a).x, 10.0f);
    EXPECT_EQ(doneA, 1);
    w.step(570);
    EXPECT_TRUE(forever.playing()) << "endless loops never complete";
    EXPECT_NEAR(pos(c).x, 0.0f, 1e-3f) << "after 11 s = 22 loops, back at the start";
}

TEST_F(TweenTest, ScaledTimeHoldsAndSlowsItUnscaledIgnoresIt) {
    eng::GameObject& a = make("A");
    eng::GameObject& b = make("B");
    tween::moveLocal(a, {10, 0, 0}, 1.0f).setEase(tween::Ease::Linear);
    tween::moveLocal(b, {10, 0, 0}, 1.0f).setEase(tween::Ease::Linear).setUnscaled();
    w.step(30);
    eng::Time::setTimeScale(0);
    // The unscaled tween needs only 30 of these 60 frames to finish, while the scaled one gets no
    // time at all.
    w.step(60);
    EXPECT_NEAR(pos(a).x, 5.0f, 1e-3f) << "held while the game is paused";
    EXPECT_EQ(pos(b).x, 10.0f) << "an unscaled tween went on";
    eng::Time::setTimeScale(0.5f);
    // At half speed 30 frames add 0.25 s, which moves the scaled tween from 5 to 7.5.
    w.step(30);
    EXPECT_NEAR(pos(a).x, 7.5f, 1e-3f);
    eng::Time::setTimeScale(1);
    // The remaining 0.25 s takes 15 frames at full speed.
    w.step(15);
    EXPECT_EQ(pos(a).x, 10.0f);
}

TEST_F(TweenTest, PauseRestartRewindAndKill) {
    eng::GameObject& o = make();
    int done = 0;
    auto h = tween::moveLocal(o, {10, 0, 0}, 1.0f).setEase(tween::Ease::Linear).onComplete([&] { ++done; });
    w.step(30);
    h.pause();
    w.step(30);
    EXPECT_NEAR(pos(o).x, 5.0f, 1e-3f);
    EXPECT_FALSE(h.playing());
    // Play resumes from where the pause left off: 30 frames before it and 15 after make 0.75 of
    // the way.
    h.play();
    w.step(15);
    EXPECT_NEAR(pos(o).x, 7.5f, 1e-3f);
    h.restart();
    EXPECT_EQ(pos(o).x, 0.0f) << "restart goes back to the start at once";
    w.step(30);
    EXPECT_NEAR(pos(o).x, 5.0f, 1e-3f);
    // Unlike restart, rewind goes back to the start and stays paused, so the 30 steps that follow
    // move nothing until play is called.
    h.rewind();
    w.step(30);
    EXPECT_EQ(pos(o).x, 0.0f);
    h.play();
    // Six frames bring x to about 1, which is neither the start nor the end, so a kill that jumped
    // to either would be noticed.
    w.step(6);
    h.kill();
    const float where = pos(o).x;
    w.step(120);
    EXPECT_EQ(pos(o).x, where) << "killed where it stood";
    EXPECT_EQ(done, 0) << "a plain kill does not complete";
    EXPECT_FALSE(h.valid());
    h.restart();  // harmless on a dead handle
    // Asking for completion through a dead handle must neither move the object to the end nor run
    // the callback.
    h.kill(true);
    w.step();
    EXPECT_EQ(pos(o).x, where);

    auto k = tween::moveLocal(o, {-4, 0, 0}, 1.0f).onComplete([&] { ++done; });
    w.step(3);
    k.kill(true);
    // Checked without another step: the jump and the callback both happen inside kill.
    EXPECT_EQ(pos(o).x, -4.0f) << "kill with completion jumps to the end";
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, AKeptTweenRestartsFromItsFirstStartValues) {
    eng::GameObject& o = make();
    // With auto-kill off the tween outlives its completion, so the handle can still restart it. By
    // default it would be removed and the handle would become invalid.
    auto h = tween::scale(o, {2, 2, 2}, 0.5f).setAutoKill(false).setEase(tween::Ease::Linear);
    w.step(30);
    EXPECT_TRUE(h.complete());
    EXPECT_EQ(o.transform().localScale(), vec3(2, 2, 2));
    // The start value 1 was stored when the tween first began. Reading it again now would give 2,
    // and the restarted tween would not move.
    h.restart();
    EXPECT_EQ(o.transform().localScale(), vec3(1, 1, 1));
    w.step(15);
    EXPECT_NEAR(o.transform().localScale().x, 1.5f, 1e-3f);
}

TEST_F(TweenTest, RelativeAndRotationTweens) {
    eng::GameObject& a = make("A");
    a.transform().setLocalPosition({1, 1, 1});
    // The relative target is added to the start: y goes from 1 to 1 + 5 = 6, and x and z keep
    // their 1.
    tween::moveLocal(a, {0, 5, 0}, 0.5f).setRelative();
    eng::GameObject& spin = make("Spin");
    // Relative rotation keeps the full turn. Taken as an absolute target by the short way, 360
    // degrees would be no turn at all.
    tween::rotateLocal(spin, {0, 360, 0}, 1.0f).setRelative().setEase(tween::Ease::Linear);
    eng::GameObject& turn = make("Turn");
    turn.transform().setLocalEulerAngles({0, 350, 0});
    tween::rotateLocal(turn, {0, 10, 0}, 1.0f).setEase(tween::Ease::Linear);  // the short way: +20
    // Angles read back in [0, 360); compare them round the circle.
    auto yaw = [](eng::GameObject& g, float expected) {
        // The remainder folds the difference into -180..180, so a reading of 359.999 against an
        // expected 0 counts as 0.001 off.
        return std::abs(std::remainder(g.transform().localEulerAngles().y - expected, 360.0f)) < 0.01f;
    };
    w.step(30);
    EXPECT_TRUE(yaw(spin, 180.0f)) << spin.transform().localEulerAngles().y;
    // Halfway along the short way is 350 + 10 = 360, which is 0; the long way round would be at
    // 180.
    EXPECT_TRUE(yaw(turn, 0.0f)) << turn.transform().localEulerAngles().y;
    w.step(30);
    EXPECT_EQ(pos(a), vec3(1, 6, 1));
    EXPECT_TRUE(yaw(spin, 0.0f));
    EXPECT_TRUE(yaw(turn, 10.0f));
}

TEST_F(TweenTest, FloatAndColourTweens) {
    float volume = 1.0f;
    // The getter supplies the start value and the setter receives each new one. Both capture the
    // local by reference, so it has to outlive the stepping.
    tween::to([&] { return volume; }, [&](float v) { volume = v; }, 0.0f, 1.0f).setEase(tween::Ease::Linear);
    eng::GameObject& o = make();
    auto* label = o.addComponent<ui::Text>();
    label->color = {0, 0, 0, 1};
    tween::color(*label, {1, 0.5f, 0, 0}, 1.0f).setEase(tween::Ease::Linear);
    w.step(30);
    EXPECT_NEAR(volume, 0.5f, 1e-3f);
    EXPECT_NEAR(label->color.r, 0.5f, 1e-3f);
    EXPECT_NEAR(label->color.a, 0.5f, 1e-3f);
    w.step(30);
    EXPECT_EQ(volume, 0.0f);
    EXPECT_EQ(label->color, (eng::Color{1, 0.5f, 0, 0}));
}

TEST_F(TweenTest, ATweenOnADestroyedTargetIsDroppedQuietly) {
    eng::GameObject& a = make("A");
    eng::GameObject& b = make("B");
    auto* label = b.addComponent<ui::Text>();
    int done = 0;
    auto onA = tween::moveLocal(a, {10, 0, 0}, 1.0f).onComplete([&] { ++done; });
    auto onText = tween::text(*label, "hello", 1.0f).onComplete([&] { ++done; });
    float guarded = 0;
    // The lambdas touch only a local variable, so nothing in them tells the system when to stop;
    // the last argument ties the tween to the life of b.
    tween::to([&] { return guarded; }, [&](float v) { guarded = v; }, 1.0f, 1.0f, &b);
    w.step(10);
    w.engine().destroy(&a);
    w.engine().destroy(label);  // only the component: its object stays
    w.step();
    // Only the guarded float is left, because b itself still exists although its label is gone.
    EXPECT_EQ(tween::TweenSystem::get().count(), 1u);
    EXPECT_FALSE(onA.valid());
    EXPECT_FALSE(onText.valid());
    onA.restart();  // a handle to a dropped tween does nothing
    w.engine().destroy(&b);
    w.step();  // b goes at the end of this frame
    // Read after the step in which b is destroyed, since the tween may still have written a value
    // during that frame.
    const float last = guarded;
    w.step(2);
    EXPECT_EQ(tween::TweenSystem::get().count(), 0u);
    EXPECT_EQ(guarded, last) << "a guarded float stops with its guard";
    // Longer than the full duration of the dropped tweens, so a completion that was merely late
    // would show up here.
    w.step(90);
    EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, KillTweensOfAnObjectTakesItsComponentsToo) {
    eng::GameObject& o = make();
    auto* label = o.addComponent<ui::Text>();
    eng::GameObject& other = make("Other");
    tween::moveLocal(o, {1, 0, 0}, 1.0f);
    tween::text(*label, "x", 1.0f);
    auto keep = tween::moveLocal(other, {1, 0, 0}, 1.0f);
    // The result is the number of tweens killed: the move on the object and the text tween on its
    // component.
    EXPECT_EQ(tween::killTweensOf(o), 2);
    EXPECT_TRUE(keep.valid());
    EXPECT_EQ(tween::TweenSystem::get().count(), 1u);
}

TEST_F(TweenTest, CallbacksMayChainAndKillTweens) {
    eng::GameObject& o = make();
    // Start and target are the same, so this tween acts as a plain half-second timer for the one
    // chained to it.
    tween::moveLocal(o, {0, 0, 0}, 0.5f).setEase(tween::Ease::Linear).onComplete([&] {
        tween::moveLocal(o, {0, 4, 0}, 0.5f).setEase(tween::Ease::Linear);
    });
    w.step(30);
    EXPECT_EQ(pos(o), vec3(0, 0, 0));
    // Fifteen of 30 frames give exactly 2. Had the new tween already advanced in the frame that
    // made it, y would be about 2.13.
    w.step(15);
    EXPECT_NEAR(pos(o).y, 2.0f, 1e-3f) << "the chained tween runs from the next frame";
    w.step(15);
    EXPECT_EQ(pos(o), vec3(0, 4, 0));

    // Killing from inside a callback, while the list is walked, takes the tween just made too.
    tween::moveLocal(o, {10, 0, 0}, 0.5f).onComplete([&] {
        tween::moveLocal(o, {10, 10, 0}, 0.5f);
        // The finishing tween still counts while its own callback runs, so it and the new one make
        // two.
        EXPECT_EQ(tween::killTweensOf(o), 2);
    });
    w.step(30);
    EXPECT_EQ(pos(o), vec3(10, 0, 0));
    // Time enough for the second tween to reach y = 10 had it survived the kill.
    w.step(30);
    EXPECT_EQ(pos(o), vec3(10, 0, 0));
    EXPECT_EQ(tween::TweenSystem::get().count(), 0u);
}

// Adds nothing to the fixture; it gives the text tests a suite name of their own.
class TextTweenTest : public TweenTest {};

TEST_F(TextTweenTest, CashScrambleRevealsDigitsAndEndsExactly) {
    eng::GameObject& o = make();
    auto* label = o.addComponent<ui::Text>();
    label->text = "0";
    auto h = tween::text(*label, "2500", 0.8f, true, tween::ScrambleMode::Numerals);
    std::set<char> lastDigit;
    // The 0.8 s are 48 frames; stopping at 47 keeps every pass on an unfinished text.
    for (int f = 1; f < 48; ++f) {
        w.step();
        const std::string& s = label->text;
        // The text has its final length from the first frame on, although it started as the single
        // character "0".
        ASSERT_EQ(s.size(), 4u) << "frame " << f;
        const float e = tween::evaluate(tween::Ease::OutQuad, f / 48.0f);
        // At frame 24 the eased progress is 0.75, so 0.75 * 4 = 3 characters are final. The small
        // addition keeps a product just below a whole number from being floored to one less.
        const size_t shown = static_cast<size_t>(std::floor(e * 4 + 1e-4));
        EXPECT_EQ(s.substr(0, shown), std::string("2500").substr(0, shown)) << "frame " << f;
        for (char c : s) EXPECT_TRUE(c >= '0' && c <= '9') << s;
        // The fourth digit becomes final only at full progress, so each of the 47 frames adds a
        // sample of it.
        if (shown < 4) lastDigit.insert(s[3]);
    }
    EXPECT_GT(lastDigit.size(), 3u) << "the unrevealed digit keeps changing";
    EXPECT_TRUE(h.playing());
    w.step();  // 0.8 s
    EXPECT_EQ(label->text, "2500");
    EXPECT_FALSE(h.valid());
}

TEST_F(TextTweenTest, RichTextTweenKeepsItsTagsAndEndsExactly) {
    eng::GameObject& o = make();
    auto* label = o.addComponent<ui::Text>();
    const std::string end = "<color=#ffcc00>$</color><b>120</b>";
    tween::text(*label, end, 0.5f, true, tween::ScrambleMode::All);
    for (int f = 1; f < 30; ++f) {
        w.step();
        const std::string& s = label->text;
        // The opening tag is 15 characters long and must stay whole: only the visible characters
        // may be scrambled.
        EXPECT_EQ(s.substr(0, 15), "<color=#ffcc00>") << s;
        EXPECT_NE(s.find("</color><b>"), std::string::npos) << s;
        EXPECT_EQ(s.substr(s.size() - 4), "</b>") << s;
    }
    w.step();
    EXPECT_EQ(label->text, end);
}

TEST_F(TextTweenTest, ScramblingLeavesTheGameRandomSequenceAlone) {
    eng::GameObject& o = make();
    auto* label = o.addComponent<ui::Text>();
    eng::Random::seed(99);
    // Takes the first number that follows seed 99. This uses it up, so the generator is seeded
    // again before the tween starts.
    const uint64_t expected = [] {
        eng::Random::seed(99);
        return eng::Random::next();
    }();
    eng::Random::seed(99);
    tween::text(*label, "123456789", 1.0f, true, tween::ScrambleMode::All);
    w.step(30);
    // If scrambling had drawn even one number from the shared generator, this would be a later one
    // in the sequence.
    EXPECT_EQ(eng::Random::next(), expected);
}

}  // namespace
