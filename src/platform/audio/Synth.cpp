/*
 * Renders a JSON recipe into mono float samples. makeClip checks the name, seeds a Context from it
 * and calls synth, which picks the recipe: leaf generates a sound and shapes it with its envelope,
 * while sequence and mix go through children, which calls synth again for each entry, and then
 * join or add the results. A failed check throws through fail with the path of the faulty key, and
 * makeClip turns that into the error text. The Context runs by reference through the whole tree,
 * so the order in which recipes are visited decides which noise stream each one gets.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace audio {

namespace {

using nlohmann::json;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// children() counts one level per list and leaves add none: eight containers inside each other
// pass, a ninth fails.
constexpr int kMaxDepth = 8;  // sequences and mixes inside each other

// Only thrown inside this file; makeClip turns it into an error text.
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An empty path is the clip entry itself, which needs no prefix since makeClip puts the clip's
// name in front.
[[noreturn]] void fail(const std::string& path, const std::string& what) {
    throw RecipeError(path.empty() ? what : path + ": " + what);
}

std::string join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// to_string gives six decimals: "0.500000" becomes "0.5". The point stops the stripping, so
// "10.000000" ends as "10." and then "10", not "1".
std::string fmtNumber(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

void checkKeys(const json& j, const std::string& path, std::initializer_list<std::string_view> allowed) {
    for (const auto& [key, value] : j.items()) {
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            fail(path, "unknown key '" + key + "'");
    }
}

// A number in [lo, hi] (or (lo, hi] when loOpen). Missing: `def`, or an error when there is none.
double number(const json& j, const std::string& path, const char* key, std::optional<double> def, double lo,
              double hi, bool loOpen = false) {
    auto it = j.find(key);
    if (it == j.end()) {
        if (!def) fail(path, std::string("missing '") + key + "'");
        return *def;
    }
    if (!it->is_number()) fail(join(path, key), "must be a number");
    double v = it->get<double>();
    bool low = loOpen ? v <= lo : v < lo;
    // NaN passes both comparisons, so isfinite has to catch it.
    if (!std::isfinite(v) || low || v > hi) {
        fail(join(path, key), "must be " + std::string(loOpen ? "above " : "at least ") + fmtNumber(lo) +
                                  " and at most " + fmtNumber(hi) + ", not " + fmtNumber(v));
    }
    return v;
}

enum class Wave { Sine, Square, Triangle, Saw };

Wave wave(const json& j, const std::string& path) {
    auto it = j.find("wave");
    if (it == j.end()) return Wave::Sine;
    if (it->is_string()) {
        const std::string& w = it->get_ref<const std::string&>();
        if (w == "sine") return Wave::Sine;
        if (w == "square") return Wave::Square;
        if (w == "triangle") return Wave::Triangle;
        if (w == "saw") return Wave::Saw;
    }
    fail(join(path, "wave"), "must be \"sine\", \"square\", \"triangle\" or \"saw\"");
}

// One period over phase [0, 1).
float oscillate(Wave w, double phase) {
    // All shapes stay within [-1, 1]. The triangle starts at 1, crosses 0 at phase 0.25 and
    // reaches -1 at 0.5; the saw climbs from -1 and jumps back at the wrap. Callers must keep
    // phase in [0, 1), since only the sine repeats by itself.
    switch (w) {
        case Wave::Sine:
            return float(std::sin(kTwoPi * phase));
        case Wave::Square:
            return phase < 0.5 ? 1.0f : -1.0f;
        case Wave::Triangle:
            return float(4.0 * std::abs(phase - 0.5) - 1.0);
        case Wave::Saw:
            return float(2.0 * phase - 1.0);
    }
    return 0.0f;
}

struct Context {
    int rate;
    std::uint64_t seed;  // per clip; each noise leaf draws its own stream from it
    // Counts voice and noise leaves in visiting order; inserting one shifts the streams of those
    // after it.
    int noiseLeaves = 0;
    int depth = 0;
    double nyquist() const { return rate / 2.0; }
};

// Rounds to the nearest sample: 0.0297 s at 22050 Hz is 654.885, so 655. A length under half a
// sample gives 0, and a clip that ends up empty is refused in makeClip.
std::size_t samplesFor(double seconds, int rate) {
    return std::size_t(std::llround(seconds * rate));
}

// Required, above 0 and up to half the sample rate, 11025 Hz at 22050. Zero must stay out because
// glides divide by the start frequency.
double frequency(const json& j, const std::string& path, const char* key, const Context& ctx) {
    return number(j, path, key, std::nullopt, 0.0, ctx.nyquist(), true);
}

double length(const json& j, const std::string& path) {
    return number(j, path, "length", std::nullopt, 0.0, kMaxClipLength, true);
}

// Attack, decay to the sustain level, hold, release to silence at the very end.
void applyEnvelope(std::vector<float>& s, const json& j, const std::string& path, double seconds, int rate) {
    double attack = 0.005, decay = 0.0, sustain = 1.0, release = 0.01;
    auto it = j.find("envelope");
    if (it == j.end()) {
        // Short default ramps that only keep the ends from clicking; they shrink to fit a tiny clip.
        double fit = std::min(1.0, seconds / 4.0 / (attack + release));
        // A 0.03 s clip gives fit = 0.03 / 4 / 0.015 = 0.5, so 2.5 ms in and 5 ms out; together
        // the ramps take a quarter of the clip at most.
        attack *= fit;
        release *= fit;
    } else {
        const std::string ep = join(path, "envelope");
        if (!it->is_object()) fail(ep, "must be an object");
        checkKeys(*it, ep, {"attack", "decay", "sustain", "release"});
        // An envelope that is given replaces the default ramps altogether: an empty object means
        // no ramps, not the short ones above.
        attack = number(*it, ep, "attack", 0.0, 0.0, kMaxClipLength);
        decay = number(*it, ep, "decay", 0.0, 0.0, kMaxClipLength);
        sustain = number(*it, ep, "sustain", 1.0, 0.0, 1.0);
        release = number(*it, ep, "release", 0.0, 0.0, kMaxClipLength);
        // The small allowance keeps decimal fractions that add up to exactly the clip's length
        // from failing on rounding.
        if (attack + decay + release > seconds + 1e-9) {
            fail(ep, "attack + decay + release (" + fmtNumber(attack + decay + release) +
                         " s) is longer than the clip (" + fmtNumber(seconds) + " s)");
        }
    }
    const std::size_t n = s.size();
    // Each stage is rounded by itself, and their sum could pass n by a sample; capping them in
    // turn keeps the stages from overlapping and the unsigned differences from wrapping.
    const std::size_t a = std::min(n, samplesFor(attack, rate));
    const std::size_t d = std::min(n - a, samplesFor(decay, rate));
    const std::size_t r = std::min(n - a - d, samplesFor(release, rate));
    for (std::size_t i = 0; i < n; ++i) {
        double g;
        if (i < a) {
            // Each division is reached only when its stage has samples, so a, d or r is never 0
            // there. Four attack samples get 0, 0.25, 0.5, 0.75; four release samples at full
            // sustain get 0.75, 0.5, 0.25, 0.
            g = double(i) / a;
        } else if (i < a + d) {
            g = 1.0 - (1.0 - sustain) * double(i - a) / d;
        } else if (i >= n - r) {
            g = sustain * double(n - 1 - i) / r;
        } else {
            g = sustain;
        }
        s[i] *= float(g);
    }
}

// Scales the loudest sample to 1 in size. An all-zero list is left alone, as it would divide by 0.
void normalisePeak(std::vector<float>& s) {
    float peak = 0.0f;
    for (float v : s) peak = std::max(peak, std::abs(v));
    if (peak > 0.0f) {
        for (float& v : s) v /= peak;
    }
}

// SplitMix64: steps the caller's state and returns a scrambled copy, so the same seed gives the
// same noise on every run.
std::uint64_t splitmix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Declared early because children() and synth() call each other. extraKeys are keys the caller
// reads itself, which synth must let pass.
std::vector<float> synth(const json& j, const std::string& path, Context& ctx,
                         std::initializer_list<std::string_view> extraKeys = {});

std::vector<std::vector<float>> children(const json& j, const std::string& path, const char* key,
                                         Context& ctx, std::initializer_list<std::string_view> extraKeys) {
    auto it = j.find(key);
    if (it == j.end()) fail(path, std::string("missing '") + key + "'");
    const std::string cp = join(path, key);
    if (!it->is_array() || it->empty()) fail(cp, "must be a non-empty list of recipes");
    if (++ctx.depth > kMaxDepth) fail(cp, "nests recipes more than " + std::to_string(kMaxDepth) + " deep");
    std::vector<std::vector<float>> out;
    std::size_t total = 0;
    for (std::size_t i = 0; i < it->size(); ++i) {
        out.push_back(synth((*it)[i], cp + "[" + std::to_string(i) + "]", ctx, extraKeys));
        // Stop a runaway file before it takes the memory, not after.
        total += out.back().size();
        // Counts all entries, also layers that will overlap, so the bound is looser than the clip
        // limit; synth() holds the joined sound to the limit itself.
        if (double(total) / ctx.rate > kMaxClipLength * 2.0)
            fail(path, "is longer than " + fmtNumber(kMaxClipLength) + " s");
    }
    --ctx.depth;
    return out;
}

// A two-pole band-pass (constant peak gain) at `f` Hz, `bw` Hz wide.
struct BandPass {
    // Past inputs and outputs live in x1 to y2, so one filter serves one stream, fed in order.
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(double f, double bw, int rate) {
        const double w = kTwoPi * f / rate;
        // 800 Hz with a width of 100 Hz gives q = 8. A width under 1 Hz counts as 1, and q is at
        // least 0.3 however wide the band.
        const double q = std::max(0.3, f / std::max(bw, 1.0));
        const double alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
    }
    double operator()(double x) {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

std::uint64_t splitmix(std::uint64_t& state);

// A voiced call: a buzzing source (its pitch gliding from `from` to `to`, with vibrato and
// breath) through the resonances of a throat (formants), roughened for a growl. Bark, bleat,
// roar and trumpet are this one recipe with other numbers.
void voice(const json& j, const std::string& path, Context& ctx, std::vector<float>& s) {
    const double from = frequency(j, path, "from", ctx);
    const double to = j.contains("to") ? frequency(j, path, "to", ctx) : from;
    // Asked for explicitly because wave() alone would default to sine, while a voice defaults to
    // saw.
    const Wave w = j.contains("wave") ? wave(j, path) : Wave::Saw;
    const double breath = number(j, path, "breath", 0.0, 0.0, 1.0);
    const double rough = number(j, path, "rough", 0.0, 0.0, 1.0);
    double vibRate = 0, vibDepth = 0;
    if (auto it = j.find("vibrato"); it != j.end()) {
        const std::string vp = join(path, "vibrato");
        if (!it->is_object()) fail(vp, "must be an object");
        checkKeys(*it, vp, {"rate", "depth"});
        vibRate = number(*it, vp, "rate", std::nullopt, 0.0, 50.0, true);
        vibDepth = number(*it, vp, "depth", 0.02, 0.0, 0.5);
    }
    std::vector<BandPass> formants;
    if (auto it = j.find("formants"); it != j.end()) {
        const std::string fp = join(path, "formants");
        if (!it->is_array() || it->empty() || it->size() > 5) fail(fp, "must be a list of 1 to 5 [Hz, width Hz]");
        for (std::size_t k = 0; k < it->size(); ++k) {
            const json& f = (*it)[k];
            const std::string kp = fp + "[" + std::to_string(k) + "]";
            if (!f.is_array() || f.size() != 2 || !f[0].is_number() || !f[1].is_number())
                fail(kp, "must be [Hz, width Hz]");
            const double hz = f[0].get<double>(), bw = f[1].get<double>();
            // The centre must stay below half the rate: right there sin(w) is 0 and the filter
            // would let nothing through.
            if (!(hz > 0 && hz < ctx.nyquist()) || !(bw > 0 && bw <= ctx.nyquist()))
                fail(kp, "must be a frequency below " + fmtNumber(ctx.nyquist()) + " Hz and a width above 0");
            formants.emplace_back(hz, bw, ctx.rate);
        }
    }
    std::uint64_t state = ctx.seed + std::uint64_t(ctx.noiseLeaves++) * 0x632BE59BD9B4E019ull;
    double phase = 0.0, flutter = 0.0, rattle = 0.0;
    // One-pole smoothing with its corner near 35 Hz: flutter is white noise slowed to an unsteady
    // waver that bends both pitch and growl.
    const double flutterA = 1.0 - std::exp(-kTwoPi * 35.0 / ctx.rate);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = s.size() > 1 ? double(i) / double(s.size() - 1) : 0.0;
        // The top 53 bits fill a double exactly: 0 up to just under 1, stretched to [-1, 1).
        const double white = double(splitmix(state) >> 11) / double(1ull << 53) * 2.0 - 1.0;
        flutter += flutterA * (white - flutter);
        // An equal ratio per step: from 200 to 800 Hz, halfway is 400. Without "to" the ratio is 1
        // and the pitch stays level.
        double f = from * std::pow(to / from, t);
        if (vibRate > 0) f *= 1.0 + vibDepth * std::sin(kTwoPi * vibRate * double(i) / ctx.rate);
        // flutter stays within [-1, 1], so full roughness bends the pitch by a quarter at most. f
        // stays positive, which keeps phase in the range oscillate() needs.
        f *= 1.0 + rough * 0.25 * flutter;
        phase = std::fmod(phase + f / ctx.rate, 1.0);
        double x = (1.0 - breath) * oscillate(w, phase) + breath * white;
        if (!formants.empty()) {
            double y = 0;
            for (BandPass& b : formants) y += b(x);
            x = y;
        }
        // A growl: the throat's flap opening and closing some 28 times a second, unevenly.
        rattle = std::fmod(rattle + 28.0 * (1.0 + 4.0 * flutter) / ctx.rate, 1.0);
        // At rough = 1 the gain swings between 1 and 0.15; at 0 it stays 1. rattle may dip below 0
        // when flutter is strongly negative, which the sine accepts.
        x *= 1.0 - rough * 0.85 * (0.5 + 0.5 * std::sin(kTwoPi * rattle));
        s[i] = float(x);
    }
    normalisePeak(s);
}

// Leaf recipes: an oscillator or noise, shaped by the envelope and scaled by volume.
std::vector<float> leaf(const std::string& kind, const json& j, const std::string& path, Context& ctx) {
    const double seconds = length(j, path);
    std::vector<float> s(samplesFor(seconds, ctx.rate));
    // Returns before volume and envelope are read; the vector is already all zeros.
    if (kind == "silence") return s;
    const double volume = number(j, path, "volume", 1.0, 0.0, 1.0);

    if (kind == "tone") {
        const double f = frequency(j, path, "frequency", ctx);
        const Wave w = wave(j, path);
        // Phase is worked out afresh from i, so rounding does not pile up over a long tone.
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = oscillate(w, std::fmod(f * double(i) / ctx.rate, 1.0));
    } else if (kind == "sweep") {
        const double from = frequency(j, path, "from", ctx);
        const double to = frequency(j, path, "to", ctx);
        const Wave w = wave(j, path);
        bool linear = false;
        if (auto c = j.find("curve"); c != j.end()) {
            if (*c == "linear") {
                linear = true;
            } else if (*c != "exponential") {
                fail(join(path, "curve"), "must be \"exponential\" or \"linear\"");
            }
        }
        // Integrate the frequency so that the pitch glides without phase jumps.
        double phase = 0.0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            s[i] = oscillate(w, phase);
            const double t = s.size() > 1 ? double(i) / double(s.size() - 1) : 0.0;
            // From 400 to 800 Hz, halfway is 600 when linear and about 566 when exponential.
            const double f = linear ? from + (to - from) * t : from * std::pow(to / from, t);
            phase = std::fmod(phase + f / ctx.rate, 1.0);
        }
    } else if (kind == "chord") {
        auto it = j.find("frequencies");
        if (it == j.end()) fail(path, "missing 'frequencies'");
        const std::string fp = join(path, "frequencies");
        if (!it->is_array() || it->empty() || it->size() > 8)
            fail(fp, "must be a list of 1 to 8 frequencies");
        std::vector<double> fs;
        for (std::size_t k = 0; k < it->size(); ++k) {
            const json& f = (*it)[k];
            const std::string kp = fp + "[" + std::to_string(k) + "]";
            if (!f.is_number()) fail(kp, "must be a number");
            const double v = f.get<double>();
            if (!(v > 0.0 && v <= ctx.nyquist())) {
                fail(kp, "must be above 0 and at most " + fmtNumber(ctx.nyquist()) + ", not " + fmtNumber(v));
            }
            fs.push_back(v);
        }
        const Wave w = wave(j, path);
        for (std::size_t i = 0; i < s.size(); ++i) {
            double sum = 0.0;
            for (double f : fs) sum += oscillate(w, std::fmod(f * double(i) / ctx.rate, 1.0));
            // Dividing by the count keeps the chord within [-1, 1] however many notes it has.
            s[i] = float(sum / double(fs.size()));
        }
    } else if (kind == "voice") {
        voice(j, path, ctx, s);
    } else {  // noise
        // The counter moves on even when "seed" then replaces the state, so giving one leaf a seed
        // leaves the streams of the others as they were.
        std::uint64_t state = ctx.seed + std::uint64_t(ctx.noiseLeaves++) * 0x632BE59BD9B4E019ull;
        if (auto it = j.find("seed"); it != j.end()) {
            if (!it->is_number_integer()) fail(join(path, "seed"), "must be an integer");
            state = std::uint64_t(it->get<std::int64_t>());
        }
        // Left out, highpass gives ha = 0 and floor stays 0, so nothing is removed; lowpass at
        // half the rate gives la of about 0.96, nearly open.
        const double lowpass = number(j, path, "lowpass", ctx.nyquist(), 0.0, ctx.nyquist(), true);
        const double highpass = number(j, path, "highpass", 0.0, 0.0, ctx.nyquist());
        const double la = 1.0 - std::exp(-kTwoPi * lowpass / ctx.rate);
        const double ha = 1.0 - std::exp(-kTwoPi * highpass / ctx.rate);
        // Two poles for the low-pass (a rumble must lose its hiss), one for the high-pass.
        double low1 = 0.0, low = 0.0, floor = 0.0;
        for (float& v : s) {
            const double white = double(splitmix(state) >> 11) / double(1ull << 53) * 2.0 - 1.0;
            low1 += la * (white - low1);
            low += la * (low1 - low);
            floor += ha * (low - floor);  // what is below the high-pass corner, taken away
            v = float(low - floor);
        }
        normalisePeak(s);  // so that volume means the same for any filter setting
        if (auto it = j.find("tremolo"); it != j.end()) {
            const std::string tp = join(path, "tremolo");
            if (!it->is_object()) fail(tp, "must be an object");
            checkKeys(*it, tp, {"rate", "depth"});
            const double rate = number(*it, tp, "rate", std::nullopt, 0.0, 50.0, true);
            const double depth = number(*it, tp, "depth", 0.5, 0.0, 1.0);
            for (std::size_t i = 0; i < s.size(); ++i) {
                const double t = double(i) / ctx.rate;
                // Starts at full gain and dips to 1 - depth once per cycle: depth 0.5 swings
                // between 1 and 0.5.
                s[i] *= float(1.0 - depth * 0.5 * (1.0 - std::cos(kTwoPi * rate * t)));
            }
        }
    }
    applyEnvelope(s, j, path, seconds, ctx.rate);
    for (float& v : s) v *= float(volume);
    return s;
}

// The sound coming back from the land around: a few echoes that blur into a tail, each darker
// than the last (air and trees take the highs first). "length" is the tail added after the dry
// sound, "decay" how long it takes to fall by 60 dB, "lowpass" the colour of the far sound, "mix"
// its loudness against the dry one.
void reverb(const json& j, const std::string& path, const Context& ctx, std::vector<float>& s) {
    if (!j.is_object()) fail(path, "must be an object");
    checkKeys(j, path, {"length", "decay", "lowpass", "mix"});
    const double tail = number(j, path, "length", std::nullopt, 0.0, 10.0, true);
    const double decay = number(j, path, "decay", tail, 0.01, 20.0);
    const double lowpass = number(j, path, "lowpass", 2500.0, 20.0, ctx.nyquist());
    const double wet = number(j, path, "mix", 0.3, 0.0, 1.0);
    const std::size_t dry = s.size();
    // Zeros are appended first, so that the filters below keep running on silent input and ring
    // out into the tail.
    s.resize(dry + samplesFor(tail, ctx.rate), 0.0f);
    // Four combs at lengths that share no factor (no metallic ring), then two all-passes.
    const double combMs[4] = {29.7, 37.1, 41.1, 43.7};
    const double la = 1.0 - std::exp(-kTwoPi * lowpass / ctx.rate);
    std::vector<float> outWet(s.size(), 0.0f);
    for (double ms : combMs) {
        const std::size_t d = std::max<std::size_t>(1, samplesFor(ms / 1000.0, ctx.rate));
        // Each trip round the line lasts ms and multiplies by g, chosen to reach 0.001 (-60 dB)
        // after decay seconds: 29.7 ms with a decay of 1 s gives about 0.81.
        const double g = std::pow(10.0, -3.0 * (ms / 1000.0) / decay);
        std::vector<double> line(d, 0.0);
        double lp = 0.0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // line is a ring: slot i % d holds what was written d samples ago and must be read
            // before it is overwritten. The first d outputs are 0.
            const double out = line[i % d];
            // The low-pass sits in the feedback path, so every further echo goes through it once
            // more.
            lp += la * (out - lp);
            line[i % d] = s[i] + g * lp;
            outWet[i] += float(out * 0.25);
        }
    }
    for (double ms : {5.0, 1.7}) {
        const std::size_t d = std::max<std::size_t>(1, samplesFor(ms / 1000.0, ctx.rate));
        std::vector<double> line(d, 0.0);
        for (std::size_t i = 0; i < outWet.size(); ++i) {
            const double delayed = line[i % d];
            const double in = outWet[i];
            // An all-pass: it smears each echo into several without favouring any frequency.
            const double y = -0.7 * in + delayed;
            line[i % d] = in + 0.7 * y;
            outWet[i] = float(y);
        }
    }
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = float(s[i] + wet * outWet[i]);
    // The tail fades to nothing at the very end, so a clip never stops on a click.
    const std::size_t fade = std::min(s.size() - dry, samplesFor(0.05, ctx.rate));
    for (std::size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= float(i) / float(fade);
}

std::vector<float> synth(const json& j, const std::string& path, Context& ctx,
                         std::initializer_list<std::string_view> extraKeys) {
    if (!j.is_object()) fail(path, "must be an object");
    auto it = j.find("recipe");
    if (it == j.end()) fail(path, "missing 'recipe'");
    if (!it->is_string()) fail(join(path, "recipe"), "must be a text");
    const std::string kind = it->get<std::string>();

    // Keys every recipe of a kind may have, plus those its container allows (name, loop, delay).
    auto allowed = [&](std::initializer_list<std::string_view> own) {
        for (const auto& [key, value] : j.items()) {
            const bool ok = key == "recipe" || std::find(own.begin(), own.end(), key) != own.end() ||
                            std::find(extraKeys.begin(), extraKeys.end(), key) != extraKeys.end();
            if (!ok) fail(path, "unknown key '" + key + "' for recipe '" + kind + "'");
        }
    };

    if (kind == "sequence" || kind == "mix") {
        allowed({kind == "sequence" ? "parts" : "layers", "volume", "drive", "reverb"});
        const double volume = number(j, path, "volume", 1.0, 0.0, 1.0);
        const double drive = number(j, path, "drive", 0.0, 0.0, 20.0);
        std::vector<float> out;
        if (kind == "sequence") {
            for (auto& part : children(j, path, "parts", ctx, {}))
                out.insert(out.end(), part.begin(), part.end());
        } else {
            const json& layers = j["layers"];
            auto parts = children(j, path, "layers", ctx, {"delay"});
            for (std::size_t k = 0; k < parts.size(); ++k) {
                const std::string lp = join(path, "layers") + "[" + std::to_string(k) + "]";
                const std::size_t offset =
                    samplesFor(number(layers[k], lp, "delay", 0.0, 0.0, kMaxClipLength), ctx.rate);
                // At 22050 Hz a delay of 0.5 s puts the layer 11025 samples in; the list grows as
                // needed, and layers add up where they overlap.
                if (out.size() < offset + parts[k].size()) out.resize(offset + parts[k].size(), 0.0f);
                for (std::size_t i = 0; i < parts[k].size(); ++i) out[offset + i] += parts[k][i];
            }
        }
        // tanh lifts quiet samples and squeezes loud ones: with drive 2, 0.1 becomes 0.19 and 1
        // becomes 0.92. A drive of 0 means off; put through the formula it would give silence.
        if (drive > 0) {
            // Soft clipping: a loud report flattens just under full scale instead of clipping.
            for (float& v : out) v = float(0.95 * std::tanh(drive * v));
        }
        if (auto it = j.find("reverb"); it != j.end()) reverb(*it, join(path, "reverb"), ctx, out);
        if (drive > 0 || j.contains("reverb")) {
            // The echoes ride on a report already near full scale: keep the sum just under it.
            float top = 0.0f;
            for (float v : out) top = std::max(top, std::abs(v));
            // Only ever turns down. A mix with neither drive nor reverb skips this and relies on
            // the clamp in makeClip.
            if (top > 0.95f)
                for (float& v : out) v *= 0.95f / top;
        }
        if (double(out.size()) / ctx.rate > kMaxClipLength + 1e-9) {
            fail(path, "is longer than " + fmtNumber(kMaxClipLength) + " s");
        }
        // Applied last, so it does not alter how hard the drive bites.
        for (float& v : out) v *= float(volume);
        return out;
    }

    if (kind == "tone") {
        allowed({"length", "volume", "envelope", "frequency", "wave"});
    } else if (kind == "sweep") {
        allowed({"length", "volume", "envelope", "from", "to", "wave", "curve"});
    } else if (kind == "chord") {
        allowed({"length", "volume", "envelope", "frequencies", "wave"});
    } else if (kind == "noise") {
        allowed({"length", "volume", "envelope", "lowpass", "highpass", "tremolo", "seed"});
    } else if (kind == "voice") {
        allowed({"length", "volume", "envelope", "from", "to", "wave", "breath", "rough", "vibrato", "formants"});
    } else if (kind == "silence") {
        allowed({"length"});
    } else {
        fail(path, "unknown recipe '" + kind + "' (tone, sweep, noise, chord, voice, silence, sequence or mix)");
    }
    // leaf() treats any kind it does not test for as noise, so a new kind has to be handled there
    // as well as listed above.
    return leaf(kind, j, path, ctx);
}

// The end of a looping clip blends into its start, so the wrap-around has no click.
void makeSeamless(std::vector<float>& s, int rate) {
    // A tenth of a second, or a quarter of a clip under 0.4 s; with fewer than four samples
    // nothing is done.
    const std::size_t fade = std::min(samplesFor(0.1, rate), s.size() / 4);
    if (fade == 0) return;
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < fade; ++i) {
        const float t = float(i) / float(fade);
        // Sample 0 becomes s[n - fade], the one that followed the new last sample, so the loop
        // runs on without a step and then fades over to the real start. At 22050 Hz a one-second
        // clip gives up 2205 samples and keeps 19845.
        s[i] = s[i] * t + s[n - fade + i] * (1.0f - t);
    }
    s.resize(n - fade);
}

// Gives the same value on every platform, which std::hash does not promise, so a clip's noise is
// repeatable; renaming the clip changes it.
std::uint64_t hashName(const std::string& name) {
    std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

}  // namespace

std::optional<AudioClip> makeClip(const json& entry, int sampleRate, std::string& error) {
    // Stays empty until the name is known; errors before that carry no clip name.
    std::string label;
    try {
        if (!entry.is_object()) fail("", "must be an object");
        auto name = entry.find("name");
        if (name == entry.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
            fail("", "needs a non-empty text 'name'");
        }
        AudioClip clip;
        clip.name = name->get<std::string>();
        label = "clip '" + clip.name + "'";
        clip.sampleRate = sampleRate;
        bool loop = false;
        if (auto it = entry.find("loop"); it != entry.end()) {
            if (!it->is_boolean()) fail("loop", "must be true or false");
            loop = it->get<bool>();
        }
        Context ctx{sampleRate, hashName(clip.name)};
        clip.samples = synth(entry, "", ctx, {"name", "loop"});
        if (clip.samples.empty()) fail("", "has no samples");
        for (float& v : clip.samples) v = std::clamp(v, -1.0f, 1.0f);  // layers of a mix may add up past 1
        // The blend's weights add up to 1, so the clamped range still holds afterwards.
        if (loop) makeSeamless(clip.samples, sampleRate);
        return clip;
    } catch (const std::exception& e) {
        error = label.empty() ? e.what() : label + ": " + e.what();
    }
    return std::nullopt;
}

}  // namespace audio
