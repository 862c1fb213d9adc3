// The clip library: the shipped descriptions, lookups, and files that must not half-load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/audio/ClipLibrary.h"
#include "platform/engine/Log.h"

namespace {

std::filesystem::path assets() {
    const char* root = std::getenv("HUNT_ASSETS");
    return root ? root : "assets";
}

TEST(AudioClipLibrary, ShippedClipsLoadAndCoverTheGame) {
    audio::ClipLibrary library;
    eng::LogCapture log;
    ASSERT_TRUE(library.loadFile(assets() / "audio" / "clips.json"));
    EXPECT_TRUE(log.lines().empty());
    const char* needed[] = {"ui_click",   "ui_back",       "ui_start",      "ui_slide",      "win",
                            "lose",       "error",         "unlock",        "pause",         "pick_up",
                            "reload",     "grenade",       "hit",           "good_job_team", "next_level",
                            "enemy_down", "knife_swing_1", "knife_swing_2", "knife_swing_3", "knife_ready",
                            "gun_shot",   "explosion_1",   "explosion_2",   "explosion_3",   "melee_attack",
                            "animal_hit", "ambient_wind",  "rain"};
    for (const char* name : needed) {
        audio::ClipRef clip = library.find(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->name, name);
        float peak = 0.0f;
        for (float v : clip->samples) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.1f) << name << " would be all but silent";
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
    EXPECT_NE(library.find("explosion_1")->samples, library.find("explosion_2")->samples);
    EXPECT_DOUBLE_EQ(library.find("ambient_wind")->length(), 10.0);
    EXPECT_DOUBLE_EQ(library.find("rain")->length(), 6.0);
}

TEST(AudioClipLibrary, FindsByNameAndAddsOnlyNewNames) {
    audio::ClipLibrary library;
    ASSERT_TRUE(library.loadText(R"({"sampleRate":8000,"clips":[
        {"name":"b","recipe":"tone","frequency":440,"length":0.25},
        {"name":"a","recipe":"noise","length":0.5}]})",
                                 "inline"));
    EXPECT_EQ(library.names(), (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(library.find("b"));
    EXPECT_EQ(library.find("b")->sampleRate, 8000);
    EXPECT_EQ(library.find("b")->sampleCount(), 2000u);
    EXPECT_FALSE(library.find("c"));
    EXPECT_FALSE(library.find("B"));  // names are case-sensitive

    auto own = std::make_shared<audio::AudioClip>();
    own->name = "c";
    EXPECT_TRUE(library.add(own));
    EXPECT_EQ(library.find("c"), own);
    EXPECT_FALSE(library.add(own));
    EXPECT_FALSE(library.add(std::make_shared<audio::AudioClip>()));  // nameless
    EXPECT_FALSE(library.add(nullptr));
    EXPECT_EQ(library.size(), 3u);
}

TEST(AudioClipLibrary, ABadFileChangesNothing) {
    audio::ClipLibrary library;
    ASSERT_TRUE(library.loadText(
        R"({"clips":[{"name":"keep","recipe":"tone","frequency":440,"length":0.1}]})", "one"));
    const audio::ClipRef kept = library.find("keep");

    struct Case {
        const char* text;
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
        eng::LogCapture log;
        EXPECT_FALSE(library.loadText(c.text, "two")) << c.text;
        ASSERT_EQ(log.lines().size(), 1u) << c.text;
        EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
        EXPECT_EQ(log.lines()[0].text.rfind(c.line, 0), 0u) << log.lines()[0].text;
        EXPECT_EQ(library.names(), std::vector<std::string>{"keep"});
        EXPECT_EQ(library.find("keep"), kept);
    }
}

TEST(AudioClipLibrary, AMissingFileIsOneErrorLine) {
    audio::ClipLibrary library;
    eng::LogCapture log;
    EXPECT_FALSE(library.loadFile("/nonexistent/clips.json"));
    EXPECT_TRUE(log.containsError("/nonexistent/clips.json: cannot be read"));
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
