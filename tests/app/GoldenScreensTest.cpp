// Golden screenshots: the menu and each mission scene, played to a fixed frame in the game's window
// with a fixed seed at the fixed step, compared with tests/data/golden/<name>.png by blocks of
// colour, so that llvmpipe's rounding passes and a broken shader, a black or flat frame, a missing
// sky or missing shadows fail. Skipped without a display (ctest runs it under xvfb-run).
//
// When the look changes on purpose: scripts/update-goldens.sh (HUNT_GOLDEN_UPDATE=1) writes them
// anew; look at them before committing. A failed comparison leaves the frame it drew next to the
// test binary (golden-<name>-actual.png).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/RegisterAll.h"
#include "app/Scenario.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Settings.h"
#include "platform/render/Window.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 480, kHeight = 270;
constexpr int kBlock = 15;  // 32 x 18 blocks

struct Shot {
    const char* name;
    std::vector<const char*> script;
};

// Every scene starts from a fresh store with the consent given, as a returning player's would.
const Shot kShots[] = {
    {"MainMenu",
     {R"({"load": "MainMenu"})", R"({"frames": 1})",
      R"({"waitFor": {"active": "Canvas/MainMenu/MenuItems"}, "timeout": 9})", R"({"frames": 30})"}},
    {"LevelSelection",
     {R"({"load": "MainMenu"})", R"({"frames": 1})",
      R"({"waitFor": {"active": "Canvas/MainMenu/MenuItems"}, "timeout": 9})",
      R"({"click": "Canvas/MainMenu/MenuItems/Levels"})",
      R"({"waitFor": {"active": "Canvas/LevelSelection"}, "timeout": 3})", R"({"frames": 70})"}},
    {"GamePlay_SandStorm",
     {R"({"setting": "SelectedLevel", "int": 0})", R"({"load": "GamePlay SandStorm"})", R"({"frames": 1})",
      R"({"click": "Canvas/ObjectiveDG/Start"})", R"({"frames": 50})"}},
    {"GamePlay_1",
     {R"({"load": "GamePlay_1"})", R"({"frames": 1})", R"({"click": "Canvas/ObjectiveDG/Start"})",
      R"({"frames": 50})"}},
    {"GamePlay_2",
     {R"({"load": "GamePlay_2"})", R"({"frames": 1})", R"({"click": "Canvas/ObjectiveDG/Start"})",
      R"({"frames": 150})"}},
    {"GamePlay_3",
     {R"({"load": "GamePlay_3"})", R"({"frames": 1})", R"({"click": "Canvas/ObjectiveDG/Start"})",
      R"({"frames": 150})"}},
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

Image readPng(const fs::path& file) {
    Image img;
    int n = 0;
    if (uint8_t* p = stbi_load(file.string().c_str(), &img.width, &img.height, &n, 4)) {
        img.rgba.assign(p, p + static_cast<size_t>(img.width) * img.height * 4);
        stbi_image_free(p);
    }
    return img;
}

// Mean colour of each block.
std::vector<float> blocks(const std::vector<uint8_t>& rgba, int w, int h) {
    std::vector<float> out;
    for (int by = 0; by + kBlock <= h; by += kBlock)
        for (int bx = 0; bx + kBlock <= w; bx += kBlock)
            for (int c = 0; c < 3; ++c) {
                float sum = 0;
                for (int y = by; y < by + kBlock; ++y)
                    for (int x = bx; x < bx + kBlock; ++x)
                        sum += rgba[(static_cast<size_t>(y) * w + x) * 4 + c];
                out.push_back(sum / (kBlock * kBlock));
            }
    return out;
}

class GoldenScreens : public ::testing::TestWithParam<Shot> {
protected:
    static void SetUpTestSuite() {
        eng::Log::setQuiet(true);
        app::registerAllTypes();
        window_ = new render::Window;
        render::WindowOptions wo;
        wo.width = kWidth;
        wo.height = kHeight;
        wo.vsync = false;
        wo.resizable = false;
        if (!window_->open(wo)) {
            delete window_;
            window_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    static render::Window* window_;
};
render::Window* GoldenScreens::window_ = nullptr;

TEST_P(GoldenScreens, LookAsTheyDid) {
    if (!window_) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
    const Shot& shot = GetParam();
    const fs::path golden = test::testDataDir() / "golden" / (std::string(shot.name) + ".png");
    const fs::path data = fs::path(testing::TempDir()) / ("golden-data-" + std::string(shot.name));
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::create_directories(data, ec);

    eng::EngineOptions options;
    options.headlessDelta = 1.0 / 60.0;
    options.assetsDir = test::assetsDir();
    options.extraSceneDirs.push_back(test::testDataDir() / "scenes");
    options.settingsFile = data / std::string(eng::Settings::fileName);
    options.config.set("promo.feedUrl", "");
    options.config.set("geo.lookupUrl", "");
    eng::Random::seed(1);
    eng::Engine engine(options);
    engine.settings().setInt("consentAgree", 1);
    engine.settings().setInt("ageOfUser", 20);
    window_->attach(engine);
    app::ScenarioRunner runner(engine);
    for (const char* line : shot.script) {
        std::string failure;
        ASSERT_TRUE(runner.runLine(line, failure)) << line << ": " << failure;
    }
    window_->requestCapture();
    engine.steps(1);
    window_->detach();
    const render::Capture& frame = window_->lastCapture();
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);

    // Whatever the golden says: a lit, varied picture, not a black or flat frame.
    const std::vector<float> now = blocks(frame.rgba, frame.width, frame.height);
    double mean = 0, var = 0;
    for (float v : now) mean += v / static_cast<double>(now.size());
    for (float v : now) var += (v - mean) * (v - mean) / static_cast<double>(now.size());
    EXPECT_GT(mean, 40.0) << "a dark frame";
    EXPECT_GT(std::sqrt(var), 8.0) << "a flat frame";

    if (std::getenv("HUNT_GOLDEN_UPDATE")) {
        ASSERT_TRUE(render::Window::writePng(golden, frame.width, frame.height, frame.rgba)) << golden;
        std::printf("wrote %s\n", golden.string().c_str());
        return;
    }
    const Image want = readPng(golden);
    ASSERT_EQ(want.width, kWidth) << "no golden image " << golden << " (scripts/update-goldens.sh makes it)";
    ASSERT_EQ(want.height, kHeight);
    const std::vector<float> then = blocks(want.rgba, want.width, want.height);
    // Per block, the largest channel difference; the frame passes when the blocks agree on the whole
    // and few differ clearly (an animal a step further on, a flicker of llvmpipe's rounding).
    int clear = 0;
    double sum = 0;
    for (size_t i = 0; i < now.size(); i += 3) {
        float d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::fabs(now[i + c] - then[i + c]));
        sum += d;
        if (d > 24) ++clear;
    }
    const size_t count = now.size() / 3;
    const double meanDiff = sum / static_cast<double>(count);
    const bool ok = meanDiff < 4.0 && clear <= static_cast<int>(count / 25);
    if (!ok) {
        const fs::path actual =
            fs::path(testing::TempDir()) / ("golden-" + std::string(shot.name) + "-actual.png");
        render::Window::writePng(actual, frame.width, frame.height, frame.rgba);
        ADD_FAILURE() << shot.name << " looks different from " << golden << ": mean block difference "
                      << meanDiff << ", " << clear << " of " << count
                      << " blocks clearly differ; the frame drawn is " << actual;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenScreens, ::testing::ValuesIn(kShots),
                         [](const ::testing::TestParamInfo<Shot>& i) { return std::string(i.param.name); });

}  // namespace
