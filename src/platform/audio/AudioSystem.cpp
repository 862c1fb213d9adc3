/*
 * Owns the backend and the clip library, and passes real frame time, the pause and the mute on to
 * the backend. Until useDevice() is called the null backend stands in, so sound calls work without
 * a device. Lookups by name, the asset loader's included, share one library that is filled on
 * first use.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/OpenALBackend.h"
#include "platform/engine/Log.h"

namespace audio {

AudioSystem::AudioSystem() : backend_(std::make_unique<NullBackend>()) {}

AudioSystem::~AudioSystem() = default;

// Voices, pause, mute and master volume live in the backend, so replacing it drops them all.
void AudioSystem::useDevice() { backend_ = openBackend(false); }

ClipLibrary& AudioSystem::clips() {
    if (!clips_) {
        clips_ = std::make_unique<ClipLibrary>();
        auto dir = eng::engine().options().assetsDir;
        if (!dir.empty()) clips_->loadFile(dir / "audio" / "clips.json");
    }
    return *clips_;
}

ClipRef AudioSystem::clip(std::string_view name) { return clips().find(name); }

void AudioSystem::lateFrame(eng::Engine& engine, float) {
    // Sounds run on real time: the game's time scale does not slow them.
    backend_->update(engine.time().unscaledDeltaTime);
}

void AudioSystem::setPaused(bool paused) { get().backend().setPaused(paused); }
bool AudioSystem::paused() { return get().backend().paused(); }
void AudioSystem::setMuted(bool muted) { get().backend().setMuted(muted); }
bool AudioSystem::muted() { return get().backend().muted(); }

}  // namespace audio

std::shared_ptr<audio::AudioClip> eng::AssetTraits<audio::AudioClip>::load(const std::string& name, std::string& err) {
    audio::ClipRef c = audio::AudioSystem::get().clip(name);
    if (!c) {
        err = "unknown audio clip \"" + name + "\"";
        return nullptr;
    }
    // Clips are shared read-only; the field type keeps them const.
    return std::const_pointer_cast<audio::AudioClip>(c);
}
