#pragma once
// A sound as plain data: mono samples at one rate. Clips are made once (synthesised from the
// descriptions in assets/audio/) and shared read-only by every voice that plays them.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace audio {

struct AudioClip {
    std::string name;
    int sampleRate = 22050;
    std::vector<float> samples;  // mono, nominally in [-1, 1]

    std::size_t sampleCount() const { return samples.size(); }
    // Seconds at pitch 1.
    double length() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0; }

    // 16-bit PCM, clamped: the format every OpenAL implementation accepts.
    std::vector<std::int16_t> toPcm16() const;
    static AudioClip fromPcm16(std::string name, int sampleRate, std::span<const std::int16_t> pcm);
};

// Clips are immutable once made; voices and device buffers hold them through this.
using ClipRef = std::shared_ptr<const AudioClip>;

}  // namespace audio
