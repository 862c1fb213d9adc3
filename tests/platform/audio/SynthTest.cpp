// The synthesiser: clip sizes, the shape of what it makes, and the checks on bad recipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/audio/ClipLibrary.h"
#include "platform/audio/Synth.h"
#include "platform/engine/Log.h"

namespace {

using audio::AudioClip;
using nlohmann::json;

// Builds one clip from JSON text. A refused recipe fails the test with its error but does not end
// it: the caller gets an empty clip and goes on. An ASSERT could not be used here, since it needs
// a function that returns void.
AudioClip make(const std::string& text, int rate = 22050) {
    std::string error;
    auto clip = audio::makeClip(json::parse(text), rate, error);
    EXPECT_TRUE(clip) << error;
    return clip ? *clip : AudioClip{};
}

int zeroCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int n = 0;
    // Zero counts as positive, so a run of -0.1, 0, 0.1 is one crossing, not two. Starting at from
    // + 1 keeps both samples of each pair inside the range, and the end must not pass the size of
    // the list.
    for (std::size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0.0f) != (s[i] < 0.0f) ? 1 : 0;
    return n;
}

// The largest distance from zero on either side; an empty list gives 0.
float peak(const std::vector<float>& s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::abs(v));
    return p;
}

// Energy of the sample-to-sample change against the energy of the signal: 2 for white noise,
// far less for anything with its highs filtered away.
double roughness(const std::vector<float>& s) {
    double change = 0.0, energy = 0.0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        change += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
        energy += double(s[i]) * s[i];
    }
    // A ratio of energies, so the volume cancels out and clips of different loudness can be
    // compared. A silent clip would divide zero by zero.
    return change / energy;
}

// The steepest move inside a clip, used as the measure of what counts as a jump when a loop wraps.
float largestStep(const std::vector<float>& s) {
    float m = 0.0f;
    for (std::size_t i = 1; i < s.size(); ++i) m = std::max(m, std::abs(s[i] - s[i - 1]));
    return m;
}

struct SizeCase {
    const char* what;
    const char* entry;
    std::size_t samples;
};

TEST(AudioSynth, SampleCountsFollowLengths) {
    // All lengths are at 22050 samples a second, so 0.04 s is 882 samples. A mix ends with
    // whichever layer finishes last, delay included: 0.04 + 0.2 s outlasts 0.1 s but not 0.3 s.
    // The loop's cross-fade is the shorter of 0.1 s and a quarter of the clip: 1 s loses 2205
    // samples, while 0.2 s has 4410 samples and loses 1102.
    const SizeCase cases[] = {
        {"tone", R"({"name":"a","recipe":"tone","frequency":440,"length":0.5})", 11025},
        {"sweep", R"({"name":"a","recipe":"sweep","from":100,"to":900,"length":0.2})", 4410},
        {"noise", R"({"name":"a","recipe":"noise","lowpass":900,"length":0.04})", 882},
        {"chord", R"({"name":"a","recipe":"chord","frequencies":[220,330],"length":1})", 22050},
        {"sequence adds its parts",
         R"({"name":"a","recipe":"sequence","parts":[{"recipe":"tone","frequency":440,"length":0.1},
            {"recipe":"silence","length":0.04},{"recipe":"sweep","from":200,"to":300,"length":0.2}]})",
         2205 + 882 + 4410},
        {"mix lasts as long as its latest layer",
         R"({"name":"a","recipe":"mix","layers":[{"recipe":"tone","frequency":440,"length":0.3},
            {"recipe":"noise","length":0.2,"delay":0.04}]})",
         6615},
        {"mix with a late layer past the others",
         R"({"name":"a","recipe":"mix","layers":[{"recipe":"tone","frequency":440,"length":0.1},
            {"recipe":"noise","length":0.2,"delay":0.04}]})",
         882 + 4410},
        {"a loop loses its 0.1 s cross-fade", R"({"name":"a","recipe":"noise","loop":true,"length":1})",
         22050 - 2205},
        {"a short loop cross-fades a quarter of itself",
         R"({"name":"a","recipe":"tone","frequency":300,"loop":true,"length":0.2})", 4410 - 1102},
    };
    for (const SizeCase& c : cases) {
        AudioClip clip = make(c.entry);
        EXPECT_EQ(clip.sampleCount(), c.samples) << c.what;
        EXPECT_DOUBLE_EQ(clip.length(), double(c.samples) / 22050.0) << c.what;
        EXPECT_EQ(clip.name, "a");
    }
    // Lengths are in seconds, so the same recipe at another rate gives another count: 0.5 s at
    // 8000 is 4000.
    EXPECT_EQ(make(R"({"name":"a","recipe":"tone","frequency":440,"length":0.5})", 8000).sampleCount(),
              4000u);
}

