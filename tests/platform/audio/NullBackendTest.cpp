// The null backend: what it records and how long each sound lasts. These are the rules the game's
// sound cues rely on, so every backend shares them (they live in audio::Backend).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/NullBackend.h"

namespace {

using audio::ClipRef;
using audio::NullBackend;
using audio::VoiceId;

// At 1000 samples a second every length below is exact.
ClipRef clip(const std::string& name, double seconds) {
    auto c = std::make_shared<audio::AudioClip>();
    c->name = name;
    c->sampleRate = 1000;
    c->samples.assign(std::size_t(std::llround(seconds * 1000)), 0.25f);
    return c;
}

class AudioNullBackend : public ::testing::Test {
protected:
    NullBackend audio;
    ClipRef one = clip("one", 1.0);
    ClipRef lose = clip("lose", 0.5);
    ClipRef click = clip("click", 0.1);
    VoiceId source = audio.createVoice();
};

TEST_F(AudioNullBackend, RecordsEveryPlayWithItsSettings) {
    audio.setClip(source, one);
    audio.setPitch(source, 1.25f);
    audio.setVolume(source, 0.5f);
    audio.update(0.75f);
    audio.play(source);
    audio.playOneShot(source, click, 0.5f);
    const VoiceId other = audio.createVoice();
    audio.update(0.25f);
    audio.playOneShot(other, lose);

    ASSERT_EQ(audio.played().size(), 3u);
    const audio::PlayRecord& own = audio.played()[0];
    EXPECT_EQ(own.clip, "one");
    EXPECT_EQ(own.source, source);
    EXPECT_FALSE(own.oneShot);
    EXPECT_FLOAT_EQ(own.pitch, 1.25f);
    EXPECT_FLOAT_EQ(own.volume, 0.5f);
    EXPECT_DOUBLE_EQ(own.time, 0.75);
    const audio::PlayRecord& cue = audio.played()[1];
    EXPECT_EQ(cue.clip, "click");
    EXPECT_EQ(cue.source, source);
    EXPECT_TRUE(cue.oneShot);
    EXPECT_FLOAT_EQ(cue.pitch, 1.25f);   // a one-shot sounds at its source's pitch
    EXPECT_FLOAT_EQ(cue.volume, 0.25f);  // and at its volume times the scale
    EXPECT_DOUBLE_EQ(cue.time, 0.75);
    EXPECT_EQ(audio.played()[2].source, other);
    EXPECT_DOUBLE_EQ(audio.played()[2].time, 1.0);
    EXPECT_DOUBLE_EQ(audio.time(), 1.0);

    audio.clearPlayed();
    EXPECT_TRUE(audio.played().empty());
}

TEST_F(AudioNullBackend, TwoCuesInOneFrameBothPlayOverlapping) {
    audio.update(1.0f / 60.0f);
    const double frame = audio.time();
    audio.playOneShot(source, lose);
    audio.playOneShot(source, lose);
    EXPECT_EQ(audio.countPlayed("lose", frame), 2);
    EXPECT_EQ(audio.oneShotsPlaying(source), 2);
    EXPECT_FALSE(audio.isPlaying(source));  // one-shots are not the source's own clip

    audio.update(0.49f);
    EXPECT_EQ(audio.oneShotsPlaying(source), 2);
    audio.update(0.02f);
    EXPECT_EQ(audio.oneShotsPlaying(source), 0);
    EXPECT_EQ(audio.oneShotsPlaying(), 0);
}

TEST_F(AudioNullBackend, PlayReplacesTheSourcesClipButAOneShotDoesNot) {
    audio.setClip(source, one);
    audio.play(source);
    audio.update(0.25f);

    // A cue over a playing source: the source's clip and its progress are untouched.
    audio.playOneShot(source, click);
    EXPECT_EQ(audio.clip(source), one);
    EXPECT_TRUE(audio.isPlaying(source));
    audio.update(0.25f);
    EXPECT_DOUBLE_EQ(audio.clipTime(source), 0.5);
    EXPECT_EQ(audio.oneShotsPlaying(source), 0);  // the 0.1 s cue is over

    // Setting the same clip again changes nothing; another clip stops the playing one.
    audio.setClip(source, one);
    EXPECT_TRUE(audio.isPlaying(source));
    audio.setClip(source, lose);
    EXPECT_FALSE(audio.isPlaying(source));
    EXPECT_EQ(audio.clip(source), lose);
    audio.play(source);
    EXPECT_DOUBLE_EQ(audio.clipTime(source), 0.0);
    audio.update(0.49f);
    EXPECT_TRUE(audio.isPlaying(source));
    audio.update(0.02f);
    EXPECT_FALSE(audio.isPlaying(source));
}

TEST_F(AudioNullBackend, PlayAgainRestartsFromTheStart) {
    audio.setClip(source, one);
    audio.play(source);
    audio.update(0.75f);
    audio.play(source);
    EXPECT_DOUBLE_EQ(audio.clipTime(source), 0.0);
    audio.update(0.75f);
    EXPECT_TRUE(audio.isPlaying(source));  // 1.5 s after the first start, 0.75 s into the second
    EXPECT_EQ(audio.countPlayed("one"), 2);
}

TEST_F(AudioNullBackend, LoopPlaysUntilStoppedOrUnlooped) {
    audio.setClip(source, lose);
    audio.setLoop(source, true);
    audio.play(source);
    for (int i = 0; i < 10; ++i) audio.update(0.2f);
    EXPECT_TRUE(audio.isPlaying(source));
    EXPECT_NEAR(audio.clipTime(source), 0.0, 1e-6);  // 2 s is four whole passes
    audio.update(0.1f);
    EXPECT_NEAR(audio.clipTime(source), 0.1, 1e-6);
    EXPECT_EQ(audio.countPlayed("lose"), 1);  // a loop is one play, not one per pass

    audio.setLoop(source, false);  // ends at the end of the current pass
    audio.update(0.35f);
    EXPECT_TRUE(audio.isPlaying(source));
    audio.update(0.1f);
    EXPECT_FALSE(audio.isPlaying(source));

    audio.setLoop(source, true);
    audio.play(source);
    audio.stop(source);
    EXPECT_FALSE(audio.isPlaying(source));
    EXPECT_DOUBLE_EQ(audio.clipTime(source), 0.0);
}

TEST_F(AudioNullBackend, OneShotsNeverLoop) {
    audio.setLoop(source, true);
    audio.playOneShot(source, click);
    audio.update(0.11f);
    EXPECT_EQ(audio.oneShotsPlaying(), 0);
}

TEST_F(AudioNullBackend, PitchChangesHowLongASoundLasts) {
    struct Case {
        float pitch;
        double seconds;  // a 1 s clip at this pitch
    } cases[] = {{1.0f, 1.0}, {2.0f, 0.5}, {0.5f, 2.0}, {0.9f, 1.0 / 0.9}, {1.08f, 1.0 / 1.08}};
    for (const Case& c : cases) {
        NullBackend a;
        const VoiceId v = a.createVoice();
        a.setClip(v, one);
        a.setPitch(v, c.pitch);
        a.play(v);
        a.playOneShot(v, one);  // at the source's pitch
        a.update(float(c.seconds - 0.01));
        EXPECT_TRUE(a.isPlaying(v)) << c.pitch;
        EXPECT_EQ(a.oneShotsPlaying(v), 1) << c.pitch;
        a.update(0.02f);
        EXPECT_FALSE(a.isPlaying(v)) << c.pitch;
        EXPECT_EQ(a.oneShotsPlaying(v), 0) << c.pitch;
    }
}

TEST_F(AudioNullBackend, PitchChangedMidwayCountsFromThen) {
    audio.setClip(source, one);
    audio.play(source);
    audio.update(0.5f);  // half the clip at pitch 1
    audio.setPitch(source, 2.0f);
    audio.update(0.24f);  // 0.48 of it at pitch 2
    EXPECT_TRUE(audio.isPlaying(source));
    audio.update(0.02f);
    EXPECT_FALSE(audio.isPlaying(source));
}

TEST_F(AudioNullBackend, PitchAndVolumeAreKeptInRange) {
    audio.setPitch(source, 0.0f);
    EXPECT_FLOAT_EQ(audio.pitch(source), audio::Backend::kMinPitch);
    audio.setPitch(source, 100.0f);
    EXPECT_FLOAT_EQ(audio.pitch(source), audio::Backend::kMaxPitch);
    audio.setPitch(source, std::nanf(""));
    EXPECT_FLOAT_EQ(audio.pitch(source), 1.0f);
    audio.setVolume(source, -1.0f);
    EXPECT_FLOAT_EQ(audio.volume(source), 0.0f);
    audio.setVolume(source, 3.0f);
    EXPECT_FLOAT_EQ(audio.volume(source), 1.0f);
    audio.playOneShot(source, click, 4.0f);
    EXPECT_FLOAT_EQ(audio.played().back().volume, 1.0f);
    audio.setMasterVolume(2.0f);
    EXPECT_FLOAT_EQ(audio.masterVolume(), 1.0f);

    // Even at the lowest pitch a one-shot ends, so one-shots can never pile up for ever.
    audio.setPitch(source, 0.0f);
    audio.playOneShot(source, click);
    audio.update(0.1f / audio::Backend::kMinPitch + 0.5f);
    EXPECT_EQ(audio.oneShotsPlaying(), 0);
}

TEST_F(AudioNullBackend, PauseHoldsPlayingTime) {
    audio.setClip(source, one);
    audio.play(source);
    audio.playOneShot(source, lose);
    audio.update(0.3f);
    audio.setPaused(true);
    audio.update(5.0f);
    EXPECT_TRUE(audio.isPlaying(source));
    EXPECT_EQ(audio.oneShotsPlaying(source), 1);
    EXPECT_NEAR(audio.clipTime(source), 0.3, 1e-6);

    // A sound started while paused is held too, from its first moment.
    const VoiceId late = audio.createVoice();
    audio.setClip(late, click);
    audio.play(late);
    EXPECT_DOUBLE_EQ(audio.played().back().time, audio.time());
    audio.update(1.0f);
    EXPECT_TRUE(audio.isPlaying(late));
    EXPECT_DOUBLE_EQ(audio.clipTime(late), 0.0);

    audio.setPaused(false);
    audio.update(0.19f);
    EXPECT_EQ(audio.oneShotsPlaying(source), 1);  // 0.49 of its 0.5 s heard
    EXPECT_FALSE(audio.isPlaying(late));
    audio.update(0.02f);
    EXPECT_EQ(audio.oneShotsPlaying(source), 0);
    EXPECT_TRUE(audio.isPlaying(source));
    audio.update(0.48f);
    EXPECT_TRUE(audio.isPlaying(source));
    audio.update(0.02f);
    EXPECT_FALSE(audio.isPlaying(source));
}

TEST_F(AudioNullBackend, AVoiceThatIgnoresThePauseKeepsPlaying) {
    const VoiceId ui = audio.createVoice();
    audio.setIgnorePause(ui, true);
    audio.setClip(source, one);
    audio.play(source);
    audio.setPaused(true);
    audio.playOneShot(ui, lose);
    audio.update(0.51f);
    EXPECT_EQ(audio.oneShotsPlaying(ui), 0);  // a cue heard over the pause dialog
    EXPECT_TRUE(audio.isPlaying(source));
    EXPECT_DOUBLE_EQ(audio.clipTime(source), 0.0);

    // Joining the pause while playing holds it from then on.
    audio.setClip(ui, one);
    audio.play(ui);
    audio.update(0.25f);
    audio.setIgnorePause(ui, false);
    audio.update(5.0f);
    EXPECT_NEAR(audio.clipTime(ui), 0.25, 1e-6);
}

TEST_F(AudioNullBackend, MutedNothingIsHeardWhilePlayingGoesOn) {
    using Heard = std::vector<std::string>;
    const VoiceId ui = audio.createVoice();
    audio.setIgnorePause(ui, true);
    audio.setClip(source, one);
    audio.setLoop(source, true);
    audio.play(source);
    audio.setPaused(true);
    audio.playOneShot(ui, lose);
    EXPECT_EQ(audio.audible(), Heard{"lose"}) << "over the pause, the cue alone";
    audio.setMuted(true);
    EXPECT_TRUE(audio.audible().empty());
    audio.setPaused(false);
    audio.playOneShot(ui, click);
    EXPECT_TRUE(audio.audible().empty()) << "neither the pause's end nor a new cue is heard";
    // Time goes on while muted: a cue started then is over when the sound comes back.
    audio.update(0.2f);
    EXPECT_EQ(audio.oneShotsPlaying(ui), 1);
    audio.setMuted(false);
    EXPECT_EQ(audio.audible(), (Heard{"one", "lose"}));
    audio.setMasterVolume(0);
    EXPECT_TRUE(audio.audible().empty());
}

TEST_F(AudioNullBackend, StopAndDestroySilenceOnlyThatSource) {
    const VoiceId other = audio.createVoice();
    audio.setClip(source, one);
    audio.play(source);
    audio.playOneShot(source, lose);
    audio.playOneShot(other, lose);
    audio.stop(source);
    EXPECT_FALSE(audio.isPlaying(source));
    EXPECT_EQ(audio.oneShotsPlaying(source), 0);
    EXPECT_EQ(audio.oneShotsPlaying(other), 1);
    EXPECT_EQ(audio.clip(source), one);  // stop keeps the clip for the next play

    audio.playOneShot(other, lose);
    audio.destroyVoice(other);
    EXPECT_FALSE(audio.hasVoice(other));
    EXPECT_EQ(audio.oneShotsPlaying(), 0);

    // A stale id reaches nothing, and no new voice takes it over.
    audio.playOneShot(other, click);
    audio.play(other);
    EXPECT_FALSE(audio.isPlaying(other));
    EXPECT_EQ(audio.countPlayed("click"), 0);
    const VoiceId fresh = audio.createVoice();
    EXPECT_NE(fresh, other);
    EXPECT_EQ(audio.voiceCount(), 2u);
    // Nor does it reach the voice that took its slot.
    audio.setClip(fresh, one);
    audio.play(fresh);
    audio.stop(other);
    audio.setVolume(other, 0.0f);
    EXPECT_TRUE(audio.isPlaying(fresh));
    EXPECT_EQ(audio.volume(fresh), 1.0f);
    EXPECT_FALSE(audio::kNoVoice);
}

TEST_F(AudioNullBackend, NothingToPlayAndEmptyClips) {
    audio.play(source);  // no clip yet
    audio.playOneShot(source, nullptr);
    EXPECT_FALSE(audio.isPlaying(source));
    EXPECT_TRUE(audio.played().empty());

    audio.setClip(source, clip("empty", 0.0));
    audio.setLoop(source, true);
    audio.play(source);
    EXPECT_EQ(audio.countPlayed("empty"), 1);
    audio.update(0.0f);
    EXPECT_FALSE(audio.isPlaying(source));  // over at once, even looped
}

TEST_F(AudioNullBackend, OnlyRealForwardTimeCounts) {
    audio.setClip(source, one);
    audio.play(source);
    audio.update(-5.0f);
    audio.update(std::nanf(""));
    audio.update(INFINITY);
    EXPECT_DOUBLE_EQ(audio.time(), 0.0);
    EXPECT_TRUE(audio.isPlaying(source));
}

TEST_F(AudioNullBackend, KeepsPositionAndListenerSettings) {
    EXPECT_FALSE(audio.position(source));
    audio.setPosition(source, {1, 2, 3});
    ASSERT_TRUE(audio.position(source));
    EXPECT_EQ(*audio.position(source), glm::vec3(1, 2, 3));
    audio.clearPosition(source);
    EXPECT_FALSE(audio.position(source));
    audio.setListener({0, 0, 0}, {0, 0, 1}, {0, 1, 0});  // no device: nothing to do, nothing to break
    EXPECT_STREQ(audio.name(), "null");
}

}  // namespace
