/*
 * Turns argv into a CommandLine in two stages. CLI11 first stores flags, names and paths directly
 * in the result and keeps numeric values as text; the checks then convert that text, apply the
 * limits and compare options with each other. The first failed check supplies the error sentence,
 * and the partly filled result is dropped. The usage text is built from the same option table, so
 * a new option needs one entry there, plus a check if its value has limits.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include <CLI/CLI.hpp>

#include "platform/render/Quality.h"

namespace app {

namespace {
// Accepts text only if all of it is a number: "12x" stops before the end, and empty text, a
// leading space or a leading '+' fails at once. A value too large for T is refused as well. out
// may already have been written on refusal, as with 12 from "12x", so callers must not use it
// then.
template <class T>
bool number(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// A day of headless play at 60 frames a second: a longer run is a typo, not a test.
constexpr double kMaxSeconds = 86400;
// Comes to 5,184,000, which fits an int. It also bounds --screenshot-frame.
constexpr int kMaxFrames = 86400 * 60;
// Scene names become file names ("NAME.json"); a longer one cannot name any file.
constexpr std::size_t kMaxNameBytes = 250;

// Numbers arrive as text so that a bad one gets the game's own sentence, not the parser's.
struct RawNumbers {
    // CLI11 holds references to these strings and fills them during the parse, so the object has
    // to outlive it.
    std::string frames, seconds, seed, screenshotFrame, size, quality;
};

// Given on the command line: an empty value is still a bad value.
bool given(const CLI::App& cli, const char* name) {
    return cli.count(name) > 0;
}

// The options, their help lines and where each value goes. CLI11 parses and writes the usage
// text; the checks of the values below stay the game's.
void describe(CLI::App& cli, CommandLine& c, RawNumbers& raw) {
    cli.description("Hunter, a first-person hunting game. With no options it plays in a window.");
    cli.set_help_flag("-h,--help", "print this text and exit");
    cli.add_flag("--headless", c.headless, "run without a window or audio device, fixed 1/60 s frames");
    cli.add_option("--scene", c.scene, "start in this scene (default: the first of assets/scenes/build.json)")
        ->type_name("NAME");
    cli.add_option("--frames", raw.frames, "headless: run N frames, then exit 0")->type_name("N");
    cli.add_option("--seconds", raw.seconds, "headless: run S seconds of frames, then exit 0")
        ->type_name("S");
    cli.add_option("--script", c.script,
                   "headless: run a scenario script (docs/scenarios.md); exit 1 on a failed check")
        ->type_name("FILE");
    cli.add_flag("--validate", c.validate,
                 "load every scene in assets/scenes, build every art and sound recipe, report the bad ones");
    cli.add_option("--bake-navmesh", c.bakeNavmesh,
                   "build the scene's navigation mesh and write it beside the scene file")
        ->type_name("SCENE");
    cli.add_option("--data-dir", c.dataDir, "where progress is kept (default: $XDG_DATA_HOME/hunter)")
        ->type_name("DIR");
    cli.add_option("--cache-dir", c.cacheDir,
                   "where generated art and sound are kept between starts (default: $XDG_CACHE_HOME/hunter)")
        ->type_name("DIR");
    cli.add_option("--config", c.configFile,
                   "installation settings (default: config.json in the data folder)")
        ->type_name("FILE");
    // expected(1) stops one --set from swallowing the arguments after it, and TakeAll keeps every
    // repeat: "--set a=1 --set b=2" leaves two entries.
    cli.add_option("--set", c.overrides, "override one installation setting (repeatable)")
        ->type_name("KEY=VALUE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cli.add_option("--seed", raw.seed, "seed of the random generator")->type_name("N");
    cli.add_flag("--dev-keys", c.devKeys, "developer keys (Delete wipes all progress in the main menu)");
    cli.add_flag("--boot-time", c.bootTime, "print the seconds from start to the end of the first frame");
    cli.add_option("--assets", c.assetsDir, "the assets folder")->type_name("DIR");
    cli.add_option("--screenshot", c.screenshot,
                   "window mode: save a PNG after --screenshot-frame frames, then exit")
        ->type_name("FILE");
    cli.add_option("--screenshot-frame", raw.screenshotFrame, "the frame of --screenshot (default 120)")
        ->type_name("N");
    cli.add_option("--size", raw.size, "window size (default 1280x720)")->type_name("WxH");
    cli.add_option("--quality", raw.quality,
                   "graphics quality: low, medium or high (kept as the GraphicsQuality setting)")
        ->type_name("Q");
}

// The checks of each value, in the order of the old hand-written parser; empty when all hold.
std::string check(const CLI::App& cli, CommandLine& c, const RawNumbers& raw) {
    // Optional fields are assigned only after their checks pass, so an absent option stays
    // distinct from a given zero.
    if (given(cli, "--frames")) {
        int n = 0;
        if (!number(raw.frames, n) || n < 0 || n > kMaxFrames)
            return "--frames needs a whole number of frames from 0 to " + std::to_string(kMaxFrames);
        c.frames = n;
    }
    if (given(cli, "--seconds")) {
        double s = 0;
        // from_chars takes "inf", "nan" and 1e308, none of which may reach the frame loop.
        if (!number(raw.seconds, s) || !std::isfinite(s) || s < 0 || s > kMaxSeconds)
            return "--seconds needs a number of seconds from 0 to " + std::to_string(int(kMaxSeconds));
        c.seconds = s;
    }
    // Only the '=' is required here, so "KEY=" passes with an empty value.
    for (const std::string& o : c.overrides)
        if (o.find('=') == std::string::npos) return "--set needs KEY=VALUE";
    // The target is unsigned, so "-1" is refused rather than wrapped; the full 64-bit range is
    // accepted.
    if (given(cli, "--seed")) {
        uint64_t s = 0;
        if (!number(raw.seed, s)) return "--seed needs a whole number";
        c.seed = s;
    }
    // When the option is absent the conversion is skipped and the default of 120 stays.
    if (given(cli, "--screenshot-frame") && (!number(raw.screenshotFrame, c.screenshotFrame) ||
                                             c.screenshotFrame < 1 || c.screenshotFrame > kMaxFrames))
        return "--screenshot-frame needs a whole number from 1 to " + std::to_string(kMaxFrames);
    if (given(cli, "--size")) {
        const std::string& s = raw.size;
        auto x = s.find('x');
        // "800x600" splits at index 3 into "800" and "600". "800x" leaves an empty height and
        // "800x600x2" leaves "600x2", so both are refused, as is a capital X.
        if (x == std::string::npos || !number(s.substr(0, x), c.width) ||
            !number(s.substr(x + 1), c.height) || c.width < 320 || c.height < 200 || c.width > 16384 ||
            c.height > 16384)
            return "--size needs WIDTHxHEIGHT, from 320x200 to 16384x16384";
    }
    if (given(cli, "--quality")) {
        int q = 0;
        if (!render::parseQuality(raw.quality.c_str(), q)) return "--quality needs low, medium or high";
        c.quality = q;
    }
    // An option that was not given has empty text and passes. At the limit, 250 bytes plus ".json"
    // make 255, the usual maximum for a Linux file name.
    for (const auto& [name, text] :
         {std::pair{"--scene", &c.scene}, std::pair{"--bake-navmesh", &c.bakeNavmesh}})
        if (text->size() > kMaxNameBytes || text->find('/') != std::string::npos)
            return std::string(name) + " needs a scene name (no '/', at most " +
                   std::to_string(kMaxNameBytes) + " bytes)";
    // Tests whether the options were given, not their values, so "--frames 0" also needs
    // --headless and also conflicts with --seconds. These checks come last because they read the
    // fields filled above.
    if ((c.frames || c.seconds || !c.script.empty()) && !c.headless)
        return "--frames, --seconds and --script need --headless";
    if (c.frames && c.seconds) return "give --frames or --seconds, not both";
    return {};
}
}  // namespace

std::string usage() {
    CLI::App cli("", "hunt");
    CommandLine c;
    RawNumbers raw;
    // Nothing is parsed here; c and raw exist only because the table needs somewhere to bind.
    describe(cli, c, raw);
    return cli.help();
}

std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error) {
    CLI::App cli("", "hunt");
    CommandLine c;
    RawNumbers raw;
    describe(cli, c, raw);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp is itself a ParseError, so it must be caught first or --help would be
        // reported as an error. The value checks are skipped, so the caller should look at help
        // before using other fields.
        c.help = true;
        return c;
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return std::nullopt;
    }
    // An empty result means success, so this also clears whatever the caller had left in error.
    error = check(cli, c, raw);
    if (!error.empty()) return std::nullopt;
    return c;
}

}  // namespace app
