/*
 * Plays sounds through OpenAL from a fixed pool of sources made at creation. Device owns the
 * handles; its sources and inUse lists run in parallel, and a Playback's slot is the index into
 * both, with a negative slot meaning no source. deviceStart takes a free slot, attaches the clip's
 * buffer, applies the settings and plays; deviceStop gives the slot back. deviceAdvance asks
 * OpenAL whether the source still sounds rather than counting time. Buffers stay until the Device
 * is destroyed.
 */
#include "platform/audio/OpenALBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <map>
#include <vector>

#include "platform/audio/NullBackend.h"
#include "platform/engine/Log.h"

namespace audio {

// The world has +Z forward with +X right; OpenAL looks down -Z with +X right. Every position
// and direction handed to OpenAL therefore has its Z negated.

struct OpenALBackend::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<ALuint> sources;
    std::vector<bool> inUse;
    // Keyed by the clip itself; holding the ClipRef keeps the key's address from being reused.
    std::map<const AudioClip*, std::pair<ClipRef, ALuint>> buffers;

    // Order matters: sources go first because a buffer still attached to one cannot be deleted,
    // and both need the context alive. create() also ends here when it gives up halfway, hence the
    // checks for a missing context or device.
    ~Device() {
        if (context) {
            if (!sources.empty()) alDeleteSources(ALsizei(sources.size()), sources.data());
            for (auto& [clip, entry] : buffers) alDeleteBuffers(1, &entry.second);
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    // The handle of the clip's buffer, uploaded if this is the first request; 0 when there is
    // nothing to play or OpenAL refuses. A failure is not remembered, so the next request tries
    // again.
    ALuint buffer(const ClipRef& clip) {
        if (auto it = buffers.find(clip.get()); it != buffers.end()) return it->second.second;
        if (clip->samples.empty() || clip->sampleRate <= 0) return 0;
        const std::vector<std::int16_t> pcm = clip->toPcm16();
        // Clears an earlier error, which would otherwise be taken for a failure of the calls
        // below.
        alGetError();
        ALuint id = 0;
        alGenBuffers(1, &id);
        if (alGetError() != AL_NO_ERROR) return 0;
        // Mono, because OpenAL places only single-channel buffers in space. The data is copied, so
        // pcm may go afterwards.
        alBufferData(id, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(std::int16_t)),
                     ALsizei(clip->sampleRate));
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &id);
            return 0;
        }
        buffers.emplace(clip.get(), std::make_pair(clip, id));
        return id;
    }
};

std::unique_ptr<OpenALBackend> OpenALBackend::create(const Options& options) {
    auto dev = std::make_unique<Device>();
    dev->device = alcOpenDevice(options.device.empty() ? nullptr : options.device.c_str());
    if (!dev->device) {
        eng::Log::info(options.device.empty() ? "Audio: no output device could be opened; sound is off"
                                              : "Audio: output device '" + options.device +
                                                    "' could not be opened; sound is off");
        return nullptr;
    }
    dev->context = alcCreateContext(dev->device, nullptr);
    if (!dev->context || !alcMakeContextCurrent(dev->context)) {
        eng::Log::info("Audio: the output device did not start; sound is off");
        return nullptr;
    }
    alGetError();
    // A device may offer fewer sources than asked for; take what it gives.
    for (int i = 0; i < options.maxSources; ++i) {
        ALuint id = 0;
        alGenSources(1, &id);
        if (alGetError() != AL_NO_ERROR) break;
        dev->sources.push_back(id);
    }
    if (dev->sources.empty()) {
        eng::Log::info("Audio: the output device has no sources; sound is off");
        return nullptr;
    }
    dev->inUse.assign(dev->sources.size(), false);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    const ALCchar* name = alcGetString(dev->device, ALC_DEVICE_SPECIFIER);
    eng::Log::info("Audio: playing through '" + std::string(name ? name : "?") + "' with " +
                   std::to_string(dev->sources.size()) + " sources");
    // make_unique cannot reach the private constructor.
    return std::unique_ptr<OpenALBackend>(new OpenALBackend(std::move(dev)));
}

OpenALBackend::OpenALBackend(std::unique_ptr<Device> device) : device_(std::move(device)) {}

