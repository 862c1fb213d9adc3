// hunt: plays Hunter in a window, or runs it headless for tests, scripted play-throughs and
// benchmarks.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "app/CommandLine.h"
#include "app/RegisterAll.h"
#include "app/Run.h"
#include "app/Scenario.h"
#include "platform/anim/PoseSet.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/engine/DataDir.h"
#include "platform/engine/DiskCache.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FileText.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Settings.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/render/Quality.h"
#include "state/ConfigKeys.h"

namespace {

std::filesystem::path findAssets(const app::CommandLine& cmd, const char* argv0) {
    if (!cmd.assetsDir.empty()) return cmd.assetsDir;
    if (const char* env = std::getenv("HUNT_ASSETS")) return env;
    // Next to the program (an installed copy), then the source tree it was built from.
    std::error_code ec;
    auto exe = std::filesystem::weakly_canonical(std::filesystem::path(argv0), ec).parent_path();
    for (auto candidate : {exe / "assets", exe / ".." / "share" / "hunter" / "assets"})
        if (eng::isRegularFile(candidate / "scenes" / "build.json")) return candidate;
    return std::filesystem::path(HUNT_SOURCE_DIR) / "assets";
}

int validateAll(eng::Engine& engine) {
    int bad = 0, checked = 0;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    const auto folder = engine.options().assetsDir / "scenes";
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) files.push_back(it->path());
    if (ec) {
        std::cerr << "cannot list \"" << folder.string() << "\": " << ec.message() << "\n";
        ++bad;
    }
    std::sort(files.begin(), files.end());
    for (auto& path : files) {
        if (path.extension() != ".json" || path.filename() == "build.json") continue;
        ++checked;
        const std::string err = engine.validateScene(path.stem().string());
        if (!err.empty()) {
            std::cerr << err << "\n";
            ++bad;
        }
    }
    if (!eng::isRegularFile(folder / "build.json")) {
        std::cerr << "\"" << (folder / "build.json").string() << "\" is not a file\n";
        ++bad;
    }
    for (auto& name : engine.buildScenes())
        if (engine.scenePath(name).empty()) {
            std::cerr << "build.json lists \"" << name << "\", which has no scene file\n";
            ++bad;
        }
    // The art and sound recipes, built from the files themselves (no cache): a scene names only some
    // of them, and a bad one would otherwise surface when a menu or a mission first asks for it.
    int recipes = 0;
    {
        assets::AssetLibrary lib(engine.options().assetsDir);
        std::string err;
        for (const std::string& n : lib.textureNames())
            if (++recipes, !lib.texture(n, err)) std::cerr << err << "\n", ++bad;
        for (const std::string& n : lib.materialNames())
            if (++recipes, !lib.material(n, err)) std::cerr << err << "\n", ++bad;
        for (const std::string& n : lib.modelNames())
            if (++recipes, !lib.model(n, err)) std::cerr << err << "\n", ++bad;
        audio::ClipLibrary clips;
        eng::LogCapture log;
        ++recipes;
        if (!clips.loadFile(engine.options().assetsDir / "audio" / "clips.json")) {
            for (const auto& line : log.lines()) std::cerr << line.text << "\n";
            ++bad;
        }
        ++recipes;
        if (!anim::PoseSet::load((engine.options().assetsDir / "anim" / "poses.json").string())) {
            for (const auto& line : log.lines()) std::cerr << line.text << "\n";
            ++bad;
        }
    }
    std::cout << checked << " scene(s) and " << recipes << " recipe(s) checked, " << bad << " bad\n";
    return bad == 0 ? 0 : 1;
}

int run(int argc, char** argv);

void printBootTime(std::chrono::steady_clock::time_point started) {
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cerr << "first frame after " << s << " s\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Every input the game reads is checked where it is read; this only keeps a fault nobody
    // foresaw from ending in std::terminate. The engine's destructor has saved the progress by the
    // time the line is printed.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "hunt: stopped by an unexpected error: " << e.what() << "\n";
        return 1;
    }
}

