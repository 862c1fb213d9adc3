#pragma once
// The hunt command line.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
    bool headless = false;
    bool validate = false;
    bool devKeys = false;
    bool bootTime = false;      // --boot-time: print the seconds to the end of the first frame
    bool help = false;
    std::string bakeNavmesh;    // --bake-navmesh SCENE
    std::string scene;          // --scene NAME (default: the first scene of the build list)
    std::optional<int> frames;  // --frames N
    std::optional<double> seconds;
    std::string script;         // --script FILE
    std::string dataDir;        // --data-dir DIR
    std::string cacheDir;       // --cache-dir DIR
    std::string configFile;     // --config FILE
    std::string assetsDir;      // --assets DIR
    std::vector<std::string> overrides;  // --set key=value
    std::optional<uint64_t> seed;
    std::string screenshot;     // --screenshot FILE (window mode)
    int screenshotFrame = 120;  // --screenshot-frame N
    std::optional<int> quality;  // --quality low|medium|high: the GraphicsQuality setting (0, 1, 2)
    int width = 1280, height = 720;
};

// Parses argv; on a bad argument returns nothing and writes the reason to `error`.
std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error);
// The usage text (CLI11 writes it from the options' help lines).
std::string usage();

}  // namespace app
