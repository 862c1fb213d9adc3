// Clip-based animation: play, busy until the end, cross-fades, the queue and the default clip.
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/ClipAnimation.h"

namespace {

using anim::Clip;
using anim::ClipAnimation;
using anim::ClipSet;
using anim::WrapMode;

std::shared_ptr<const ClipSet> clips() {
    static auto set = [] {
        auto r = ClipSet::make({{"ready", 0.5f, WrapMode::Once},
                                {"stab", 0.75f, WrapMode::Once},
                                {"Idle", 2.0f, WrapMode::Loop},
                                {"Run", 1.0f, WrapMode::Loop},
                                {"Die", 1.5f, WrapMode::ClampForever}},
                               "ready");
        EXPECT_TRUE(r) << r.error;
        return r.value;
    }();
    return set;
}

class ClipAnimationTest : public ::testing::Test {
protected:
    const anim::ClipState& state(const char* name) const { return anim.states()[anim.clipIndex(name)]; }
    ClipAnimation anim{clips()};
};

TEST_F(ClipAnimationTest, PlayStartsTheClipFromItsStartAndStopsTheOthers) {
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_TRUE(anim.play("Idle"));
    anim.update(0.25f);
    EXPECT_TRUE(anim.play("stab"));
    EXPECT_TRUE(anim.isPlaying("stab"));
    EXPECT_FALSE(anim.isPlaying("Idle"));
    EXPECT_FLOAT_EQ(state("Idle").weight, 0.0f);
    EXPECT_FLOAT_EQ(state("stab").weight, 1.0f);

    anim.update(0.25f);
    EXPECT_TRUE(anim.play("stab"));  // starts over
    EXPECT_FLOAT_EQ(state("stab").time, 0.0f);

    anim.update(0.25f);
    EXPECT_FALSE(anim.play("slash"));
    EXPECT_FALSE(anim.crossFade("slash"));
    EXPECT_FALSE(anim.playQueued("slash"));
    EXPECT_FALSE(anim.stop("slash"));
    EXPECT_FALSE(anim.isPlaying("slash"));
    EXPECT_TRUE(anim.isPlaying("stab"));
    EXPECT_FLOAT_EQ(state("stab").time, 0.25f);
}

TEST_F(ClipAnimationTest, AOnceClipStopsInTheUpdateItsTimeReachesItsLength) {
    // The knife counts as busy exactly while this is true.
    anim.play("stab");  // 0.75 s
    anim.update(0.25f);
    anim.update(0.25f);
    EXPECT_TRUE(anim.isPlaying());
    anim.update(0.125f);
    EXPECT_TRUE(anim.isPlaying());  // 0.625 s
    anim.update(0.125f);            // 0.75 s: the end
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_FALSE(anim.isPlaying("stab"));
    EXPECT_FLOAT_EQ(state("stab").time, 0.0f);

    // A long frame that jumps past the end stops it too.
    anim.play("stab");
    anim.update(1.0f);
    EXPECT_FALSE(anim.isPlaying());
}

TEST_F(ClipAnimationTest, LoopingWrapsAndClampForeverHoldsTheLastPoseAndKeepsPlaying) {
    anim.play("Run");  // 1 s loop
    anim.update(2.5f);
    EXPECT_TRUE(anim.isPlaying("Run"));
    EXPECT_FLOAT_EQ(state("Run").time, 0.5f);

    anim.play("Die");  // 1.5 s, clamp forever
    anim.update(1.0f);
    anim.update(1.0f);
    EXPECT_TRUE(anim.isPlaying("Die"));
    EXPECT_FLOAT_EQ(state("Die").time, 1.5f);
}

TEST_F(ClipAnimationTest, DefaultClipIsSettableByNameAndPlayedByPlay) {
    EXPECT_EQ(anim.defaultClip(), "ready");
    EXPECT_FALSE(anim.setDefaultClip("slash"));
    EXPECT_EQ(anim.defaultClip(), "ready");

    // The knife's attack: make the picked clip the default and play it.
    EXPECT_TRUE(anim.setDefaultClip("stab"));
    EXPECT_TRUE(anim.play());
    EXPECT_TRUE(anim.isPlaying("stab"));
    EXPECT_FALSE(anim.isPlaying("ready"));
    EXPECT_FLOAT_EQ(*anim.clipLength(anim.defaultClip()), 0.75f);
    EXPECT_FLOAT_EQ(*anim.clipLength("Die"), 1.5f);
    EXPECT_FALSE(anim.clipLength("slash").has_value());

    auto noDefault = ClipSet::make({{"a", 1.0f, WrapMode::Once}});
    ASSERT_TRUE(noDefault);
    ClipAnimation plain(noDefault.value);
    EXPECT_FALSE(plain.play());
    EXPECT_FALSE(plain.isPlaying());
    EXPECT_EQ(plain.defaultClip(), "");
}

TEST_F(ClipAnimationTest, CrossFadeMovesTheWeightsOverTheFadeLength) {
    anim.crossFade("Idle", 0.5f);
    // Nothing else plays, so there is nothing to blend from.
    EXPECT_FLOAT_EQ(state("Idle").weight, 1.0f);

    anim.update(0.25f);
    anim.crossFade("Run", 0.5f);
    EXPECT_TRUE(anim.isPlaying("Run"));
    EXPECT_FLOAT_EQ(state("Run").weight, 0.0f);
    anim.update(0.25f);
    EXPECT_FLOAT_EQ(state("Run").weight, 0.5f);
    EXPECT_FLOAT_EQ(state("Idle").weight, 0.5f);
    EXPECT_FLOAT_EQ(state("Idle").time, 0.5f);  // the fading clip keeps playing
    anim.update(0.25f);
    EXPECT_FLOAT_EQ(state("Run").weight, 1.0f);
    EXPECT_FALSE(anim.isPlaying("Idle"));  // faded out, stopped
    EXPECT_TRUE(anim.isPlaying());

    // A zero fade cuts.
    anim.crossFade("Idle", 0.0f);
    EXPECT_FALSE(anim.isPlaying("Run"));
    EXPECT_FLOAT_EQ(state("Idle").weight, 1.0f);
}

TEST_F(ClipAnimationTest, AskingForTheSameCrossFadeEveryFrameNeitherRestartsTheClipNorTheFade) {
    // The walking enemy requests its pose's cross-fade on every frame.
    anim.play("Idle");
    for (int frame = 0; frame < 4; ++frame) {
        anim.crossFade("Run", 0.5f);
        anim.update(0.125f);
    }
    EXPECT_FLOAT_EQ(state("Run").time, 0.5f);
    EXPECT_FLOAT_EQ(state("Run").weight, 1.0f);
    EXPECT_FALSE(anim.isPlaying("Idle"));

    // Turning back while a clip is still fading out picks it up where it is.
    anim.crossFade("Idle", 0.5f);
    anim.update(0.125f);
    anim.crossFade("Run", 0.5f);
    EXPECT_FLOAT_EQ(state("Run").weight, 0.75f);
    EXPECT_FLOAT_EQ(state("Run").time, 0.625f);
    anim.update(0.125f);
    EXPECT_FLOAT_EQ(state("Run").weight, 1.0f);
    EXPECT_FLOAT_EQ(state("Idle").weight, 0.0f);
    EXPECT_FALSE(anim.isPlaying("Idle"));
}

TEST_F(ClipAnimationTest, PlayQueuedStartsAtOnceWhenIdleAndOtherwiseWhenTheCurrentClipEnds) {
    EXPECT_TRUE(anim.playQueued("Idle"));  // the enemy's first frame: nothing plays yet
    EXPECT_TRUE(anim.isPlaying("Idle"));
    EXPECT_EQ(anim.queuedCount(), 0);

    anim.play("ready");  // 0.5 s
    EXPECT_TRUE(anim.playQueued("stab"));
    EXPECT_TRUE(anim.playQueued("ready"));
    EXPECT_EQ(anim.queuedCount(), 2);
    anim.update(0.25f);
    EXPECT_TRUE(anim.isPlaying("ready"));
    EXPECT_FALSE(anim.isPlaying("stab"));
    anim.update(0.25f);
    // The next one starts in the update that ends the current one: no idle frame in between.
    EXPECT_FALSE(anim.isPlaying("ready"));
    EXPECT_TRUE(anim.isPlaying("stab"));
    EXPECT_FLOAT_EQ(state("stab").time, 0.0f);
    anim.update(0.75f);
    EXPECT_TRUE(anim.isPlaying("ready"));  // the same clip may be queued behind itself
    anim.update(0.5f);
    EXPECT_FALSE(anim.isPlaying());
}

TEST_F(ClipAnimationTest, AQueuedClipWaitsBehindALoopUntilItIsStopped) {
    anim.play("Run");
    anim.playQueued("stab");
    anim.update(5.0f);
    EXPECT_FALSE(anim.isPlaying("stab"));
    EXPECT_TRUE(anim.stop("Run"));
    EXPECT_TRUE(anim.isPlaying("stab"));
}

TEST_F(ClipAnimationTest, StopsAndPlaysDropTheQueue) {
    anim.play("Run");
    anim.playQueued("stab");
    anim.playQueued("ready");
    anim.playQueued("stab");
    // stop(name) drops that clip's queued plays; the rest stay in order.
    EXPECT_TRUE(anim.stop("stab"));
    EXPECT_EQ(anim.queuedCount(), 1);
    anim.stop("Run");
    EXPECT_TRUE(anim.isPlaying("ready"));

    anim.play("Run");
    anim.playQueued("stab");
    anim.stop();
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_EQ(anim.queuedCount(), 0);
    anim.update(0.1f);
    EXPECT_FALSE(anim.isPlaying());

    anim.play("Run");
    anim.playQueued("stab");
    anim.play("Idle");
    EXPECT_EQ(anim.queuedCount(), 0);
    anim.playQueued("stab");
    anim.crossFade("Run", 0.25f);
    EXPECT_EQ(anim.queuedCount(), 0);

    for (int i = 0; i < ClipAnimation::kQueueCapacity; ++i) EXPECT_TRUE(anim.playQueued("stab"));
    EXPECT_FALSE(anim.playQueued("stab"));  // full
    EXPECT_EQ(anim.queuedCount(), ClipAnimation::kQueueCapacity);
}

TEST(ClipAnimationEmpty, WithoutClipsNothingPlays) {
    ClipAnimation a;
    EXPECT_FALSE(a.play());
    EXPECT_FALSE(a.play("x"));
    EXPECT_FALSE(a.crossFade("x"));
    a.update(0.1f);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_TRUE(a.states().empty());
}

}  // namespace