namespace {

int run(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    auto parsed = app::parseCommandLine(argc, argv, error);
    if (!parsed) {
        std::cerr << "hunt: " << error << "\n" << app::usage();
        return 2;
    }
    const app::CommandLine& cmd = *parsed;
    if (cmd.help) {
        std::cout << app::usage();
        return 0;
    }

    eng::EngineOptions options;
    options.assetsDir = findAssets(cmd, argv[0]);
    // The test fixtures' scenes, for scripted runs of the end-to-end tests.
    if (const char* testData = std::getenv("HUNT_TEST_DATA"))
        options.extraSceneDirs.push_back(std::filesystem::path(testData) / "scenes");
    if (!eng::isFolder(options.assetsDir / "scenes")) {
        std::cerr << "hunt: no assets at \"" << options.assetsDir.string() << "\" (use --assets DIR)\n";
        return 2;
    }
    auto dataDir = eng::dataDir(cmd.dataDir);
    if (!dataDir) {
        std::cerr << "hunt: no data folder for saved progress (use --data-dir DIR)\n";
        return 2;
    }
    options.settingsFile = *dataDir / std::string(eng::Settings::fileName);
    options.cacheDir = eng::chooseCacheDir(cmd.cacheDir, std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
    // A --config that cannot be read is a bad command line; a damaged config.json in the data
    // folder is an error line and the defaults.
    if (!cmd.configFile.empty()) {
        if (!options.config.loadFile(cmd.configFile)) return 2;
    } else {
        options.config.loadFileIfPresent(*dataDir / "config.json");
    }
    for (auto& o : cmd.overrides) options.config.applyOverride(o);
    if (cmd.devKeys) options.config.set(std::string(game::config::devKeys), "true");
    options.deterministicLoads = cmd.headless;
    // Headless nothing is drawn: textures need their size (sprites, layout) but no pixels.
    options.texturePixels = !cmd.headless;
    if (cmd.seed) options.seed = *cmd.seed;

    app::registerAllTypes();
    eng::Engine engine(options);
    // Told as the run ends, whichever way it ends: by then every part that reads a setting has.
    // The engine layers the --set values over the game's defaults in a Config of its own.
    struct UnreadSettings {
        const eng::Config& given;
        const eng::Config& used;
        ~UnreadSettings() {
            for (const std::string& key : given.overridden())
                if (!used.asked(key))
                    std::cerr << "hunt: --set " << key << ": no part of the game read this setting\n";
        }
    } unread{options.config, engine.config()};
    // As the settings screen would keep it: the choice stays for the next start.
    if (cmd.quality) engine.settings().setInt(render::kGraphicsQualityKey, *cmd.quality);

    if (cmd.validate) return validateAll(engine);
    if (!cmd.bakeNavmesh.empty()) {
        std::filesystem::path written;
        std::string err;
        if (!nav::bakeScene(engine, cmd.bakeNavmesh, err, &written)) {
            std::cerr << "hunt: " << err << "\n";
            return 1;
        }
        std::cout << "wrote " << written.string() << "\n";
        return 0;
    }

    const std::string scene = !cmd.scene.empty() ? cmd.scene
                              : engine.buildScenes().empty() ? std::string() : engine.buildScenes().front();
    if (scene.empty()) {
        std::cerr << "hunt: no start scene (assets/scenes/build.json is empty)\n";
        return 1;
    }
    if (!cmd.scene.empty() && engine.scenePath(scene).empty()) {
        std::cerr << "hunt: --scene: no scene \"" << scene << "\" in the game\n";
        return 2;
    }
    if (!cmd.headless)
        return app::runWindow(engine, cmd, scene, [&] {
            if (cmd.bootTime) printBootTime(started);
        });
    if (!engine.loadSceneNow(scene)) {
        std::cerr << "hunt: cannot start in scene \"" << scene << "\"\n";
        return 1;
    }

    if (!cmd.script.empty()) {
        app::ScenarioRunner runner(engine);
        return runner.runFile(cmd.script);
    }
    if (cmd.seconds) {
        engine.runSeconds(*cmd.seconds);
    } else {
        const int frames = cmd.frames.value_or(60);
        for (int i = 0; i < frames && !eng::Platform::quitRequested(); ++i) {
            engine.step();
            if (i == 0 && cmd.bootTime) printBootTime(started);
        }
    }
    return 0;
}

}  // namespace
