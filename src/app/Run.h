#pragma once
#include <functional>
#include "app/CommandLine.h"
#include "platform/engine/Engine.h"

namespace app {
// Opens the window and the sound device, loads the start scene and plays until the player quits.
// Returns the exit code.
int runWindow(eng::Engine& engine, const CommandLine& cmd, const std::string& startScene,
              std::function<void()> afterFirstFrame = {});
}  // namespace app