TEST(AudioSynth, ToneHasItsFrequencyVolumeAndQuietEnds) {
    AudioClip clip = make(R"({"name":"a","recipe":"tone","frequency":440,"length":1,"volume":0.5})");
    // A sine of 440 Hz crosses zero twice per period.
    EXPECT_NEAR(zeroCrossings(clip.samples, 0, clip.sampleCount()), 880, 3);
    // The volume key sets the peak of the finished clip, not a gain on something quieter.
    EXPECT_NEAR(peak(clip.samples), 0.5f, 0.01f);
    EXPECT_LT(std::abs(clip.samples.front()), 0.01f);
    // The recipe names no envelope, yet the end must be quiet. A bare 440 Hz sine moves 0.125
    // radians per sample and would stop at about 0.06 at this volume, so the clip needs a fade of
    // its own to pass.
    EXPECT_LT(std::abs(clip.samples.back()), 0.01f);

    for (const char* w : {"square", "triangle", "saw"}) {
        AudioClip shaped = make(
            std::string(R"({"name":"a","recipe":"tone","frequency":440,"length":1,"wave":")") + w + "\"}");
        // The other shapes also change sign twice per period; a saw does so once on its slope and
        // once at its jump. The margin is wider than for the sine.
        EXPECT_NEAR(zeroCrossings(shaped.samples, 0, shaped.sampleCount()), 880, 6) << w;
        EXPECT_LE(peak(shaped.samples), 1.0f) << w;
    }
}

TEST(AudioSynth, SweepGlidesFromItsStartToItsEnd) {
    AudioClip up = make(R"({"name":"a","recipe":"sweep","from":200,"to":2000,"length":1})");
    const std::size_t tenth = up.sampleCount() / 10;
    const int early = zeroCrossings(up.samples, 0, tenth);
    const int late = zeroCrossings(up.samples, up.sampleCount() - tenth, up.sampleCount());
    // With no curve given the glide is exponential: 200 to 2000 Hz over 1 s averages 225 Hz in the
    // first tenth, which is 45 crossings. A linear glide would average 290 Hz there and give 58,
    // outside the margin of 12.
    EXPECT_NEAR(early, 2 * 0.1 * 225, 12);  // about 200 Hz then
    EXPECT_NEAR(late, 2 * 0.1 * 1900, 40);  // about 2000 Hz at the end
    AudioClip down =
        make(R"({"name":"a","recipe":"sweep","from":2000,"to":200,"length":1,"curve":"linear"})");
    // The downward sweep is as long as the upward one, so the same tenth fits. Only the direction
    // is checked here.
    EXPECT_GT(zeroCrossings(down.samples, 0, tenth),
              zeroCrossings(down.samples, down.sampleCount() - tenth, down.sampleCount()));
}

