#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <cstring>
#include <iterator>
#include <utility>

namespace app {

namespace {
template <class T>
bool number(const char* s, T& out) {
    const char* end = s + std::strlen(s);
    auto [p, ec] = std::from_chars(s, end, out);
    return ec == std::errc() && p == end;
}

// A day of headless play at 60 frames a second: a longer run is a typo, not a test.
constexpr double kMaxSeconds = 86400;
constexpr int kMaxFrames = 86400 * 60;
// Scene names become file names ("NAME.json"); a longer one cannot name any file.
constexpr std::size_t kMaxNameBytes = 250;

// Options that take one text value and store it as given.
constexpr std::pair<const char*, std::string CommandLine::*> kTextOptions[] = {
    {"--bake-navmesh", &CommandLine::bakeNavmesh},
    {"--scene", &CommandLine::scene},
    {"--script", &CommandLine::script},
    {"--data-dir", &CommandLine::dataDir},
    {"--config", &CommandLine::configFile},
    {"--assets", &CommandLine::assetsDir},
    {"--screenshot", &CommandLine::screenshot},
};
}  // namespace

const char* usage() {
    return "usage: hunt [options]\n"
           "  (no options)          play in a window\n"
           "  --headless            run without a window or audio device, fixed 1/60 s frames\n"
           "  --scene NAME          start in this scene (default: the first of assets/scenes/build.json)\n"
           "  --frames N            headless: run N frames, then exit 0\n"
           "  --seconds S           headless: run S seconds of frames, then exit 0\n"
           "  --script FILE         headless: run a scenario script (docs/scenarios.md); exit 1 on a failed "
           "check\n"
           "  --validate            load every scene in assets/scenes and report the bad ones\n"
           "  --bake-navmesh SCENE  build the scene's navigation mesh and write it beside the scene file\n"
           "  --data-dir DIR        where progress is kept (default: $XDG_DATA_HOME/hunter)\n"
           "  --config FILE         installation settings (default: config.json in the data folder)\n"
           "  --set KEY=VALUE       override one installation setting\n"
           "  --seed N              seed of the random generator\n"
           "  --dev-keys            developer keys (Delete wipes all progress in the main menu)\n"
           "  --assets DIR          the assets folder\n"
           "  --screenshot FILE     window mode: save a PNG after --screenshot-frame frames (default 120), "
           "then exit\n"
           "  --size WxH            window size (default 1280x720)\n";
}

std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error) {
    CommandLine c;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        const auto text = std::find_if(std::begin(kTextOptions), std::end(kTextOptions),
                                       [&](const auto& o) { return a == o.first; });
        if (text != std::end(kTextOptions)) {
            const char* v = value(text->first);
            if (!v) return std::nullopt;
            c.*(text->second) = v;
        } else if (a == "--headless") {
            c.headless = true;
        } else if (a == "--validate") {
            c.validate = true;
        } else if (a == "--dev-keys") {
            c.devKeys = true;
        } else if (a == "--help" || a == "-h") {
            c.help = true;
        } else if (a == "--frames") {
            const char* v = value("--frames");
            int n = 0;
            if (!v || !number(v, n) || n < 0 || n > kMaxFrames) {
                if (v) error = "--frames needs a whole number of frames from 0 to " + std::to_string(kMaxFrames);
                return std::nullopt;
            }
            c.frames = n;
        } else if (a == "--seconds") {
            const char* v = value("--seconds");
            double s = 0;
            // from_chars takes "inf", "nan" and 1e308, none of which may reach the frame loop.
            if (!v || !number(v, s) || !std::isfinite(s) || s < 0 || s > kMaxSeconds) {
                if (v) error = "--seconds needs a number of seconds from 0 to " + std::to_string(int(kMaxSeconds));
                return std::nullopt;
            }
            c.seconds = s;
        } else if (a == "--set") {
            const char* v = value("--set");
            if (!v) return std::nullopt;
            if (!std::strchr(v, '=')) {
                error = "--set needs KEY=VALUE";
                return std::nullopt;
            }
            c.overrides.emplace_back(v);
        } else if (a == "--seed") {
            const char* v = value("--seed");
            uint64_t s = 0;
            if (!v || !number(v, s)) {
                if (v) error = "--seed needs a whole number";
                return std::nullopt;
            }
            c.seed = s;
        } else if (a == "--screenshot-frame") {
            const char* v = value("--screenshot-frame");
            if (!v || !number(v, c.screenshotFrame) || c.screenshotFrame < 1 || c.screenshotFrame > kMaxFrames) {
                if (v) error = "--screenshot-frame needs a whole number from 1 to " + std::to_string(kMaxFrames);
                return std::nullopt;
            }
        } else if (a == "--size") {
            const char* v = value("--size");
            if (!v) return std::nullopt;
            std::string s = v;
            auto x = s.find('x');
            if (x == std::string::npos || !number(s.substr(0, x).c_str(), c.width) ||
                !number(s.substr(x + 1).c_str(), c.height) || c.width < 320 || c.height < 200 || c.width > 16384 ||
                c.height > 16384) {
                error = "--size needs WIDTHxHEIGHT, from 320x200 to 16384x16384";
                return std::nullopt;
            }
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    for (const auto& [name, text] : {std::pair{"--scene", &c.scene}, std::pair{"--bake-navmesh", &c.bakeNavmesh}})
        if (text->size() > kMaxNameBytes || text->find('/') != std::string::npos) {
            error = std::string(name) + " needs a scene name (no '/', at most " + std::to_string(kMaxNameBytes) +
                    " bytes)";
            return std::nullopt;
        }
    if ((c.frames || c.seconds || !c.script.empty()) && !c.headless) {
        error = "--frames, --seconds and --script need --headless";
        return std::nullopt;
    }
    if (c.frames && c.seconds) {
        error = "give --frames or --seconds, not both";
        return std::nullopt;
    }
    return c;
}

}  // namespace app
