// The clip library: the shipped descriptions, lookups, and files that must not half-load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/audio/ClipLibrary.h"
#include "platform/engine/Log.h"

namespace {

std::filesystem::path assets() {
    const char* root = std::getenv("HUNT_ASSETS");
    // Without the variable the path is relative, so the tests then depend on being started from
    // the directory that holds "assets".
    return root ? root : "assets";
}

TEST(AudioClipLibrary, ShippedClipsLoadAndCoverTheGame) {
    audio::ClipLibrary library;
    // The capture has to exist before the load, or messages logged while loading would be missed.
    eng::LogCapture log;
    ASSERT_TRUE(library.loadFile(assets() / "audio" / "clips.json"));
    // Returning true is not enough: the shipped file must load without logging a single line.
    EXPECT_TRUE(log.lines().empty());
    const char* needed[] = {"ui_click",   "ui_back",       "ui_start",      "ui_slide",      "win",
                            "lose",       "error",         "unlock",        "pause",         "pick_up",
                            "reload",     "grenade",       "hit",           "good_job_team", "next_level",
                            "enemy_down", "knife_swing_1", "knife_swing_2", "knife_swing_3", "knife_ready",
                            "gun_shot",   "explosion_1",   "explosion_2",   "explosion_3",   "melee_attack",
                            "animal_hit", "ambient_wind",  "rain"};
    for (const char* name : needed) {
        audio::ClipRef clip = library.find(name);
        // Fatal on purpose: the length checks further down dereference lookups of names from this
        // list without testing them again.
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->name, name);
        float peak = 0.0f;
        for (float v : clip->samples) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.1f) << name << " would be all but silent";
        // Full scale is 1.0, so a peak at or near it means that the summed layers have reached the
        // limit.
        EXPECT_LT(peak, 0.99f) << name << " is clipped: its layers add up past full scale";
    }
    // Cues are short; the ambience clips are long enough that their loop is not heard as one.
    for (const char* cue :
         {"ui_click", "ui_back", "win", "lose", "good_job_team", "gun_shot", "knife_swing_1"}) {
        EXPECT_LT(library.find(cue)->length(), 1.5) << cue;
    }
    for (const char* boom : {"explosion_1", "explosion_2", "explosion_3"}) {
        // An explosion object removes itself (and so its sound) 5 s after it goes off.
        EXPECT_LT(library.find(boom)->length(), 5.0) << boom;
    }
    // Compared sample by sample: numbered variants must really differ and not be one sound under
    // two names.
    EXPECT_NE(library.find("explosion_1")->samples, library.find("explosion_2")->samples);
    // Exact lengths, so changing either ambience clip in the shipped file means changing these
    // numbers as well.
    EXPECT_DOUBLE_EQ(library.find("ambient_wind")->length(), 10.0);
    EXPECT_DOUBLE_EQ(library.find("rain")->length(), 6.0);
}

double rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double e = 0;
    // The range is half open, and its end is cut to the clip's length. A window that starts past
    // the end therefore measures 0, so a gun clip that is too short fails the tail check instead
    // of reading out of bounds.
    to = std::min(to, s.size());
    for (std::size_t i = from; i < to; ++i) e += double(s[i]) * s[i];
    // The comparison comes before the subtraction because both are unsigned: an empty window would
    // divide by zero, and a reversed one would wrap to a huge count.
    return to > from ? std::sqrt(e / double(to - from)) : 0.0;
}