TEST(AudioSynth, EnvelopeShapesTheClip) {
    AudioClip clip = make(R"({"name":"a","recipe":"chord","frequencies":[300],"length":1,
        "envelope":{"attack":0.1,"decay":0.1,"sustain":0.25,"release":0.2}})");
    // Takes times in seconds and copies that stretch into a new list for peak(). The 22050 must
    // match the default rate of make().
    auto windowPeak = [&](double from, double to) {
        return peak({clip.samples.begin() + std::ptrdiff_t(from * 22050),
                     clip.samples.begin() + std::ptrdiff_t(to * 22050)});
    };
    // The attack takes 0.1 s, so a straight rise has reached only 0.2 after 0.02 s.
    EXPECT_LT(windowPeak(0.0, 0.02), 0.25f);  // still rising
    EXPECT_NEAR(windowPeak(0.09, 0.11), 1.0f, 0.05f);
    // Attack and decay end at 0.2 s and the release begins at 0.8 s, so this window lies wholly in
    // the held part.
    EXPECT_NEAR(windowPeak(0.3, 0.7), 0.25f, 0.01f);  // held at the sustain level
    // The release falls from 0.25 over the last 0.2 s; a straight fall is at about 0.04 with 0.03
    // s to go.
    EXPECT_LT(windowPeak(0.97, 1.0), 0.05f);
    // Exactly zero, not just small: the release must reach its end on the last sample.
    EXPECT_EQ(clip.samples.back(), 0.0f);
}

TEST(AudioSynth, NoiseIsRepeatableFilteredAndScaled) {
    const char* white = R"({"name":"a","recipe":"noise","length":0.5,"volume":0.5})";
    EXPECT_EQ(make(white).samples, make(white).samples);  // the same game sounds the same every run
    // Only the name differs between these two, so without a seed the name decides which noise
    // comes out. Renaming such a clip changes its samples.
    EXPECT_NE(make(white).samples,
              make(R"({"name":"b","recipe":"noise","length":0.5,"volume":0.5})").samples);
    // Here the name is the same and the seed alone makes the difference.
    EXPECT_NE(make(R"({"name":"a","recipe":"noise","length":0.5,"seed":1})").samples,
              make(R"({"name":"a","recipe":"noise","length":0.5,"seed":2})").samples);

    AudioClip w = make(white);
    AudioClip dull = make(R"({"name":"a","recipe":"noise","length":0.5,"volume":0.5,"lowpass":300})");
    EXPECT_NEAR(peak(w.samples), 0.5f, 0.01f);
    EXPECT_NEAR(peak(dull.samples), 0.5f, 0.01f);  // the volume still means the peak
    // Roughness ignores loudness, so the factor of 20 measures the missing highs and nothing else.
    EXPECT_LT(roughness(dull.samples) * 20, roughness(w.samples));
    AudioClip thin = make(R"({"name":"a","recipe":"noise","length":0.5,"highpass":5000})");
    // The thin clip plays at full volume and the white one at half, which does not matter to a
    // ratio. Taking away the lows pushes it above plain white noise.
    EXPECT_GT(roughness(thin.samples), roughness(w.samples));
}

TEST(AudioSynth, MixedLayersNeverLeaveTheSampleRange) {
    AudioClip loud = make(R"({"name":"a","recipe":"mix","layers":[
        {"recipe":"tone","frequency":100,"wave":"square","length":0.2},
        {"recipe":"tone","frequency":100,"wave":"square","length":0.2}]})");
    // Two equal square waves in step would add up to 2, so the mix has to be brought back to
    // exactly full scale.
    EXPECT_FLOAT_EQ(peak(loud.samples), 1.0f);
    AudioClip chord =
        make(R"({"name":"a","recipe":"chord","frequencies":[100,200,300,400],"wave":"saw","length":0.2})");
    // Four saws could also add up past 1; for a chord only the upper limit is checked, not the
    // exact peak.
    EXPECT_LE(peak(chord.samples), 1.0f);
}