OpenALBackend::~OpenALBackend() {
    // Must run while device_ and this class's overrides still exist; the base destructor comes too
    // late for both.
    stopAll();
}

int OpenALBackend::sourceCount() const {
    return int(device_->sources.size());
}

int OpenALBackend::sourcesInUse() const {
    int n = 0;
    for (bool used : device_->inUse) n += used ? 1 : 0;
    return n;
}

std::size_t OpenALBackend::bufferCount() const {
    return device_->buffers.size();
}

bool OpenALBackend::preload(const ClipRef& clip) {
    return clip && device_->buffer(clip) != 0;
}

bool OpenALBackend::deviceStart(Playback& p) {
    int slot = -1;
    for (std::size_t i = 0; i < device_->inUse.size(); ++i) {
        if (!device_->inUse[i]) {
            slot = int(i);
            break;
        }
    }
    if (slot < 0) return false;
    const ALuint buffer = device_->buffer(p.clip);
    if (buffer == 0) return false;
    const ALuint src = device_->sources[slot];
    alGetError();
    alSourcei(src, AL_BUFFER, ALint(buffer));
    // Set before deviceApply, which does nothing without a slot.
    p.slot = slot;
    deviceApply(p);
    alSourcePlay(src);
    // Played and then paused, so that its state is AL_PAUSED; a source never played would look
    // finished to deviceAdvance.
    if (heldByPause(p)) alSourcePause(src);
    if (alGetError() != AL_NO_ERROR) {
        // Undoes the half-made start; the slot was not yet marked in use, so it stays free.
        alSourceStop(src);
        alSourcei(src, AL_BUFFER, 0);
        p.slot = -1;
        return false;
    }
    device_->inUse[slot] = true;
    return true;
}

void OpenALBackend::deviceStop(Playback& p) {
    if (p.slot < 0) return;
    const ALuint src = device_->sources[p.slot];
    alSourceStop(src);
    alSourcei(src, AL_BUFFER, 0);  // lets the buffer be deleted while the source lives on
    device_->inUse[p.slot] = false;
}

void OpenALBackend::deviceApply(Playback& p) {
    if (p.slot < 0) return;
    const ALuint src = device_->sources[p.slot];
    alSourcei(src, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    alSourcef(src, AL_PITCH, p.pitch);
    alSourcef(src, AL_GAIN, p.volume);
    if (p.position) {
        alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(src, AL_POSITION, p.position->x, p.position->y, -p.position->z);
        // With the inverse clamped model and OpenAL's default rolloff of 1, the gain is 1 up to 3
        // units away, 3 / 6 = 0.5 at 6, and stops falling at 200 (0.015).
        alSourcef(src, AL_REFERENCE_DISTANCE, 3.0f);
        alSourcef(src, AL_MAX_DISTANCE, 200.0f);
    } else {
        // 2D: glued to the listener, so distance and direction never change it.
        alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(src, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
}

void OpenALBackend::devicePause(Playback& p, bool paused) {
    if (p.slot < 0) return;
    const ALuint src = device_->sources[p.slot];
    if (paused) {
        alSourcePause(src);
    } else {
        alSourcePlay(src);  // resumes a paused source where it was
    }
}

bool OpenALBackend::deviceAdvance(Playback& p, double) {
    if (p.slot < 0) return false;
    // A query that fails leaves this value, and the sound is retired.
    ALint state = AL_STOPPED;
    alGetSourcei(device_->sources[p.slot], AL_SOURCE_STATE, &state);
    // A lost device stops its sources, so they retire here like finished ones.
    return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenALBackend::deviceMasterVolume(float volume) {
    alListenerf(AL_GAIN, volume);
}

void OpenALBackend::deviceListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up) {
    alListener3f(AL_POSITION, position.x, position.y, -position.z);
    // Forward first, then up, as AL_ORIENTATION expects; a listener facing +Z gives (0, 0, -1).
    const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

std::unique_ptr<Backend> openBackend(bool headless) {
    if (!headless) {
        if (auto device = OpenALBackend::create()) return device;
    }
    return std::make_unique<NullBackend>();
}

}  // namespace audio
