#pragma once
// The audio device behind one small interface, with all of its state here: the voices, their
// one-shots, the listener's pause, the master volume and the mute. An engine audio source maps to one
// voice id; the device classes only start, stop and poll what this class tells them to.
//
// Behaviour every backend shares, chosen to match what the game's components expect:
// - play() restarts the voice's own clip from the start; setting a different clip stops it.
// - playOneShot() starts a separate short-lived voice with the source's pitch, volume, position
//   and pause setting at that moment, so cues overlap and the source's own clip is untouched.
// - stop() and destroyVoice() silence the voice's own clip and every one-shot it started.
// - The listener pause holds every voice (also those started while paused) except voices that
//   ignore it; unpausing resumes them where they were.
// - update(dt) takes real (unscaled) seconds: the game's time scale does not slow its sounds.
// Main thread only, like the rest of the engine.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Handle.h"

namespace audio {

struct VoiceTag;
using VoiceId = eng::Handle<VoiceTag>;
inline constexpr VoiceId kNoVoice{};

class Backend {
public:
    virtual ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    virtual const char* name() const = 0;  // "null", "openal"

    // Ids are never reused. Operations on an unknown (or destroyed) id do nothing and queries
    // return the defaults, so a stale id can never reach another source's sound.
    VoiceId createVoice();
    void destroyVoice(VoiceId voice);
    bool hasVoice(VoiceId voice) const { return voices_.contains(voice); }
    std::size_t voiceCount() const { return voices_.size(); }

    void setClip(VoiceId voice, ClipRef clip);
    void setLoop(VoiceId voice, bool loop);
    void setPitch(VoiceId voice, float pitch);                   // clamped to [kMinPitch, kMaxPitch]
    void setVolume(VoiceId voice, float volume);                 // clamped to [0, 1]
    void setPosition(VoiceId voice, const glm::vec3& position);  // makes the voice 3D
    void clearPosition(VoiceId voice);                           // back to 2D (the default)
    void setIgnorePause(VoiceId voice, bool ignore);

    ClipRef clip(VoiceId voice) const;
    bool loop(VoiceId voice) const;
    float pitch(VoiceId voice) const;
    float volume(VoiceId voice) const;
    std::optional<glm::vec3> position(VoiceId voice) const;
    bool ignoresPause(VoiceId voice) const;

    void play(VoiceId voice);
    void stop(VoiceId voice);
    // The voice's own clip; true while held by the pause. One-shots are counted apart.
    bool isPlaying(VoiceId voice) const;
    void playOneShot(VoiceId voice, ClipRef clip, float volumeScale = 1.0f);
    int oneShotsPlaying(VoiceId voice) const;
    int oneShotsPlaying() const { return int(oneShots_.size()); }

    void setPaused(bool paused);
    bool paused() const { return paused_; }
    void setMasterVolume(float volume);  // clamped to [0, 1]
    float masterVolume() const { return masterVolume_; }
    // Sound off: nothing is heard, voices that ignore the pause included, while everything plays
    // on silently (so that nothing is held back to burst out when the sound comes on again).
    void setMuted(bool muted);
    bool muted() const { return muted_; }
    // The clips heard at this moment: sounding, not held by the pause, and not silent.
    std::vector<std::string> audible() const;
    void setListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up);

    // Advances playback by real seconds and retires what has finished.
    void update(float dt);
    // Seconds passed to update() so far.
    double time() const { return time_; }

    static constexpr float kMinPitch = 0.01f;  // a pitch of 0 would never finish a one-shot
    static constexpr float kMaxPitch = 10.0f;

protected:
    // One sounding clip: a voice's own playback, or a one-shot.
    struct Playback {
        VoiceId owner = kNoVoice;
        bool oneShot = false;
        ClipRef clip;
        bool loop = false;
        float pitch = 1.0f;
        float volume = 1.0f;
        std::optional<glm::vec3> position;
        bool ignorePause = false;
        bool active = false;
        double clipTime = 0.0;  // seconds into the clip, kept by backends that count time
        int slot = -1;          // the device's handle while active
    };

    Backend() = default;
    bool heldByPause(const Playback& p) const { return paused_ && !p.ignorePause; }

    // False when the device cannot start it (no free source): the sound is dropped.
    virtual bool deviceStart(Playback& p) = 0;
    virtual void deviceStop(Playback& p) = 0;
    // Loop, pitch, volume or position changed while active.
    virtual void deviceApply(Playback& p) = 0;
    // Held or released by the listener pause while active.
    virtual void devicePause(Playback& p, bool paused) = 0;
    // Still sounding after `dt` more seconds (0 while held by the pause)?
    virtual bool deviceAdvance(Playback& p, double dt) = 0;
    virtual void deviceMasterVolume(float) {}
    virtual void deviceListener(const glm::vec3&, const glm::vec3&, const glm::vec3&) {}

    // Device classes call this first in their destructor, while their device is still there.
    void stopAll();
    const Playback* ownPlayback(VoiceId voice) const;

private:
    struct Voice {
        Playback own;  // its settings are the voice's settings
    };
    Voice* find(VoiceId voice);
    const Voice* find(VoiceId voice) const;
    void start(Playback& p);
    void halt(Playback& p);
    void applyIfActive(Playback& p);

    eng::SlotTable<VoiceTag, Voice> voices_;
    std::vector<Playback> oneShots_;
    bool paused_ = false;
    float masterVolume_ = 1.0f;
    bool muted_ = false;
    double time_ = 0.0;
};

}  // namespace audio
