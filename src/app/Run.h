#pragma once
#include "app/CommandLine.h"
#include "platform/engine/Engine.h"

namespace app {
// Plays in a window until the player quits. Returns the exit code.
int runWindow(eng::Engine& engine, const CommandLine& cmd);
}  // namespace app