TEST(AudioClipLibrary, EveryGunAnimalGroundAndSceneHasItsSounds) {
    audio::ClipLibrary library;
    ASSERT_TRUE(library.loadFile(assets() / "audio" / "clips.json"));
    // Reports a missing clip and returns null instead of ending the test, so one run lists every
    // absent name. Callers that use the result must test it first.
    auto check = [&](const std::string& name) -> audio::ClipRef {
        audio::ClipRef clip = library.find(name);
        EXPECT_TRUE(clip) << name;
        if (!clip) return nullptr;
        // A lambda called on the spot, so that the peak can be const although a loop computes it.
        const float p = [&] {
            float m = 0;
            for (float v : clip->samples) m = std::max(m, std::abs(v));
            return m;
        }();
        EXPECT_GT(p, 0.1f) << name;
        EXPECT_LT(p, 0.99f) << name << " is clipped";
        return clip;
    };
    // The time windows of all the guns are derived from this one rate, so they are right only as
    // long as the gun clips share it.
    const int rate = library.find("gun_shot")->sampleRate;
    std::vector<std::vector<float>> guns;
    for (const char* gun : {"pistol", "smg", "shotgun", "assault_rifle", "machine_gun", "hunting_rifle",
                            "sniper_rifle"}) {
        audio::ClipRef c = check(std::string("gun_") + gun);
        if (!c) continue;
        // A report that hits hard, then the land's answer: still audible a third of a second on,
        // far below the report, and gone by the end.
        const double report = rms(c->samples, 0, rate / 20);
        // The windows are the first 50 ms and the stretch from 0.3 to 0.4 s. At 8000 samples per
        // second that would be samples 0 to 400 and 2400 to 3200. Multiplying before dividing
        // keeps the whole-number arithmetic from losing precision.
        const double tail = rms(c->samples, rate * 3 / 10, rate * 4 / 10);
        EXPECT_GT(report, 0.25) << gun;
        EXPECT_GT(tail, report * 0.005) << gun << " has no distance tail";
        // Together with the line above this sets a band: for a report of 0.3 the tail must lie
        // between 0.0015 and 0.15.
        EXPECT_LT(tail, report * 0.5) << gun;
        // A clip that stops on a sample far from zero ends in an audible click.
        EXPECT_LT(std::abs(c->samples.back()), 0.01f) << gun;
        guns.push_back(c->samples);
    }
    // Each pair is compared once, 21 pairs for seven guns; a gun that was missing has already been
    // reported and is not in the list.
    for (size_t a = 0; a < guns.size(); ++a)
        for (size_t b = a + 1; b < guns.size(); ++b) EXPECT_NE(guns[a], guns[b]) << "two guns sound the same";
    // The generic shot is louder than the tone it replaced (about 0.2 RMS over its first 50 ms).
    EXPECT_GT(rms(library.find("gun_shot")->samples, 0, rate / 20), 0.3);
    // Names are put together from both lists, such as "deer_alarm", so a new species here needs
    // all three calls in the clip file.
    for (const char* species : {"deer", "stag", "wolf", "bear", "lion", "rhinoceros", "elephant"})
        for (const char* call : {"alarm", "charge", "pain"}) check(std::string(species) + "_" + call);
    for (const char* ground : {"grass", "sand", "snow"})
        for (int i = 1; i <= 3; ++i) {
            // Three numbered variants per ground, from "step_grass_1" to "step_snow_3".
            audio::ClipRef c = check(std::string("step_") + ground + "_" + std::to_string(i));
            if (c) {
                EXPECT_LT(c->length(), 0.4) << ground;
            }
        }
    // Only presence and level are checked for these; their length is left open.
    for (const char* hit : {"impact_flesh", "impact_ground", "impact_wood", "impact_metal"}) check(hit);
    for (const char* handling : {"reload_mag_out", "reload_mag_in", "bolt_cycle", "shotgun_pump", "pistol_slide",
                                 "dry_fire"})
        check(handling);
    for (const char* ambience : {"ambient_forest", "ambient_desert", "ambient_snow", "ambient_dusk"}) {
        audio::ClipRef c = check(ambience);
        if (c) {
            EXPECT_GT(c->length(), 7.5) << ambience << " loops too often to pass unnoticed";
        }
    }
}