TEST(AudioSynth, LoopedClipWrapsWithoutAJump) {
    // 441.3 Hz does not fit a whole number of periods into the clip: without the cross-fade the
    // wrap from the last sample to the first would be a click.
    AudioClip clip = make(R"({"name":"a","recipe":"tone","frequency":441.3,"loop":true,"length":1.05,
        "envelope":{"attack":0,"release":0}})");
    const float wrap = std::abs(clip.samples.front() - clip.samples.back());
    // The step over the wrap may be no larger than the steepest step within the clip, give or take
    // 5 percent, so the ear gets no edge that the tone does not already have.
    EXPECT_LE(wrap, largestStep(clip.samples) * 1.05f);
    // The same tone without the loop shows that the check can fail. 441.3 Hz for 1.05 s is 463.4
    // periods, so it stops in mid-swing at around 0.8, while its largest step is about 0.126.
    // Attack and release are zero in both clips because a fade to silence would hide the jump.
    AudioClip plain = make(R"({"name":"a","recipe":"tone","frequency":441.3,"length":1.05,
        "envelope":{"attack":0,"release":0}})");
    EXPECT_GT(std::abs(plain.samples.front() - plain.samples.back()), largestStep(plain.samples) * 2.0f);
}

TEST(AudioSynth, Pcm16ClampsAndRoundTrips) {
    AudioClip clip;
    clip.name = "a";
    clip.sampleRate = 1000;
    // Covers zero, both halves, both ends of the range and values beyond it on either side.
    clip.samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.7f, -3.0f};
    const std::vector<std::int16_t> pcm = clip.toPcm16();
    // The scale is 32767 with rounding away from zero: 0.5 gives 16383.5 and becomes 16384. Values
    // outside -1 to 1 are clamped before they could wrap round, and the negative end is -32767, so
    // both sides are symmetrical.
    EXPECT_EQ(pcm, (std::vector<std::int16_t>{0, 16384, -16384, 32767, -32767, 32767, -32767}));
    AudioClip back = AudioClip::fromPcm16("b", 1000, pcm);
    EXPECT_EQ(back.sampleCount(), 7u);
    // Going through 16 bits costs a little precision, so the value is compared within a margin.
    EXPECT_NEAR(back.samples[1], 0.5f, 1e-4f);
    EXPECT_DOUBLE_EQ(back.length(), 0.007);
}

TEST(AudioSynth, AVoiceGlidesThroughItsThroatAndAGrowlRattles) {
    // A call from high to low: the pitch (crossings of the fundamental, the formants filter
    // little below them) falls over the clip.
    const AudioClip bleat = make(R"({"name":"v","recipe":"voice","from":800,"to":300,"length":0.6,
        "envelope":{"attack":0.005,"release":0.005}})");
    const std::size_t n = bleat.samples.size();
    // Compares the first fifth of the clip with the last. The ends differ by 800 / 300, about 2.7,
    // but each window averages over part of the glide, so the ratio asked for is only 1.8.
    EXPECT_GT(zeroCrossings(bleat.samples, 0, n / 5), 1.8 * zeroCrossings(bleat.samples, 4 * n / 5, n));
    // The formant filters change the level, yet the finished clip still peaks at full volume.
    EXPECT_NEAR(peak(bleat.samples), 1.0f, 0.02f);
    // Formants shape the source: the same buzz through a low throat is far smoother.
    const AudioClip open = make(R"({"name":"v","recipe":"voice","from":150,"length":0.5})");
    // One formant at 300 Hz, 100 Hz wide, in place of the ones a voice gets when the key is left
    // out. All else is equal, so the difference in roughness comes from the throat.
    const AudioClip low = make(R"({"name":"v","recipe":"voice","from":150,"length":0.5,"formants":[[300,100]]})");
    EXPECT_LT(roughness(low.samples), 0.5 * roughness(open.samples));
    // A growl is the same call with its loudness rattling: far more uneven from one 10 ms to the next.
    auto unevenness = [](const std::vector<float>& s) {
        std::vector<double> e;
        // 220 samples are just under 10 ms at 22050. A last block that is not full is left out,
        // since its smaller sum would look like a drop in loudness.
        for (std::size_t i = 0; i + 220 <= s.size(); i += 220) {
            double sum = 0;
            for (std::size_t k = i; k < i + 220; ++k) sum += double(s[k]) * s[k];
            e.push_back(sum);
        }
        double change = 0, total = 0;
        // Adds up the changes between neighbouring blocks and divides by their energy, so loudness
        // cancels out. Block energies of 4, 2, 4 give a change of 4 over a total of 6, or 0.67; a
        // steady sound gives 0. The first block counts only as a starting point.
        for (std::size_t i = 1; i < e.size(); ++i) change += std::abs(e[i] - e[i - 1]), total += e[i];
        return change / total;
    };
    const AudioClip calm = make(R"({"name":"v","recipe":"voice","from":120,"length":1})");
    // 1 is the top of the range for this key, so the rattle is at its strongest.
    const AudioClip growl = make(R"({"name":"v","recipe":"voice","from":120,"length":1,"rough":1})");
    EXPECT_GT(unevenness(growl.samples), 2.0 * unevenness(calm.samples));
}

