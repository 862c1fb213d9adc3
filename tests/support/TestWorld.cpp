/*
 * Gives each test world its own temporary folder and an engine built on it. The folder belongs to
 * the world, so a restart replaces the engine but keeps the files. Loads and lookups first make
 * this world's engine the live one.
 */
#include "TestWorld.h"

#include <cstdlib>
#include <random>

#include "platform/engine/Settings.h"

namespace test {

namespace {
// A variable set to an empty string still wins; only an unset one falls back.
std::filesystem::path fromEnvOr(const char* var, const char* fallback) {
    if (const char* v = std::getenv(var)) return v;
    return std::filesystem::path(HUNT_SOURCE_DIR) / fallback;
}
}  // namespace

std::filesystem::path assetsDir() { return fromEnvOr("HUNT_ASSETS", "assets"); }
std::filesystem::path testDataDir() { return fromEnvOr("HUNT_TEST_DATA", "tests/data"); }

TestWorld::TestWorld(TestWorldOptions options) : options_(options) {
    std::random_device rd;
    dataDir_ = std::filesystem::temp_directory_path() /
               ("hunt-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dataDir_);
    makeEngine();
}

TestWorld::~TestWorld() {
    // The engine goes first, while its folder still exists; a failed removal is then ignored
    // rather than thrown.
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

void TestWorld::makeEngine() {
    eng::EngineOptions o;
    o.seed = options_.seed;
    o.assetsDir = assetsDir();
    o.extraSceneDirs.push_back(testDataDir() / "scenes");
    if (options_.persistentSettings) o.settingsFile = dataDir_ / "settings.json";
    engine_ = std::make_unique<eng::Engine>(o);
}

void TestWorld::restart() {
    // Destroyed before its successor is built, so two engines never share the settings file.
    engine_.reset();
    makeEngine();
}

bool TestWorld::load(const std::string& name) { return current().loadSceneNow(name); }

bool TestWorld::loadJson(const std::string& name, const std::string& jsonText) {
    eng::Json j = eng::Json::parse(jsonText, nullptr, false);
    if (j.is_discarded()) {
        ADD_FAILURE() << "test scene is not valid JSON";
        return false;
    }
    return current().loadSceneFromJson(name, j, name + ".json");
}

eng::GameObject& TestWorld::find(const std::string& path) {
    eng::GameObject* o = current().findByPath(path);
    if (!o) {
        ADD_FAILURE() << "no object at " << path;
        // ADD_FAILURE only records the failure; throwing avoids dereferencing null.
        throw std::runtime_error("missing object " + path);
    }
    return *o;
}

}  // namespace test