TEST(AudioClipLibrary, FindsByNameAndAddsOnlyNewNames) {
    audio::ClipLibrary library;
    ASSERT_TRUE(library.loadText(R"({"sampleRate":8000,"clips":[
        {"name":"b","recipe":"tone","frequency":440,"length":0.25},
        {"name":"a","recipe":"noise","length":0.5}]})",
                                 "inline"));
    // The text lists "b" before "a", so this also pins down that names come back sorted and not in
    // file order.
    EXPECT_EQ(library.names(), (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(library.find("b"));
    EXPECT_EQ(library.find("b")->sampleRate, 8000);
    // A quarter of a second at 8000 samples per second.
    EXPECT_EQ(library.find("b")->sampleCount(), 2000u);
    EXPECT_FALSE(library.find("c"));
    EXPECT_FALSE(library.find("B"));  // names are case-sensitive

    auto own = std::make_shared<audio::AudioClip>();
    own->name = "c";
    EXPECT_TRUE(library.add(own));
    // Compares pointers: the library hands out the very object it was given, not a copy.
    EXPECT_EQ(library.find("c"), own);
    // Even the same object is refused a second time, because its name is taken.
    EXPECT_FALSE(library.add(own));
    EXPECT_FALSE(library.add(std::make_shared<audio::AudioClip>()));  // nameless
    EXPECT_FALSE(library.add(nullptr));
    // "a", "b" and "c": the three refused additions left nothing behind.
    EXPECT_EQ(library.size(), 3u);
}

TEST(AudioClipLibrary, ABadFileChangesNothing) {
    audio::ClipLibrary library;
    ASSERT_TRUE(library.loadText(
        R"({"clips":[{"name":"keep","recipe":"tone","frequency":440,"length":0.1}]})", "one"));
    // Held so that the loop can tell the original clip from a new one loaded under the same name.
    const audio::ClipRef kept = library.find("keep");

    struct Case {
        const char* text;
        // The start of the expected log line. It opens with "two", the source name handed to
        // loadText, which tells the reader which file is at fault.
        const char* line;
    } cases[] = {
        {R"({"clips":[{"name":"new","recipe":"tone","frequency":440,"length":0.1},
                      {"name":"keep","recipe":"tone","frequency":440,"length":0.1}]})",
         "two: clip 'keep': the name is already taken"},
        {R"({"clips":[{"name":"new","recipe":"tone","frequency":440,"length":0.1},
                      {"name":"bad","recipe":"tone","length":0.1}]})",
         "two: clip 'bad': missing 'frequency'"},
        {R"({"clips":{"name":"new"}})", "two: must have a 'clips' list"},
        {R"({"clip":[]})", "two: unknown key 'clip'"},
        {R"({"sampleRate":1000,"clips":[]})", "two: sampleRate must be a whole number from 8000 to 96000"},
        {R"([1,2])", "two: must be an object with a 'clips' list"},
        {R"({"clips":[{"name":"new",)", "two: not valid JSON: "},
        // A range error of the library, not a parse error: it used to escape and abort the game.
        {R"({"clips":[{"name":"new","recipe":"tone","frequency":1e400,"length":0.1}]})",
         "two: not valid JSON: number overflow parsing '1e400'"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so the count of one below is that case's own.
        eng::LogCapture log;
        EXPECT_FALSE(library.loadText(c.text, "two")) << c.text;
        // Exactly one line per bad file, and fatal, since the next checks read the first entry.
        ASSERT_EQ(log.lines().size(), 1u) << c.text;
        EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        // The JSON cases need it, as the parser's own details follow the expected text.
        EXPECT_EQ(log.lines()[0].text.rfind(c.line, 0), 0u) << log.lines()[0].text;
        // The first two cases put a valid clip "new" before the faulty one. Adding clips while
        // reading would leave "new" in the library, so the whole file has to be accepted before
        // anything is stored.
        EXPECT_EQ(library.names(), std::vector<std::string>{"keep"});
        EXPECT_EQ(library.find("keep"), kept);
    }
}

TEST(AudioClipLibrary, AMissingFileIsOneErrorLine) {
    audio::ClipLibrary library;
    eng::LogCapture log;
    EXPECT_FALSE(library.loadFile("/nonexistent/clips.json"));
    EXPECT_TRUE(log.containsError("/nonexistent/clips.json: cannot be read"));
    // The unreadable file must not be parsed as well, which would add a second message about
    // invalid JSON.
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
