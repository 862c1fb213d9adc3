#pragma once
// Scenario scripts: one JSON object per line, run in order against a headless engine.
// The step kinds and the checks are documented in docs/scenarios.md.
#include <functional>
#include <map>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace app {

class ScenarioRunner {
public:
    explicit ScenarioRunner(eng::Engine& engine);

    // A step: true when done; false with the failure text.
    using Step = std::function<bool(const eng::Json& step, std::string& failure)>;
    // A check: true when it holds; otherwise `actual` says what was found.
    using Check = std::function<bool(const eng::Json& cond, std::string& actual)>;
    void addStep(std::string key, Step step) { steps_[std::move(key)] = std::move(step); }
    void addCheck(std::string key, Check check) { checks_[std::move(key)] = std::move(check); }

    // Runs a whole script file. Returns the process exit code: 0 when every step passed, 1 when a
    // check failed or a step was bad (the step and the reason are printed), 2 when the file cannot
    // be read.
    int runFile(const std::string& path);
    // Runs one line; false with the failure text.
    bool runLine(const std::string& line, std::string& failure);

    eng::Engine& engine() { return engine_; }
    // Finds an object by path or fails with a clear text.
    eng::GameObject* object(const std::string& path, std::string& failure);
    // Evaluates a condition object (the keys of one registered check).
    bool holds(const eng::Json& cond, std::string& actual);

private:
    eng::Engine& engine_;
    std::map<std::string, Step> steps_;
    std::map<std::string, Check> checks_;
    eng::LogCapture log_;
};

// The checks and steps of the UI, audio and game layers register themselves here.
void addStandardSteps(ScenarioRunner& runner);
// The checks and steps that mission and front-end scenes need (MissionSteps.cpp).
void addMissionSteps(ScenarioRunner& runner);
// The front end's: installation settings, the shared game state, skins, images and sliders
// (FrontendSteps.cpp).
void addFrontendSteps(ScenarioRunner& runner);
// The weapons': aiming the player, holding a control for a time, fields of view (WeaponSteps.cpp).
void addWeaponSteps(ScenarioRunner& runner);
// The scripted hunter: {"hunt": {...}} plays the running mission to its end (HuntBot.cpp).
void addHuntSteps(ScenarioRunner& runner);

}  // namespace app