TEST(AudioSynth, ReverbAddsADarkeningTailAndDriveHitsHarderWithoutClipping) {
    const char* dry = R"({"name":"s","recipe":"mix","layers":[{"recipe":"noise","length":0.05,
        "envelope":{"attack":0.001,"decay":0.04,"sustain":0}}]})";
    const AudioClip shot = make(dry);
    const AudioClip far = make(R"({"name":"s","recipe":"mix","layers":[{"recipe":"noise","length":0.05,
        "envelope":{"attack":0.001,"decay":0.04,"sustain":0}}],"reverb":{"length":1,"decay":1.2,"lowpass":1500,"mix":0.4}})");
    const int rate = shot.sampleRate;
    // The reverb's length is added after the dry sound: 1 s more is one full rate of samples. This
    // is an ASSERT because the windows below index into that tail.
    ASSERT_EQ(far.samples.size(), shot.samples.size() + std::size_t(rate));
    auto energy = [](const std::vector<float>& s, std::size_t a, std::size_t b) {
        double e = 0;
        for (std::size_t i = a; i < b; ++i) e += double(s[i]) * s[i];
        // Energy per sample, not a sum, so stretches of different length can be compared.
        return e / double(b - a);
    };
    // The dry burst is over after 0.05 s, so a window starting at 0.1 s holds only reverb. The
    // later one ends at 0.55 s, well inside the clip's 1.05 s.
    const std::size_t t1 = std::size_t(0.1 * rate), t2 = std::size_t(0.5 * rate), w = std::size_t(0.05 * rate);
    EXPECT_GT(energy(far.samples, t1, t1 + w), 0.0);
    EXPECT_LT(energy(far.samples, t2, t2 + w), energy(far.samples, t1, t1 + w)) << "the tail dies away";
    // The tail has to come down to exact silence, or the clip would end in a click.
    EXPECT_EQ(far.samples.back(), 0.0f);
    // The tail has lost its highs against the crack that made it.
    std::vector<float> tail(far.samples.begin() + std::ptrdiff_t(t1), far.samples.begin() + std::ptrdiff_t(t2));
    std::vector<float> crack(shot.samples.begin(), shot.samples.end());
    // The burst is white noise and the reverb has a 1500 Hz lowpass, so the tail must be at most
    // half as rough.
    EXPECT_LT(roughness(tail), 0.5 * roughness(crack));
    // Drive: louder on average, never past full scale.
    const AudioClip driven = make(R"({"name":"s","recipe":"mix","layers":[{"recipe":"noise","length":0.3,"volume":0.6}],"drive":4})");
    const AudioClip plain = make(R"({"name":"s","recipe":"mix","layers":[{"recipe":"noise","length":0.3,"volume":0.6}]})");
    // The peak alone cannot show what drive does, as it is held to 0.95. The mean energy is
    // therefore compared as well.
    EXPECT_LE(peak(driven.samples), 0.95f);
    EXPECT_GT(energy(driven.samples, 0, driven.samples.size()), 2.0 * energy(plain.samples, 0, plain.samples.size()));
}

// One faulty clip entry and the exact complaint it must cause. The loop below places the entry
// second in its file, after a good clip named 'ok'.
struct BadCase {
    const char* entry;
    const char* message;  // the whole error line after "<source>: "
};

