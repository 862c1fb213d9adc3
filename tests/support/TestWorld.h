#pragma once
// The shared test fixture: a fresh headless engine per test with its own data folder, the
// project's assets and the test scenes, a log capture, and helpers to step and look things up.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace test {

std::filesystem::path assetsDir();    // HUNT_ASSETS, or the source tree's assets/
std::filesystem::path testDataDir();  // HUNT_TEST_DATA, or the source tree's tests/data/

struct TestWorldOptions {
    bool persistentSettings = true;  // a settings file in the temporary data folder
    uint64_t seed = 12345;
};

class TestWorld {
public:
    explicit TestWorld(TestWorldOptions options = {});
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    // Every way into the world makes its engine the live one, so that with several worlds alive
    // the game's shortcuts (eng::engine(), Time, the class-level instances) reach this one.
    eng::Engine& engine() { return current(); }
    eng::Settings& settings() { return current().settings(); }
    eng::Input& input() { return current().input(); }
    const eng::LogCapture& log() const { return log_; }
    eng::LogCapture& log() { return log_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    void step(int frames = 1) { current().steps(frames); }
    void seconds(double s) { current().runSeconds(s); }

    // Loads a scene now (by name from assets/scenes or tests/data/scenes, or from JSON text).
    bool load(const std::string& name);
    bool loadJson(const std::string& name, const std::string& jsonText);

    // Looks up "Root/Child" (inactive objects included); fails the test when missing.
    eng::GameObject& find(const std::string& path);
    template <class T>
    T& get(const std::string& path) {
        T* c = find(path).getComponent<T>();
        if (!c) {
            ADD_FAILURE() << "no such component on " << path;
            throw std::runtime_error("missing component");
        }
        return *c;
    }

    // Makes a fresh engine on the same data folder, as a restart of the game would.
    void restart();

private:
    eng::Engine& current() {
        engine_->makeCurrent();
        return *engine_;
    }
    void makeEngine();
    TestWorldOptions options_;
    std::filesystem::path dataDir_;
    eng::LogCapture log_;
    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace test
