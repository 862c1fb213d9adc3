#pragma once
// A sound source on an object: its own clip (play replaces, stop stops) and one-shots that overlap.
// Its sounds are flat (2D): heard the same wherever the source stands.
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"

namespace audio {

class AudioSource : public eng::Component {
public:
    ClipRef clip;                      // the source's own clip
    bool loop = false;
    float pitch = 1.0f;                // 1 is normal; also scales one-shots
    float volume = 1.0f;               // 0..1
    bool playOnAwake = false;
    bool ignoreListenerPause = false;  // keeps playing while the listener is paused (UI cues)

    static void bind(eng::Binder<AudioSource>& b);
    void awake() override;
    void onDestroy() override;

    void play();
    void stop();
    // Overlaps whatever is playing; the source's own clip is left alone.
    void playOneShot(const ClipRef& c, float volumeScale = 1.0f);
    bool isPlaying() const;
    void setClip(ClipRef c);
    void setLoop(bool l);
    void setPitch(float p);
    void setVolume(float v);
    VoiceId voice() const { return voice_; }

private:
    void push();  // hands the fields to the backend
    VoiceId voice_ = kNoVoice;
};

}  // namespace audio
