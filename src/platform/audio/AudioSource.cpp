/*
 * Keeps an engine component and its backend voice in step. The public fields hold the wanted
 * settings, and push() copies them all to the voice. The setters, play() and playOneShot() go
 * through push(), so a field written directly reaches the backend only at the next such call.
 * awake() makes the voice and onDestroy() gives it back.
 */
#include "platform/audio/AudioSource.h"

namespace audio {

void AudioSource::bind(eng::Binder<AudioSource>& b) {
    b.field("clip", &AudioSource::clip);
    b.field("loop", &AudioSource::loop);
    b.field("pitch", &AudioSource::pitch);
    b.field("volume", &AudioSource::volume);
    b.field("playOnAwake", &AudioSource::playOnAwake);
    b.field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
}

void AudioSource::awake() {
    voice_ = AudioSystem::get().backend().createVoice();
    push();
    if (playOnAwake && clip) play();
}

void AudioSource::onDestroy() {
    // The backend is reached through the engine, which may already be gone when the component is
    // destroyed.
    if (voice_ != kNoVoice && eng::Engine::exists()) AudioSystem::get().backend().destroyVoice(voice_);
    voice_ = kNoVoice;
}

void AudioSource::push() {
    if (voice_ == kNoVoice) voice_ = AudioSystem::get().backend().createVoice();
    Backend& b = AudioSystem::get().backend();
    // Handing over a different clip halts the current one, while a change of volume or pitch alone
    // leaves it playing.
    if (b.clip(voice_) != clip) b.setClip(voice_, clip);
    b.setLoop(voice_, loop);
    b.setPitch(voice_, pitch);
    b.setVolume(voice_, volume);
    b.setIgnorePause(voice_, ignoreListenerPause);
    // Flat (2D) like every sound of this first-person game: no scene places a listener, and a
    // positional voice would fade with its distance from the world origin, not from the player.
    b.clearPosition(voice_);
}

void AudioSource::play() {
    push();
    AudioSystem::get().backend().play(voice_);
}

void AudioSource::stop() {
    if (voice_ != kNoVoice) AudioSystem::get().backend().stop(voice_);
}

void AudioSource::playOneShot(const ClipRef& c, float volumeScale) {
    if (!c) return;
    push();
    AudioSystem::get().backend().playOneShot(voice_, c, volumeScale);
}

bool AudioSource::isPlaying() const {
    return voice_ != kNoVoice && AudioSystem::get().backend().isPlaying(voice_);
}

void AudioSource::setClip(ClipRef c) {
    clip = std::move(c);
    push();
}
void AudioSource::setLoop(bool l) {
    loop = l;
    push();
}
void AudioSource::setPitch(float p) {
    pitch = p;
    push();
}
void AudioSource::setVolume(float v) {
    volume = v;
    push();
}

}  // namespace audio
