// The game in its window, played by scenario scripts (docs/scenarios.md), timing every frame.
//
//   bench_window [--size WxH] [--budget MS] [--step S] [--quality low,medium,high] [--frames-out FILE]
//                [SCRIPT ...]
//
// Without scripts it plays every bench/window/scenarios/*.jsonl in name order: the front end into
// the story scene, a kill in view and a grenade in the story scene and in GamePlay_1, the helicopter
// opening of GamePlay_2 and the rocket opening of GamePlay_3. Each script runs in a fresh engine with
// a fresh store, starting in the game's first scene, at the headless driver's fixed step (1/60 s, or
// --step: a slow machine's window takes longer steps), so that it plays as in the tests; every frame
// is drawn and shown. A frame's time is the real time from one shown frame to the next: updates,
// drawing and the buffer swap. --frames-out writes every frame as a line of a TSV file.
//
// Each script plays once per quality preset asked for (--quality, default medium), with the
// GraphicsQuality setting at that preset.
//
// Printed per script, preset and scene: frames, median, p99 and worst frame, the worst frame after the
// scene's first second (and when it came), the 3D draw calls and triangles per frame (mean and
// most), and the GPU meshes and textures made after the first second (0: the scene's load uploaded
// all it draws), and the process's peak memory (resident) when the script ended. Exits 1 when a frame after a
// scene's first second took longer than the budget (default 100 ms) or a script failed. Run it on a display;
// scripts/bench-window.sh runs it under Xvfb at 1280x720.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "app/RegisterAll.h"
#include "app/Scenario.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Settings.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Quality.h"
#include "platform/render/Window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One shown frame.
struct FrameSample {
    std::string scene;
    int sceneRun = 0;      // counts scene activations within a script, so a reload starts afresh
    double sceneTime = 0;  // unscaled game seconds since this scene activation's first frame
    double ms = 0;         // real time since the previous shown frame
    int drawCalls = 0;
    int64_t triangles = 0;
    uint64_t uploads = 0;  // GPU meshes and textures made in this frame
};

struct SceneStats {
    std::string script, quality, scene;
    std::vector<double> all, settled;  // frame times; settled: after the scene's first second
    double drawSum = 0, triSum = 0;
    int drawMax = 0;
    int64_t triMax = 0;
    double worstAt = 0;        // scene time of the worst settled frame
    uint64_t lateUploads = 0;  // GPU meshes and textures made after the scene's first second
    double peakMb = 0;         // the process's peak resident memory when the script ended
};

double peakResidentMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// Plays one script in the window; every shown frame goes into `frames`. Returns the script's exit
// code (0 when every step passed).
int playScript(render::Window& window, const fs::path& script, const fs::path& dataDir, double step,
               int quality, std::vector<FrameSample>& frames) {
    eng::EngineOptions options;
    options.headlessDelta = step;
    options.assetsDir = fs::path(HUNT_SOURCE_DIR) / "assets";
    options.extraSceneDirs.push_back(fs::path(HUNT_SOURCE_DIR) / "tests" / "data" / "scenes");
    std::error_code ec;
    fs::remove_all(dataDir, ec);
    fs::create_directories(dataDir, ec);
    options.settingsFile = dataDir / std::string(eng::Settings::fileName);
    // The promo feed and the country lookup stay off the network.
    options.config.set("promo.feedUrl", "");
    options.config.set("geo.lookupUrl", "");
    eng::Random::seed(1);
    eng::Engine engine(options);
    engine.settings().setInt(render::kGraphicsQualityKey, quality);

    window.attach(engine);
    Clock::time_point last = Clock::now();
    bool first = true;
    uint64_t uploads = window.renderer().uploads();
    int sceneHandle = -1, sceneRun = 0;
    double sceneStart = 0;
    engine.setRenderHook([&] {
        window.renderFrame();
        const Clock::time_point now = Clock::now();
        const eng::Scene& s = engine.activeScene();
        if (s.handle != sceneHandle) {
            sceneHandle = s.handle;
            ++sceneRun;
            sceneStart = engine.time().unscaledTime;
        }
        const render::Window::FrameStats st = window.lastFrameStats();
        const uint64_t made = window.renderer().uploads();
        if (!first)
            frames.push_back({s.name, sceneRun, engine.time().unscaledTime - sceneStart,
                              std::chrono::duration<double, std::milli>(now - last).count(), st.drawCalls,
                              st.triangles, made - uploads});
        uploads = made;
        first = false;
        last = now;
    });
    // As the game starts: in the first scene of the build list (a script may load another).
    if (engine.buildScenes().empty() || !engine.loadSceneNow(engine.buildScenes().front())) {
        std::cerr << "bench_window: cannot load the start scene\n";
        window.detach();
        return 2;
    }
    app::ScenarioRunner runner(engine);
    const int rc = runner.runFile(script.string());
    engine.setRenderHook({});
    window.detach();
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 1280, height = 720;
    double budget = 100.0;
    std::vector<fs::path> scripts;
    fs::path framesOut;
    double step = 1.0 / 60.0;
    std::vector<int> qualities{1};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 320 || height < 200) {
                std::cerr << "bench_window: --size needs WIDTHxHEIGHT\n";
                return 2;
            }
        } else if (a == "--budget" && i + 1 < argc) {
            budget = std::atof(argv[++i]);
        } else if (a == "--step" && i + 1 < argc) {
            step = std::atof(argv[++i]);
            if (!(step > 0 && step <= 0.1)) {
                std::cerr << "bench_window: --step needs seconds in (0, 0.1]\n";
                return 2;
            }
        } else if (a == "--quality" && i + 1 < argc) {
            qualities.clear();
            std::string list = argv[++i];
            for (size_t at = 0; at <= list.size();) {
                const size_t comma = std::min(list.find(',', at), list.size());
                int q = 0;
                if (!render::parseQuality(std::string_view(list).substr(at, comma - at), q)) {
                    std::cerr << "bench_window: --quality takes low, medium and high, separated by commas\n";
                    return 2;
                }
                qualities.push_back(q);
                at = comma + 1;
            }
        } else if (a == "--frames-out" && i + 1 < argc) {
            framesOut = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "usage: bench_window [--size WxH] [--budget MS] [--step S] [--quality LIST] "
                         "[--frames-out FILE] "
                         "[SCRIPT ...]\n";
            return 2;
        } else {
            scripts.emplace_back(a);
        }
    }
    if (scripts.empty()) {
        for (auto& e : fs::directory_iterator(fs::path(HUNT_SOURCE_DIR) / "bench" / "window" / "scenarios"))
            if (e.path().extension() == ".jsonl") scripts.push_back(e.path());
        std::sort(scripts.begin(), scripts.end());
    }

    // The game's own lines stay quiet; errors are shown, as a frame spent on a broken object logs one.
    // Ctrl-C and timeout(1) end the run (SDL would turn them into a quit event nobody reads).
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    eng::Log::setQuiet(true);
    eng::Log::addSink([](const eng::LogLine& l) {
        if (l.level == eng::LogLevel::Error) std::cerr << "error: " << eng::Log::printable(l.text) << "\n";
    });
    app::registerAllTypes();
    render::Window window;
    render::WindowOptions wo;
    wo.width = width;
    wo.height = height;
    wo.vsync = false;  // the frame time is the game's own, not the display's
    wo.resizable = false;
    if (!window.open(wo)) {
        std::cerr << "bench_window: no window (run it on a display, or through scripts/bench-window.sh)\n";
        return 2;
    }

    const fs::path data = fs::temp_directory_path() / ("bench_window_" + std::to_string(::getpid()));
    std::vector<SceneStats> stats;
    std::ofstream raw;
    if (!framesOut.empty()) {
        raw.open(framesOut);
        raw << "script\tquality\tscene\tsceneTime\tms\tdrawCalls\ttriangles\n";
    }
    int failedScripts = 0;
    static const char* kQualityNames[] = {"low", "medium", "high"};
    for (int quality : qualities)
        for (const fs::path& script : scripts) {
            const std::string qname = kQualityNames[quality];
            std::vector<FrameSample> frames;
            const auto t0 = Clock::now();
            const int rc = playScript(window, script, data, step, quality, frames);
            const double peak = peakResidentMb();
            const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
            const std::string name = script.stem().string();
            if (rc != 0) {
                std::cerr << "bench_window: " << name << ": the script failed (exit " << rc << ")\n";
                ++failedScripts;
            }
            std::cerr << name << " (" << qname << "): " << frames.size() << " frames in " << secs << " s\n";
            std::map<std::string, size_t> index;  // scene -> entry in stats
            for (const FrameSample& f : frames) {
                auto [it, fresh] = index.try_emplace(f.scene, stats.size());
                if (fresh) stats.push_back({name, qname, f.scene, {}, {}, 0, 0, 0, 0, 0, 0, peak});
                SceneStats& s = stats[it->second];
                s.all.push_back(f.ms);
                if (f.sceneTime >= 1.0) {
                    s.lateUploads += f.uploads;
                    if (s.settled.empty() || f.ms > *std::max_element(s.settled.begin(), s.settled.end()))
                        s.worstAt = f.sceneTime;
                    s.settled.push_back(f.ms);
                }
                s.drawSum += f.drawCalls;
                s.triSum += static_cast<double>(f.triangles);
                s.drawMax = std::max(s.drawMax, f.drawCalls);
                s.triMax = std::max(s.triMax, f.triangles);
                if (raw)
                    raw << name << '\t' << qname << '\t' << f.scene << '\t' << f.sceneTime << '\t' << f.ms
                        << '\t' << f.drawCalls << '\t' << f.triangles << '\n';
            }
        }
    std::error_code ec;
    fs::remove_all(data, ec);

    std::printf("window %dx%d, frame budget %.0f ms after each scene's first second\n", width, height,
                budget);
    std::printf("%-22s %-7s %-20s %6s %8s %8s %8s %10s %6s %8s %9s %9s %10s %8s  %s\n", "script", "quality",
                "scene", "frames", "median", "p99", "worst", "worst>1s", "at s", "draws", "draws max",
                "tris k", "uploads>1s", "peak MB", "");
    int over = 0;
    for (const SceneStats& s : stats) {
        const double worstSettled =
            s.settled.empty() ? 0 : *std::max_element(s.settled.begin(), s.settled.end());
        const bool ok = worstSettled <= budget;
        if (!ok) ++over;
        const double n = static_cast<double>(s.all.size());
        std::printf(
            "%-22s %-7s %-20s %6zu %6.1fms %6.1fms %6.1fms %8.1fms %6.1f %8.0f %9d %9.1f %10llu %8.0f  %s\n",
            s.script.c_str(), s.quality.c_str(), s.scene.c_str(), s.all.size(), percentile(s.all, 0.5),
            percentile(s.all, 0.99), *std::max_element(s.all.begin(), s.all.end()), worstSettled, s.worstAt,
            s.drawSum / n, s.drawMax, s.triSum / n / 1000.0, static_cast<unsigned long long>(s.lateUploads),
            s.peakMb, ok ? "ok" : "OVER BUDGET");
    }
    if (failedScripts) std::printf("%d script(s) failed\n", failedScripts);
    return over || failedScripts ? 1 : 0;
}