// Each bad entry is refused with one error line naming the clip and the key at fault, and the
// library keeps what it had.
TEST(AudioSynth, BadRecipesAreRefusedWithOneClearLine) {
    // Faults are named by their path, such as parts[1] or layers[0].layers[0].lowpass. An unknown
    // key is reported before a missing one: 'frequncy' also leaves out the frequency. The 11025
    // limit is half of 22050 samples a second. Two silences of 20 s pass singly but make 40 s
    // together. The deep row has nine sequences, and the ninth one's list is refused. A delay
    // belongs to a mix layer, not to a sequence part. Without a name the entry is known by its
    // place, clips[1].
    const BadCase cases[] = {
        {R"({"name":"x","recipe":"boom","length":1})",
         "clip 'x': unknown recipe 'boom' (tone, sweep, noise, chord, voice, silence, sequence or mix)"},
        {R"({"name":"x","recipe":"tone","frequency":440})", "clip 'x': missing 'length'"},
        {R"({"name":"x","recipe":"tone","frequency":440,"length":0})",
         "clip 'x': length: must be above 0 and at most 30, not 0"},
        {R"({"name":"x","recipe":"tone","frequency":440,"length":-1})",
         "clip 'x': length: must be above 0 and at most 30, not -1"},
        {R"({"name":"x","recipe":"tone","frequency":440,"length":300})",
         "clip 'x': length: must be above 0 and at most 30, not 300"},
        {R"({"name":"x","recipe":"tone","frequency":"high","length":1})",
         "clip 'x': frequency: must be a number"},
        {R"({"name":"x","recipe":"tone","frequency":12000,"length":1})",
         "clip 'x': frequency: must be above 0 and at most 11025, not 12000"},
        {R"({"name":"x","recipe":"tone","frequncy":440,"length":1})",
         "clip 'x': unknown key 'frequncy' for recipe 'tone'"},
        {R"({"name":"x","recipe":"tone","frequency":440,"length":1,"volume":2})",
         "clip 'x': volume: must be at least 0 and at most 1, not 2"},
        {R"({"name":"x","recipe":"tone","frequency":440,"length":1,"wave":"sawtooth"})",
         "clip 'x': wave: must be \"sine\", \"square\", \"triangle\" or \"saw\""},
        {R"({"name":"x","recipe":"tone","frequency":440,"length":0.1,"envelope":{"attack":0.1,"release":0.1}})",
         "clip 'x': envelope: attack + decay + release (0.2 s) is longer than the clip (0.1 s)"},
        {R"({"name":"x","recipe":"tone","frequency":440,"length":1,"envelope":{"sustain":1.5}})",
         "clip 'x': envelope.sustain: must be at least 0 and at most 1, not 1.5"},
        {R"({"name":"x","recipe":"tone","frequency":440,"length":1,"envelope":{"hold":1}})",
         "clip 'x': envelope: unknown key 'hold'"},
        {R"({"name":"x","recipe":"chord","frequencies":[],"length":1})",
         "clip 'x': frequencies: must be a list of 1 to 8 frequencies"},
        {R"({"name":"x","recipe":"chord","frequencies":[440,-2],"length":1})",
         "clip 'x': frequencies[1]: must be above 0 and at most 11025, not -2"},
        {R"({"name":"x","recipe":"sweep","from":100,"to":200,"length":1,"curve":"log"})",
         "clip 'x': curve: must be \"exponential\" or \"linear\""},
        {R"({"name":"x","recipe":"noise","length":1,"tremolo":{"depth":0.5}})",
         "clip 'x': tremolo: missing 'rate'"},
        {R"({"name":"x","recipe":"sequence","parts":[]})",
         "clip 'x': parts: must be a non-empty list of recipes"},
        {R"({"name":"x","recipe":"sequence","parts":[{"recipe":"tone","frequency":440,"length":0.1},
            {"recipe":"tone","length":0.1}]})",
         "clip 'x': parts[1]: missing 'frequency'"},
        {R"({"name":"x","recipe":"mix","layers":[{"recipe":"mix","layers":[{"recipe":"noise","length":1,"lowpass":0}]}]})",
         "clip 'x': layers[0].layers[0].lowpass: must be above 0 and at most 11025, not 0"},
        {R"({"name":"x","recipe":"sequence","parts":[{"recipe":"tone","frequency":440,"length":0.1,"delay":1}]})",
         "clip 'x': parts[0]: unknown key 'delay' for recipe 'tone'"},
        {R"({"name":"x","recipe":"sequence","parts":[{"recipe":"silence","length":20},{"recipe":"silence","length":20}]})",
         "clip 'x': is longer than 30 s"},
        {R"({"name":"x","recipe":"sequence","parts":[{"recipe":"sequence","parts":[{"recipe":"sequence","parts":[
            {"recipe":"sequence","parts":[{"recipe":"sequence","parts":[{"recipe":"sequence","parts":[
            {"recipe":"sequence","parts":[{"recipe":"sequence","parts":[{"recipe":"sequence","parts":[
            {"recipe":"silence","length":1}]}]}]}]}]}]}]}]}]})",
         "clip 'x': parts[0].parts[0].parts[0].parts[0].parts[0].parts[0].parts[0].parts[0].parts: nests "
         "recipes "
         "more than 8 deep"},
        {R"({"name":"x","recipe":"voice","from":200,"length":1,"formants":[[900]]})",
         "clip 'x': formants[0]: must be [Hz, width Hz]"},
        {R"({"name":"x","recipe":"voice","from":200,"length":1,"rough":2})",
         "clip 'x': rough: must be at least 0 and at most 1, not 2"},
        {R"({"name":"x","recipe":"voice","length":1})", "clip 'x': missing 'from'"},
        {R"({"name":"x","recipe":"mix","layers":[{"recipe":"tone","frequency":440,"length":0.1}],
            "reverb":{"length":1,"wet":0.5}})",
         "clip 'x': reverb: unknown key 'wet'"},
        {R"({"name":"x","recipe":"mix","layers":[{"recipe":"tone","frequency":440,"length":0.1}],
            "reverb":{"length":20}})",
         "clip 'x': reverb.length: must be above 0 and at most 10, not 20"},
        {R"({"name":"x","recipe":"mix","layers":[{"recipe":"tone","frequency":440,"length":0.1}],"drive":50})",
         "clip 'x': drive: must be at least 0 and at most 20, not 50"},
        {R"({"name":"x","recipe":"tone","frequency":440,"length":1,"loop":"yes"})",
         "clip 'x': loop: must be true or false"},
        {R"({"recipe":"tone","frequency":440,"length":1})", "clips[1]: needs a non-empty text 'name'"},
        {R"({"name":"x","frequency":440,"length":1})", "clip 'x': missing 'recipe'"},
        {R"({"name":"ok","recipe":"tone","frequency":440,"length":1})",
         "clip 'ok': the name is already taken"},
    };
    for (const BadCase& c : cases) {
        // A new library and a new log for each case, so neither clips nor lines carry over into
        // the counts.
        audio::ClipLibrary library;
        eng::LogCapture log;
        const std::string text =
            std::string(R"({"clips":[{"name":"ok","recipe":"tone","frequency":440,"length":0.1},)") +
            c.entry + "]}";
        EXPECT_FALSE(library.loadText(text, "test.json")) << c.entry;
        // Loading stops at the first fault, so one entry gives one line. The ASSERT also guards
        // the two reads of lines()[0] that follow.
        ASSERT_EQ(log.lines().size(), 1u) << c.entry;
        EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
        EXPECT_EQ(log.lines()[0].text, std::string("test.json: ") + c.message);
        // The good clip 'ok' comes first in the text and is still not kept: clips go into the
        // library only once the whole file has passed.
        EXPECT_EQ(library.size(), 0u) << "a bad file must not be half-loaded: " << c.entry;
    }
}

}  // namespace
