#pragma once
// The engine's audio: one backend (the null one headless, OpenAL in a window), the clip library
// from assets/audio/clips.json, the listener's global pause and the mute.
#include <memory>

#include "platform/audio/Backend.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/audio/NullBackend.h"
#include "platform/engine/Engine.h"

namespace audio {

class AudioSystem : public eng::Subsystem {
public:
    AudioSystem();
    ~AudioSystem() override;

    // Switches to the sound device (falls back to the null backend when none opens). Call before
    // any source is made.
    void useDevice();

    Backend& backend() { return *backend_; }
    // The recording backend of headless runs; null when a device plays.
    NullBackend* recorder() { return dynamic_cast<NullBackend*>(backend_.get()); }
    ClipLibrary& clips();
    ClipRef clip(std::string_view name);

    void lateFrame(eng::Engine& engine, float dt) override;

    // The listener's pause: holds every source except those that ignore it.
    static void setPaused(bool paused);
    static bool paused();
    // The game's sound switch: off silences everything, the pause notwithstanding.
    static void setMuted(bool muted);
    static bool muted();
    static AudioSystem& get() { return eng::engine().system<AudioSystem>(); }

private:
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<ClipLibrary> clips_;
};

void registerTypes();

}  // namespace audio

template <>
struct eng::AssetTraits<audio::AudioClip> {
    static constexpr const char* kind = "audio clip";
    static std::shared_ptr<audio::AudioClip> load(const std::string& name, std::string& err);
    static std::string nameOf(const audio::AudioClip& c) { return c.name; }
};
