#pragma once
// Window-mode audio through OpenAL Soft: each clip is uploaded to a buffer once, on first use,
// and every sound (a voice's own clip or a one-shot) borrows a source from a fixed pool while it
// plays. When the pool is empty a new sound is dropped rather than cutting one already heard.
// Only one instance at a time: it owns the current OpenAL context.
#include <memory>
#include <string>

#include "platform/audio/Backend.h"

namespace audio {

class OpenALBackend final : public Backend {
public:
    struct Options {
        std::string device;   // empty: the system's default output
        int maxSources = 32;  // sounds that can be heard at once
    };

    // Empty, after one information line, when no output device opens (as on CI machines) or the
    // device cannot start; the caller then goes on with the NullBackend.
    static std::unique_ptr<OpenALBackend> create(const Options& options);
    static std::unique_ptr<OpenALBackend> create() { return create(Options{}); }
    ~OpenALBackend() override;
    const char* name() const override { return "openal"; }

    int sourceCount() const;
    int sourcesInUse() const;
    std::size_t bufferCount() const;  // clips uploaded so far
    // Uploads now rather than on first play, e.g. while a scene loads. False if the upload failed.
    bool preload(const ClipRef& clip);

protected:
    bool deviceStart(Playback& p) override;
    void deviceStop(Playback& p) override;
    void deviceApply(Playback& p) override;
    void devicePause(Playback& p, bool paused) override;
    bool deviceAdvance(Playback& p, double dt) override;
    void deviceMasterVolume(float volume) override;
    void deviceListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up) override;

private:
    struct Device;
    explicit OpenALBackend(std::unique_ptr<Device> device);
    std::unique_ptr<Device> device_;
};

// The backend for a run: the null one when headless, otherwise OpenAL if a device opens and the
// null one if not.
std::unique_ptr<Backend> openBackend(bool headless);

}  // namespace audio
