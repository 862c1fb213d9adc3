#pragma once
// The backend of headless runs and tests: no device, exact time bookkeeping, and a record of
// every clip started, which is how tests check the game's sound cues.
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/Backend.h"

namespace audio {

struct PlayRecord {
    std::string clip;
    VoiceId source = kNoVoice;  // the voice it was played on (the owner, for a one-shot)
    bool oneShot = false;
    float pitch = 1.0f;
    float volume = 1.0f;  // the voice's volume times the one-shot's scale; master volume apart
    double time = 0.0;    // Backend::time() when it started
};

// A voice sounds for clip length / pitch seconds of the time given to update(), integrated as
// the pitch changes; a looped one until stopped. Time held by the pause does not count.
class NullBackend final : public Backend {
public:
    NullBackend() = default;
    ~NullBackend() override;
    const char* name() const override { return "null"; }

    const std::vector<PlayRecord>& played() const { return played_; }
    int countPlayed(std::string_view clip) const;
    int countPlayed(std::string_view clip, double time) const;  // started at exactly that time
    void clearPlayed() { played_.clear(); }

    // Seconds into the voice's own clip (wrapped for a loop); 0 when it is not playing.
    double clipTime(VoiceId voice) const;

protected:
    bool deviceStart(Playback& p) override;
    void deviceStop(Playback&) override {}
    void deviceApply(Playback&) override {}
    void devicePause(Playback&, bool) override {}
    bool deviceAdvance(Playback& p, double dt) override;

private:
    std::vector<PlayRecord> played_;
};

}  // namespace audio
