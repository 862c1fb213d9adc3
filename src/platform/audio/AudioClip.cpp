/*
 * Converts clips between float samples and signed 16-bit PCM, scaling by 32767 both ways.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace audio {

std::vector<std::int16_t> AudioClip::toPcm16() const {
    std::vector<std::int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float s) {
        // The clamp comes first because a sample of 2.0 would scale to 65534, beyond 16 bits; -1
        // gives -32767.
        return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    });
    return pcm;
}

AudioClip AudioClip::fromPcm16(std::string name, int sampleRate, std::span<const std::int16_t> pcm) {
    AudioClip clip;
    clip.name = std::move(name);
    clip.sampleRate = sampleRate;
    clip.samples.reserve(pcm.size());
    for (std::int16_t s : pcm) clip.samples.push_back(float(s) / 32767.0f);
    return clip;
}

}  // namespace audio
