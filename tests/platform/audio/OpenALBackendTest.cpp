// The OpenAL backend. Without a sound card (CI) creation must fail cleanly; the device tests run
// through OpenAL Soft's silent driver (see CMakeLists.txt) and skip when no device opens.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/audio/NullBackend.h"
#include "platform/audio/OpenALBackend.h"
#include "platform/engine/Log.h"

namespace {

using audio::ClipRef;
using audio::OpenALBackend;
using audio::VoiceId;

// A quiet sine stepping 0.1 radians per sample, which at 22050 samples a second is about 351 Hz.
// The sample count is cut down to a whole number, so 0.05 s gives 1102 samples from 1102.5.
ClipRef tone(const std::string& name, double seconds) {
    auto c = std::make_shared<audio::AudioClip>();
    c->name = name;
    c->sampleRate = 22050;
    c->samples.resize(std::size_t(seconds * c->sampleRate));
    for (std::size_t i = 0; i < c->samples.size(); ++i) c->samples[i] = 0.2f * std::sin(float(i) * 0.1f);
    return c;
}

TEST(AudioOpenAL, NoDeviceFailsCleanly) {
    eng::LogCapture log;
    auto backend = OpenALBackend::create();
    // The checks below hold only where nothing opens, so a machine with a working output skips
    // them instead of failing.
    if (backend) GTEST_SKIP() << "an output device opened on this machine";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.containsInfo("Audio: no output device could be opened; sound is off"));

    // The caller's fallback: window mode without a device runs on the null backend.
    log.clear();
    auto fallback = audio::openBackend(/*headless=*/false);
    ASSERT_TRUE(fallback);
    EXPECT_STREQ(fallback->name(), "null");
    // One line in total: falling back to the null backend logs nothing beyond the device's own
    // failure.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(AudioOpenAL, AnUnknownDeviceFailsCleanly) {
    eng::LogCapture log;
    // A named device that does not exist is refused even where a default output is present, so
    // this test needs no skip.
    EXPECT_FALSE(OpenALBackend::create({.device = "hunt-no-such-device", .maxSources = 32}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(
        log.containsInfo("Audio: output device 'hunt-no-such-device' could not be opened; sound is off"));
}

TEST(AudioOpenAL, HeadlessNeverTouchesTheDevice) {
    eng::LogCapture log;
    auto backend = audio::openBackend(/*headless=*/true);
    EXPECT_STREQ(backend->name(), "null");
    EXPECT_TRUE(log.lines().empty());
}

// Polls the backend until `done` holds, for at most `limit` of real time.
template <class Done>
bool within(audio::Backend& backend, std::chrono::milliseconds limit, Done done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // The 0.01 s step is a fixed figure, not measured time; the limit is kept by the steady
        // clock alone. The condition is tested after each update, so it sees the state that update
        // left.
        backend.update(0.01f);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class AudioOpenALDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // Four sources are few enough for a test to fill the whole pool.
        audio = OpenALBackend::create({.device = "", .maxSources = 4});
        // A skip in SetUp keeps the test body from running, so the tests can use the pointer
        // without checking it.
        if (!audio) GTEST_SKIP() << "no output device on this machine";
    }
    std::unique_ptr<OpenALBackend> audio;
    ClipRef shortClip = tone("short", 0.05);
    // Long enough to be still sounding when a test looks at it, where the short clip is over
    // within a few polls.
    ClipRef longClip = tone("long", 3.0);
};

TEST_F(AudioOpenALDevice, PlaysAndRetiresFinishedSounds) {
    EXPECT_STREQ(audio->name(), "openal");
    EXPECT_EQ(audio->sourceCount(), 4);
    const VoiceId v = audio->createVoice();
    audio->setClip(v, shortClip);
    audio->play(v);
    audio->playOneShot(v, shortClip);
    audio->playOneShot(v, shortClip);
    EXPECT_TRUE(audio->isPlaying(v));
    EXPECT_EQ(audio->oneShotsPlaying(v), 2);
    // The voice's own clip takes one source and each one-shot takes another, 1 + 2 = 3 of the 4.
    EXPECT_EQ(audio->sourcesInUse(), 3);
    EXPECT_EQ(audio->bufferCount(), 1u);  // one upload however often a clip plays
    EXPECT_TRUE(within(*audio, std::chrono::seconds(3),
                       [&] { return !audio->isPlaying(v) && audio->oneShotsPlaying() == 0; }));
    EXPECT_EQ(audio->sourcesInUse(), 0);
}

TEST_F(AudioOpenALDevice, AFullPoolDropsNewSoundsAndRecovers) {
    const VoiceId v = audio->createVoice();
    // Six requests meet four sources: the first four sound and the last two are dropped, not
    // queued.
    for (int i = 0; i < 6; ++i) audio->playOneShot(v, longClip);
    EXPECT_EQ(audio->oneShotsPlaying(), 4);
    EXPECT_EQ(audio->sourcesInUse(), 4);
    // Stopping the voice also ends its one-shots, which hands back the sources that the next play
    // needs.
    audio->stop(v);
    EXPECT_EQ(audio->sourcesInUse(), 0);
    audio->setClip(v, longClip);
    audio->play(v);
    EXPECT_TRUE(audio->isPlaying(v));
}

TEST_F(AudioOpenALDevice, PauseHoldsAndLoopsKeepGoing) {
    const VoiceId v = audio->createVoice();
    audio->setClip(v, shortClip);
    audio->setLoop(v, true);
    audio->setPitch(v, 1.5f);
    audio->setVolume(v, 0.5f);
    audio->setPosition(v, {2, 0, 5});
    audio->setListener({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    audio->setMasterVolume(0.8f);
    audio->play(v);
    // The cue has its own voice, so it can be counted apart from the looping one.
    const VoiceId cue = audio->createVoice();
    audio->setPaused(true);
    audio->playOneShot(cue, shortClip);  // started while paused: held too
    // Ten times the short clip's length: a loop, or a held sound, is still there.
    EXPECT_FALSE(
        within(*audio, std::chrono::milliseconds(500), [&] { return audio->oneShotsPlaying() == 0; }));
    EXPECT_TRUE(audio->isPlaying(v));
    // Once released, the 0.05 s cue must run out while the loop carries on.
    audio->setPaused(false);
    EXPECT_TRUE(within(*audio, std::chrono::seconds(3), [&] { return audio->oneShotsPlaying() == 0; }));
    EXPECT_TRUE(audio->isPlaying(v));
    audio->destroyVoice(v);
    EXPECT_EQ(audio->sourcesInUse(), 0);
}

TEST_F(AudioOpenALDevice, ReopensAfterClosing) {
    const VoiceId v = audio->createVoice();
    audio->playOneShot(v, longClip);
    audio.reset();  // closes with a sound still playing
    auto again = OpenALBackend::create();
    ASSERT_TRUE(again);
    // Uploaded buffers belong to one backend object, so a new one starts with none. Preloading
    // then uploads the clip without playing it.
    EXPECT_EQ(again->bufferCount(), 0u);
    EXPECT_TRUE(again->preload(longClip));
    EXPECT_EQ(again->bufferCount(), 1u);
}

}  // namespace
