#pragma once
// The synthesiser behind the clip descriptions in assets/audio/. The game ships no sound files:
// each clip is a small recipe, made into samples once at load time.
//
// A clip entry is a JSON object with "name", "recipe" and the recipe's keys; "loop": true makes
// the clip loop seamlessly (its last 0.1 s at most are cross-faded into its start, so a looped
// clip is that much shorter than its recipe). Recipes:
//   "tone"     frequency (Hz), wave
//   "sweep"    from, to (Hz), wave, curve ("exponential" default, or "linear")
//   "noise"    lowpass, highpass (Hz, optional), tremolo {rate Hz, depth 0..1}, seed (without
//              one, the stream comes from the clip's name, so a clip sounds the same every run)
//   "chord"    frequencies [Hz...] (1 to 8), wave
//   "voice"    from, to (Hz: the pitch glides between them), wave (default "saw"), breath (0..1
//              noise in the source), rough (0..1: a growl's rattle), vibrato {rate Hz, depth
//              0..0.5}, formants [[Hz, width Hz], ...] (1 to 5 resonances of the throat): calls
//   "silence"  length only
//   "sequence" parts [recipe...]: played one after another
//   "mix"      layers [recipe...]: played together; a layer may start "delay" seconds late
// Every sounding recipe takes length (s, required), volume (0..1, default 1) and envelope
// {attack, decay, release in s, sustain 0..1}. wave is "sine" (default), "square", "triangle"
// or "saw". sequence and mix take volume, "drive" (0..20: soft clipping, for a report that hits
// hard) and "reverb" {length s, decay s, lowpass Hz, mix 0..1}: the tail the land sends back. Unknown keys are errors, so that a typo never
// silently falls back to a default.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/audio/AudioClip.h"

namespace audio {

inline constexpr int kDefaultSampleRate = 22050;
inline constexpr double kMaxClipLength = 30.0;  // seconds: longer is a typo, not a clip
// Changes whenever the synthesiser makes other samples from the same recipe (cached clips are
// then made again).
inline constexpr uint32_t kClipFormat = 2;

// Makes one clip from its entry. On a bad entry returns nothing and sets `error` to a short
// text naming the clip and the key at fault, e.g. "clip 'hit': parts[1].frequency: ...".
std::optional<AudioClip> makeClip(const nlohmann::json& entry, int sampleRate, std::string& error);

}  // namespace audio
